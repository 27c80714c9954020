/*
 * Tests bundles against real folders and real shared code: reading Info.plist, locating files,
 * loading the executable and finding symbols. Fixture tests build a folder with BundleFolder, open
 * it through CFBundleCreate and keep the result in an adopting CFRef; pathOf and textOf turn
 * results into strings that compare and print easily. Loaded bundles can be found across the
 * process by identifier or by address, so identifiers must not clash between tests. The last test
 * uses no folder: it registers a binary that is already loaded, with its dictionaries in memory.
 */
#include "BundleFolder.h"
#include "CFTestValues.h"

#include <CoreFoundation/CFBundlePrivate.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string pathOf(CFURLRef url) {
    UInt8 buffer[PATH_MAX];
    return url != nullptr && CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)
               ? std::string(reinterpret_cast<char*>(buffer))
               : std::string("<none>");
}

// Expects a non-null CFString whose UTF-8 bytes can be reached directly, because std::string
// cannot be built from a null pointer. The result is a copy and outlives the CF object.
std::string textOf(CFTypeRef string) {
    return CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
}

// Only its address matters: it lies in the test program itself, which is not a bundle.
int localFunction() {
    return 1;
}

class CFBundleTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test starts with its own root
    // folder. Bundles held by locals of a test body are released before this member removes the
    // files.
    BundleFolder folder_;
};

TEST_F(CFBundleTest, ReadsTheInfoDictionary) {
    const fs::path path = folder_.make("Reader");
    const auto bundle = CFRef(CFBundleCreate(nullptr, BundleFolder::url(path).get()), kCFAdopt);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(textOf(CFBundleGetIdentifier(bundle.get())), folder_.lastIdentifier());
    EXPECT_EQ(textOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleNameKey)),
              "Reader");
    EXPECT_EQ(textOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleVersionKey)),
              "3.1.4");
    EXPECT_EQ(textOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(), kCFBundleExecutableKey)),
              "TestCode");
    EXPECT_EQ(textOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(),
                                                          kCFBundleInfoDictionaryVersionKey)),
              "6.0");
    EXPECT_EQ(textOf(CFBundleGetValueForInfoDictionaryKey(bundle.get(),
                                                          CFSTR("CFBundleShortVersionString"))),
              "3.1");
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle.get(), CFSTR("Missing")), nullptr);
    // Equals the six keys looked up above, so nothing was dropped or added while reading. A key
    // added to the default Info.plist changes this number.
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle.get())), 6);
}

