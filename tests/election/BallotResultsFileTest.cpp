/*
 * Runs a ballot results file through creation, appending, rewriting, damage and reopening, and
 * checks that its two copies, one in the main folder and one on the medium, agree afterwards. Most
 * tests append ballots made by MakeBallot through one CBallotResultsFile, let it go out of scope,
 * then open the same folders with a new object and compare ballots or raw file bytes. The serial
 * of each appended ballot is the state for the next, so expected bytes depend on the order of
 * appends. Damage is made by rewriting the files from saved images, or by killing a child process
 * in the middle of its work.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "RecordTestSupport.h"
#include "election/BallotResultsFile.h"

namespace fs = std::filesystem;
using recordtest::CopyFolders;
using recordtest::ErrorOf;
using recordtest::ExampleHeader;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// A ballot of about 300 bytes: 60 choice slots and a two-line write-in.
CBallotRecord MakeBallot(int i) {
    // The record depends on i alone, so a later call with the same i gives the same ballot again.
    // The byte comparisons of the torn append test rely on this.
    CBallotRecord ballot;
    ballot.Init(100 + i % 3, 10, 20, 30, 0, 0, 0, "");
    // Sets every fourth slot, 15 of the 60, shifted by i: for i = 1 the slots 3, 7, ... 59 are
    // set. Neighbouring ballots therefore differ in their votes and cannot be taken for each
    // other.
    for (int slot = 0; slot < 60; ++slot)
        ballot.AppendVoteBit((slot + i) % 4 == 0);
    // This call and the next share 4 and 7 and differ in the last argument, 0 and then 1, which
    // makes them two lines of one write-in. The loop below uses 9 in place of 7, so its line for
    // issue 4 stays separate.
    ballot.AddWriteIn("Write-in candidate number " + std::to_string(i) + " first line of the name", 4, 7, 0);
    ballot.AddWriteIn("and the second line of that same write-in, kept as typed", 4, 7, 1);
    for (int issue = 0; issue < 5; ++issue)
        ballot.AddWriteIn("Another write-in line for issue " + std::to_string(issue), issue, 9, 0);
    return ballot;
}

// Ballots are numbered from 1 to recordCount inclusive, and a file with no ballots gives an empty
// vector. The copies argument selects the copy that is read, which lets a test compare the two.
std::vector<CBallotRecord> ReadAll(CBallotResultsFile& file, int copies) {
    std::vector<CBallotRecord> ballots;
    for (int n = 1; n <= file.GetHeader().recordCount; ++n) {
        CBallotRecord ballot;
        file.ReadBallot(n, ballot, copies);
        ballots.push_back(ballot);
    }
    return ballots;
}

}  // namespace

// Follows the chain of serials across a reopen: the seed 18 leads to 175477, that to 654096, and
// that to 400750.
TEST(BallotResultsFile, SerialNumbersFollowTheElectionsSequence) {
    CopyFolders f;
    {
        CBallotResultsFile file(ExampleHeader(), f.main, f.medium);  // 12 + 3 + 1 + 2 = 18
        file.Open(CRedundantRecordFile::modeCreateFile);
        EXPECT_EQ(file.SerialState(), 18);
        // AppendBallot writes the serial into the caller's record, so the ballots must be named
        // variables and not temporaries.
        CBallotRecord first = MakeBallot(1), second = MakeBallot(2);
        file.AppendBallot(first);
        file.AppendBallot(second);
        EXPECT_EQ(first.serial, 175477);
        EXPECT_EQ(second.serial, 654096);
    }
    // The first object has gone out of scope by now. The new one must continue from the last
    // stored serial, 654096; starting again from the header's seed 18 would hand out 175477 a
    // second time.
    CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    EXPECT_EQ(file.SerialState(), 654096);
    CBallotRecord third = MakeBallot(3);
    file.AppendBallot(third);
    EXPECT_EQ(third.serial, 400750);
    // Reading the secondary copy shows that the serial assigned during the append reached that
    // copy too, along with the rest of the record.
    CBallotRecord stored;
    file.ReadBallot(3, stored, CRedundantRecordFile::secondaryCopy);
    EXPECT_EQ(stored, third);
}

// Checks the seed and the step without any file. The seed is the sum of four header fields reduced
// modulo 714025, with 714025 added when the remainder is negative.
TEST(BallotResultsFile, SerialArithmeticWrapsLikeSigned32Bits) {
    CElectionHeader header;
    // INT_MAX + 1 wraps to INT_MIN. The C++ remainder takes the sign of the dividend, so INT_MIN %
    // 714025 is -410473, and adding 714025 gives the seed 303552.
    header.ElectionID = INT_MAX;
    header.VoteCenterKey = 1;  // the sum wraps to INT_MIN
    header.CounterBatchId = 0;
    header.DownloadVersion = 0;
    EXPECT_EQ(CBallotResultsFile::SerialSeed(header), INT_MIN % 714025 + 714025);
    // DownloadVersion is still 0, so the sum is -20 + 5 + 10 = -5, and -5 + 714025 = 714020.
    header.ElectionID = -20;
    header.VoteCenterKey = 5;
    header.CounterBatchId = 10;
    EXPECT_EQ(CBallotResultsFile::SerialSeed(header), 714020);
    // A state outside the sequence (from a damaged file) still gives a serial in range.
    for (std::int32_t state : {INT_MAX, INT_MIN, -1, 714024}) {
        const std::int32_t next = CBallotResultsFile::NextSerial(state);
        EXPECT_GE(next, 0);
        EXPECT_LT(next, 714025);
    }
    EXPECT_EQ(CBallotResultsFile::NextSerial(175477), 654096);
}

TEST(BallotResultsFile, FlagsRewrittenInPlaceAndCopiesCompared) {
    CopyFolders f;
    // Holds what each stored ballot should look like. Ballots are added after AppendBallot has
    // filled in their serials; added earlier, they would not equal what is read back.
    std::vector<CBallotRecord> cast;
    {
        CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        for (int i = 1; i <= 3; ++i) {
            CBallotRecord ballot = MakeBallot(i);
            if (i == 2) {
                // The value 3 sets bits 0 and 1. Clearing bit 0 later must leave 2, which shows
                // that the other flag survives the rewrite.
                ballot.flags = 3;
                ballot.voterSerial = 4321;
                ballot.challengedVoterText = "\"Doe\"\"John\"";
            }
            file.AppendBallot(ballot);
            cast.push_back(ballot);
        }
        // The challenged voter is accepted: bit 0 goes, in both copies.
        CBallotRecord accepted;
        file.ReadBallot(2, accepted, CRedundantRecordFile::mainCopy);
        accepted.flags &= ~CBallotRecord::kNotCounted;
        // Each call rewrites one copy, so both are needed. With only one of them the copies would
        // differ, and the terminal would refuse to open the file, as happens with ballot 3 below.
        file.WriteBallotAt(2, accepted, CRedundantRecordFile::mainCopy);
        file.WriteBallotAt(2, accepted, CRedundantRecordFile::secondaryCopy);
        cast[1] = accepted;
    }
    CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    // Comparing the full lists also proves that ballots 1 and 3, on either side of the rewritten
    // one, were left as they were.
    EXPECT_EQ(ReadAll(file, CRedundantRecordFile::mainCopy), cast);
    EXPECT_EQ(ReadAll(file, CRedundantRecordFile::secondaryCopy), cast);
    EXPECT_EQ(cast[1].challengedVoterText, "\"Doe\"\"John\"");

    // Ballot 3 differs between the copies: the terminal refuses to open the file.
    CBallotRecord changed = cast[2];
    // One field changed in the secondary copy only is enough: the record counts still agree, so
    // only a comparison of the ballots themselves can find it.
    changed.reserved = 1;
    file.WriteBallotAt(3, changed, CRedundantRecordFile::secondaryCopy);
    CBallotResultsFile again(ExampleHeader(), f.main, f.medium);
    EXPECT_EQ(ErrorOf([&] { again.Open(CRedundantRecordFile::modeOpenExisting); }),
              "Error main and secondary record missmatch - election.brs");
    // The check-in station compares headers and counts only.
    CBallotResultsFile station(ExampleHeader(), f.main, f.medium, CBallotResultsFile::Station::checkIn);
    EXPECT_EQ(ErrorOf([&] { station.Open(CRedundantRecordFile::modeOpenExisting); }), "");
    // The check-in station refuses a ballot whose Level2ID is -1, while the terminal object below
    // accepts one whose Level1ID is -1. The checks made on append thus depend on the station type.
    CBallotRecord noLevel = MakeBallot(4);
    noLevel.Level2ID = -1;
    EXPECT_EQ(ErrorOf([&] { station.AppendBallot(noLevel); }), "Internal Error");
    CBallotRecord terminalBallot = MakeBallot(4);
    terminalBallot.Level1ID = -1;
    EXPECT_EQ(ErrorOf([&] { file.AppendBallot(terminalBallot); }), "");
}

TEST(BallotResultsFile, ALastBallotCutShortInEitherCopyIsWrittenAgainFromTheOther) {
    CopyFolders f;
    {
        CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        for (int i = 1; i <= 3; ++i) {
            CBallotRecord ballot = MakeBallot(i);
            file.AppendBallot(ballot);
        }
    }
    // Images of both intact copies, taken once the file object is gone. Each damaged case is cut
    // from them, and each repaired file is compared with them.
    const std::string main = ReadFileBytes(f.MainFile("election.brs"));
    const std::string medium = ReadFileBytes(f.MediumFile("election.brs"));
    CByteArray payload;
    // Only the length is used. The ballot has no serial from an append yet, so this relies on the
    // serial not changing the encoded size.
    MakeBallot(3).Encode(payload);
    const std::size_t recordSize = CRecordFile::StoredSize(payload.size());
    // The last counted ballot cut at every byte, in either copy, the other copy
    // holding it whole: the ballot comes back from the other copy. (The main
    // copy had it on disk before the secondary copy was touched, so a main copy
    // cut short is damage, not an interrupted append: it is kept aside.)
    for (int copy = 0; copy < 2; ++copy) {
        const std::string& bytes = copy == 0 ? main : medium;
        const std::string copyName = copy == 0 ? "main" : "secondary";
        // Keeps 0, 7, 14 and so on of the record's bytes. With keep at 0 the record is missing
        // altogether, although the header still counts three ballots.
        for (std::size_t keep = 0; keep < recordSize; keep += 7) {
            SCOPED_TRACE(copyName + " keeps " + std::to_string(keep));
            const std::string cut = bytes.substr(0, bytes.size() - recordSize + keep);
            // Both files are written anew each round because the previous Open has repaired the
            // damaged one. Without this, later rounds would start from copies that are already
            // whole.
            WriteFileBytes(f.MainFile("election.brs"), copy == 0 ? cut : main);
            WriteFileBytes(f.MediumFile("election.brs"), copy == 1 ? cut : medium);
            CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
            EXPECT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), "");
            // The files are compared before any ballot is read, so the repair has to be done by
            // Open itself and has to restore the exact bytes.
            EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), main);
            EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), medium);
            EXPECT_EQ(ReadAll(file, CRedundantRecordFile::secondaryCopy), ReadAll(file, CRedundantRecordFile::mainCopy));
        }
    }
}

// An append cut off anywhere inside its record (before the header counts it)
// leaves a file that opens with the ballots before it, and the next append
// takes the torn record's place.
TEST(BallotResultsFile, ATornAppendIsOverwrittenByTheNextOne) {
    CopyFolders f;
    // Index 0 is the main copy and index 1 the secondary one, as in the loops below.
    std::string counted[2], appended[2];
    {
        CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        for (int i = 1; i <= 2; ++i) {
            CBallotRecord ballot = MakeBallot(i);
            file.AppendBallot(ballot);
        }
        // The images are read while the file object is still open, so the bytes of an append must
        // have left its buffers by the time AppendBallot returns.
        counted[0] = ReadFileBytes(f.MainFile("election.brs"));
        counted[1] = ReadFileBytes(f.MediumFile("election.brs"));
        CBallotRecord third = MakeBallot(3);
        file.AppendBallot(third);
        appended[0] = ReadFileBytes(f.MainFile("election.brs"));
        appended[1] = ReadFileBytes(f.MediumFile("election.brs"));
    }
    // The append lengthens the file by exactly one record, so the difference in length is the
    // stored size of ballot 3.
    const std::size_t recordSize = appended[0].size() - counted[0].size();
    for (int copy = 0; copy < 2; ++copy) {
        // Starts at 1, since 0 would leave nothing torn, and stops one byte short of the whole
        // record.
        for (std::size_t keep = 1; keep < recordSize; ++keep) {
            SCOPED_TRACE(std::string(copy == 0 ? "main" : "secondary") + " keeps " + std::to_string(keep));
            // The copy holds the two counted ballots and part of the third; the other copy is whole.
            WriteFileBytes(f.MainFile("election.brs"), counted[0] + (copy == 0 ? appended[0].substr(counted[0].size(), keep) : ""));
            // Everything up to the tail comes from the image with two ballots, so the header
            // counts 2 even when nearly all of the third record is present. That is the state
            // between writing a record and counting it.
            WriteFileBytes(f.MediumFile("election.brs"), counted[1] + (copy == 1 ? appended[1].substr(counted[1].size(), keep) : ""));
            CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
            ASSERT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), "");
            EXPECT_EQ(file.GetHeader().recordCount, 2);
            // The same ballot on the same serial state must give the same bytes as the undisturbed
            // append. Any torn byte left over, or a record placed behind the torn one, would break
            // the comparisons below.
            CBallotRecord third = MakeBallot(3);
            ASSERT_EQ(ErrorOf([&] { file.AppendBallot(third); }), "");
            EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), appended[0]);
            EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), appended[1]);
        }
    }
}

TEST(BallotResultsFile, APowerCutInsideOneCopysAppendIsSettledByTheOtherCopy) {
    // The cuts and checks are in the shared template; the lambda supplies only the step that
    // depends on the record type, appending ballot number i.
    recordtest::CheckPowerCutsInsideOneCopy<CBallotResultsFile>([](CBallotResultsFile& file, int i) {
        CBallotRecord ballot = MakeBallot(i);
        file.AppendBallot(ballot);
    });
}

// A terminal killed at any moment while it records ballots: every ballot whose
// append returned is in both copies afterwards, the file opens, and the next
// append works.
TEST(BallotResultsFile, SurvivesAProcessKilledWhileAppending) {
    CopyFolders f;
    {
        // Creates the file with no ballots, because the child and the later checks open it with
        // modeOpenExisting.
        CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
    }
    // A fixed seed repeats the same series of delays in each execution of the test. Where in an
    // append the kill lands still depends on the scheduler.
    std::mt19937 random(4242);
    // Collects serials over all the runs, so a ballot acknowledged in run 0 must still be there
    // after the last kill.
    std::set<std::int32_t> acknowledged;
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child keeps only the write end. It leaves this branch through _exit or by being
            // killed, so it does not run on into the parent's part of the test or its cleanup.
            close(pipeFds[0]);
            try {
                CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
                file.Open(CRedundantRecordFile::modeOpenExisting);
                for (int i = 0;; ++i) {
                    CBallotRecord ballot = MakeBallot(i);
                    file.AppendBallot(ballot);
                    // The serial is sent only after AppendBallot has returned, which makes a
                    // serial in the pipe proof of a finished append. A pipe write this small is
                    // atomic, so a kill cannot leave half a serial behind.
                    if (write(pipeFds[1], &ballot.serial, sizeof ballot.serial) != sizeof ballot.serial)
                        _exit(2);
                }
            } catch (...) {
                _exit(3);
            }
        }
        // The parent must close its own write end. Otherwise the read loop below would wait
        // forever for more data once the child is dead.
        close(pipeFds[1]);
        // Waits from 0 to 12 milliseconds, so the kill may come before the child has opened the
        // file or after a number of appends.
        usleep(std::uniform_int_distribution<useconds_t>(0, 12000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Exit codes 2 and 3 mean a failed pipe write or an exception in the child. Either would
        // end it before the kill, and the run would prove nothing about being killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        std::int32_t serial;
        // Data left in a pipe outlives its writer, so the serials are still readable after
        // waitpid. The loop ends when read returns 0 at the end of the data.
        while (read(pipeFds[0], &serial, sizeof serial) == sizeof serial)
            acknowledged.insert(serial);
        close(pipeFds[0]);

        CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
        ASSERT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), "") << "run " << run;
        const auto main = ReadAll(file, CRedundantRecordFile::mainCopy);
        ASSERT_EQ(ReadAll(file, CRedundantRecordFile::secondaryCopy), main);
        std::set<std::int32_t> stored;
        for (const auto& ballot : main)
            stored.insert(ballot.serial);
        // Checked in one direction only: a ballot may be stored without being acknowledged, when
        // the kill falls between the end of the append and the write to the pipe.
        for (std::int32_t s : acknowledged)
            ASSERT_TRUE(stored.count(s)) << "acknowledged ballot " << s << " lost in run " << run;
        // This append also leaves one more ballot for the following runs to preserve, so its
        // serial joins the acknowledged ones.
        CBallotRecord next = MakeBallot(run);
        ASSERT_EQ(ErrorOf([&] { file.AppendBallot(next); }), "") << "run " << run;
        acknowledged.insert(next.serial);
    }
    CBallotResultsFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    // At least as many rather than equal, because ballots stored but not acknowledged are counted
    // in the file as well.
    EXPECT_GE(static_cast<std::size_t>(file.GetHeader().recordCount), acknowledged.size());
}
