#pragma once

// Strings are std::string (UTF-8); this class holds the platform's string operations that
// the editor side uses.

#include <string>

class NSString {
public:
    NSString() = delete;

    // printf-style formatting, e.g. stringWithFormat("%.1f Hz", value).
    [[gnu::format(printf, 1, 2)]] static std::string stringWithFormat(const char* format, ...);

    // "/a/b/c.component" -> "/a/b"; "/a" -> "/"; "name" -> "". Trailing slashes are ignored.
    static std::string stringByDeletingLastPathComponent(const std::string& path);
    // Joins with exactly one "/" between the parts.
    static std::string stringByAppendingPathComponent(const std::string& path,
                                                      const std::string& component);
};
