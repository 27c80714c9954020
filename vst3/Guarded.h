#pragma once

#include <utility>

namespace Quavelle::VST3 {

// Runs work and answers what it returns, or `failed` when it throws (the only throw in reach
// is a failed allocation): nothing may leave a function a host calls.
template <class Result, class Work> Result guarded(Result failed, Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return failed;
    }
}

} // namespace Quavelle::VST3
