/*
 * Checks how file URLs are built from POSIX paths, taken apart, extended, resolved and compared.
 * fileURL makes the URLs and text turns the resulting strings into std::string for comparison. The
 * directory flag, not a trailing slash in the input, decides whether a path names a directory; the
 * URL string then shows it as a final slash, which the file system path leaves out except for the
 * root. Relative paths keep their form, without a scheme, until something resolves them.
 */
#include "CFTestValues.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

// Copies the borrowed bytes, so a caller may pass a string owned by a temporary. A null pointer
// becomes a visible marker, since building a std::string from null is undefined.
std::string text(CFStringRef string) {
    const char* pointer = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
    return pointer != nullptr ? pointer : "<null>";
}

CFRef<CFURLRef> fileURL(const char* path, bool isDirectory) {
    return CFRef(CFURLCreateWithFileSystemPath(nullptr, makeString(path).get(),
                                               kCFURLPOSIXPathStyle, isDirectory),
                 kCFAdopt);
}

struct PathCase {
    const char* path;
    bool isDirectory;
    const char* fileSystemPath;
    const char* string;
    const char* lastComponent;
    const char* parent;
};

class URLPaths : public testing::TestWithParam<PathCase> {};

TEST_P(URLPaths, SplitAndJoin) {
    const PathCase& c = GetParam();
    const auto url = fileURL(c.path, c.isDirectory);
    ASSERT_TRUE(url);
    EXPECT_EQ(text(CFRef(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle), kCFAdopt).get()),
              c.fileSystemPath);
    EXPECT_EQ(text(CFURLGetString(url.get())), c.string);
    EXPECT_EQ(text(CFRef(CFURLCopyLastPathComponent(url.get()), kCFAdopt).get()), c.lastComponent);
    // The parent is not always a shorter path. The root is its own parent, "x" gives ".", and
    // "a/.." gives "a/../..", because removing the ".." would name the child "a" instead.
    const auto parent =
        CFRef(CFURLCreateCopyDeletingLastPathComponent(nullptr, url.get()), kCFAdopt);
    EXPECT_EQ(
        text(CFRef(CFURLCopyFileSystemPath(parent.get(), kCFURLPOSIXPathStyle), kCFAdopt).get()),
        c.parent);
    EXPECT_TRUE(CFURLHasDirectoryPath(parent.get()));
    // The root counts as a directory whatever the flag says, whereas "/tmp/dir/" with the flag off
    // does not.
    EXPECT_EQ(CFURLHasDirectoryPath(url.get()), c.isDirectory || std::string(c.path) == "/");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, URLPaths,
    testing::Values(PathCase{"/", true, "/", "file:///", "/", "/"},
                    PathCase{"/tmp/x.txt", false, "/tmp/x.txt", "file:///tmp/x.txt", "x.txt",
                             "/tmp"},
                    PathCase{"/tmp/dir/", true, "/tmp/dir", "file:///tmp/dir/", "dir", "/tmp"},
                    PathCase{"/tmp/dir/", false, "/tmp/dir", "file:///tmp/dir", "dir", "/tmp"},
                    PathCase{"/a", false, "/a", "file:///a", "a", "/"},
                    PathCase{"/a b/\xC3\xBC", false, "/a b/\xC3\xBC", "file:///a%20b/%C3%BC",
                             "\xC3\xBC", "/a b"},
                    PathCase{"rel/x", false, "rel/x", "rel/x", "x", "rel"},
                    PathCase{"x", false, "x", "x", "x", "."},
                    PathCase{"a/..", true, "a/..", "a/../", "..", "a/../.."}));

TEST(CFURL, AppendsComponentsThatMayHoldSlashes) {
    const auto bundle = fileURL("/b/X.component", true);
    // The slash inside the component remains a separator and is not escaped.
    const auto info = CFRef(CFURLCreateCopyAppendingPathComponent(
                                nullptr, bundle.get(), CFSTR("Contents/Info.plist"), false),
                            kCFAdopt);
    EXPECT_EQ(text(CFURLGetString(info.get())), "file:///b/X.component/Contents/Info.plist");
    const auto folder =
        CFRef(CFURLCreateCopyAppendingPathComponent(nullptr, bundle.get(), CFSTR("Contents"), true),
              kCFAdopt);
    EXPECT_EQ(text(CFURLGetString(folder.get())), "file:///b/X.component/Contents/");
    // The root already ends in a slash, so joining must not add a second one before "etc".
    const auto root = fileURL("/", true);
    const auto top = CFRef(
        CFURLCreateCopyAppendingPathComponent(nullptr, root.get(), CFSTR("etc"), true), kCFAdopt);
    EXPECT_EQ(text(CFURLGetString(top.get())), "file:///etc/");
}