TEST_F(CFBundleTest, LocatesItsFiles) {
    const fs::path path = folder_.make("Files");
    const auto bundle = CFRef(CFBundleCreate(nullptr, BundleFolder::url(path).get()), kCFAdopt);
    ASSERT_TRUE(bundle);
    // The bundle reports its location with symbolic links resolved, so the expected paths start
    // from the canonical form; the temporary folder may itself be reached through a link.
    const std::string real = fs::canonical(path).string();
    EXPECT_EQ(pathOf(CFRef(CFBundleCopyBundleURL(bundle.get()), kCFAdopt).get()), real);
    EXPECT_EQ(pathOf(CFRef(CFBundleCopyExecutableURL(bundle.get()), kCFAdopt).get()),
              real + "/Contents/MacOS/TestCode");
    EXPECT_EQ(pathOf(CFRef(CFBundleCopyResourcesDirectoryURL(bundle.get()), kCFAdopt).get()),
              real + "/Contents/Resources");

    const std::string resources = real + "/Contents/Resources/";
    // The type may be passed apart, inside the name, or with a leading dot, and an empty
    // subdirectory acts like none. A folder such as "sub" counts as a resource too. "nested"
    // without its subdirectory is not found, because the search does not descend.
    const struct {
        CFStringRef name;
        CFStringRef type;
        CFStringRef subdirectory;
        std::string expected;
    } cases[] = {{CFSTR("hello"), CFSTR("txt"), nullptr, resources + "hello.txt"},
                 {CFSTR("hello.txt"), nullptr, nullptr, resources + "hello.txt"},
                 {CFSTR("hello"), CFSTR(".txt"), CFSTR(""), resources + "hello.txt"},
                 {CFSTR("nested"), CFSTR("txt"), CFSTR("sub"), resources + "sub/nested.txt"},
                 {CFSTR("sub"), nullptr, nullptr, resources + "sub"},
                 {CFSTR("nested"), CFSTR("txt"), nullptr, "<none>"},
                 {CFSTR("missing"), CFSTR("png"), nullptr, "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto resource =
            CFRef(CFBundleCopyResourceURL(bundle.get(), c.name, c.type, c.subdirectory), kCFAdopt);
        EXPECT_EQ(pathOf(resource.get()), c.expected);
    }
}

TEST_F(CFBundleTest, OneBundlePerFolder) {
    const fs::path path = folder_.make("Shared");
    const auto first = CFRef(CFBundleCreate(nullptr, BundleFolder::url(path).get()), kCFAdopt);
    ASSERT_TRUE(first);
    // A count of 1 means that whatever remembers open bundles holds no counted reference, so the
    // caller's release can end the bundle.
    EXPECT_EQ(CFGetRetainCount(first.get()), 1);
    // Another spelling of the same folder finds the same bundle.
    const auto second =
        CFRef(CFBundleCreate(nullptr,
                             BundleFolder::url(path.parent_path() / "." / path.filename()).get()),
              kCFAdopt);
    // The second create returns the same pointer and adds a reference, taking the count from 1 to
    // 2. Each successful create therefore needs its own release.
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(CFGetRetainCount(first.get()), 2);
    const auto other =
        CFRef(CFBundleCreate(nullptr, BundleFolder::url(folder_.make("Other")).get()), kCFAdopt);
    EXPECT_NE(other.get(), first.get());
}

TEST_F(CFBundleTest, ABundleThatDiesIsCreatedAfresh) {
    const fs::path path = folder_.make("Again");
    CFRef first(CFBundleCreate(nullptr, BundleFolder::url(path).get()), kCFAdopt);
    ASSERT_TRUE(first);
    // Gives up the only reference. Were the bundle still alive, the next create would return it
    // with the old dictionary and the edited file would go unnoticed.
    first.reset();
    // The folder's Info.plist is read again, so a change shows.
    std::ofstream(path / "Contents" / "Info.plist")
        << "<plist><dict><key>CFBundleIdentifier</key><string>changed</string></dict></plist>";
    // The temporary stream above is closed at the end of its statement, so the new text is fully
    // written before this call reads it.
    const auto second = CFRef(CFBundleCreate(nullptr, BundleFolder::url(path).get()), kCFAdopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(CFGetRetainCount(second.get()), 1);
    EXPECT_EQ(textOf(CFBundleGetIdentifier(second.get())), "changed");
}

TEST_F(CFBundleTest, NoBundleWithoutAReadableInfoDictionary) {
    const fs::path missingInfo = folder_.make("NoInfo");
    // Only this file is taken away, so the rest of the folder is intact and the missing dictionary
    // is the one reason for failure.
    fs::remove(missingInfo / "Contents" / "Info.plist");
    // The malformed text has a key without a value and an unclosed plist element. The array case
    // is well formed but has the wrong root type, so parsing alone is not enough.
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"no Info.plist", missingInfo},
        {"malformed Info.plist", folder_.make("Malformed", "<plist><dict><key>x</key></dict>")},
        {"Info.plist not a dictionary", folder_.make("Array", "<plist><array/></plist>")},
        {"no such folder", folder_.root() / "Nowhere.component"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No wrapper is needed for the expected result, as null carries no reference.
        EXPECT_EQ(CFBundleCreate(nullptr, BundleFolder::url(c.path).get()), nullptr);
    }
    EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
}

TEST_F(CFBundleTest, LoadsTheExecutableAndFindsItsSymbols) {
    const auto bundle =
        CFRef(CFBundleCreate(nullptr, BundleFolder::url(folder_.make("Code")).get()), kCFAdopt);
    ASSERT_TRUE(bundle);
    const auto identifier = makeString(folder_.lastIdentifier().c_str());
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get()));
    // The bundle object exists already, yet a search by identifier does not find it until its code
    // is loaded; the same call succeeds after the load below.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(identifier.get()), nullptr);

    ASSERT_TRUE(CFBundleLoadExecutable(bundle.get()));
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle.get()));
    // Loading again is allowed and reports success, so callers need not check first.
    EXPECT_TRUE(CFBundleLoadExecutable(bundle.get()));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(identifier.get()), bundle.get());
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.quavelle.cftest.nobody")), nullptr);

    using Answer = int (*)();
    // The lookup returns an untyped address, so the cast must match the real signature of the
    // exported function; nothing checks it at run time.
    const auto answer = reinterpret_cast<Answer>(
        CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("CFTestBundleAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    const auto number = static_cast<const int*>(
        CFBundleGetDataPointerForName(bundle.get(), CFSTR("CFTestBundleNumber")));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*number, 7);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("NoSuchFunction")), nullptr);

    // Going from address to bundle works for code and for data alike, so either kind of symbol
    // identifies its owner.
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(reinterpret_cast<const void*>(answer)),
              bundle.get());
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(number), bundle.get());
    // Neither the test program nor the library that contains CFRetain is a bundle, although both
    // are loaded; an address in them gives null instead of some nearby bundle.
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(reinterpret_cast<const void*>(&localFunction)),
              nullptr);
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(reinterpret_cast<const void*>(&CFRetain)),
              nullptr);
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(nullptr), nullptr);
}

