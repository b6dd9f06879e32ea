// The file layer's fault plan: operations counted in order, a process killed
// after (or in the middle of) the chosen one, a chosen operation failing as a
// disk reports it, and a folder that runs out of space or refuses changes.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include "CrashHarness.h"
#include "TestSupport.h"
#include "platform/File.h"
#include "platform/FileCalls.h"
#include "platform/FileFaultPlan.h"

namespace {

using Action = CFileFaultPlan::Action;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

// Creates path with the bytes, syncs it and its folder: create, write, sync, sync.
void WriteDurably(const std::string& path, const std::string& bytes) {
    CFile file;
    CFileException error;
    // Open reports failure by its return value; throwing the filled exception makes it reach the
    // caller like the failures of the later calls.
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error))
        throw error;
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // This is the third operation; syncing the folder is the fourth, and makes the new name itself
    // durable.
    file.Flush();
    file.Close();
    CFile::SyncParentFolder(path);
}

// Takes the second of the space-separated fields, so a line like "2 write /x/a.bin" gives "write".
std::string OperationName(const std::string& traceLine) {
    const std::size_t first = traceLine.find(' ');
    return traceLine.substr(first + 1, traceLine.find(' ', first + 1) - first - 1);
}

}  // namespace

TEST(FileFaultPlan, CountsEachChangeInOrderAndNoRead) {
    TempDir dir;
    const std::string path = dir.folder() + "a.bin";
    const auto operations = crash::OperationsOf([] {}, [&](const crash::Reporter&) {
        WriteDurably(path, "0123456789");
        // Opening for reading and reading must leave no entry in the trace.
        CFile file;
        file.Open(path, CFile::modeRead);
        char buffer[4];
        file.Read(buffer, 4);
        FileCalls::Rename(path, path + ".renamed");
        FileCalls::Remove(path + ".renamed");
    });
    std::vector<std::string> names;
    for (const std::string& line : operations)
        names.push_back(OperationName(line));
    EXPECT_EQ(names, (std::vector<std::string>{"create", "write", "sync", "sync", "rename", "remove"}));
    EXPECT_NE(operations[1].find(path), std::string::npos) << operations[1];
}

// A kill after operation n leaves its effect; a torn write leaves half its bytes.
TEST(FileFaultPlan, KillsTheProcessAfterOrInsideTheChosenOperation) {
    TempDir dir;
    const std::string path = dir.folder() + "a.bin";
    // Operation 1 creates the file and operation 2 writes ten bytes. A kill after the first leaves
    // an empty file and a torn second leaves five bytes, while a torn create leaves no file,
    // having nothing to halve.
    struct Case {
        Action action;
        std::uint64_t n;
        bool exists;
        std::string bytes;
    } cases[] = {
        {Action::killAfter, 1, true, ""},
        {Action::killAfter, 2, true, "0123456789"},
        {Action::killTorn, 2, true, "01234"},
        {Action::killTorn, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.action)) + " at " + std::to_string(c.n));
        // Otherwise a file from the previous case could pass for this one's result.
        std::filesystem::remove(path);
        const crash::ChildRun run = crash::RunInChild(
            [&](const crash::Reporter& reporter) {
                WriteDurably(path, "0123456789");
                reporter.Report("returned");
            },
            c.action, c.n);
        EXPECT_TRUE(run.killed);
        // The report comes after WriteDurably, so an empty list goes with a child that died inside
        // it.
        EXPECT_TRUE(run.reports.empty());
        ASSERT_EQ(std::filesystem::exists(path), c.exists);
        if (c.exists) {
            EXPECT_EQ(ReadFileBytes(path), c.bytes);
        }
    }
}

