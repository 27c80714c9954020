/*
 * Appends each call to one list in the order it arrives and answers kResultOk, so the controller
 * under test never sees its host refuse.
 */
#include "RecordingHandler.h"

namespace Quavelle::Test {

using namespace VST3;

tresult RecordingHandler::beginEdit(ParamID id) noexcept {
    calls_.push_back({Call::Kind::begin, id});
    return kResultOk;
}

tresult RecordingHandler::performEdit(ParamID id, double normalized) noexcept {
    calls_.push_back({Call::Kind::perform, id, normalized});
    return kResultOk;
}

tresult RecordingHandler::endEdit(ParamID id) noexcept {
    calls_.push_back({Call::Kind::end, id});
    return kResultOk;
}

tresult RecordingHandler::restartComponent(std::int32_t flags) noexcept {
    // No parameter is involved, so the ID is 0; a double holds any 32-bit flags exactly.
    calls_.push_back({Call::Kind::restart, 0, double(flags)});
    return kResultOk;
}

} // namespace Quavelle::Test
