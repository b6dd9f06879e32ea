// The election's record files damaged while the terminal was off, on the
// medium or on the internal disk, as a worn medium or a failing disk damages
// them: cut short, emptied, a bit flipped. The terminal started again opens
// the election from the administrator screen without a question, every
// ballot acknowledged before is in both copies, and the audit log says what
// was settled.

#include <algorithm>
#include <functional>

#include "CrashHarness.h"
#include "StorageFixture.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

std::uint32_t LengthAt(const std::string& bytes, std::size_t at) {
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = length << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return length;
}

// One bit of the enciphered data of the middle record (the header record when
// there is no other) turned over.
std::string FlipInMiddleRecord(std::string bytes) {
    std::vector<std::size_t> records;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4 + LengthAt(bytes, at))
        records.push_back(at);
    const std::size_t record = records[records.size() / 2];
    bytes[record + 13] ^= 0x04;
    return bytes;
}

class DamagedFilesTest : public StorageTest {
protected:
    // Three ballots cast on a terminal switched off after Set For Election and
    // on again; it stays on with the polls open.
    void CastThreeBallots() {
        Start();
        EnterAdmin();
        View()->OnSetForElection();
        View()->OnExitAdmin();
        Start();
        EnterAdmin();
        for (int voter = 0; voter < 3; ++voter)
            ASSERT_TRUE(Vote(false)) << app->GetLastError();
    }
};

}  // namespace

TEST_F(DamagedFilesTest, EachRecordFileDamagedInEitherPlaceIsSettledAndNothingAcknowledgedIsLost) {
    // Three ballots, End Counting, the terminal switched off.
    ASSERT_NO_FATAL_FAILURE(CastThreeBallots());
    EnterAdmin();
    ASSERT_NE(View(), nullptr);
    View()->OnEndCounting();
    View()->OnExitAdmin();
    app.reset();
    const std::vector<CBallotRecord> acknowledged = BallotsIn(Internal());
    ASSERT_EQ(acknowledged.size(), 3u);
    const std::string lastEntry = std::to_string(AuditIn(Media()).size());
    const crash::Snapshot before({work / "media", work / "main", registry.path()});

    using Damage = std::function<std::string(const std::string&)>;
    const Damage cutShort = [](const std::string& b) { return b.substr(0, b.size() - 10); };
    const Damage emptied = [](const std::string&) { return std::string(); };
    const Damage flipped = [](const std::string& b) { return FlipInMiddleRecord(b); };
    const Damage lastRecordMissing = [](const std::string& b) {
        std::size_t last = 0;
        for (std::size_t at = 0; at + 4 <= b.size(); at += 4 + LengthAt(b, at))
            last = at;
        return b.substr(0, last);
    };
    const std::string onMedium = "the copy on the removable media was damaged; ";
    const std::string onDisk = "the copy on the internal disk was damaged; ";
    const struct {
        const char* file;
        bool medium;
        const char* damage;
        Damage spoil;
        std::string settled;  // the audit line, as far as it does not depend on the time
    } rows[] = {
        {"election.brs", true, "cut short", cutShort, "record 3 completed on the removable media from the internal disk"},
        {"election.brs", true, "its last record missing", lastRecordMissing,
         "record 3 completed on the removable media from the internal disk"},
        {"election.brs", true, "emptied", emptied, onMedium + "kept as election.brs.kept-"},
        {"election.brs", true, "a bit flipped", flipped, onMedium + "kept as election.brs.kept-"},
        {"election.brs", false, "cut short", cutShort, onDisk + "kept as election.brs.kept-"},
        {"election.brs", false, "emptied", emptied, onDisk + "kept as election.brs.kept-"},
        {"election.brs", false, "a bit flipped", flipped, onDisk + "kept as election.brs.kept-"},
        {"election.adt", true, "cut short", cutShort,
         "record " + lastEntry + " completed on the removable media from the internal disk"},
        {"election.adt", true, "emptied", emptied, onMedium + "kept as election.adt.kept-"},
        {"election.adt", true, "a bit flipped", flipped, onMedium + "kept as election.adt.kept-"},
        {"election.adt", false, "cut short", cutShort, onDisk + "kept as election.adt.kept-"},
        {"election.adt", false, "emptied", emptied, onDisk + "kept as election.adt.kept-"},
        {"election.adt", false, "a bit flipped", flipped, onDisk + "kept as election.adt.kept-"},
        {"election.vhs", true, "cut short", cutShort, onMedium + "made anew, empty"},
        {"election.vhs", true, "emptied", emptied, onMedium + "made anew, empty"},
        {"election.vhs", true, "a bit flipped", flipped, onMedium + "made anew, empty"},
        {"election.vhs", false, "cut short", cutShort, onDisk + "made anew, empty"},
        {"election.vhs", false, "emptied", emptied, onDisk + "made anew, empty"},
        {"election.vhs", false, "a bit flipped", flipped, onDisk + "made anew, empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.medium ? " on the medium, " : " on the internal disk, ") + row.damage);
        before.Restore();
        const fs::path path = (row.medium ? Media() : Internal()) + row.file;
        testsupport::WriteFileBytes(path, row.spoil(testsupport::ReadFileBytes(path)));

        Start();
        questions.clear();
        answers.assign(5, IDOK);
        EnterAdmin();
        // What the poll worker sees: no question, the election on the
        // administrator screen with its three ballots.
        EXPECT_EQ(questions, std::vector<std::string>{});
        ASSERT_NE(View(), nullptr) << app->GetLastError();
        EXPECT_EQ(View()->m_strStatus, "Official Election in Progress");
        EXPECT_EQ(View()->m_strPublicCount, "00000003");
        EXPECT_EQ(Doc().GetPollStatus(), 6);

        EXPECT_EQ(BallotsIn(Internal()), acknowledged);
        EXPECT_EQ(BallotsIn(Media()), acknowledged);
        const std::vector<std::string> audit = AuditIn(Internal());
        EXPECT_EQ(AuditIn(Media()), audit);
        const std::string settled = std::string("Settled ") + row.file + ": " + row.settled;
        EXPECT_EQ(std::count_if(audit.begin(), audit.end(),
                                [&](const std::string& line) { return line.rfind(settled, 0) == 0; }),
                  1)
            << settled;
        EXPECT_EQ(audit.back(), "Election opened");
        Doc().CloseElection();
        app.reset();
    }
}

// Both copies damaged: no whole copy can be had, so nothing is written over
// either; the opening is refused with words, and both copies stay as they
// were for the election's officials.
TEST_F(DamagedFilesTest, BothCopiesDamagedAreRefusedAndLeftAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(CastThreeBallots());
    app.reset();
    for (const std::string& folder : {Media(), Internal()})
        testsupport::WriteFileBytes(folder + "election.brs",
                                    FlipInMiddleRecord(testsupport::ReadFileBytes(folder + "election.brs")));
    const std::string medium = testsupport::ReadFileBytes(Media() + "election.brs");
    const std::string internal = testsupport::ReadFileBytes(Internal() + "election.brs");

    Start();
    questions.clear();
    answers.assign(5, IDOK);
    EnterAdmin();
    ASSERT_FALSE(questions.empty());
    EXPECT_NE(questions.back().find("Error opening the election:\nError reading record from the main file - election.brs"),
              std::string::npos)
        << questions.back();
    EXPECT_FALSE(Doc().IsElectionOpen());
    EXPECT_EQ(testsupport::ReadFileBytes(Media() + "election.brs"), medium);
    EXPECT_EQ(testsupport::ReadFileBytes(Internal() + "election.brs"), internal);
}
