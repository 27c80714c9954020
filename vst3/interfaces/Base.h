#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// The project's own declarations of the VST3 interfaces the plug-in implements or calls,
// written from the format's public description. What the format fixes is kept exactly: the
// names, the order of each interface's functions (its vtable), the layout of every record and
// every identifier. On Linux the format names no calling convention, and its results are the
// small integers below. One topic per header, as the format groups them.
namespace Quavelle::VST3 {

using tresult = std::int32_t;
// A boolean as the format passes it: 0 or not.
using TBool = std::uint8_t;
using char16 = char16_t;
// An interface's or a class's identifier: sixteen bytes, as the format lays them out on Linux.
using TUID = char[16];
// A null-terminated ASCII name the format passes about: an identifier's bytes, a view type.
using FIDString = const char*;

inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// An identifier from its four 32-bit words, each stored most significant byte first (the
// format's order on every system but Windows).
struct Uid {
    std::array<char, 16> bytes{};

    static constexpr Uid fromWords(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                   std::uint32_t d) {
        Uid uid;
        const std::uint32_t words[4] = {a, b, c, d};
        for (int word = 0; word < 4; ++word)
            for (int byte = 0; byte < 4; ++byte)
                uid.bytes[std::size_t(word * 4 + byte)] =
                    static_cast<char>((words[word] >> (24 - 8 * byte)) & 0xFF);
        return uid;
    }

    const char* data() const { return bytes.data(); }
    bool matches(const char* other) const {
        return other != nullptr && std::memcmp(bytes.data(), other, bytes.size()) == 0;
    }
    friend bool operator==(const Uid&, const Uid&) = default;
};

// The base of every interface: a reference count, and a way to ask an object for another of
// its interfaces. queryInterface answers kNoInterface (and a null object) for one it lacks, and
// retains what it gives. Objects are never deleted through an interface, so the interfaces
// have no virtual destructor (it would add to the vtable the format fixes).
class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** object) noexcept = 0;
    virtual std::uint32_t addRef() noexcept = 0;
    virtual std::uint32_t release() noexcept = 0;

    static constexpr Uid kIID = Uid::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

protected:
    ~FUnknown() = default;
};

} // namespace Quavelle::VST3
