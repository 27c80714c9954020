/*
 * Represents file URLs as a path plus, for relative paths, the working directory at the time of
 * creation. Paths are kept without trailing slashes, and a separate flag says whether the URL
 * names a directory. The constructor derives the escaped URL text from these once, and hashing
 * uses that text. Editing functions leave the original alone and build a new URL with the same
 * base. Apart from reading the working directory, nothing here consults the file system.
 */
#include "cf/Url.h"
#include "cf/Utf8.h"

#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

// Trailing slashes removed, except that a path of slashes stays "/".
std::string normalized(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::string joined(std::string_view directory, std::string_view component) {
    std::string result(directory);
    // Avoids a double slash when the directory is "/", so "/" and "a" give "/a". An empty
    // directory would turn the component into an absolute path, so callers must exclude it.
    if (!result.ends_with('/')) {
        result += '/';
    }
    result += component;
    return result;
}

std::string workingDirectory() {
    // Given a null buffer, getcwd allocates one with malloc, hence std::free as the deleter. If it
    // fails, the result is an empty string.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd != nullptr ? std::string(cwd.get()) : std::string();
}

bool isUnescapedInPath(unsigned char c) {
    // strchr also matches the terminating NUL, so this returns true for a zero byte; escaped tests
    // for zero before calling it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
}

std::string escaped(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a UTF-8 "é" becomes %C3%A9. "%", "?" and "#" are escaped as well, as
    // they would otherwise change how the URL is read.
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != 0 && isUnescapedInPath(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

} // namespace

using namespace Quavelle::CF;

// The path must already be normalized. The directory flag is derived from path_, not from the
// parameter, which has been moved from by then; path_ must therefore be declared before
// isDirectory_.
__CFURL::__CFURL(std::string path, std::string base, bool isDirectory)
    : Object(kTypeID), path_(std::move(path)), base_(std::move(base)),
      isDirectory_(isDirectory || path_ == "/") {
    std::string text = escaped(path_);
    if (isDirectory_ && path_ != "/") {
        text += '/';
    }
    // Relative URLs are given no scheme, only the escaped path.
    string_ = String::create(isRelative() ? text : "file://" + text);
}

__CFURL::~__CFURL() {
    string_->release();
}

const Url* Url::create(std::string_view path, bool isDirectory) {
    if (path.empty()) {
        return nullptr;
    }
    std::string normal = normalized(path);
    // The working directory is captured now, so a later change of directory does not alter what a
    // relative URL refers to.
    std::string base = normal.starts_with('/') ? std::string() : workingDirectory();
    return new __CFURL(std::move(normal), std::move(base), isDirectory);
}

std::string Url::absolutePath() const {
    // The base is empty when the working directory could not be read, and the relative path is
    // then returned as it is.
    if (!isRelative() || base_.empty()) {
        return path_;
    }
    return joined(base_, path_);
}

const Url* Url::deletingLastPathComponent() const {
    // The root has no parent, so the result is the root again.
    if (path_ == "/") {
        return new __CFURL(path_, base_, true);
    }
    const std::string_view last = lastPathComponent();
    if (last == "." || last == "..") {
        // Removing a component of "a/.." means going one level further up.
        return new __CFURL(joined(path_, ".."), base_, true);
    }
    const std::size_t slash = path_.rfind('/');
    // A single relative name such as "a" has its parent in the base directory itself, written as
    // ".".
    if (slash == std::string::npos) {
        return new __CFURL(".", base_, true);
    }
    // The slash is kept in the substring so that "/a" gives "/" and not an empty path. For "/a/b"
    // the substring is "/a/", which normalizes to "/a".
    return new __CFURL(normalized(std::string_view(path_).substr(0, slash + 1)), base_, true);
}

const Url* Url::appendingPathComponent(std::string_view component, bool isDirectory) const {
    // Joining an empty component would add only a slash, so the path is kept and just the
    // directory flag changes.
    if (component.empty()) {
        return new __CFURL(path_, base_, isDirectory);
    }
    return new __CFURL(normalized(joined(path_, component)), base_, isDirectory);
}

// The view points into path_ and must not outlive this URL.
std::string_view Url::lastPathComponent() const noexcept {
    if (path_ == "/") {
        return path_;
    }
    const std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? std::string_view(path_)
                                      : std::string_view(path_).substr(slash + 1);
}

bool Url::equals(const Object& other) const noexcept {
    const auto& url = static_cast<const Url&>(other);
    // The base and the directory flag count too, so "a" created in two different working
    // directories gives unequal URLs.
    return path_ == url.path_ && base_ == url.base_ && isDirectory_ == url.isDirectory_;
}

CFHashCode Url::hash() const noexcept {
    // The text omits the base, so relative URLs with different bases can collide. Equal URLs still
    // share a hash, because the text follows from fields that equals compares.
    return string_->hash();
}

extern "C" {

CFTypeID CFURLGetTypeID(void) {
    return Url::kTypeID;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory) {
    // A buffer whose first byte is NUL passes this test but leaves an empty path, for which
    // Url::create returns null.
    if (buffer == nullptr || bufLen <= 0) {
        return nullptr;
    }
    std::string_view path(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(bufLen));
    // A file system path ends at its first NUL. Paths are kept as UTF-8 text, so other bytes
    // cannot be represented.
    path = path.substr(0, path.find('\0'));
    if (!Quavelle::CF::Utf8::isValid(path)) {
        return nullptr;
    }
    return Url::create(path, isDirectory);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    const String* path = cast<String>(filePath);
    // A NUL inside the string is refused here, not treated as the end of the path.
    if (path == nullptr || pathStyle != kCFURLPOSIXPathStyle ||
        path->utf8().find('\0') != std::string_view::npos) {
        return nullptr;
    }
    return Url::create(path->utf8(), isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen) {
    const Url* fileURL = cast<Url>(url);
    if (fileURL == nullptr || buffer == nullptr || maxBufLen <= 0) {
        return false;
    }
    const std::string path = resolveAgainstBase ? fileURL->absolutePath() : fileURL->path();
    // Equality fails too, as the terminating NUL must fit; the copy below includes it through
    // size() + 1.
    if (path.size() >= static_cast<std::size_t>(maxBufLen)) {
        return false;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    const Url* url = cast<Url>(anURL);
    if (url == nullptr || pathStyle != kCFURLPOSIXPathStyle) {
        return nullptr;
    }
    // Gives the plain path without escapes and without resolving it against the base.
    return String::create(url->path());
}

CFStringRef CFURLGetString(CFURLRef anURL) {
    const Url* url = cast<Url>(anURL);
    // Nothing is retained here, so the caller gets a borrowed reference and must not release it.
    return url != nullptr ? url->string() : nullptr;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
    // The first function recognizes URLs that are already absolute, and the second builds the
    // resolved URL for the others, keeping the directory flag.
    return copyOrShare<Url>(
        relativeURL, [](const Url& url) { return !url.isRelative(); },
        [](const Url& url) -> CFURLRef {
            return Url::create(url.absolutePath(), url.isDirectory());
        });
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
    const Url* url = cast<Url>(anURL);
    // Reports the flag stored in the URL; whether such a directory exists is not checked.
    return url != nullptr && url->isDirectory();
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
    const Url* fileURL = cast<Url>(url);
    return fileURL != nullptr ? fileURL->deletingLastPathComponent() : nullptr;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory) {
    const Url* fileURL = cast<Url>(url);
    const String* component = cast<String>(pathComponent);
    // A NUL in the component would cut the path short when it is later used as a C string.
    if (fileURL == nullptr || component == nullptr ||
        component->utf8().find('\0') != std::string_view::npos) {
        return nullptr;
    }
    return fileURL->appendingPathComponent(component->utf8(), isDirectory);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
    const Url* fileURL = cast<Url>(url);
    return fileURL != nullptr ? String::create(fileURL->lastPathComponent()) : nullptr;
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
    const Url* fileURL = cast<Url>(url);
    if (fileURL == nullptr) {
        return nullptr;
    }
    const std::string_view name = fileURL->lastPathComponent();
    // Searching from the end gives "gz" for "archive.tar.gz". Names such as ".profile", "name" and
    // "name." have no extension and give null.
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return nullptr;
    }
    return String::create(name.substr(dot + 1));
}

} // extern "C"
