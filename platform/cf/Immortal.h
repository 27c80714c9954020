#pragma once

#include <utility>

namespace Quavelle::CF {

// Holds a statically initialised CF object that is never destroyed, so constants such as
// kCFBooleanTrue stay valid during static destruction and need no dynamic initialisation.
template <class T> union Immortal {
public:
    template <class... Args>
    constexpr explicit Immortal(Args&&... args) : object(std::forward<Args>(args)...) {}
    ~Immortal() {}

    T object;
};

} // namespace Quavelle::CF
