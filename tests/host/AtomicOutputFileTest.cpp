/*
 * Checks that output reaches its final name at commit and not before, and what is left on disk
 * afterwards. Each test gives the output object a scope of its own, so that its destructor has run
 * before the folder is inspected.
 */
#include "host/AtomicOutputFile.h"

#include "TemporaryFolder.h"
#include "host/HostError.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace Quavelle::Host {
namespace {

// Yields an empty string for a file that cannot be opened, so a missing file looks like an empty
// one.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicOutputFile, CommitReplacesTargetOnlyWhenComplete) {
    TemporaryFolder folder;
    const auto target = folder / "out.txt";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the output starts.
    std::ofstream(target) << "old";
    {
        AtomicOutputFile output(target);
        output.write("new data", 8);
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(folder.names().size(), 2u); // the target and the hidden temporary file
        output.commit();
    }
    EXPECT_EQ(contents(target), "new data");
    EXPECT_EQ(folder.names(), std::set<std::string>{"out.txt"});
}

TEST(AtomicOutputFile, UncommittedOutputLeavesNothingBehind) {
    TemporaryFolder folder;
    {
        AtomicOutputFile output(folder / "out.wav");
        output.write("partial", 7);
    }
    EXPECT_TRUE(folder.names().empty());
}

TEST(AtomicOutputFile, FinishedFileHasTheUsualPermissions) {
    TemporaryFolder folder;
    // Fixes the mask so the result does not depend on the caller's: 0666 without 022 gives 0644.
    // It is process-wide, so it is put back afterwards.
    const mode_t mask = ::umask(022);
    {
        AtomicOutputFile output(folder / "out.wav");
        output.commit();
    }
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "out.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// Only root can give a file away, so only a root run shows the owner kept; a user's own files
// keep theirs trivially.
TEST(AtomicOutputFile, ReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another owner";
    TemporaryFolder folder;
    const auto target = folder / "out.wav";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    {
        AtomicOutputFile output(target);
        output.write("new", 3);
        output.commit();
    }
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(contents(target), "new");
}

TEST(AtomicOutputFile, MissingFolderIsAHostError) {
    TemporaryFolder folder;
    // The subfolder does not exist, and the constructor itself must throw, before anything is
    // written.
    EXPECT_THROW(AtomicOutputFile(folder / "no" / "out.wav"), HostError);
}

} // namespace
} // namespace Quavelle::Host
