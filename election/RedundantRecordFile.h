#pragma once
// One logical file of records kept twice under the same base name: the main
// copy in the election folder on the internal disk and, when a secondary
// folder is given, the secondary copy on the election medium. Record 0 of
// each copy is the election header; records 1..n are the kind's payloads.
//
// Every change goes to the main copy first, then to the secondary copy, and is
// on stable storage in every copy it touched before the call returns (each
// copy is synced once, after its record and its header are written). A copy
// is created whole or not at all: its header is written to a temporary file
// beside it, synced and renamed into place, and the folder synced. An append
// goes directly after the last record the header counts, so the remains of an
// append that a crash interrupted are overwritten, never followed. Every
// failure becomes one CAPPException "<error text> - <base name>".
//
// With a secondary copy (the terminal's: main copy on the internal disk,
// secondary copy on the removable media), opening first settles what a crash
// or a damaged copy left between the copies (SettleCopies) and notes each
// settlement as a line for the election's audit log (TakeSettlements).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "election/ElectionHeader.h"
#include "election/RecordBuffer.h"
#include "election/RecordFile.h"

class CRedundantRecordFile {
public:
    // Copy selector bits.
    enum Copies { mainCopy = 1, secondaryCopy = 2, bothCopies = 3 };
    // Open modes.
    enum OpenMode { modeCreateFile = 0, modeOpenExisting = 1 };
    // Error numbers; their texts reach the user.
    enum Error {
        errNone = 0,
        errMemory = 1,
        errMainMissing = 2,
        errSecondaryMissing = 3,
        errOpenMain = 4,
        errOpenSecondary = 5,
        errWriteHeaderMain = 6,
        errWriteHeaderSecondary = 7,
        errCloseMain = 8,
        errCloseSecondary = 9,
        errReadHeaderMain = 10,
        errReadHeaderSecondary = 11,
        errReadRecordMain = 12,
        errReadRecordSecondary = 13,
        errParseConsideration = 14,
        errWriteRecordMain = 15,
        errWriteRecordSecondary = 16,
        errCopyMain = 17,
        errCopySecondary = 18,
        errDeleteMain = 19,
        errDeleteSecondary = 20,
        errInvalidHeader = 21,
        errHeaderMismatch = 22,
        errRecordMismatch = 23,
        errCreateDirectory = 24,
        errValidateMain = 25,
        errValidateSecondary = 26,
    };
    static const char* ErrorText(int error);

    // header: the document's current header. Folders end with '/'; an empty
    // secondary folder keeps the main copy alone.
    CRedundantRecordFile(const CElectionHeader& header, const std::string& mainFolder,
                         const std::string& secondaryFolder);
    virtual ~CRedundantRecordFile();
    CRedundantRecordFile(const CRedundantRecordFile&) = delete;
    CRedundantRecordFile& operator=(const CRedundantRecordFile&) = delete;

    // Mode 0 creates both copies with the header as their only record (error 6
    // or 7 when a copy exists already); mode 1 opens existing copies, settles
    // what lies between them (SettleCopies), takes the spare, record count and
    // poll status from the main copy's header (and the counter batch and
    // download version when the header in memory knows no counter batch) and
    // validates. Other modes do nothing. A given base name replaces the kind's.
    virtual void Open(int mode, const std::string& baseName = {});
    // Checks that both copies carry the header in memory and hold every record
    // it counts, the last one read whole.
    virtual void Validate();

    bool FilesExist(int copies) const;
    void OpenFiles(int copies, unsigned flags);
    void CloseFiles(int copies);
    // Holds the selected copies open across several operations.
    void BeginAccess(int copies, unsigned flags);
    void EndAccess(int copies);

