#pragma once

#include <filesystem>
#include <string>

namespace Quavelle::Test {

// A binary of the built bundle, opened the way an LV2 host opens it and closed with the object.
class LV2Library {
public:
    explicit LV2Library(const std::filesystem::path& path);
    ~LV2Library();
    LV2Library(const LV2Library&) = delete;
    LV2Library& operator=(const LV2Library&) = delete;

    // nullptr when the binary has no such symbol (or could not be opened).
    void* symbol(const char* name) const;
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace Quavelle::Test
