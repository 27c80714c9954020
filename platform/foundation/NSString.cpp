/*
 * Formats strings printf-style and splits or joins slash-separated paths. The path functions work
 * on text alone and never touch the file system. Both trim trailing slashes through one helper,
 * which keeps a lone "/" so that the root survives.
 */
#include <Foundation/NSString.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string NSString::stringWithFormat(const char* format, ...) {
    if (!format)
        return {};
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // The first pass only measures, and it uses up its argument list, hence the copy. The length
    // leaves out the terminator, so the buffer needs one more byte.
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string result;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        result.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    return result;
}

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// "/a/b/" gives "/a", "a//b" gives "a", "/a" gives "/" and a bare "a" gives an empty string.
std::string NSString::stringByDeletingLastPathComponent(const std::string& path) {
    std::string trimmed = withoutTrailingSlashes(path);
    if (trimmed == "/")
        return trimmed;
    auto slash = trimmed.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return withoutTrailingSlashes(trimmed.substr(0, slash));
}

// Joins with a single slash: "/a/" and "//b" give "/a/b". With an empty path the component still
// loses its leading slashes.
std::string NSString::stringByAppendingPathComponent(const std::string& path,
                                                     const std::string& component) {
    std::size_t start = component.find_first_not_of('/');
    std::string tail = start == std::string::npos ? std::string() : component.substr(start);
    if (path.empty())
        return tail;
    std::string head = withoutTrailingSlashes(path);
    if (tail.empty())
        return head;
    return head == "/" ? head + tail : head + "/" + tail;
}
