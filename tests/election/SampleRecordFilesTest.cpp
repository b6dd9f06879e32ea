// Leaves a results file, an audit log and a voter-history file (main and
// secondary copies) in build/artifacts/records/ for people and other tools to
// read, and seeds the record-file fuzz target with them.
#include <gtest/gtest.h>

#include <filesystem>

#include "RecordTestSupport.h"
#include "election/AuditFile.h"
#include "election/BallotResultsFile.h"
#include "election/VoterHistoryFile.h"
#include "election/util/TokenArchive.h"

namespace fs = std::filesystem;
using recordtest::ExampleHeader;

// Records are written through one set of file objects and read back through a second set, so the
// checks see what the files hold and not what the writers kept in memory.
TEST(SampleRecordFiles, ResultsAuditAndVoterHistoryReadBack) {
    const fs::path root = testsupport::ArtifactPath("records");
    // Files left by an earlier run go first, so the artifacts and seeds come from this run.
    fs::remove_all(root);
    // The folder strings end in a slash because file names are appended to them directly, as in
    // main + name at the end of the test.
    const std::string main = (root / "election").string() + "/";
    const std::string medium = (root / "medium").string() + "/";
    CElectionHeader header = ExampleHeader();
    header.pollStatus = 5;

    CTokenArchive registration;
    for (const char* field : {"O'Neil", "Mary", "K", "1961", "12 Harbour Road", "Port Elms", "ME", "04101"})
        registration.WriteString(field);

    std::vector<CBallotRecord> cast(3);
    cast[0].Init(101, 11, 21, 31, 0, 0, 0, "");
    for (int slot = 0; slot < 12; ++slot)
        cast[0].AppendVoteBit(slot == 1 || slot == 6 || slot == 10);
    // This ballot carries two flags at once, a voter serial and the registration text; the
    // challenged-voter checks below read the last two back.
    cast[1].Init(102, 11, 22, 31, 0, CBallotRecord::kNotCounted | CBallotRecord::kChallenged, 48213,
                 registration.GetText());
    for (int slot = 0; slot < 12; ++slot)
        cast[1].AppendVoteBit(slot == 0 || slot == 7);
    cast[2].Init(101, 11, 21, 32, 0, 0, 0, "");
    for (int slot = 0; slot < 12; ++slot)
        cast[2].AppendVoteBit(slot == 3);
    cast[2].AddWriteIn("Josephine Alexandra", 1, 5, 0);
    cast[2].AddWriteIn("Whitcombe-Barrington", 1, 5, 1);
    {
        // The writers live in an inner block, so they are destroyed before the same files are
        // opened again for reading.
        CBallotResultsFile results(header, main, medium);
        results.Open(CRedundantRecordFile::modeCreateFile);
        for (auto& ballot : cast)
            results.AppendBallot(ballot);
        CAuditFile audit(header, main, medium);
        audit.Open(CRedundantRecordFile::modeCreateFile);
        for (const char* text : {"**** START OF AUDIT FILE ****", "Polls opened", "Challenged voter ballot recorded"})
            audit.AddEntry(text);
        CVoterHistoryFile history(header, main, medium);
        history.Open(CRedundantRecordFile::modeCreateFile);
        // Ballot 101 comes twice, so the voters are VOTER-707, VOTER-714 and VOTER-707 again (101
        // * 7 = 707); the third record is checked below.
        for (std::int32_t ballot : {101, 102, 101}) {
            CByteArray payload;
            AppendInt32(AppendString(payload, "VOTER-" + std::to_string(ballot * 7)), static_cast<std::uint32_t>(ballot));
            history.AppendRecord(payload);
        }
    }

    CBallotResultsFile results(header, main, medium);
    results.Open(CRedundantRecordFile::modeOpenExisting);
    // Ballot numbers start at 1 while the vector starts at 0, hence n - 1.
    for (int n = 1; n <= 3; ++n) {
        CBallotRecord stored;
        results.ReadBallot(n, stored, CRedundantRecordFile::secondaryCopy);
        EXPECT_EQ(stored, cast[static_cast<std::size_t>(n - 1)]);
    }
    CBallotRecord challenged;
    // The loop above read the secondary copy; this read takes the main one.
    results.ReadBallot(2, challenged, CRedundantRecordFile::mainCopy);
    CTokenArchive reader(challenged.challengedVoterText);
    std::string lastName;
    reader.ReadString(lastName);
    EXPECT_EQ(lastName, "O'Neil");
    EXPECT_EQ(challenged.voterSerial, 48213);

    CAuditFile audit(header, main, medium);
    audit.Open(CRedundantRecordFile::modeOpenExisting);
    EXPECT_EQ(audit.GetHeader().recordCount, 3);
    std::string entry;
    audit.GetEntry(2, entry, CRedundantRecordFile::secondaryCopy);
    // The first 17 characters are left out of the comparison; substr would throw if the entry were
    // shorter than that.
    EXPECT_EQ(entry.substr(17), " - Polls opened");
    CVoterHistoryFile history(header, main, medium);
    history.Open(CRedundantRecordFile::modeOpenExisting);
    std::string voter;
    std::int32_t ballot = 0;
    history.GetRecord(3, voter, ballot);
    EXPECT_EQ(voter, "VOTER-707");
    EXPECT_EQ(ballot, 101);

    for (const char* name : {"election.brs", "election.adt", "election.vhs"})
        testsupport::SaveFuzzSeed("recordfile", name, testsupport::ReadFileBytes(main + name));
}
