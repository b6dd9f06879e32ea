/*
 * Runs the folder and file helpers on real trees inside temporary folders, with one refusal test
 * that names existing system folders. Most tests build a small tree, call one helper and then
 * inspect the disk, because the return value alone would not show what was created, removed or
 * spared. Failures take two forms here: some helpers return false or an empty list, while deletion
 * throws.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestSupport.h"
#include "election/util/APPException.h"
#include "election/util/FileUtils.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(FileUtils, MakeDirectoryPathCreatesEveryFolderButTheLastComponent) {
    TempDir dir;
    const std::string base = dir.folder();
    // The text after the last slash is taken as a file name, so A and A/B are made but name.ext is
    // not.
    EXPECT_TRUE(MakeDirectoryPath(base + "A/B/name.ext"));
    EXPECT_TRUE(fs::is_directory(dir / "A/B"));
    EXPECT_FALSE(fs::exists(dir / "A/B/name.ext"));
    EXPECT_TRUE(MakeDirectoryPath(base + "A/B/"));  // both exist already
    // Without a slash there is no folder to make, which gives false; an empty path throws instead.
    EXPECT_FALSE(MakeDirectoryPath("name.ext"));
    EXPECT_THROW(MakeDirectoryPath(""), CAPPException);
}

TEST(FileUtils, MakeDirectoryPathReportsAFolderThatCannotBeMade) {
    TempDir dir;
    WriteFileBytes(dir / "file", "x");
    // A regular file stands where a folder is needed, so sub cannot be made beneath it.
    EXPECT_FALSE(MakeDirectoryPath(dir.folder() + "file/sub/"));
}

TEST(FileUtils, IsPathEmpty) {
    TempDir dir;
    EXPECT_TRUE(IsPathEmpty(dir.folder() + "missing/"));
    EXPECT_TRUE(IsPathEmpty(dir.folder()));
    WriteFileBytes(dir / "f", "x");
    EXPECT_FALSE(IsPathEmpty(dir.folder()));
}

TEST(FileUtils, DeleteDirectoryTreeEmptiesTheFolderAndKeepsIt) {
    TempDir dir;
    fs::create_directories(dir / "tree/a/b");
    WriteFileBytes(dir / "tree/top.txt", "1");
    WriteFileBytes(dir / "tree/a/b/deep.txt", "2");
    DeleteDirectoryTree((dir / "tree").string());
    EXPECT_TRUE(fs::is_directory(dir / "tree"));
    EXPECT_TRUE(fs::is_empty(dir / "tree"));
}

TEST(FileUtils, DeleteDirectoryTreeRemovesLinksWithoutFollowingThem) {
    TempDir dir;
    fs::create_directories(dir / "outside");
    WriteFileBytes(dir / "outside/keep.txt", "keep");
    fs::create_directories(dir / "tree");
    // Following this link would delete keep.txt outside the tree; only the link itself may go.
    fs::create_directory_symlink(dir / "outside", dir / "tree/link");
    DeleteDirectoryTree(dir.folder() + "tree/");
    EXPECT_TRUE(fs::is_empty(dir / "tree"));
    EXPECT_TRUE(fs::exists(dir / "outside/keep.txt"));
}

TEST(FileUtils, DeleteDirectoryTreeRefusesDangerousFolders) {
    EXPECT_THROW(DeleteDirectoryTree(""), CAPPException);
    EXPECT_THROW(DeleteDirectoryTree("/"), CAPPException);
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_THROW(DeleteDirectoryTree(home), CAPPException);
    }
}

TEST(FileUtils, DeleteDirectoryTreeStopsAtAnEntryThatCannotBeRemoved) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root removes read-only entries anyway";
    TempDir dir;
    fs::create_directories(dir / "tree/locked");
    WriteFileBytes(dir / "tree/locked/f", "x");
    // Mode 0555 still lets the folder be listed but not have entries removed, so deletion reaches
    // f and fails there.
    chmod((dir / "tree/locked").c_str(), 0555);
    EXPECT_THROW(DeleteDirectoryTree(dir.folder() + "tree"), CAPPException);
    // Write permission is given back so that the temporary folder can be cleared away afterwards.
    chmod((dir / "tree/locked").c_str(), 0755);
}

TEST(FileUtils, FilesHaveSameSize) {
    TempDir dir;
    WriteFileBytes(dir / "a", "12345");
    WriteFileBytes(dir / "b", "abcde");
    WriteFileBytes(dir / "c", "abc");
    EXPECT_TRUE(FilesHaveSameSize((dir / "a").string(), (dir / "b").string()));
    EXPECT_FALSE(FilesHaveSameSize((dir / "a").string(), (dir / "c").string()));
    EXPECT_FALSE(FilesHaveSameSize((dir / "missing").string(), (dir / "a").string()));
}

TEST(FileUtils, ListFilesWithExtensionFindsRegularFilesInNameOrder) {
    TempDir dir;
    // The extension matches in either case, and upper-case names sort first because the order goes
    // by character code. A bare ".brs" has no name before the extension and is left out, as is
    // x.brs.tmp, which ends differently.
    for (const char* name : {"b.brs", "ELECTION.BRS", "a.brs", "a.adt", "x.brs.tmp", ".brs"})
        WriteFileBytes(dir / name, "1");
    // A folder and a link with fitting names must be passed over, even though the link leads to a
    // regular file.
    fs::create_directories(dir / "folder.brs");
    fs::create_symlink(dir / "a.brs", dir / "link.brs");
    EXPECT_EQ(ListFilesWithExtension(dir.folder(), ".brs"),
              (std::vector<std::string>{"ELECTION.BRS", "a.brs", "b.brs"}));
    EXPECT_EQ(ListFilesWithExtension(dir.folder(), ".adt"), std::vector<std::string>{"a.adt"});
    EXPECT_TRUE(ListFilesWithExtension((dir / "missing").string(), ".brs").empty());
}