TEST_F(CFBundleTest, EachLoadedCopyIsItsOwnBundle) {
    const auto first =
        CFRef(CFBundleCreate(nullptr, BundleFolder::url(folder_.make("First")).get()), kCFAdopt);
    const auto second =
        CFRef(CFBundleCreate(nullptr, BundleFolder::url(folder_.make("Second")).get()), kCFAdopt);
    // Looking a symbol up loads the executable on demand.
    void* inFirst = CFBundleGetFunctionPointerForName(first.get(), CFSTR("CFTestBundleAnswer"));
    void* inSecond = CFBundleGetFunctionPointerForName(second.get(), CFSTR("CFTestBundleAnswer"));
    ASSERT_NE(inFirst, nullptr);
    ASSERT_NE(inSecond, nullptr);
    // Both folders hold the same test executable, and the differing addresses show that it was
    // loaded twice. This needs separate files: the dynamic loader would map one shared file only
    // once, and the two bundles could no longer be told apart by address.
    EXPECT_NE(inFirst, inSecond);
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(inFirst), first.get());
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(inSecond), second.get());
}

TEST_F(CFBundleTest, ReportsWhyAnExecutableDoesNotLoad) {
    const fs::path broken = folder_.make("Broken");
    // Overwrites the executable but keeps its name, so the file is still found and the failure
    // comes from loading it, unlike the removed file further down.
    std::ofstream(broken / "Contents" / "MacOS" / "TestCode", std::ios::trunc)
        << "not a shared object";
    const auto bundle = CFRef(CFBundleCreate(nullptr, BundleFolder::url(broken).get()), kCFAdopt);
    CFErrorRef rawError = nullptr;
    EXPECT_FALSE(CFBundleLoadExecutableAndReturnError(bundle.get(), &rawError));
    // The error comes back through the out parameter with a reference that the caller must
    // release, hence the adopting wrapper. It starts as null so that a call that sets nothing is
    // caught by the next assertion.
    const auto error = CFRef(rawError, kCFAdopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(CFErrorGetCode(error.get()), 3587);
    const std::string description =
        textOf(CFRef(CFErrorCopyDescription(error.get()), kCFAdopt).get());
    // The wording is left open; it only has to name the file concerned. The full text is printed
    // on failure.
    EXPECT_NE(description.find("TestCode"), std::string::npos) << description;
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get()));
    // This lookup would load the code on demand, but a file that cannot be loaded gives null just
    // like an unknown symbol. Only the load call above tells why.
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("CFTestBundleAnswer")),
              nullptr);

    const fs::path missing = folder_.make("Missing");
    fs::remove(missing / "Contents" / "MacOS" / "TestCode");
    const auto withoutCode =
        CFRef(CFBundleCreate(nullptr, BundleFolder::url(missing).get()), kCFAdopt);
    // Info.plist still names the executable, but without the file there is no URL. The bundle
    // itself can still be opened, so a bundle need not have code.
    EXPECT_EQ(CFBundleCopyExecutableURL(withoutCode.get()), nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(withoutCode.get()));

    // An empty dictionary is enough to open a bundle, in contrast to the array root refused
    // earlier. What it lacks is reported as null or false by the individual calls.
    const auto unnamed = CFRef(
        CFBundleCreate(nullptr,
                       BundleFolder::url(folder_.make("Unnamed", "<plist><dict/></plist>")).get()),
        kCFAdopt);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(CFBundleGetIdentifier(unnamed.get()), nullptr);
    EXPECT_EQ(CFBundleCopyExecutableURL(unnamed.get()), nullptr);
    EXPECT_FALSE(CFBundleLoadExecutable(unnamed.get()));
}