    // Reads record 0 of the main copy (bit 0) or else of the secondary copy.
    void ReadHeader(CElectionHeader& header, int copies);
    // Compares the header of each selected copy with the header in memory (21).
    void CheckHeaders(int copies);
    // Rewrites record 0 of each selected copy from the header in memory. Never
    // creates or empties a copy: a missing copy is error 4 or 5.
    void WriteHeader(int copies);
    // Rewrites both headers with the status. When that fails, each copy is
    // given back the status it had (as far as it can still be written) before
    // the failure is raised, so that a refused change stands in no copy.
    void SetPollStatus(int status);
    // Appends one record to both copies and counts it.
    void AppendRecord(const CByteArray& payload);
    // Reads record n of the main copy (bit 0) or else of the secondary copy;
    // past the last record the buffer comes back empty.
    void ReadRecord(int n, CRecordBuffer& buffer, int copies);
    // Overwrites record n in place; the payload must take the same stored
    // length as the record it replaces (else error 15 or 16, nothing written).
    void WriteRecordAt(int n, const CByteArray& payload, int copies);
    // Overwrites several records of one copy (main when bit 0 is set, else
    // secondary), each payload taking the same stored length as the record it
    // replaces, for a file kept in that one copy: the whole copy is written
    // anew beside it ("<copy>.saving"), synced and renamed over it, so that a
    // crash or a failure leaves it as it was or with every record rewritten,
    // never a record torn. Not inside an access bracket. Failure: error 15
    // or 16, and the copy as it was unless only the last sync of its folder
    // failed.
    void WriteRecordsAnew(const std::vector<std::pair<int, CByteArray>>& records, int copies);
    [[noreturn]] void RaiseError(int error) const;

    // Replaces each copy by an empty one that holds only the header in
    // memory (record count 0), whatever the copy held or whether it existed;
    // each copy is replaced whole in one step, so a crash leaves it either as
    // it was or empty.
    void Recreate();

    // --- How the two copies stand against each other ------------------------
    // What one copy holds, read record by record with every checksum checked.
    struct CopyContents {
        // Why the walk over the records ended: the clean end of the file, a
        // record cut short or with a bad length field, or a read that failed.
        enum class End { endOfFile, damaged, unreadable };

        bool present = false;
        bool opened = false;
        std::uint64_t size = 0;
        // Record 0 read whole and decoded as a header.
        bool headerRead = false;
        // Record 0's frame is there whole, whatever its checksum says; the
        // bytes it takes in the file.
        bool headerFrameWhole = false;
        std::uint64_t headerStoredSize = 0;
        CElectionHeader header;
        // Records 1, 2, ... as far as their frames can be walked; empty for a
        // record that fails its checksum.
        std::vector<std::optional<CByteArray>> records;
        End end = End::endOfFile;

        // The records the header counts; -1 without a header.
        std::int32_t Count() const { return headerRead ? header.recordCount : -1; }
        // The header read and every record it counts read whole.
        bool Whole() const;
        // The first counted record (from 1) that is missing or fails its
        // checksum; Count() + 1 when there is none.
        std::int32_t FirstBad() const;
    };
    static CopyContents ReadCopy(const std::string& path);

    // What opening does about the copies.
    enum class Settlement {
        none,                 // they agree
        completeSecondary,    // an append reached the main copy whole, the secondary copy not (or torn)
        uncountMainRecord,    // an append was cut off inside the main copy before the secondary was touched
        copyPollStatus,       // a poll-status change reached the main copy only
        headerFromMain,       // the secondary copy's header was cut off while written
        headerFromSecondary,  // the main copy's header was cut off while written
        rewriteSecondary,     // the secondary copy is damaged; the main copy is whole and holds all it holds
        rewriteMain,          // the same the other way round
        unsettled,            // nothing the record files explain (missing copy, another election, diverging copies)
    };
    struct CopiesState {
        CopyContents main, secondary;
        Settlement settlement = Settlement::unsettled;
    };
    // Reads both copies (the secondary one when in use) and plans.
    CopiesState InspectCopies();
    // Carries out what InspectCopies plans and notes it; nothing for an
    // unsettled state, which opening then reports as it always did. A copy
    // written anew is first kept aside beside it (AsideName, tag "kept").
    void SettleCopies();
    // Keeps the copy (0 main, 1 secondary) aside when it exists and writes it
    // anew, byte for byte, from the other copy; notes it with the reason
    // ("was damaged", "was missing", "held fewer records", "differed").
    // Failure: error 17 or 18.
    void RewriteCopyFrom(int copy, const std::string& reason);
    // The audit lines of what was settled since the last call, oldest first.
    std::vector<std::string> TakeSettlements();
    // Whether a stored header names the election of the header in memory (as
    // the header check compares them: all but spare, record count and poll
    // status, and the counter batch while the header in memory knows none).
    bool IsThisElection(const CElectionHeader& stored) const { return TakenOver(stored) == stored; }

