/*
 * Bundles a domain, a code and a dictionary of details into an error object, and turns it into
 * readable text on request. The constructor ensures that the details are present and immutable, so
 * the other methods use userInfo_ without a null check. Keys and values there use the CF type
 * callbacks when the dictionary is made here. Description text is looked up in the details first
 * and composed from domain and code only if none is found.
 */
#include "cf/Error.h"
#include "cf/Immortal.h"

#include <string>

using namespace Quavelle::CF;

namespace {

constinit Immortal<String> gDomainPOSIX("NSPOSIXErrorDomain");
constinit Immortal<String> gDomainOSStatus("NSOSStatusErrorDomain");
constinit Immortal<String> gDomainCocoa("NSCocoaErrorDomain");
constinit Immortal<String> gLocalizedDescriptionKey("NSLocalizedDescription");
constinit Immortal<String> gDescriptionKey("NSDescription");

} // namespace

__CFError::__CFError(const String& domain, CFIndex code, const Dictionary* userInfo)
    : Object(kTypeID), domain_(&domain), code_(code) {
    domain.retain();
    if (userInfo == nullptr) {
        userInfo_ = Dictionary::create(&kCFTypeDictionaryKeyCallBacks,
                                       &kCFTypeDictionaryValueCallBacks, false);
    } else if (userInfo->isMutable()) {
        userInfo_ = Dictionary::createCopy(*userInfo, false);
    } else {
        userInfo->retain();
        userInfo_ = userInfo;
    }
}

__CFError::~__CFError() {
    userInfo_->release();
    domain_->release();
}

Error* Error::create(const String& domain, CFIndex code, const Dictionary* userInfo) {
    return new __CFError(domain, code, userInfo);
}

// Builds the details around a single description and hands them to the other overload.
Error* Error::create(const String& domain, CFIndex code, std::string_view description) {
    Dictionary* userInfo =
        Dictionary::create(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, false);
    const String* text = String::create(description);
    userInfo->store(&gDescriptionKey.object, text, Dictionary::Mode::kSet);
    // The dictionary retained the text when storing it, so the creation reference is dropped here.
    // The same goes for userInfo below, which the error shares because it was created immutable.
    text->release();
    Error* error = create(domain, code, userInfo);
    userInfo->release();
    return error;
}

// The members are compared directly, without the type check in CFEqual, because both domains are
// strings and both details are dictionaries.
bool Error::equals(const Object& other) const noexcept {
    const auto& error = static_cast<const Error&>(other);
    return code_ == error.code_ && domain_->equals(*error.domain_) &&
           userInfo_->equals(*error.userInfo_);
}

// Equal errors have equal codes, so they hash alike; errors from different domains with the same
// code collide.
CFHashCode Error::hash() const noexcept {
    return static_cast<CFHashCode>(code_);
}

extern "C" {

const CFErrorDomain kCFErrorDomainPOSIX = &gDomainPOSIX.object;
const CFErrorDomain kCFErrorDomainOSStatus = &gDomainOSStatus.object;
const CFErrorDomain kCFErrorDomainCocoa = &gDomainCocoa.object;
const CFStringRef kCFErrorLocalizedDescriptionKey = &gLocalizedDescriptionKey.object;
const CFStringRef kCFErrorDescriptionKey = &gDescriptionKey.object;

CFTypeID CFErrorGetTypeID(void) {
    return Error::kTypeID;
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFErrorDomain domain, CFIndex code,
                         CFDictionaryRef userInfo) {
    const String* domainString = cast<String>(domain);
    if (domainString == nullptr) {
        return nullptr;
    }
    // Details that are absent or not a dictionary arrive as null and become an empty dictionary.
    return Error::create(*domainString, code, cast<Dictionary>(userInfo));
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err) {
    const Error* error = cast<Error>(err);
    // Borrowed from the error, unlike the two Copy functions below, whose results the caller must
    // release.
    return error != nullptr ? &error->domain() : nullptr;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
    const Error* error = cast<Error>(err);
    return error != nullptr ? error->code() : 0;
}

CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef err) {
    const Error* error = cast<Error>(err);
    if (error == nullptr) {
        return nullptr;
    }
    error->userInfo().retain();
    return &error->userInfo();
}

CFStringRef CFErrorCopyDescription(CFErrorRef err) {
    const Error* error = cast<Error>(err);
    if (error == nullptr) {
        return nullptr;
    }
    // The localized text wins over the plain description. An entry that isn't a string is passed
    // over and the next key is tried.
    for (const String* key : {&gLocalizedDescriptionKey.object, &gDescriptionKey.object}) {
        const Dictionary::Entry* entry = error->userInfo().find(key);
        if (const String* text = entry != nullptr ? cast<String>(entry->second) : nullptr) {
            text->retain();
            return text;
        }
    }
    // Domain NSPOSIXErrorDomain with code 2 ends in "(NSPOSIXErrorDomain error 2.)".
    const std::string text = "The operation couldn't be completed. (" +
                             std::string(error->domain().utf8()) + " error " +
                             std::to_string(error->code()) + ".)";
    return String::create(text);
}

} // extern "C"
