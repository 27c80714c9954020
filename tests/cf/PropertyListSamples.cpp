/*
 * Supplies the property list tests with one rich sample dictionary, with conversions between
 * strings and CFData, and with binary files built byte by byte. binaryPlist lays out whatever
 * objects it is given without checking them, which is how tests get files with bad references or
 * markers. Results come back as owning CFRef objects or plain strings, so callers release nothing
 * by hand.
 */
#include "PropertyListSamples.h"

#include "CFTestValues.h"

#include <limits>

CFRef<CFDataRef> makeData(const std::string& bytes) {
    return CFRef(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                              static_cast<CFIndex>(bytes.size())),
                 kCFAdopt);
}

std::string bytesOf(CFDataRef data) {
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<std::size_t>(CFDataGetLength(data)));
}

CFRef<CFPropertyListRef> readPropertyList(const std::string& bytes, CFPropertyListFormat* format,
                                          CFRef<CFErrorRef>* error, CFOptionFlags options) {
    CFErrorRef rawError = nullptr;
    CFPropertyListRef result =
        CFPropertyListCreateWithData(nullptr, makeData(bytes).get(), options, format, &rawError);
    // The error is adopted even when the caller did not ask for it, so it is released either way.
    // A caller's `error` is overwritten on success too, which clears an older one.
    CFRef ownedError(rawError, kCFAdopt);
    if (error != nullptr)
        *error = std::move(ownedError);
    return CFRef(result, kCFAdopt);
}

CFRef<CFDictionaryRef> makeSampleState() {
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Takes over `value`, a new reference, and leaves it to the dictionary.
    const auto set = [](CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value) {
        // The dictionary's callbacks retain the value, so dropping this reference on return leaves
        // the dictionary as its holder. That is why the shared boolean constants are passed
        // through CFRetain first: they are not new references.
        const CFRef owned(value, kCFAdopt);
        CFDictionarySetValue(dictionary, makeString(key).get(), owned.get());
    };
    const SInt32 version = 0;
    const SInt32 type = 0x61756678; // 'aufx'
    const SInt64 negative = -123456789012;
    const SInt64 smallest = std::numeric_limits<SInt64>::min();
    // 0.1 has no exact binary form and 1e-300 is far from 1, so the XML text must carry doubles
    // precisely for a round trip to compare equal.
    const double gain = 0.1;
    const double tiny = 1e-300;
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    set(root, "name",
        CFStringCreateWithCString(nullptr, "Pr\xC3\xA9set \xE2\x98\x83 \xF0\x9F\x98\x80",
                                  kCFStringEncodingUTF8));
    set(root, "version", CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
    set(root, "type", CFNumberCreate(nullptr, kCFNumberSInt32Type, &type));
    set(root, "negative", CFNumberCreate(nullptr, kCFNumberSInt64Type, &negative));
    set(root, "smallest", CFNumberCreate(nullptr, kCFNumberSInt64Type, &smallest));
    set(root, "gain", CFNumberCreate(nullptr, kCFNumberFloat64Type, &gain));
    set(root, "tiny", CFNumberCreate(nullptr, kCFNumberFloat64Type, &tiny));
    set(root, "flag", CFRetain(kCFBooleanTrue));
    set(root, "off", CFRetain(kCFBooleanFalse));
    set(root, "data", CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), 256));
    set(root, "when", CFDateCreate(nullptr, 631152000.0));
    set(root, "empty string", CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8));
    set(root, "escaped <&> \"text\"",
        CFStringCreateWithCString(nullptr, "a < b & c > d", kCFStringEncodingUTF8));

    // The list ends up with four elements: 1, "two", [3.5] and an empty dictionary. Tests that
    // append to it count from 4, so a change here must be carried over to them.
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(list, makeNumber(1).get());
    CFArrayAppendValue(list, CFSTR("two"));
    const double threeAndAHalf = 3.5;
    const auto real =
        CFRef(CFNumberCreate(nullptr, kCFNumberFloat64Type, &threeAndAHalf), kCFAdopt);
    const void* inner[] = {real.get()};
    CFArrayAppendValue(
        list, CFRef(CFArrayCreate(nullptr, inner, 1, &kCFTypeArrayCallBacks), kCFAdopt).get());
    CFArrayAppendValue(
        list, CFRef(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                       &kCFTypeDictionaryValueCallBacks),
                    kCFAdopt)
                  .get());
    set(root, "list", list);

    CFMutableDictionaryRef deep = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(deep, CFSTR("deep"), CFSTR("yes"));
    CFMutableDictionaryRef nested = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    set(nested, "inner", deep);
    set(nested, "empty", CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    set(root, "nested", nested);
    return CFRef<CFDictionaryRef>(root, kCFAdopt);
}

namespace {

// Writes the lowest `size` bytes, highest first: 0x1234 in two bytes gives 12 34. Higher bits are
// dropped silently, so 65536 in two bytes would become 0.
void appendBigEndian(std::string& out, unsigned long long value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

// The order is header, objects, offset table, 32-byte trailer. For the single object 10 01, the
// object starts at offset 8, the table at 10 and the trailer at 14, giving 46 bytes in all.
std::string binaryPlist(const std::vector<std::string>& objects, unsigned top) {
    std::string file = "bplist00";
    std::vector<std::size_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(file.size());
        file += object;
    }
    // Must be taken before the table is appended, since the trailer records where the table
    // starts.
    const std::size_t table = file.size();
    for (const std::size_t offset : offsets) {
        appendBigEndian(file, offset, 4);
    }
    file += std::string(6, '\0');
    file += '\x04'; // offset size
    file += '\x02'; // reference size
    appendBigEndian(file, objects.size(), 8);
    appendBigEndian(file, top, 8);
    appendBigEndian(file, table, 8);
    return file;
}

// Up to 14 references the count fits in the marker: {1, 2} gives A2 00 01 00 02. A low half of 15
// says that the count follows as an integer, so 50 references begin AF 11 00 32.
std::string binaryArray(const std::vector<unsigned>& refs) {
    std::string object;
    if (refs.size() < 15) {
        object += static_cast<char>(0xA0 | refs.size());
    } else {
        object += '\xAF';
        object += '\x11';
        appendBigEndian(object, refs.size(), 2);
    }
    for (const unsigned ref : refs) {
        appendBigEndian(object, ref, 2);
    }
    return object;
}