    const CElectionHeader& GetHeader() const { return m_header; }
    const std::string& GetBaseName() const { return m_baseName; }
    const std::string& GetMainPath() const { return m_path[0]; }
    const std::string& GetSecondaryPath() const { return m_path[1]; }
    bool SecondaryInUse() const { return m_secondaryInUse; }

protected:
    std::string m_baseName;
    CElectionHeader m_header;

private:
    bool Selected(int copies, int copy) const { return (copies >> copy) & 1 && (copy == 0 || m_secondaryInUse); }
    // The copy an operation on one copy works on: main when bit 0 is set, else
    // secondary when in use; -1 for none.
    int ChosenCopy(int copies) const;
    void OpenCopy(int copy, unsigned flags);
    void CloseCopy(int copy);
    void AbortCopy(int copy) noexcept;
    // Ends a failed step on one copy: where the copy stands is no longer
    // known, a copy the step opened itself is closed, and the step's error
    // (given as the main copy's number) is raised.
    [[noreturn]] void FailStep(int copy, bool ownOpen, int mainError);
    // Positions a copy before record n.
    void SeekCopy(int copy, std::uint32_t n);
    void WriteHeaderRecord(int copy, const CElectionHeader& header);
    // Main and secondary paths from the folders and the base name.
    void BuildPaths();
    // Writes a copy holding only the header in memory, whole or not at all,
    // over whatever is at its path.
    void WriteEmptyCopy(int copy);
    // countedBefore: the records the header counted before this append.
    void AppendToCopy(int copy, const CByteArray& payload, std::uint32_t countedBefore);
    void ValidateCopy(int copy);
    // The header in memory as opening takes it over from a copy's header.
    CElectionHeader TakenOver(const CElectionHeader& stored) const;
    // What a crash in one step, or damage to one copy, left: see Settlement.
    // An append or a header rewrite returns only after both copies are synced,
    // main copy first, so what reached only the main copy (or only part of a
    // copy) was never acknowledged; the main copy's state stands when it is
    // whole, the change is undone where the main copy holds it torn. A damaged
    // copy is written anew only from a whole copy of this election that holds
    // every record the damaged one can still show, and no more than its header
    // counts is asked of it.
    Settlement PlanSettlement(const CopyContents& main, const CopyContents& secondary) const;
    // Whether the whole copy holds everything the damaged copy can show.
    bool Covers(const CopyContents& whole, const CopyContents& damaged) const;
    // Writes the main copy's last record to the secondary copy after its
    // first countedBefore records, under the main copy's header.
    void CompleteOnSecondary(const CElectionHeader& main, const CByteArray& record, std::uint32_t countedBefore);
    void Note(const std::string& settled);

    std::string m_folder[2];
    std::string m_path[2];
    CRecordFile m_file[2];
    std::uint32_t m_index[2] = {0, 0};
    // Byte offset just after the last counted record of each copy, once known.
    std::optional<std::uint64_t> m_end[2];
    bool m_accessOpen = false;
    bool m_secondaryInUse;
    std::vector<std::string> m_settled;
};