TEST(CFURL, RelativePathsResolveAgainstTheWorkingDirectory) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const auto url = fileURL("rel/x", false);
    UInt8 buffer[PATH_MAX];
    // The second argument chooses whether the path is resolved: true puts the working directory in
    // front, false returns "rel/x" as stored.
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), std::string(cwd) + "/rel/x");
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url.get(), false, buffer, sizeof buffer));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "rel/x");
    const auto absolute = CFRef(CFURLCopyAbsoluteURL(url.get()), kCFAdopt);
    EXPECT_EQ(
        text(CFRef(CFURLCopyFileSystemPath(absolute.get(), kCFURLPOSIXPathStyle), kCFAdopt).get()),
        std::string(cwd) + "/rel/x");

    const auto alreadyAbsolute = fileURL("/abs", false);
    // Compares addresses: a URL that is already absolute comes back as the same object. The call
    // still hands over a reference, which the temporary CFRef releases.
    EXPECT_EQ(CFRef(CFURLCopyAbsoluteURL(alreadyAbsolute.get()), kCFAdopt).get(),
              alreadyAbsolute.get());
}

TEST(CFURL, FileSystemRepresentationRoundTrip) {
    // An array rather than a pointer, so that sizeof counts the terminator: 13 characters give 14.
    // The URL is made from 13 bytes, and reading it back fails with a buffer of 13 and succeeds
    // with 14.
    const char path[] = "/tmp/some dir";
    const auto url =
        CFRef(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                      sizeof path - 1, true),
              kCFAdopt);
    EXPECT_EQ(text(CFURLGetString(url.get())), "file:///tmp/some%20dir/");
    UInt8 buffer[64];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof buffer));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), path);
    // The path and its terminator must both fit.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof path - 1));
    EXPECT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof path));
}

TEST(CFURL, PathExtension) {
    // The extension is what follows the last dot, so "a.tar.gz" gives "gz". A dot that starts the
    // name or ends it does not count, and the result is then null rather than an empty string.
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {{"/p/Preset.aupreset", "aupreset"},
                 {"/p/a.tar.gz", "gz"},
                 {"/p/.hidden", nullptr},
                 {"/p/plain", nullptr},
                 {"/p/trailing.", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto extension =
            CFRef(CFURLCopyPathExtension(fileURL(c.path, false).get()), kCFAdopt);
        if (c.extension == nullptr) {
            EXPECT_FALSE(extension);
        } else {
            EXPECT_EQ(text(extension.get()), c.extension);
        }
    }
}

TEST(CFURL, RefusesWhatIsNotAFilePath) {
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, false),
              nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("/a"), kCFURLWindowsPathStyle, false),
              nullptr);
    // 0xFF never occurs in UTF-8, so these bytes cannot become a URL string. The array has no
    // terminator; the length of 2 bounds it.
    const UInt8 invalid[] = {'/', 0xFF};
    EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, invalid, 2, false), nullptr);
    const auto url = fileURL("/a", false);
    // The path style is checked on reading as well as on creation, even for a valid URL.
    EXPECT_EQ(CFURLCopyFileSystemPath(url.get(), kCFURLHFSPathStyle), nullptr);
}

TEST(CFURL, EqualityNeedsTheSamePathAndKind) {
    EXPECT_TRUE(CFEqual(fileURL("/a/b", false).get(), fileURL("/a/b/", false).get()));
    EXPECT_FALSE(CFEqual(fileURL("/a/b", false).get(), fileURL("/a/b", true).get()));
    EXPECT_FALSE(CFEqual(fileURL("/a/b", false).get(), fileURL("/a/c", false).get()));
}

} // namespace