TEST(FileFaultPlan, FailsTheChosenOperationAsTheDiskWould) {
    TempDir dir;
    const std::string path = dir.folder() + "a.bin";
    // WriteDurably makes four counted changes, and each must report its failure, the two syncs
    // included. Exit code 3 together with a text in thrown stands for an exception that left the
    // child's body.
    for (std::uint64_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        std::filesystem::remove(path);
        const crash::ChildRun run =
            crash::RunInChild([&](const crash::Reporter&) { WriteDurably(path, "0123456789"); }, Action::fail, n);
        EXPECT_FALSE(run.killed);
        EXPECT_EQ(run.exitCode, 3) << "the failure must be reported";
        EXPECT_FALSE(run.thrown.empty());
    }
    // There is no fifth operation, so nothing fails and the child ends normally.
    const crash::ChildRun fine =
        crash::RunInChild([&](const crash::Reporter&) { WriteDurably(path, "0123456789"); }, Action::fail, 5);
    EXPECT_EQ(fine.exitCode, 0) << fine.thrown;
}

TEST(FileFaultPlan, AFolderOutOfSpaceOrProtectedRefusesWhatItCannotTake) {
    TempDir dir;
    const std::string full = dir.folder() + "full/";
    const std::string locked = dir.folder() + "locked/";
    std::filesystem::create_directories(full);
    std::filesystem::create_directories(locked);
    const crash::ChildRun run = crash::RunInChild([&](const crash::Reporter& reporter) {
        // Both limits are set inside the child, so they end with it and do not touch the file
        // calls of the test process.
        CFileFaultPlan::LimitSpace(full, 6);
        CFileFaultPlan::ProtectFolder(locked);
        FileCalls::Space space;
        FileCalls::FolderSpace(full, space);
        reporter.Report("full " + std::to_string(space.freeBytes) + (space.writable ? " writable" : " locked"));
        FileCalls::FolderSpace(locked, space);
        reporter.Report(std::string("locked ") + (space.writable ? "writable" : "locked"));
        try {
            WriteDurably(full + "a.bin", "0123456789");
        } catch (const CFileException& e) {
            reporter.Report("full write: " + std::to_string(e.m_lOsError));
        }
        // The write took the six bytes that fit before it failed, so none are left.
        FileCalls::FolderSpace(full, space);
        reporter.Report("full " + std::to_string(space.freeBytes));
        try {
            WriteDurably(locked + "a.bin", "0123456789");
        } catch (const CFileException& e) {
            reporter.Report("locked write: " + std::to_string(e.m_lOsError));
        }
    });
    EXPECT_EQ(run.reports, (std::vector<std::string>{"full 6 writable", "locked locked",
                                                     "full write: " + std::to_string(ENOSPC), "full 0",
                                                     "locked write: " + std::to_string(EROFS)}));
    // A full disk leaves the part that fitted, whereas the protected folder refuses the create
    // itself and no file appears.
    EXPECT_EQ(ReadFileBytes(full + "a.bin"), "012345");
    EXPECT_FALSE(std::filesystem::exists(locked + "a.bin"));
}

// The database engine's writes are counted with the rest and can fail.
TEST(FileFaultPlan, CoversTheDatabaseEnginesFiles) {
    TempDir dir;
    const std::string path = dir.folder() + "a.db";
    // Passes SQLite's result on as a report instead of throwing, so a failed write still lets the
    // child finish and tell its code.
    auto insert = [&](const crash::Reporter& reporter) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const int rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        reporter.Report(std::to_string(rc));
        sqlite3_close(db);
    };
    // The first function clears away the old file so that the counted run creates the database
    // afresh.
    const auto operations = crash::OperationsOf([&] { std::filesystem::remove(path); }, insert);
    ASSERT_FALSE(operations.empty());
    bool wroteTheDatabase = false;
    for (const std::string& line : operations)
        wroteTheDatabase |= OperationName(line) == "write" && line.find("a.db") != std::string::npos;
    EXPECT_TRUE(wroteTheDatabase) << ::testing::PrintToString(operations);

    std::filesystem::remove(path);
    // With failures from the first operation on, SQLite cannot create the table, and its code must
    // differ from SQLITE_OK, which is 0.
    const crash::ChildRun failed = crash::RunInChild(insert, Action::failFrom, 1);
    ASSERT_EQ(failed.reports.size(), 1u);
    EXPECT_NE(failed.reports[0], "0");
}
