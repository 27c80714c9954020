/*
 * Builds small bundle trees on disk so that tests have real files to open. The constructor
 * prepares an empty root, each make call adds one bundle below it, and the destructor deletes the
 * whole tree. The one-argument make composes an Info.plist and passes it to the two-argument make,
 * which lays down the files. Root names and identifiers draw on one counter, so neither repeats
 * within a process.
 */
#include "BundleFolder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace {

// Combined with the process id, this also keeps test processes that run at the same time apart.
std::atomic<int> gSerial{0};

void write(const std::filesystem::path& file, const std::string& text) {
    // An ofstream does not create missing folders; without this the open would fail and the text
    // would be dropped silently.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

BundleFolder::BundleFolder()
    : root_(std::filesystem::temp_directory_path() /
            ("cf_bundles_" + std::to_string(getpid()) + "_" + std::to_string(gSerial++))) {
    // A run that ended without its destructor may have left a folder of this name, since process
    // ids are reused.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
}

BundleFolder::~BundleFolder() {
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing; an exception leaving a
    // destructor would end the test process.
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path BundleFolder::make(const std::string& name) {
    // Only this overload sets identifier_, so lastIdentifier() keeps its earlier value after a
    // make call with explicit plist text.
    identifier_ =
        "org.quavelle.cftest." + std::to_string(getpid()) + "." + std::to_string(gSerial++);
    return make(name, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key><string>)" +
                          identifier_ + R"(</string>
	<key>CFBundleExecutable</key><string>TestCode</string>
	<key>CFBundleName</key><string>)" +
                          name + R"(</string>
	<key>CFBundleVersion</key><string>3.1.4</string>
	<key>CFBundleInfoDictionaryVersion</key><string>6.0</string>
	<key>CFBundleShortVersionString</key><string>3.1</string>
</dict>
</plist>
)");
}

std::filesystem::path BundleFolder::make(const std::string& name, const std::string& infoPlist) {
    const std::filesystem::path bundle = root_ / (name + ".component");
    write(bundle / "Contents" / "Info.plist", infoPlist);
    std::filesystem::create_directories(bundle / "Contents" / "MacOS");
    // Without overwrite_existing, making the same name twice would throw here.
    std::filesystem::copy_file(CF_TEST_BUNDLE_CODE, bundle / "Contents" / "MacOS" / "TestCode",
                               std::filesystem::copy_options::overwrite_existing);
    write(bundle / "Contents" / "Resources" / "hello.txt", "hello");
    write(bundle / "Contents" / "Resources" / "sub" / "nested.txt", "nested");
    return bundle;
}

CFRef<CFURLRef> BundleFolder::url(const std::filesystem::path& path) {
    const std::string text = path.string();
    return CFRef(CFURLCreateFromFileSystemRepresentation(
                     nullptr, reinterpret_cast<const UInt8*>(text.data()),
                     static_cast<CFIndex>(text.size()), true),
                 kCFAdopt);
}
