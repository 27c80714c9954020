/*
 * Loads the bundle on the first request and shares that one module afterwards; also turns
 * hexadecimal text into class IDs.
 */
#include "TestBundle.h"

namespace Quavelle::Test {

const VST3Module& testModule() {
    static const VST3Module module(QUAVELLE_VST3_BUNDLE_DIR);
    return module;
}

VST3::Uid uidFromHex(const std::string& hex) {
    VST3::Uid uid;
    // Digits 2i and 2i + 1 make byte i.
    for (std::size_t i = 0; i < uid.bytes.size() && 2 * i + 1 < hex.size(); ++i)
        uid.bytes[i] = static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return uid;
}

} // namespace Quavelle::Test
