// "Audit.txt": where it lives, its line, and appending without truncation.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestSupport.h"
#include "cardprog/data/CardAuditFile.h"
#include "cardprog/data/CardData.h"
#include "election/util/APPException.h"
#include "platform/FileException.h"

namespace fs = std::filesystem;

// Checks how the audit file's path is derived, how a line is formatted, and how Open and Append
// treat the disk. The path keeps the text up to the last slash and replaces the rest with
// "Audit.txt", so a folder ending in a slash works as well. Text without a slash throws, and a
// drive letter with a colon does not count as a folder.
TEST(CardAuditFile, PathIsTheRegistrationFolder) {
    EXPECT_EQ(CCardAuditFile::PathFor("/srv/requests/VoterData.txt"), "/srv/requests/Audit.txt");
    EXPECT_EQ(CCardAuditFile::PathFor("/VoterData.txt"), "/Audit.txt");
    EXPECT_EQ(CCardAuditFile::PathFor("/srv/requests/"), "/srv/requests/Audit.txt");
    EXPECT_THROW(CCardAuditFile::PathFor("C:VoterData.txt"), CAPPException);
    EXPECT_THROW(CCardAuditFile::PathFor(""), CAPPException);
}

TEST(CardAuditFile, LineHasTheTimeAndTenColumnsOnOneLine) {
    CPrecinctRecord precinct{1004, 8, "South", "District 2", 2004, 34, "Precinct \"Twelve\"", "12"};
    CPartyRecord party{1, 101, "Demo\ncratic\t", "D", "DEM"};
    std::tm time{};
    // A std::tm counts years from 1900 and months from 0, so 126 and 10 must print as 2026 and 11;
    // the single-digit day and time parts are padded to two places.
    time.tm_year = 126;
    time.tm_mon = 10;
    time.tm_mday = 3;
    time.tm_hour = 7;
    time.tm_min = 5;
    time.tm_sec = 9;
    // The newline and the tab in the party name each become one space, which keeps the record on a
    // single line. Quotes inside the precinct name pass through unchanged.
    EXPECT_EQ(CCardAuditFile::FormatLine(time, precinct, party),
              "07:05:09 2026/11/03, \"District 2\", \"South\", 8, \"12\", \"Precinct \"Twelve\"\", "
              "34, \"DEM\", \"Demo cratic \", 101\n");
}

TEST(CardAuditFile, AppendsPrivateFileAndRefusesLinks) {
    testsupport::TempDir dir;
    const fs::path path = dir / "Audit.txt";
    testsupport::WriteFileBytes(path, "earlier line\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    for (const char* line : {"first\n", "second\n"}) {
        // A new object for each line, so the second Open meets a file that already has contents
        // and must continue at its end.
        CCardAuditFile audit;
        audit.Open(path.string());
        audit.Append(line);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(path), "earlier line\nfirst\nsecond\n");

    const fs::path created = dir / "sub" / "Audit.txt";
    fs::create_directory(dir / "sub");
    CCardAuditFile audit;
    audit.Open(created.string());
    audit.Append("line\n");
    struct stat status {};
    ASSERT_EQ(::stat(created.c_str(), &status), 0);
    // Masks off the file type bits; a file that Open creates is readable and writable by its owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const fs::path link = dir / "link" ;
    fs::create_directory(link);
    fs::create_symlink(path, link / "Audit.txt");
    CCardAuditFile linked;
    EXPECT_THROW(linked.Open((link / "Audit.txt").string()), CFileException);
    // Open creates a missing file but not a missing folder.
    EXPECT_THROW(linked.Open((dir / "missing" / "Audit.txt").string()), CFileException);
    // Read once more to show that the refused link did not alter its target.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "earlier line\nfirst\nsecond\n");
}
