// The registration file: its columns, and reading it as outside input.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "cardprog/data/RegistrationFile.h"
#include "platform/FileException.h"

namespace fs = std::filesystem;

// Checks how one line of text becomes a request, and how the file holding it is read and then
// deleted. The first test hands lines straight to the parser; the others go through a
// CRegistrationFile, where Read comes first and Request or DeleteIfUnchanged follows on the same
// object. Between them they pin three outcomes of Read: true with the parsed keys, false when
// there is no file, and a CFileException for a link, FIFO or folder.
TEST(RegistrationFile, Columns) {
    const struct {
        const char* name;
        std::string line;
        const char* precinct;
        const char* party;
        const char* second;
    } cases[] = {
        {"all columns", "12           DEM  100", "12", "DEM", "100"},
        {"full width", "123456789abcdPARTYsecond key", "123456789", "PARTY", "second key"},
        {"columns 9-12 unread", "1        XXXXDEM  ", "1", "DEM", ""},
        {"ends in the party", "10           DE", "10", "DE", ""},
        {"ends in the gap", "10       ", "10", "", ""},
        {"empty", "", "", "", ""},
        {"carriage returns at both ends", "\r\r9            GRN  \r", "9", "GRN", ""},
        {"blanks and tabs trimmed", " \t 7     \t    R\t   \t 9 \t", "7", "R", "9"},
        {"Windows-1252 bytes kept", "\xC9t\xE9          Pa\xEFti", "\xC9t\xE9", "Pa\xEFti", ""},
    };
    for (const auto& c : cases) {
        // Columns are counted in bytes after the carriage returns at the ends are dropped: 0-8
        // precinct, 9-12 skipped, 13-17 party, 18 onward the second key. In the first case DEM
        // starts at 13 and 100 at 18. Leading blanks do count: in the tab case the 7 sits at 3 and
        // the R at 14, and the fields are trimmed after the cut.
        const CRegistrationRequest request = ParseRegistrationLine(c.line);
        EXPECT_EQ(request.m_precinctKey, c.precinct) << c.name;
        EXPECT_EQ(request.m_partyKey, c.party) << c.name;
        EXPECT_EQ(request.m_secondPrecinctKey, c.second) << c.name;
    }
}

TEST(RegistrationFile, FixturesReadTheirFirstLineOnly) {
    const struct {
        const char* file;
        const char* precinct;
        const char* party;
        std::string second;
    } cases[] = {
        {"reg-columns.txt", "12", "DEM", "100"},
        {"reg-second-key.txt", "77", "REP", "9"},
        {"reg-short.txt", "10", "DE", ""},
        {"reg-empty.txt", "", "", ""},
        {"reg-cr.txt", "9", "GRN", ""},
        // Only 1,024 bytes are read: the second key is cut there.
        {"reg-long.txt", "100", "REP", std::string(1024 - 18, 'X')},
    };
    for (const auto& c : cases) {
        CRegistrationFile file;
        // An empty file still counts as read: the result is true and all three keys are empty,
        // unlike a missing file.
        ASSERT_TRUE(file.Read(testsupport::SourcePath("tools/carddata/" + std::string(c.file))))
            << c.file;
        EXPECT_EQ(file.Request().m_precinctKey, c.precinct) << c.file;
        EXPECT_EQ(file.Request().m_partyKey, c.party) << c.file;
        EXPECT_EQ(file.Request().m_secondPrecinctKey, c.second) << c.file;
    }
}

TEST(RegistrationFile, MissingFileIsNoRequest) {
    testsupport::TempDir dir;
    CRegistrationFile file;
    EXPECT_FALSE(file.Read((dir / "VoterData.txt").string()));
}

TEST(RegistrationFile, LinksFifosAndFoldersAreRefusedWithoutBlocking) {
    testsupport::TempDir dir;
    const fs::path target = dir / "elsewhere.txt";
    testsupport::WriteFileBytes(target, "12           DEM\n");
    const fs::path link = dir / "link.txt";
    // The target is a well-formed request, so a refusal can only come from the path being a link.
    fs::create_symlink(target, link);
    const fs::path fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    for (const fs::path& path : {link, fifo, dir.path()}) {
        // Opening a FIFO for reading normally waits for a writer, and this one has none, so Read
        // runs on its own thread with a 10-second limit.
        auto reading = std::async(std::launch::async, [&] {
            CRegistrationFile file;
            try {
                file.Read(path.string());
            } catch (const CFileException& e) {
                return e.GetMessage();
            }
            // Reached whether Read returned true or false; the text lacks "denied", so a path that
            // was not refused fails the check below.
            return std::string("(read)");
        });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Unblock the reader so the test can end, then fail.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // A non-blocking open for writing fails at once when nobody is reading the FIFO, so
            // writer can be negative here. If the reader stayed blocked, the destructor of the
            // std::async future would wait for it without end.
            if (writer >= 0)
                ::close(writer);
            FAIL() << path << " blocked";
        }
        const std::string message = reading.get();
        EXPECT_NE(message.find("denied"), std::string::npos) << path << ": " << message;
    }
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(RegistrationFile, DeletesOnlyTheFileThatWasRead) {
    testsupport::TempDir dir;
    const fs::path path = dir / "VoterData.txt";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool deleted;
        bool remains;
    } cases[] = {
        {"unchanged", [] {}, true, false},
        {"replaced by rename",
         [&] {
             // The new line is 17 bytes long, the same as the one it replaces, so size alone would
             // not show the change.
             testsupport::WriteFileBytes(dir / "new.txt", "9            REP\n");
             fs::rename(dir / "new.txt", path);
         },
         false, true},
        {"rewritten in place", [&] { testsupport::WriteFileBytes(path, "100          GRN  longer\n"); },
         false, true},
        {"already gone", [&] { fs::remove(path); }, false, false},
    };
    for (const auto& c : cases) {
        testsupport::WriteFileBytes(path, "12           DEM\n");
        CRegistrationFile file;
        ASSERT_TRUE(file.Read(path.string()));
        c.meanwhile();
        // False stands for a changed file and for a missing one; remains tells the two apart.
        EXPECT_EQ(file.DeleteIfUnchanged(), c.deleted) << c.name;
        EXPECT_EQ(fs::exists(path), c.remains) << c.name;
        fs::remove(path);
    }
}