// A plug-in that is one file carries its bundle inside it: the loaded binary becomes a bundle whose
// Info dictionary and resources are in memory, found from any address of the binary, once.
TEST(LoadedBinaryBundle, CarriesItsInfoAndResourcesInMemory) {
    // RTLD_LOCAL keeps the library's symbols out of global lookup, so they are reached only
    // through this handle.
    void* code = dlopen(CF_TEST_BUNDLE_CODE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(code, nullptr) << dlerror();
    const void* inside = dlsym(code, "CFTestBundleAnswer");
    const void* alsoInside = dlsym(code, "CFTestBundleNumber");
    ASSERT_NE(inside, nullptr);
    // Being loaded is not enough: until the binary is registered, its addresses belong to no
    // bundle.
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(inside), nullptr);

    const auto info = CFRef(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                      &kCFTypeDictionaryValueCallBacks),
                            kCFAdopt);
    CFDictionarySetValue(info.get(), CFSTR("CFBundleIdentifier"), CFSTR("org.quavelle.one-file"));
    CFDictionarySetValue(info.get(), CFSTR("CFBundleShortVersionString"), CFSTR("9.8.7"));
    const auto resources =
        CFRef(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks),
              kCFAdopt);
    const std::string bytes = "not really a picture";
    const auto data = CFRef(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())),
        kCFAdopt);
    // The key is the whole file name. Lookups join name and type with a dot, so "picture" and
    // "png" lead to "picture.png".
    CFDictionarySetValue(resources.get(), CFSTR("picture.png"), data.get());

    // Nothing to register for an address in no binary, or without the dictionaries.
    const int onTheStack = 0;
    // A stack address lies in no loaded binary, so there is nothing to attach the dictionaries to.
    EXPECT_EQ(QCFBundleRegisterLoadedBinary(&onTheStack, info.get(), resources.get()), nullptr);
    EXPECT_EQ(QCFBundleRegisterLoadedBinary(inside, nullptr, resources.get()), nullptr);

    // Kept as a plain pointer and not released here: the function's name has neither Create nor
    // Copy, so by the CF naming rule the caller owns no reference.
    CFBundleRef bundle = QCFBundleRegisterLoadedBinary(inside, info.get(), resources.get());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(inside), bundle);
    // Registration went through the function's address, yet the variable's address finds the same
    // bundle, so the whole binary is covered.
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(alsoInside), bundle);
    // Registering again through another address returns the existing bundle and does not build a
    // second one.
    EXPECT_EQ(QCFBundleRegisterLoadedBinary(alsoInside, info.get(), resources.get()), bundle);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.quavelle.one-file")), bundle);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
    EXPECT_EQ(
        textOf(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"))),
        "9.8.7");
    // The dictionaries are in memory, but the code still has a file, and its canonical path is
    // reported.
    EXPECT_EQ(pathOf(CFRef(CFBundleCopyExecutableURL(bundle), kCFAdopt).get()),
              fs::canonical(CF_TEST_BUNDLE_CODE).string());

    const auto picture =
        CFRef(QCFBundleCopyResourceData(bundle, CFSTR("picture"), CFSTR("png")), kCFAdopt);
    ASSERT_TRUE(picture);
    // Data is not null-terminated, so the string is built from pointer and length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(picture.get())),
                          std::size_t(CFDataGetLength(picture.get()))),
              bytes);
    // Without a type the bare name "picture" is looked up, which does not match the stored key.
    EXPECT_EQ(QCFBundleCopyResourceData(bundle, CFSTR("picture"), nullptr), nullptr);
    EXPECT_EQ(QCFBundleCopyResourceData(bundle, CFSTR("other"), CFSTR("png")), nullptr);
    // No folder holds its resources.
    EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("picture"), CFSTR("png"), nullptr), nullptr);
    // A bundle on disk holds none in memory.
    EXPECT_EQ(QCFBundleCopyResourceData(nullptr, CFSTR("picture"), CFSTR("png")), nullptr);
    // The binary stays loaded with its bundle.
    dlclose(code);
    // The dlclose call gave up only the test's own handle. The address is merely looked up here,
    // not called.
    EXPECT_EQ(QCFBundleGetBundleContainingAddress(inside), bundle);
}

} // namespace
