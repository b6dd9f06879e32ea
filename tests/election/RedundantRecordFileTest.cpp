/*
 * Runs the two-copy record file on real files in temporary folders and checks what is on disk
 * after creating, appending, rewriting and reopening. A damage test first has two equal copies
 * written, then changes their bytes with no file object involved, and opens them with a new
 * object. Opening is the step that compares the copies and repairs or refuses them, so the outcome
 * is read from the error text, the bytes of both copies and the settlement notes. The audit log
 * and the voter history go through the same power-cut checks and are then tested for their own
 * record contents.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CrashHarness.h"
#include "RecordTestSupport.h"
#include "election/AuditFile.h"
#include "election/RedundantRecordFile.h"
#include "election/VoterHistoryFile.h"

namespace fs = std::filesystem;
using recordtest::CopyFolders;
using recordtest::ErrorOf;
using recordtest::ExampleHeader;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// A record file of the results file's name with plain payloads.
class RecordFile : public CRedundantRecordFile {
public:
    RecordFile(const CElectionHeader& header, const std::string& main, const std::string& secondary)
        : CRedundantRecordFile(header, main, secondary) {
        // Both copies carry this name and the error texts end with it, so it has to be set before
        // Open is called.
        m_baseName = "election.brs";
    }
};

// The same i gives the same bytes, so a test can rebuild what it expects instead of storing it.
// One-digit values give equal lengths, which lets Payload(7) take the place of Payload(2).
CByteArray Payload(int i) {
    CByteArray bytes;
    AppendString(bytes, "record " + std::to_string(i));
    AppendInt32(bytes, static_cast<std::uint32_t>(i));
    return bytes;
}

// Records count from 1, and copies selects the main copy with 1 or the secondary copy with 2. The
// buffer starts empty, so an empty result means that the call delivered no data.
CByteArray Read(CRedundantRecordFile& file, int n, int copies) {
    CRecordBuffer buffer;
    file.ReadRecord(n, buffer, copies);
    return buffer;
}

// Creates a file with count records in both copies.
void MakeFile(const CopyFolders& f, int count, const CElectionHeader& header = ExampleHeader()) {
    // The object ends with this function, so a test that edits the copies afterwards does so with
    // no live file object on them.
    RecordFile file(header, f.main, f.medium);
    file.Open(CRedundantRecordFile::modeCreateFile);
    for (int i = 1; i <= count; ++i)
        file.AppendRecord(Payload(i));
}

// What record i takes up in the file, which is more than its payload. Subtracted from the file
// size it gives the start of the last record, and subtracted once more, with the number before,
// the start of the one ahead of it.
std::uint32_t StoredSize(int i) {
    return static_cast<std::uint32_t>(CRecordFile::StoredSize(Payload(i).size()));
}

}  // namespace

TEST(RedundantRecordFile, CreateAppendAndReopen) {
    CopyFolders f;
    {
        RecordFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        // Creating writes both copies at once; they exist before the first record is appended.
        EXPECT_TRUE(file.FilesExist(CRedundantRecordFile::bothCopies));
        for (int i = 1; i <= 3; ++i)
            file.AppendRecord(Payload(i));
        EXPECT_EQ(file.GetHeader().recordCount, 3);
    }
    EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), ReadFileBytes(f.MediumFile("election.brs")));

    // The caller's poll status of 1 does not make the header a mismatch. Opening replaces it with
    // the 3 stored in the file, along with the record count.
    CElectionHeader header = ExampleHeader();
    header.pollStatus = 1;  // taken over from the file
    RecordFile file(header, f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    EXPECT_EQ(file.GetHeader().recordCount, 3);
    EXPECT_EQ(file.GetHeader().pollStatus, 3);
    for (int copies : {1, 2}) {
        CElectionHeader stored;
        file.ReadHeader(stored, copies);
        EXPECT_EQ(stored.recordCount, 3);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(Read(file, i, copies), Payload(i));
    }
    // The position right behind the last record is the normal end and gives an empty buffer; one
    // further is an error. With three records, 4 reads as empty and 5 throws, naming the copy that
    // was read.
    EXPECT_TRUE(Read(file, 4, 1).empty());
    EXPECT_EQ(ErrorOf([&] { Read(file, 5, 1); }), "Error reading record from the main file - election.brs");
    EXPECT_EQ(ErrorOf([&] { Read(file, 5, 2); }), "Error reading record from the secondary file - election.brs");

    // Reading through a bracket: one pass, sequential records.
    file.BeginAccess(CRedundantRecordFile::bothCopies, CFile::modeRead);
    // Going backwards and then forwards inside one bracket shows that a read finds its record by
    // number, wherever the last read stopped. The two copies are also read in turn without
    // disturbing one another.
    for (int i = 3; i >= 1; --i)
        EXPECT_EQ(Read(file, i, 2), Payload(i));
    EXPECT_EQ(Read(file, 1, 1), Payload(1));
    EXPECT_EQ(Read(file, 2, 1), Payload(2));
    // The bracket was opened for reading, so it ends, with the selector it began with, before the
    // status change and the append below.
    file.EndAccess(CRedundantRecordFile::bothCopies);

    // The append rewrites the header as well, so it has to carry the new status along. Had it
    // written the header as read at opening, the status would be back at 3 when the file is opened
    // again.
    file.SetPollStatus(5);
    file.AppendRecord(Payload(4));
    // The first object is still alive here, so its changes must be on disk by the time its calls
    // return, not when it is destroyed.
    RecordFile again(header, f.main, f.medium);
    again.Open(CRedundantRecordFile::modeOpenExisting);
    EXPECT_EQ(again.GetHeader().pollStatus, 5);
    EXPECT_EQ(Read(again, 4, 2), Payload(4));
}

TEST(RedundantRecordFile, CreatingOverAnExistingCopyIsRefusedAndTouchesNothing) {
    CopyFolders f;
    MakeFile(f, 1);
    const std::string main = ReadFileBytes(f.MainFile("election.brs"));
    const std::string medium = ReadFileBytes(f.MediumFile("election.brs"));
    RecordFile file(ExampleHeader(), f.main, f.medium);
    // With both copies present the main copy is the one reported. The secondary copy is reported
    // once the main copy has been removed.
    EXPECT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeCreateFile); }),
              "Error writing header to main file - election.brs");
    fs::remove(f.MainFile("election.brs"));
    EXPECT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeCreateFile); }),
              "Error writing header to secondary file - election.brs");
    // The refusal must come before a new main copy is made. Otherwise a fresh, empty main copy
    // would stand beside an old secondary copy that holds records.
    EXPECT_FALSE(fs::exists(f.MainFile("election.brs")));
    EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), medium);
    EXPECT_FALSE(main.empty());
}

TEST(RedundantRecordFile, WithoutSecondaryFolderOnlyTheMainCopyIsKept) {
    CopyFolders f;
    RecordFile file(ExampleHeader(), f.main, "");
    file.Open(CRedundantRecordFile::modeCreateFile);
    file.AppendRecord(Payload(1));
    // CopyFolders merely names the two folders, so the folder on the medium would exist only if
    // the record file had created it.
    EXPECT_FALSE(fs::exists(f.medium));
    // The buffer is filled beforehand so that a read that does nothing can be told from one that
    // delivers an empty record.
    CRecordBuffer untouched(CByteArray{9});
    file.ReadRecord(1, untouched, CRedundantRecordFile::secondaryCopy);  // selector 2 does nothing
    EXPECT_EQ(untouched, CByteArray{9});
    // Writing to a copy that is not in use returns quietly; an exception here would end the test
    // as failed.
    file.WriteHeader(CRedundantRecordFile::secondaryCopy);
    RecordFile again(ExampleHeader(), f.main, "");
    again.Open(CRedundantRecordFile::modeOpenExisting);
    // Selector 3 asks for both copies. Without a secondary folder the record then comes from the
    // main copy alone.
    EXPECT_EQ(Read(again, 1, 3), Payload(1));
}

TEST(RedundantRecordFile, OpeningChecksBothCopies) {
    CopyFolders f;
    MakeFile(f, 3);
    const std::string main = ReadFileBytes(f.MainFile("election.brs"));
    const std::string medium = ReadFileBytes(f.MediumFile("election.brs"));
    // Offsets where records 3 and 2 start, counted back from the end of the file. The cases cut a
    // few bytes behind them: secondRecord + 5 keeps record 1 and five bytes of record 2.
    const std::size_t lastRecord = main.size() - StoredSize(3);
    const std::size_t secondRecord = lastRecord - StoredSize(2);
    CElectionHeader otherElection = ExampleHeader();
    otherElection.ElectionID = 13;
    CopyFolders other;
    MakeFile(other, 3, otherElection);

    // A damaged main copy is written anew from a whole secondary copy
    // (ADamagedCopyIsKeptAsideAndWrittenAnewFromTheWholeOne); alone, it fails.
    const struct {
        // The error is compared as a whole, and an empty one means that the file must open. The
        // remove flags act after both copies are written, so a missing copy is a file that was
        // there and is gone.
        const char* name;
        std::string mainBytes, mediumBytes;
        bool removeMain, removeMedium;
        const char* error;
        bool mainAlone;
    } cases[] = {
        {"intact", main, medium, false, false, "", false},
        {"main missing", main, medium, true, false, "Main file is missing. - election.brs", false},
        {"secondary missing", main, medium, false, true, "Secondary file is missing - election.brs", false},
        {"main alone, cut inside its last record", main.substr(0, main.size() - 3), medium, false, false,
         "Error validating main file - election.brs", true},
        {"main alone, cut inside an earlier record", main.substr(0, secondRecord + 5), medium, false, false,
         "Error validating main file - election.brs", true},
        {"secondary cut inside its last record, which the main copy holds whole", main,
         medium.substr(0, lastRecord + 2), false, false, "", false},
        {"uncounted bytes behind the last record", main + std::string("\x30\x00\x00", 3), medium, false, false, "",
         false},
        {"secondary from another election", main, ReadFileBytes(other.MediumFile("election.brs")), false, false,
         "Invalid file header - election.brs", false},
        {"empty main alone", "", medium, false, false, "Error reading header from the main file - election.brs", true},
    };
    // Both copies are written again for each case, because an opening that succeeds may have
    // repaired one of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(f.MainFile("election.brs"), c.mainBytes);
        WriteFileBytes(f.MediumFile("election.brs"), c.mediumBytes);
        if (c.removeMain)
            fs::remove(f.MainFile("election.brs"));
        if (c.removeMedium)
            fs::remove(f.MediumFile("election.brs"));
        // An empty secondary folder takes the second copy out of use, although its file still lies
        // on disk. That leaves nothing to repair the main copy from, so its damage has to be
        // reported.
        RecordFile file(ExampleHeader(), f.main, c.mainAlone ? "" : f.medium);
        EXPECT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), c.error);
    }
}

TEST(RedundantRecordFile, AppendStopsWhenACopyCarriesAnotherHeader) {
    CopyFolders f;
    MakeFile(f, 1);
    RecordFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    CElectionHeader otherElection = ExampleHeader();
    otherElection.ElectionID = 99;
    CopyFolders other;
    MakeFile(other, 1, otherElection);
    // Both elections use the same file name, so the copy needs leave to overwrite; without it
    // copy_file would fail. The swap comes after Open, so the check made at opening cannot catch
    // it.
    fs::copy_file(other.MediumFile("election.brs"), f.MediumFile("election.brs"),
                  fs::copy_options::overwrite_existing);
    const std::string main = ReadFileBytes(f.MainFile("election.brs"));
    // The append looks at the headers of both copies before it writes to either. Otherwise the
    // main copy would already hold record 2 when the foreign header in the secondary copy stops
    // the call.
    EXPECT_EQ(ErrorOf([&] { file.AppendRecord(Payload(2)); }), "Invalid file header - election.brs");
    EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), main);
    // The count in memory must not move on a refused append, or the next header written would
    // count a record that is in neither copy.
    EXPECT_EQ(file.GetHeader().recordCount, 1);
}

TEST(RedundantRecordFile, CounterBatchIsAdoptedOnlyWhenUnknown) {
    CopyFolders f;
    MakeFile(f, 0);
    // A key and ID of -1 and a version of 0 stand for values not known yet. Opening fills in 41, 1
    // and 2 from the file, after which the whole header equals the stored one.
    CElectionHeader unknown = ExampleHeader();
    unknown.CounterBatchKey = -1;
    unknown.CounterBatchId = -1;
    unknown.DownloadVersion = 0;
    RecordFile adopting(unknown, f.main, f.medium);
    adopting.Open(CRedundantRecordFile::modeOpenExisting);
    EXPECT_EQ(adopting.GetHeader(), ExampleHeader());

    // A key that is known but different is a mismatch. It is neither replaced by the stored 41 nor
    // lost: after the failed opening the object still has 77.
    CElectionHeader otherBatch = ExampleHeader();
    otherBatch.CounterBatchKey = 77;
    RecordFile keeping(otherBatch, f.main, f.medium);
    EXPECT_EQ(ErrorOf([&] { keeping.Open(CRedundantRecordFile::modeOpenExisting); }),
              "Invalid file header - election.brs");
    EXPECT_EQ(keeping.GetHeader().CounterBatchKey, 77);
}

TEST(RedundantRecordFile, RewritingAHeaderNeverRecreatesAMissingCopy) {
    CopyFolders f;
    MakeFile(f, 2);
    RecordFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    const std::string medium = ReadFileBytes(f.MediumFile("election.brs"));
    fs::remove(f.MainFile("election.brs"));
    // The main copy is written first, so failing to open it ends the call before the secondary
    // copy is touched. Both facts are checked: no new main file, and unchanged bytes on the
    // medium.
    EXPECT_EQ(ErrorOf([&] { file.SetPollStatus(5); }), "Error opening main file - election.brs");
    EXPECT_FALSE(fs::exists(f.MainFile("election.brs")));
    EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), medium);
    // Each copy can be written by itself, so the missing main copy does not stand in the way of
    // the secondary copy.
    EXPECT_EQ(ErrorOf([&] { file.WriteHeader(CRedundantRecordFile::secondaryCopy); }), "");
    fs::remove(f.MediumFile("election.brs"));
    EXPECT_EQ(ErrorOf([&] { file.WriteHeader(CRedundantRecordFile::secondaryCopy); }),
              "Error opening secondary file - election.brs");
    EXPECT_FALSE(fs::exists(f.MediumFile("election.brs")));
}

TEST(RedundantRecordFile, WriteRecordAtKeepsTheRecordsBehind) {
    CopyFolders f;
    MakeFile(f, 3);
    RecordFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    CByteArray sameLength = Payload(7);  // same stored length as Payload(2)
    file.WriteRecordAt(2, sameLength, CRedundantRecordFile::mainCopy);
    EXPECT_EQ(Read(file, 1, 1), Payload(1));
    EXPECT_EQ(Read(file, 2, 1), sameLength);
    EXPECT_EQ(Read(file, 3, 1), Payload(3));
    EXPECT_EQ(Read(file, 2, 2), Payload(2));  // the secondary copy was not selected

    const std::string before = ReadFileBytes(f.MediumFile("election.brs"));
    // A longer payload would run into the start of record 3, so it is refused. Record 4 is refused
    // too, because this call replaces existing records and does not extend the file.
    CByteArray longer = Payload(2);
    longer.resize(longer.size() + 8);
    EXPECT_EQ(ErrorOf([&] { file.WriteRecordAt(2, longer, CRedundantRecordFile::secondaryCopy); }),
              "Error writing record to secondary file - election.brs");
    EXPECT_EQ(ErrorOf([&] { file.WriteRecordAt(4, Payload(4), CRedundantRecordFile::mainCopy); }),
              "Error writing record to main file - election.brs");
    EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), before);
}

// Several records of one copy written anew at once: the copy changes in the
// records given only, or not at all when one of them does not fit; no working
// file stays behind.
TEST(RedundantRecordFile, WriteRecordsAnewChangesEveryRecordOrNone) {
    CopyFolders f;
    MakeFile(f, 3);
    RecordFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    const std::string medium = ReadFileBytes(f.MediumFile("election.brs"));
    // Record 2 is left out on purpose: it lies between the two replaced records and must come
    // through unchanged.
    file.WriteRecordsAnew({{1, Payload(8)}, {3, Payload(9)}}, CRedundantRecordFile::mainCopy);
    EXPECT_EQ(Read(file, 1, 1), Payload(8));
    EXPECT_EQ(Read(file, 2, 1), Payload(2));
    EXPECT_EQ(Read(file, 3, 1), Payload(9));
    EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), medium);

    const std::string main = ReadFileBytes(f.MainFile("election.brs"));
    CByteArray longer = Payload(2);
    longer.resize(longer.size() + 8);
    // The first record of the list fits and the second does not. Record 1 holds Payload(8) by now,
    // so writing the list one by one would leave Payload(1) behind and the comparison of the bytes
    // would show it.
    EXPECT_EQ(ErrorOf([&] { file.WriteRecordsAnew({{1, Payload(1)}, {2, longer}}, CRedundantRecordFile::mainCopy); }),
              "Error writing record to main file - election.brs");
    EXPECT_EQ(ErrorOf([&] { file.WriteRecordsAnew({{4, Payload(4)}}, CRedundantRecordFile::secondaryCopy); }),
              "Error writing record to secondary file - election.brs");
    EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), main);
    EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), medium);
    // The new contents are prepared in a file with this ending beside the copy. Looking at the end
    // covers both outcomes, the call that succeeded and the two that were refused.
    EXPECT_FALSE(fs::exists(f.MainFile("election.brs.saving")));
    EXPECT_FALSE(fs::exists(f.MediumFile("election.brs.saving")));
}

TEST(RedundantRecordFile, AnAppendInterruptedBetweenTheCopiesIsCompletedOnOpening) {
    CopyFolders f;
    MakeFile(f, 2);
    const std::string medium = ReadFileBytes(f.MediumFile("election.brs"));
    {
        RecordFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeOpenExisting);
        file.AppendRecord(Payload(3));
    }
    // The secondary copy as it was before the append reached it.
    WriteFileBytes(f.MediumFile("election.brs"), medium);

    // Also with part of the record already in the secondary copy.
    const std::string main = ReadFileBytes(f.MainFile("election.brs"));
    // Zero stands for a stop before the secondary copy was reached, five for a stop inside its
    // record. In both cases its header still counts two, so the five bytes are an uncounted tail
    // that opening has to replace with the whole record.
    for (std::size_t torn : {std::size_t{0}, std::size_t{5}}) {
        // The secondary copy is set back for each round, since the opening in the round before has
        // completed it.
        WriteFileBytes(f.MediumFile("election.brs"), medium + main.substr(medium.size(), torn));
        RecordFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeOpenExisting);
        EXPECT_EQ(file.GetHeader().recordCount, 3);
        EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), main);
        EXPECT_EQ(Read(file, 3, 2), Payload(3));
    }
    RecordFile file(ExampleHeader(), f.main, f.medium);
    file.Open(CRedundantRecordFile::modeOpenExisting);
    // After the repair an append must land at the same place in both copies. A leftover of the
    // torn record would show up as a difference between the files.
    file.AppendRecord(Payload(9));
    EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), ReadFileBytes(f.MediumFile("election.brs")));
    EXPECT_EQ(Read(file, 4, 2), Payload(9));

    // A secondary copy two records behind is no interrupted append.
    CopyFolders g;
    MakeFile(g, 1);
    const std::string early = ReadFileBytes(g.MediumFile("election.brs"));
    {
        RecordFile grow(ExampleHeader(), g.main, g.medium);
        grow.Open(CRedundantRecordFile::modeOpenExisting);
        grow.AppendRecord(Payload(2));
        grow.AppendRecord(Payload(3));
    }
    // An append finishes both copies before the next one starts, so a single interruption leaves
    // them at most one record apart. One record against three cannot come from that and is
    // refused.
    WriteFileBytes(g.MediumFile("election.brs"), early);
    RecordFile behind(ExampleHeader(), g.main, g.medium);
    EXPECT_EQ(ErrorOf([&] { behind.Open(CRedundantRecordFile::modeOpenExisting); }),
              "Invalid file header - election.brs");
}

// A poll-status change killed after any of its file operations or in the
// middle of a header write: the next opening finds one header in both copies,
// the old status or (where the main copy, written first, took it whole) the
// new one, and notes what it settled. The same change refused by the disk at
// any step is reported and stands in neither copy.
TEST(RedundantRecordFile, APollStatusChangeCutOffOrRefusedAtAnyStepIsSettledAtOpening) {
    using Action = CFileFaultPlan::Action;
    CopyFolders f;
    MakeFile(f, 2);  // poll status 3
    const crash::Snapshot before({f.dir.path()});
    // The whole change, opening included, runs in the child process. The parent's own object, made
    // later, therefore knows nothing but what is on disk.
    const auto change = [&](const crash::Reporter&) {
        RecordFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeOpenExisting);
        file.SetPollStatus(5);
    };
    const std::vector<std::string> operations = crash::OperationsOf([&] { before.Restore(); }, change);
    // Four operations in total also means that opening two equal copies writes nothing. The loop
    // below rests on this list, so a different number ends the test here.
    ASSERT_EQ(operations.size(), 4u);  // each copy's header: write, sync
    for (std::size_t n = 1; n <= operations.size(); ++n) {
        for (Action fault : {Action::killAfter, Action::killTorn, Action::fail}) {
            const std::string context =
                std::string(fault == Action::killAfter ? "killed after " : fault == Action::killTorn ? "killed inside " : "failing ") +
                operations[n - 1];
            SCOPED_TRACE(context);
            // The opening at the end of a round settles the copies, so the next fault needs the
            // original bytes back.
            before.Restore();
            const crash::ChildRun run = crash::RunInChild(change, fault, n);
            if (fault == Action::fail) {
                EXPECT_NE(run.thrown, "");
            }
            // This has to be taken before the file is opened, because opening makes the copies
            // equal. It decides whether a settlement note is expected further down.
            const bool apart = ReadFileBytes(f.MainFile("election.brs")) != ReadFileBytes(f.MediumFile("election.brs"));

            RecordFile file(ExampleHeader(), f.main, f.medium);
            ASSERT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), "");
            CElectionHeader main, medium;
            file.ReadHeader(main, CRedundantRecordFile::mainCopy);
            file.ReadHeader(medium, CRedundantRecordFile::secondaryCopy);
            EXPECT_EQ(main, medium);
            EXPECT_EQ(main.recordCount, 2);
            // A refused write is reported to a running program, which can still put the old header
            // back, so 3 is the sole result allowed. A killed process cannot do that, and either
            // status may stand.
            if (fault == Action::fail) {
                EXPECT_EQ(main.pollStatus, 3);
            } else {
                EXPECT_TRUE(main.pollStatus == 3 || main.pollStatus == 5) << main.pollStatus;
            }
            const std::vector<std::string> settled = file.TakeSettlements();
            // One note if the copies differed, none if they did not. Killed after the second
            // operation, the main copy has status 5 and the secondary copy 3, which gives one
            // note; killed after the fourth, both have 5 and nothing needs settling.
            EXPECT_EQ(settled.size(), apart ? 1u : 0u);
            if (!settled.empty()) {
                EXPECT_EQ(settled[0].rfind("Settled election.brs: ", 0), 0u) << settled[0];
            }
            EXPECT_EQ(Read(file, 2, 2), Payload(2));
        }
    }
}

// One copy damaged as a medium or a disk damages it, the other whole: the
// damaged copy is kept aside beside it (its bytes as they were) and written
// anew from the whole one; where the damage is a header or a last record cut
// off, as a crash leaves them, that part alone is written again.
TEST(RedundantRecordFile, ADamagedCopyIsKeptAsideAndWrittenAnewFromTheWholeOne) {
    CopyFolders f;
    MakeFile(f, 3);
    // Both copies hold the same bytes, so this one string is the starting state and also the
    // expected end state of either copy.
    const std::string intact = ReadFileBytes(f.MainFile("election.brs"));
    const std::size_t secondRecord = intact.size() - StoredSize(3) - StoredSize(2);
    const struct {
        const char* name;
        std::function<std::string(std::string)> damage;
        // The settlement for a damaged main copy and for a damaged secondary
        // copy: the start of its note; a note that keeps the copy aside.
        const char* mainNote;
        // The two notes differ where the end of the copy is missing. The secondary copy is written
        // last, so a missing end there is completed in place from the main copy; the same loss in
        // the main copy counts as damage and the copy is kept aside.
        const char* secondaryNote;
    } cases[] = {
        {"a byte flipped in a middle record",
         [&](std::string b) { b[secondRecord + CRecordFile::kFrameBytes + 2] ^= 0x10; return b; },
         "the copy on the internal disk was damaged; kept as election.brs.kept-",
         "the copy on the removable media was damaged; kept as election.brs.kept-"},
        {"cut short by ten bytes", [](std::string b) { return b.substr(0, b.size() - 10); },
         "the copy on the internal disk was damaged; kept as election.brs.kept-",
         "record 3 completed on the removable media from the internal disk"},
        {"its last record missing", [](std::string b) { return b.substr(0, b.size() - StoredSize(3)); },
         "the copy on the internal disk was damaged; kept as election.brs.kept-",
         "record 3 completed on the removable media from the internal disk"},
        {"emptied", [](std::string) { return std::string(); },
         "the copy on the internal disk was damaged; kept as election.brs.kept-",
         "the copy on the removable media was damaged; kept as election.brs.kept-"},
        {"a byte flipped in its header", [](std::string b) { b[CRecordFile::kFrameBytes + 3] ^= 0x01; return b; },
         "header on the internal disk written anew from the removable media",
         "header on the removable media written anew from the internal disk"},
    };
    for (const auto& c : cases) {
        for (int copy = 0; copy < 2; ++copy) {
            SCOPED_TRACE(std::string(c.name) + (copy == 0 ? " in the main copy" : " in the secondary copy"));
            CopyFolders g;
            fs::create_directories(g.main);
            fs::create_directories(g.medium);
            const std::string damaged = c.damage(intact);
            const fs::path damagedPath = copy == 0 ? g.MainFile("election.brs") : g.MediumFile("election.brs");
            WriteFileBytes(g.MainFile("election.brs"), intact);
            WriteFileBytes(g.MediumFile("election.brs"), intact);
            // Both copies are written whole first and the damaged bytes then replace one of them,
            // so the same lines serve for either side.
            WriteFileBytes(damagedPath, damaged);

            RecordFile file(ExampleHeader(), g.main, g.medium);
            ASSERT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), "");
            EXPECT_EQ(ReadFileBytes(g.MainFile("election.brs")), intact);
            EXPECT_EQ(ReadFileBytes(g.MediumFile("election.brs")), intact);
            const std::vector<std::string> settled = file.TakeSettlements();
            ASSERT_EQ(settled.size(), 1u);
            // Just the start of the note is compared, which leaves open what follows the "kept-"
            // ending of the file name.
            const std::string note = std::string("Settled election.brs: ") + (copy == 0 ? c.mainNote : c.secondaryNote);
            EXPECT_EQ(settled[0].substr(0, note.size()), note) << settled[0];
            // Collects what was kept aside from the folder of the damaged copy, since it has to
            // stay on the same disk or medium. The files are found by the start of their name.
            std::vector<std::string> kept;
            for (const auto& entry : fs::directory_iterator(damagedPath.parent_path()))
                if (entry.path().filename().string().rfind("election.brs.kept-", 0) == 0)
                    kept.push_back(ReadFileBytes(entry.path()));
            // The expected note tells which repair is due. A copy replaced as a whole must leave
            // one kept file with the damaged bytes, while a repair of a header or a last record
            // must leave none.
            if (note.find("kept as") != std::string::npos) {
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_EQ(kept[0], damaged);
                EXPECT_NE(settled[0].find(", written anew from the "), std::string::npos);
            } else {
                EXPECT_TRUE(kept.empty());
            }
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(Read(file, i, 2), Payload(i));
        }
    }
}

TEST(RedundantRecordFile, APowerCutInsideOneCopysAppendIsSettledByTheOtherCopy) {
    // Taking the base class lets one function serve both file types. The payload need not be a
    // valid audit entry or voter record, because the check reads headers and raw bytes and never
    // decodes a record.
    const auto append = [](CRedundantRecordFile& file, int i) { file.AppendRecord(Payload(i)); };
    {
        SCOPED_TRACE("audit log");
        // One call opens 48 torn states: 12 cut points, each with the rest missing or filled with
        // zeros, in either of the two copies.
        recordtest::CheckPowerCutsInsideOneCopy<CAuditFile>(append);
    }
    {
        SCOPED_TRACE("voter history");
        recordtest::CheckPowerCutsInsideOneCopy<CVoterHistoryFile>(append);
    }
}

// States that no power cut inside a single append leaves behind: where no
// copy is whole and holds all the other one shows, nothing tells which record
// is the truth, so opening fails as it always did and neither copy is touched.
// A whole main copy that holds all a damaged secondary copy shows settles it
// (empty error, the secondary copy then the main copy's bytes).
TEST(RedundantRecordFile, TornCopiesAreSettledOnlyFromAWholeCopyThatHoldsAllTheyShow) {
    // The index is the number of records: states[0] is the bare header and states[3] a copy with
    // three. A torn append of record n is built from states[n - 1] and states[n].
    std::vector<std::string> states;
    {
        CopyFolders f;
        RecordFile file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        states.push_back(ReadFileBytes(f.MainFile("election.brs")));
        for (int i = 1; i <= 4; ++i) {
            file.AppendRecord(Payload(i));
            states.push_back(ReadFileBytes(f.MainFile("election.brs")));
        }
    }
    CElectionHeader polling = ExampleHeader();
    polling.pollStatus = 5;
    // This list has no entry for the bare header, so its index is one behind: pollingStates[1]
    // holds two records and pollingStates[2] holds three.
    std::vector<std::string> pollingStates;
    {
        CopyFolders f;
        RecordFile file(polling, f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        for (int i = 1; i <= 3; ++i) {
            file.AppendRecord(Payload(i));
            pollingStates.push_back(ReadFileBytes(f.MainFile("election.brs")));
        }
    }
    using recordtest::TornAppend;
    // The header already counts three records, but just the first keep bytes of the third are
    // there.
    const auto tornThird = [&](std::size_t keep) { return TornAppend(states[2], states[3], keep); };
    // Record 2 of a copy with one ciphertext byte changed.
    const auto damageSecond = [&](std::string bytes) {
        // The size of a copy with one record is the offset of record 2, and the frame is skipped.
        // Flipping one bit behind it leaves the length of the record as it was, so the damage
        // shows in the contents alone.
        bytes[states[1].size() + CRecordFile::kFrameBytes] ^= 0x40;
        return bytes;
    };

    const struct {
        // In the first case the main copy counts three and lacks part of record 3, while the
        // secondary copy counts two and lacks part of record 2. Neither is whole, so neither may
        // be used to complete the other.
        const char* name;
        std::string main, medium;
        bool secondaryInUse;
        const char* error;
    } cases[] = {
        {"both torn, counts one apart", tornThird(20), TornAppend(states[1], states[2], 20), true,
         "Invalid file header - election.brs"},
        {"both torn, same count", tornThird(20), tornThird(9), true, "Error validating main file - election.brs"},
        {"main torn two records ahead", TornAppend(states[3], states[4], 20), states[2], true,
         "Invalid file header - election.brs"},
        {"main torn, secondary header differs beyond the count", tornThird(20), pollingStates[1], true,
         "Invalid file header - election.brs"},
        {"secondary torn, main header differs beyond the count", pollingStates[2], tornThird(20), true, ""},
        {"main torn behind a damaged record", damageSecond(tornThird(20)), states[2], true,
         "Invalid file header - election.brs"},
        {"secondary torn behind a damaged record", states[3], damageSecond(tornThird(20)), true, ""},
        {"main torn, secondary's last record damaged", tornThird(20), damageSecond(states[2]), true,
         "Invalid file header - election.brs"},
        {"main torn without a secondary copy", tornThird(20), "", false, "Error validating main file - election.brs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopyFolders f;
        fs::create_directories(f.main);
        fs::create_directories(f.medium);
        WriteFileBytes(f.MainFile("election.brs"), c.main);
        // Without a secondary copy its file is not written and the folder passed below is empty,
        // so a torn main copy has nothing to be settled from.
        if (c.secondaryInUse)
            WriteFileBytes(f.MediumFile("election.brs"), c.medium);
        RecordFile file(ExampleHeader(), f.main, c.secondaryInUse ? f.medium : "");
        EXPECT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), c.error);
        // The main copy must be unchanged in all cases: it is either the source of the repair or
        // part of a pair that is refused.
        EXPECT_EQ(ReadFileBytes(f.MainFile("election.brs")), c.main);
        if (c.secondaryInUse) {
            // A first character other than the terminator means that an error is expected, and the
            // secondary copy must then be as it was. With an empty error it must have become the
            // main copy, whose poll status of 5 is taken over too where it differs.
            EXPECT_EQ(ReadFileBytes(f.MediumFile("election.brs")), *c.error ? c.medium : c.main);
        }
    }
}

TEST(AuditFile, EntriesAreTimeStampedLines) {
    // In std::tm the year counts from 1900 and the month from 0, so 100 and 0 come out as "00" and
    // "01".
    std::tm when{};
    when.tm_year = 100;
    when.tm_mon = 0;
    when.tm_mday = 31;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(CAuditFile::FormatEntry(when, "Election opened"), "01/31/00 14:05.09 - Election opened");
    // The text is data and not a format: percent signs have to come back as they went in.
    EXPECT_EQ(CAuditFile::FormatEntry(when, "%s%n"), "01/31/00 14:05.09 - %s%n");

    CopyFolders f;
    CAuditFile audit(ExampleHeader(), f.main, f.medium);
    audit.Open(CRedundantRecordFile::modeCreateFile);
    audit.AddEntry("**** START OF AUDIT FILE ****");
    audit.AddEntry("");
    EXPECT_EQ(audit.GetHeader().recordCount, 2);
    std::string entry;
    audit.GetEntry(1, entry, CRedundantRecordFile::secondaryCopy);
    // The stamp takes 17 characters, the separator 3 and the text 29. The stamp depends on when
    // the test runs, so its length is checked and the comparison of the text starts behind it.
    EXPECT_EQ(entry.size(), 17u + 3 + 29);
    EXPECT_EQ(entry.substr(17), " - **** START OF AUDIT FILE ****");
    audit.GetEntry(2, entry, CRedundantRecordFile::mainCopy);
    // An empty text still makes a record of stamp and separator, 20 characters, so it cannot be
    // taken for the end of the file.
    EXPECT_EQ(entry.size(), 20u);
    EXPECT_EQ(entry.substr(17), " - ");
    // One position behind the last entry is an error here, whereas ReadRecord gives an empty
    // buffer for it. A loop over the entries has to stop at the record count or catch this.
    EXPECT_EQ(ErrorOf([&] { audit.GetEntry(3, entry, CRedundantRecordFile::mainCopy); }), "Reached end of data");

    // A different vote center is enough to make the header foreign, even though the election is
    // the same.
    CElectionHeader other = ExampleHeader();
    other.VoteCenterKey = 4;
    CAuditFile stranger(other, f.main, f.medium);
    EXPECT_EQ(ErrorOf([&] { stranger.Open(CRedundantRecordFile::modeOpenExisting); }),
              "Invalid file header - election.adt");
}

TEST(VoterHistoryFile, RecordsReadBack) {
    CopyFolders f;
    CVoterHistoryFile history(ExampleHeader(), f.main, f.medium);
    history.Open(CRedundantRecordFile::modeCreateFile);
    EXPECT_EQ(history.GetBaseName(), "election.vhs");
    CByteArray payload;
    // AppendString gives the buffer back, so the ballot number goes in right behind the voter.
    // GetRecord relies on this order. The voter is text, which keeps the leading zeros.
    AppendInt32(AppendString(payload, "000123456789"), 7);
    history.AppendRecord(payload);
    std::string voter;
    std::int32_t ballot = 0;
    history.GetRecord(1, voter, ballot);
    EXPECT_EQ(voter, "000123456789");
    EXPECT_EQ(ballot, 7);
    // Reading behind the last record ends with the same text as in the audit file.
    EXPECT_EQ(ErrorOf([&] { history.GetRecord(2, voter, ballot); }), "Reached end of data");
}
