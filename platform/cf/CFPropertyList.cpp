/*
 * Converts property lists between bytes and object trees through libplist, and deep-copies or
 * validates them. Reading picks binary or XML from the header, checks the bytes, and only then
 * lets libplist parse them and converts its tree into objects. Writing runs the other way: the
 * objects are validated, turned into a libplist tree, serialized and wrapped in a Data. Failures
 * return null, and the read and write functions also fill the caller's error if one was supplied.
 * Libplist trees are held in a Tree, which frees them on every return path.
 */
#include "cf/Array.h"
#include "cf/Data.h"
#include "cf/Dictionary.h"
#include "cf/Error.h"
#include "cf/PropertyListBinaryCheck.h"
#include "cf/PropertyListReader.h"
#include "cf/PropertyListValidity.h"
#include "cf/PropertyListWriter.h"
#include "cf/PropertyListXmlCheck.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using namespace Quavelle::CF;
namespace Plist = Quavelle::CF::Plist;

namespace {

// Foundation's code for a property list that cannot be written.
constexpr CFIndex kWriteInvalidError = 3852;

using Tree = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// The error is created only when the caller asked for one, and the caller then owns it.
void report(CFErrorRef* error, CFIndex code, std::string_view description) {
    if (error != nullptr) {
        *error = Error::create(*cast<String>(kCFErrorDomainCocoa), code, description);
    }
}

// Parses checked input with libplist; the format is known from the header.
Tree parse(std::string_view bytes, bool binary) {
    // Stays null if libplist cannot parse the input, giving an empty Tree. The size casts below
    // rely on the caller having limited the input to 32 bits.
    plist_t root = nullptr;
    if (binary) {
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    } else {
        // Drops a UTF-8 byte order mark so that the XML parser starts at the markup.
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            bytes.remove_prefix(3);
        }
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    }
    return Tree(root, &plist_free);
}

// Returns a reference the caller must release, whether the object is new or shared. Containers are
// always rebuilt, recursively. The value must already have passed isValidPropertyList, since
// anything that is not an array, dictionary or data is treated as a leaf.
const Object* deepCopy(CFTypeRef value, CFOptionFlags mutability) {
    const bool mutableContainers = mutability != kCFPropertyListImmutable;
    if (const Array* array = cast<Array>(value)) {
        Array* copy = Array::create(&kCFTypeArrayCallBacks, mutableContainers);
        for (const void* item : array->values()) {
            const Object* itemCopy = deepCopy(item, mutability);
            copy->insert(copy->count(), itemCopy);
            // The array's callbacks retain the item on insertion, so the reference from the
            // recursive call has to be dropped or it would leak.
            itemCopy->release();
        }
        return copy;
    }
    if (const Dictionary* dictionary = cast<Dictionary>(value)) {
        Dictionary* copy = Dictionary::create(&kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks, mutableContainers);
        for (const auto& [key, item] : dictionary->entries()) {
            const Object* itemCopy = deepCopy(item, mutability);
            // Keys are stored as they are, not copied; only the values are duplicated.
            copy->store(key, itemCopy, Dictionary::Mode::kSet);
            itemCopy->release();
        }
        return copy;
    }
    if (const Data* data = cast<Data>(value)) {
        const bool mutableData = mutability == kCFPropertyListMutableContainersAndLeaves;
        // Data is duplicated if the source could still change or the result must be mutable.
        // Immutable data wanted as immutable falls through and is shared.
        if (data->isMutable() || mutableData) {
            return Data::create(data->bytes(), mutableData);
        }
    }
    // The remaining leaves are immutable, so sharing them is a copy.
    const Object* object = Quavelle::CF::toObject(value);
    object->retain();
    return object;
}

} // namespace

extern "C" {

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error) {
    const Data* input = cast<Data>(data);
    if (input == nullptr || input->bytes().empty()) {
        report(error, kCFPropertyListReadCorruptError, "No property list data.");
        return nullptr;
    }
    const std::string_view bytes = input->bytes();
    // Libplist takes 32-bit lengths. Without this limit, the casts in parse would cut the size
    // short and only part of the input would be read.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        report(error, kCFPropertyListReadCorruptError, "Property list data is too large.");
        return nullptr;
    }
    // Anything without this prefix is treated as XML and must pass the XML check.
    const bool binary = bytes.starts_with("bplist");
    // This check has to come before parse, which does no checking of its own.
    if (binary ? !Plist::isSoundBinary(bytes) : !Plist::isWellFormedXml(bytes)) {
        report(error, kCFPropertyListReadCorruptError,
               binary ? "Malformed binary property list." : "Malformed XML property list.");
        return nullptr;
    }
    const Tree tree = parse(bytes, binary);
    // The tree must outlive this conversion, which reads from it.
    CFPropertyListRef result = Plist::fromLibplist(tree.get(), options);
    if (result == nullptr) {
        report(error, kCFPropertyListReadCorruptError,
               "The property list holds a value that cannot be read.");
        return nullptr;
    }
    // Written only on success, so a failed read leaves the caller's format untouched.
    if (format != nullptr) {
        *format = binary ? kCFPropertyListBinaryFormat_v1_0 : kCFPropertyListXMLFormat_v1_0;
    }
    return result;
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
        report(error, kWriteInvalidError, "Only XML and binary property lists can be written.");
        return nullptr;
    }
    std::string problem;
    // On failure, problem receives the reason, which becomes part of the error description.
    if (!Plist::isValidPropertyList(propertyList, format, true, &problem)) {
        report(error, kWriteInvalidError, "Invalid property list: " + problem + ".");
        return nullptr;
    }
    const Tree tree(Plist::toLibplist(propertyList), &plist_free);
    // Starts as null so that a failed write can be recognized below without looking at a status
    // code.
    char* bytes = nullptr;
    std::uint32_t length = 0;
    const bool xml = format == kCFPropertyListXMLFormat_v1_0;
    if (xml) {
        plist_to_xml(tree.get(), &bytes, &length);
    } else {
        plist_to_bin(tree.get(), &bytes, &length);
    }
    if (bytes == nullptr) {
        report(error, kCFPropertyListWriteStreamError, "The property list could not be written.");
        return nullptr;
    }
    const Data* result = Data::create(std::string_view(bytes, length), false);
    // The buffer was allocated by libplist, so it goes back through the free function that matches
    // the writer used.
    if (xml) {
        plist_to_xml_free(bytes);
    } else {
        plist_to_bin_free(bytes);
    }
    return result;
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
    // Validation comes first so that deepCopy meets only values it can handle. This function has
    // no error parameter, so an invalid list simply gives null.
    if (!Plist::isValidPropertyList(propertyList, kCFPropertyListBinaryFormat_v1_0, false,
                                    nullptr)) {
        return nullptr;
    }
    return deepCopy(propertyList, mutabilityOption);
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
    return Plist::isValidPropertyList(plist, format, false, nullptr);
}

} // extern "C"
