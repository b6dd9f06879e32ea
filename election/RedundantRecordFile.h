#pragma once
// One logical file of records kept twice under the same base name: the main
// copy in the election folder on the internal disk and, when a secondary
// folder is given, the secondary copy on the election medium. Record 0 of
// each copy is the election header; records 1..n are the kind's payloads.
//
// Every change goes to the main copy first, then to the secondary copy, and is
// on stable storage in every copy it touched before the call returns (each
// copy is synced once, after its record and its header are written; a created
// copy's folder is synced too). An append goes directly after the last record
// the header counts, so the remains of an append that a crash interrupted are
// overwritten, never followed. Every failure becomes one CAPPException
// "<error text> - <base name>".

#include <cstdint>
#include <optional>
#include <string>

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
    // an append that a crash cut off inside or between the copies (see
    // RecoverInterruptedAppend), takes the spare, record count and poll status
    // from the main copy's header (and the counter batch and download version
    // when the header in memory knows no counter batch) and validates. Other
    // modes do nothing. A given base name replaces the kind's.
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
    void SetPollStatus(int status);
    // Appends one record to both copies and counts it.
    void AppendRecord(const CByteArray& payload);
    // Reads record n of the main copy (bit 0) or else of the secondary copy;
    // past the last record the buffer comes back empty.
    void ReadRecord(int n, CRecordBuffer& buffer, int copies);
    // Overwrites record n in place; the payload must take the same stored
    // length as the record it replaces (else error 15 or 16, nothing written).
    void WriteRecordAt(int n, const CByteArray& payload, int copies);
    [[noreturn]] void RaiseError(int error) const;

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
    void CreateCopy(int copy);
    // countedBefore: the records the header counted before this append.
    void AppendToCopy(int copy, const CByteArray& payload, std::uint32_t countedBefore);
    void ValidateCopy(int copy);
    // How the last record a copy's header counts stands on disk.
    enum class Tail {
        whole,    // it reads back whole, and so does the record before it
        torn,     // the record before it is whole, it is cut short or fails its check
        damaged,  // anything else: the copy cannot be walked to it or is unreadable
    };
    // Looks at record count (and count - 1) of a copy; fills last when whole.
    Tail ProbeTail(int copy, std::uint32_t count, CByteArray& last);
    // The header in memory as opening takes it over from a copy's header.
    CElectionHeader TakenOver(const CElectionHeader& stored) const;
    // Settles what a crash in the middle of one append leaves, with the other
    // copy as the tiebreaker. An append returns only after both copies are
    // synced, main copy first, so a record that only one copy counts whole,
    // or that one copy holds torn, was never acknowledged:
    // - the main copy counts one record more than the secondary copy and is
    //   otherwise the same: when that record is whole it is copied to the
    //   secondary copy (the main copy is written first and read for the
    //   count, so it stays the truth); when it is torn (the header was
    //   rewritten but the record never fully reached the disk) the main
    //   copy's header goes back to the secondary copy's count;
    // - both copies count the same and the secondary copy's last record is
    //   torn while the main copy holds it whole: it is rewritten from the
    //   main copy.
    // Only these states are touched, and only when the record in front of
    // the torn or missing one, and the other copy's last record, read back
    // whole; anything else is left for the header check and validation to
    // report, and no copy is written.
    void RecoverInterruptedAppend();
    // Writes the main copy's last record to the secondary copy after its
    // first countedBefore records, under the main copy's header.
    void CompleteOnSecondary(const CElectionHeader& main, const CByteArray& record, std::uint32_t countedBefore);

    std::string m_folder[2];
    std::string m_path[2];
    CRecordFile m_file[2];
    std::uint32_t m_index[2] = {0, 0};
    // Byte offset just after the last counted record of each copy, once known.
    std::optional<std::uint64_t> m_end[2];
    bool m_accessOpen = false;
    bool m_secondaryInUse;
};
