/*
 * Checks that CopyFileReplacing swaps in the new contents on success, and returns false with the
 * target's old contents intact when the source is a folder or is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "election/util/FileCopy.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(FileCopy, AWholeCopyReplacesTheTargetAndAFailedOneLeavesItAsItWas) {
    TempDir dir;
    WriteFileBytes(dir / "source", "new contents");
    WriteFileBytes(dir / "target", "good old contents");
    ASSERT_TRUE(CopyFileReplacing((dir / "source").string(), (dir / "target").string()));
    EXPECT_EQ(ReadFileBytes(dir / "target"), "new contents");

    // A source that opens but cannot be read (a folder) fails part-way.
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(CopyFileReplacing((dir / "folder").string(), (dir / "target").string()));
    EXPECT_EQ(ReadFileBytes(dir / "target"), "new contents");
    EXPECT_FALSE(CopyFileReplacing((dir / "missing").string(), (dir / "target").string()));
    EXPECT_EQ(ReadFileBytes(dir / "target"), "new contents");
    // Nothing is left beside the target.
    int files = 0;
    // The two regular files expected are source and target. The folder is not counted, so a third
    // one would be a partial copy left behind.
    for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}
