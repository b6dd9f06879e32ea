/*
 * Keeps the same framed records in a main file and, when a secondary folder is given, in a second
 * one, with record 0 as a header that counts the records behind it. Open creates the copies or,
 * for existing ones, settles what an interrupted write left, takes over the stored header and
 * validates. Appends write main first and the record before its count, and settling relies on that
 * order. m_index and m_end remember each copy's position and the end of its counted records.
 * BeginAccess and EndAccess keep files open across calls that otherwise open their own.
 */
#include "election/RedundantRecordFile.h"

#include <algorithm>
#include <utility>

#include "election/util/APPException.h"
#include "election/util/FileCopy.h"
#include "election/util/FileUtils.h"
#include "platform/FileCalls.h"

namespace {

// Indexed by error number. A text about the main copy stands directly before its counterpart for
// the secondary one, as 4 and 5 do for opening. ErrorFor depends on this pairing, so nothing may
// be put between the two.
constexpr const char* kErrorTexts[] = {
    "No Current error.",
    "General memory allocation error.",
    "Main file is missing.",
    "Secondary file is missing",
    "Error opening main file",
    "Error opening secondary file",
    "Error writing header to main file",
    "Error writing header to secondary file",
    "Error closing main file",
    "Error closing secondary file",
    "Error reading header from the main file",
    "Error reading header from the secondary file",
    "Error reading record from the main file",
    "Error reading record from the secondary file",
    "Error parsing consideration from record",
    "Error writing record to main file",
    "Error writing record to secondary file",
    "Error copying main file",
    "Error copying secondary file",
    "Error deleting main file",
    "Error deleting secondary file",
    "Invalid file header",
    "Error main and secondary header missmatch",
    "Error main and secondary record missmatch",
    "Error creating directory",
    "Error validating main file",
    "Error validating secondary file",
};

std::string AsFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The error of a step on the main copy (copy 0) or on the secondary copy.
int ErrorFor(int copy, int mainError) {
    return copy == 0 ? mainError : mainError + 1;
}

// Writes payload over the record at the file's position, which must be a
// record of the same stored length: the records behind survive only then.
// False, with nothing written, when the lengths differ or the length field
// cannot be read.
bool RewriteRecordHere(CRecordFile& file, const CByteArray& payload) {
    std::uint8_t field[4];
    const std::uint64_t at = file.GetPosition();
    if (file.Read(field, 4) < 4)
        return false;
    const std::uint32_t oldLength = std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                                    std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24;
    // StoredSize counts the 4-byte length field, the stored length does not. Only the padded size
    // must agree: a 13-byte payload may replace one of 10 bytes, both taking 28 bytes in the file,
    // while 17 bytes would take 36.
    if (CRecordFile::StoredSize(payload.size()) != std::uint64_t{oldLength} + 4)
        return false;
    file.Seek(static_cast<std::int64_t>(at), CFile::begin);
    file.WriteRecord(payload);
    return true;
}

}  // namespace

const char* CRedundantRecordFile::ErrorText(int error) {
    if (error < 0 || error >= static_cast<int>(std::size(kErrorTexts)))
        ThrowInternalError();
    return kErrorTexts[error];
}

CRedundantRecordFile::CRedundantRecordFile(const CElectionHeader& header, const std::string& mainFolder,
                                           const std::string& secondaryFolder)
    : m_header(header), m_folder{AsFolder(mainFolder), AsFolder(secondaryFolder)},
      m_secondaryInUse(!secondaryFolder.empty()) {}

CRedundantRecordFile::~CRedundantRecordFile() {
    // Abort instead of Close, because CloseCopy raises an error on failure and a destructor must
    // not let one out.
    if (m_accessOpen) {
        AbortCopy(0);
        AbortCopy(1);
    }
}

void CRedundantRecordFile::RaiseError(int error) const {
    throw CAPPException(std::string(ErrorText(error)) + " - " + m_baseName);
}

// Picks the one copy for calls that work on a single file. Main wins when both are asked for, so
// bothCopies means main alone here. A result of -1, as when only an unused secondary is asked for,
// makes the callers return with their output untouched.
int CRedundantRecordFile::ChosenCopy(int copies) const {
    if (copies & mainCopy)
        return 0;
    if ((copies & secondaryCopy) && m_secondaryInUse)
        return 1;
    return -1;
}

void CRedundantRecordFile::OpenCopy(int copy, unsigned flags) {
    if (!m_file[copy].Open(m_path[copy], flags))
        RaiseError(ErrorFor(copy, errOpenMain));
    // m_index is the record the open file stands before; a fresh open stands before the header,
    // record 0.
    m_index[copy] = 0;
}

void CRedundantRecordFile::CloseCopy(int copy) {
    try {
        m_file[copy].Close();
    } catch (...) {
        RaiseError(ErrorFor(copy, errCloseMain));
    }
}

void CRedundantRecordFile::AbortCopy(int copy) noexcept {
    m_file[copy].Abort();
}

// Common end of a failed step, called from catch blocks: the position no longer counts as known,
// and the caught error is replaced by the one for this step and copy. A file opened by BeginAccess
// stays open, for the code that began the access to close or abort.
void CRedundantRecordFile::FailStep(int copy, bool ownOpen, int mainError) {
    m_index[copy] = CRecordFile::kNoRecord;
    if (ownOpen)
        AbortCopy(copy);
    RaiseError(ErrorFor(copy, mainError));
}

void CRedundantRecordFile::SeekCopy(int copy, std::uint32_t n) {
    if (m_index[copy] == n)
        return;
    m_index[copy] = CRecordFile::kNoRecord;  // unknown until the seek succeeds
    // Walked from the start each time, since AppendToCopy moves the file with plain seeks that the
    // record index inside CRecordFile does not follow.
    m_file[copy].SeekToBegin();
    m_file[copy].SeekRecord(n, CFile::begin);
    m_index[copy] = n;
}

bool CRedundantRecordFile::FilesExist(int copies) const {
    for (int copy = 0; copy < 2; ++copy)
        if (Selected(copies, copy) && !CFile::GetStatus(m_path[copy]))
            return false;
    return true;
}

void CRedundantRecordFile::OpenFiles(int copies, unsigned flags) {
    for (int copy = 0; copy < 2; ++copy) {
        if (!Selected(copies, copy))
            continue;
        try {
            OpenCopy(copy, flags);
        } catch (...) {
            // Main was opened in the round before; aborting it leaves neither copy open when the
            // secondary fails.
            if (copy == 1 && Selected(copies, 0))
                AbortCopy(0);
            throw;
        }
    }
}

void CRedundantRecordFile::CloseFiles(int copies) {
    for (int copy = 0; copy < 2; ++copy) {
        if (!Selected(copies, copy))
            continue;
        try {
            CloseCopy(copy);
        } catch (...) {
            if (copy == 0 && Selected(copies, 1))
                AbortCopy(1);
            throw;
        }
    }
}

void CRedundantRecordFile::BeginAccess(int copies, unsigned flags) {
    OpenFiles(copies, flags);
    m_accessOpen = true;
}

void CRedundantRecordFile::EndAccess(int copies) {
    m_accessOpen = false;
    CloseFiles(copies);
}

void CRedundantRecordFile::ReadHeader(CElectionHeader& header, int copies) {
    const int copy = ChosenCopy(copies);
    if (copy < 0)
        return;
    // Within an access the open file is used and stays open; otherwise this call opens and closes
    // its own. That open stands inside the try, so its failure is reported as a header read error
    // and not as an open error.
    const bool ownOpen = !m_accessOpen;
    try {
        if (ownOpen)
            OpenCopy(copy, CFile::modeRead);
        SeekCopy(copy, 0);
        CRecordBuffer buffer;
        m_file[copy].ReadRecord(buffer);
        m_index[copy] = 1;
        CElectionHeader read;
        read.Decode(buffer);
        if (ownOpen)
            m_file[copy].Close();
        header = read;
    } catch (...) {
        FailStep(copy, ownOpen, errReadHeaderMain);
    }
}

// Each stored header is compared with the one in memory, not with the other copy. AppendRecord
// relies on this for the count it starts from.
void CRedundantRecordFile::CheckHeaders(int copies) {
    for (int copy = 0; copy < 2; ++copy) {
        if (!Selected(copies, copy))
            continue;
        CElectionHeader stored;
        ReadHeader(stored, copy == 0 ? mainCopy : secondaryCopy);
        if (!(stored == m_header))
            RaiseError(errInvalidHeader);
    }
}

// Overwrites record 0 in place, so the encoded header must keep its stored size: record 1 starts
// directly behind it.
void CRedundantRecordFile::WriteHeaderRecord(int copy, const CElectionHeader& header) {
    CByteArray payload;
    header.Encode(payload);
    const bool ownOpen = !m_accessOpen;
    if (ownOpen)
        OpenCopy(copy, CFile::modeWrite);  // never creates: a missing copy is 4 or 5
    try {
        m_index[copy] = CRecordFile::kNoRecord;
        m_file[copy].SeekToBegin();
        m_file[copy].WriteRecord(payload);
        m_index[copy] = 1;
        m_file[copy].Flush();
    } catch (...) {
        FailStep(copy, ownOpen, errWriteHeaderMain);
    }
    if (ownOpen)
        CloseCopy(copy);
}

void CRedundantRecordFile::WriteHeader(int copies) {
    for (int copy = 0; copy < 2; ++copy)
        if (Selected(copies, copy))
            WriteHeaderRecord(copy, m_header);
}

void CRedundantRecordFile::SetPollStatus(int status) {
    const std::int32_t before = m_header.pollStatus;
    m_header.pollStatus = status;
    try {
        WriteHeader(bothCopies);
    } catch (...) {
        // Main may already hold the new status when the secondary fails, so memory goes back first
        // and both copies are then written with the old header. The first error is the one passed
        // on.
        m_header.pollStatus = before;
        for (int copy = 0; copy < 2; ++copy) {
            if (!Selected(bothCopies, copy))
                continue;
            try {
                WriteHeaderRecord(copy, m_header);
            } catch (const CException&) {
                // Left as it stands: the next opening settles what one copy holds alone.
            }
        }
        throw;
    }
}

void CRedundantRecordFile::BuildPaths() {
    m_path[0] = m_folder[0] + m_baseName;
    m_path[1] = m_secondaryInUse ? m_folder[1] + m_baseName : std::string();
}

// The header goes into a file under another name, which is renamed only once flushed and closed,
// so a half-written copy does not appear under the real name. Failures after the open are reported
// as header write errors. m_end becomes the header's stored size, as no record is counted yet.
void CRedundantRecordFile::WriteEmptyCopy(int copy) {
    CByteArray payload;
    m_header.Encode(payload);
    const std::string& path = m_path[copy];
    // Whatever a crash left of an earlier attempt is overwritten.
    const std::string temporary = path + ".making";
    CRecordFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite))
        RaiseError(ErrorFor(copy, errOpenMain));
    try {
        file.WriteRecord(payload);
        file.Flush();
        file.Close();
        if (FileCalls::Rename(temporary, path) != 0)
            RaiseError(ErrorFor(copy, errWriteHeaderMain));
        CFile::SyncParentFolder(path);
    } catch (...) {
        file.Abort();
        FileCalls::Remove(temporary);
        RaiseError(ErrorFor(copy, errWriteHeaderMain));
    }
    m_end[copy] = CRecordFile::StoredSize(payload.size());
    m_index[copy] = CRecordFile::kNoRecord;
}

void CRedundantRecordFile::Recreate() {
    BuildPaths();
    m_header.recordCount = 0;
    for (int copy = 0; copy < 2; ++copy) {
        if (!Selected(bothCopies, copy))
            continue;
        // A folder that cannot be made shows up as the open error that follows.
        MakeDirectoryPath(m_path[copy]);
        WriteEmptyCopy(copy);
    }
}

// Settling comes before the header is read, because main itself may be the copy that needs repair.
// A copy that is missing altogether is an error here and is not made anew from the other. An
// unknown mode does nothing, and an empty baseName keeps the name set before.
void CRedundantRecordFile::Open(int mode, const std::string& baseName) {
    if (mode != modeCreateFile && mode != modeOpenExisting)
        return;
    if (!baseName.empty())
        m_baseName = baseName;
    BuildPaths();
    // An end remembered from a former file would put the next append in the wrong place.
    m_end[0].reset();
    m_end[1].reset();

    if (mode == modeCreateFile) {
        if (FilesExist(mainCopy))
            RaiseError(errWriteHeaderMain);
        if (m_secondaryInUse && FilesExist(secondaryCopy))
            RaiseError(errWriteHeaderSecondary);
        Recreate();
        return;
    }

    if (!FilesExist(mainCopy))
        RaiseError(errMainMissing);
    if (m_secondaryInUse && !FilesExist(secondaryCopy))
        RaiseError(errSecondaryMissing);
    SettleCopies();
    CElectionHeader stored;
    ReadHeader(stored, mainCopy);
    m_header = TakenOver(stored);
    Validate();
}

// Count, poll status and spare come from the file; the batch fields do so only while memory has
// CounterBatchKey -1. With key 7 in memory and 12 in the file, 7 stays. The remaining fields stay
// as the caller gave them, so the header check in Validate tests whether the file belongs to this
// header.
CElectionHeader CRedundantRecordFile::TakenOver(const CElectionHeader& stored) const {
    CElectionHeader header = m_header;
    header.spare = stored.spare;
    header.recordCount = stored.recordCount;
    header.pollStatus = stored.pollStatus;
    if (header.CounterBatchKey == -1) {
        header.CounterBatchKey = stored.CounterBatchKey;
        header.CounterBatchId = stored.CounterBatchId;
        header.DownloadVersion = stored.DownloadVersion;
    }
    return header;
}

// ---------------------------------------------------------------------------
// How the copies stand against each other

bool CRedundantRecordFile::CopyContents::Whole() const {
    return headerRead && header.recordCount >= 0 && FirstBad() > header.recordCount;
}

// Gives the first counted record that is missing or unreadable, count + 1 when there is none, and
// 0 for a negative count. With a count of 3, a bad second record gives 2, and finding only two
// good records gives 3. Records behind the count play no part.
std::int32_t CRedundantRecordFile::CopyContents::FirstBad() const {
    const std::int32_t count = Count();
    for (std::int32_t n = 1; n <= count; ++n) {
        const auto at = static_cast<std::size_t>(n - 1);
        if (at >= records.size() || !records[at])
            return n;
    }
    return count < 0 ? 0 : count + 1;
}

// Reads a copy as far as it goes and puts read errors into the result. The file object is its own,
// so m_file, m_index and m_end stay untouched. A record that fails its checksum keeps its place as
// an empty entry, so records[i] is record i + 1.
CRedundantRecordFile::CopyContents CRedundantRecordFile::ReadCopy(const std::string& path) {
    CopyContents contents;
    if (!CFile::GetStatus(path))
        return contents;
    contents.present = true;
    CRecordFile file;
    if (!file.Open(path, CFile::modeRead))
        return contents;
    contents.opened = true;
    try {
        contents.size = file.GetLength();
        file.SeekToBegin();
        CByteArray payload;
        try {
            if (file.ReadRecord(payload) != 1)
                return contents;  // empty
            contents.headerFrameWhole = true;
            contents.headerStoredSize = file.GetPosition();
            CRecordBuffer buffer(payload);
            contents.header.Decode(buffer);
            contents.headerRead = true;
        } catch (const CRecordFileException& e) {
            if (e.Cause() != CRecordFileException::badChecksum) {
                contents.end = CopyContents::End::damaged;
                return contents;  // no frame to walk on from
            }
            // The checksum is tested after the whole frame has been read, so the position already
            // gives the header's stored size.
            contents.headerFrameWhole = true;
            contents.headerStoredSize = file.GetPosition();
        } catch (const CAPPException&) {
            // A whole record that is no header of ours.
        }
        // Runs to the end of the file, not to the header's count, because a record behind the
        // count matters to HoldsAllBehindATornHeader.
        for (;;) {
            try {
                if (file.ReadRecord(payload) != 1)
                    break;
                contents.records.emplace_back(payload);
            } catch (const CRecordFileException& e) {
                // A record that fails its checksum still has its frame: the walk goes on behind it.
                if (e.Cause() != CRecordFileException::badChecksum) {
                    contents.end = CopyContents::End::damaged;
                    break;
                }
                contents.records.emplace_back(std::nullopt);
            }
        }
    } catch (const CException&) {
        // Unreadable from here on: what was read stands.
        contents.end = CopyContents::End::unreadable;
    }
    file.Abort();
    return contents;
}

namespace {

using Contents = CRedundantRecordFile::CopyContents;

// Records 1..n are there whole and the same in both copies.
bool SameRecords(const Contents& a, const Contents& b, std::int32_t n) {
    if (n < 0 || a.records.size() < static_cast<std::size_t>(n) || b.records.size() < static_cast<std::size_t>(n))
        return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        if (!a.records[i] || !b.records[i] || *a.records[i] != *b.records[i])
            return false;
    }
    return true;
}

// A copy whose header frame is there but does not read, and whose records all
// read whole: every one the whole copy counts, and at most one more (the
// record of an append cut off before its header was rewritten).
bool HoldsAllBehindATornHeader(const Contents& torn, const Contents& whole) {
    const std::int32_t count = whole.Count();
    if (torn.headerRead || !torn.headerFrameWhole || count < 0)
        return false;
    CByteArray header;
    whole.header.Encode(header);
    // The header is to be written anew in place, which works only if the torn frame has the size
    // of a good one.
    if (torn.headerStoredSize != CRecordFile::StoredSize(header.size()))
        return false;
    const std::size_t held = torn.records.size();
    if (held < static_cast<std::size_t>(count) || held > static_cast<std::size_t>(count) + 1)
        return false;
    for (const auto& record : torn.records) {
        if (!record)
            return false;
    }
    return SameRecords(torn, whole, count);
}

}  // namespace

// Tells whether the damaged copy can be replaced without losing a readable record: each one
// compared must be counted and identical in the whole copy, while unreadable ones are passed over.
// If the damaged header counts 4 but 6 records were found, four are compared.
bool CRedundantRecordFile::Covers(const CopyContents& whole, const CopyContents& damaged) const {
    std::size_t shown = damaged.records.size();
    if (damaged.headerRead) {
        // Only what its header counts is asked of it; records behind are the remains of an append.
        if (!IsThisElection(damaged.header) || damaged.Count() < 0 || damaged.Count() > whole.Count())
            return false;
        shown = std::min(shown, static_cast<std::size_t>(damaged.Count()));
    } else if (damaged.size > whole.size) {
        return false;  // it may hold records that cannot be walked to
    }
    for (std::size_t i = 0; i < shown; ++i) {
        if (!damaged.records[i])
            continue;
        if (i >= static_cast<std::size_t>(whole.Count()) || *damaged.records[i] != *whole.records[i])
            return false;
    }
    return true;
}

// Only decides; SettleCopies acts. Small changes are tried before large ones: a poll status, one
// record, a header, and last a whole copy. What fits no case stays unsettled, such as two whole
// copies with the secondary one record ahead, since appends write main first.
CRedundantRecordFile::Settlement CRedundantRecordFile::PlanSettlement(const CopyContents& main,
                                                                      const CopyContents& secondary) const {
    if (!main.present || !secondary.present)
        return Settlement::unsettled;
    const bool mainOurs = main.headerRead && IsThisElection(main.header);
    const bool secondaryOurs = secondary.headerRead && IsThisElection(secondary.header);
    if (mainOurs && secondaryOurs) {
        const std::int32_t mainCount = main.Count();
        const std::int32_t secondaryCount = secondary.Count();
        if (mainCount == secondaryCount && main.Whole() && secondary.Whole() &&
            SameRecords(main, secondary, mainCount)) {
            if (main.header == secondary.header)
                return Settlement::none;
            CElectionHeader withMainStatus = secondary.header;
            withMainStatus.pollStatus = main.header.pollStatus;
            return withMainStatus == main.header ? Settlement::copyPollStatus : Settlement::unsettled;
        }
        CElectionHeader mainAtSecondaryCount = main.header;
        mainAtSecondaryCount.recordCount = secondaryCount;
        if (mainAtSecondaryCount == secondary.header) {
            // Say main counts 8 and the secondary 7. If record 8 is whole in main, it is added to
            // the secondary; if it is the first bad one, main goes back to a count of 7.
            if (mainCount == secondaryCount + 1 && secondary.Whole() && SameRecords(main, secondary, secondaryCount)) {
                if (main.Whole())
                    return Settlement::completeSecondary;
                if (main.FirstBad() == mainCount)
                    return Settlement::uncountMainRecord;
            }
            // Both count the same, but the secondary's last record is torn or missing, so it is
            // written again. mainCount > 0 keeps secondaryCount - 1 from going below zero.
            if (mainCount == secondaryCount && mainCount > 0 && main.Whole() &&
                secondary.FirstBad() == secondaryCount && SameRecords(main, secondary, secondaryCount - 1))
                return Settlement::completeSecondary;
        }
    }
    if (secondaryOurs && secondary.Whole() && HoldsAllBehindATornHeader(main, secondary))
        return Settlement::headerFromSecondary;
    if (mainOurs && main.Whole() && HoldsAllBehindATornHeader(secondary, main))
        return Settlement::headerFromMain;
    if (mainOurs && main.Whole() && !secondary.Whole() && Covers(main, secondary))
        return Settlement::rewriteSecondary;
    if (secondaryOurs && secondary.Whole() && !main.Whole() && Covers(secondary, main))
        return Settlement::rewriteMain;
    return Settlement::unsettled;
}

CRedundantRecordFile::CopiesState CRedundantRecordFile::InspectCopies() {
    BuildPaths();
    CopiesState state;
    state.main = ReadCopy(m_path[0]);
    if (!m_secondaryInUse)
        return state;
    state.secondary = ReadCopy(m_path[1]);
    state.settlement = PlanSettlement(state.main, state.secondary);
    return state;
}

void CRedundantRecordFile::Note(const std::string& settled) {
    m_settled.push_back("Settled " + m_baseName + ": " + settled);
}

// Hands over the notes and leaves the list empty, so each is reported once.
std::vector<std::string> CRedundantRecordFile::TakeSettlements() {
    return std::exchange(m_settled, {});
}

void CRedundantRecordFile::SettleCopies() {
    if (!m_secondaryInUse)
        return;
    const CopiesState state = InspectCopies();
    const CopyContents& main = state.main;
    const CopyContents& secondary = state.secondary;
    switch (state.settlement) {
    case Settlement::none:
    case Settlement::unsettled:
        return;
    case Settlement::completeSecondary: {
        // The vector starts at record 1, so record 8 is records[7]. Passing 7 as countedBefore
        // makes AppendToCopy write behind record 7 and store a count of 8.
        const std::int32_t n = main.Count();
        CompleteOnSecondary(main.header, *main.records[static_cast<std::size_t>(n - 1)],
                            static_cast<std::uint32_t>(n - 1));
        Note("record " + std::to_string(n) + " completed on the removable media from the internal disk");
        return;
    }
    case Settlement::uncountMainRecord:
        // The torn bytes stay behind the last counted record, where the next
        // append overwrites them.
        WriteHeaderRecord(0, secondary.header);
        Note("record " + std::to_string(main.Count()) + ", cut off on the internal disk, left uncounted");
        return;
    case Settlement::copyPollStatus:
        WriteHeaderRecord(1, main.header);
        Note("poll status " + std::to_string(main.header.pollStatus) +
             " copied from the internal disk to the removable media");
        return;
    case Settlement::headerFromMain:
        WriteHeaderRecord(1, main.header);
        Note("header on the removable media written anew from the internal disk");
        return;
    case Settlement::headerFromSecondary:
        WriteHeaderRecord(0, secondary.header);
        Note("header on the internal disk written anew from the removable media");
        return;
    case Settlement::rewriteSecondary:
        RewriteCopyFrom(1, "was damaged");
        return;
    case Settlement::rewriteMain:
        RewriteCopyFrom(0, "was damaged");
        return;
    }
}

// The old file is set aside before anything is written over it, and if neither copying nor
// renaming works, the call stops there. The remembered end and position belong to the old bytes
// and are dropped. A target that does not exist is simply made, and the note then names no kept
// file.
void CRedundantRecordFile::RewriteCopyFrom(int copy, const std::string& reason) {
    if (!m_secondaryInUse || copy < 0 || copy > 1)
        ThrowInternalError();
    BuildPaths();
    const std::string& target = m_path[copy];
    const int error = ErrorFor(copy, errCopyMain);
    std::string kept;
    if (CFile::GetStatus(target)) {
        kept = AsideName(target, "kept");
        // A copy of the damaged bytes where they can be read, else the file itself moved aside.
        if (!CopyFileReplacing(target, kept) && FileCalls::Rename(target, kept) != 0)
            RaiseError(error);
    }
    MakeDirectoryPath(target);
    if (!CopyFileReplacing(m_path[1 - copy], target))
        RaiseError(error);
    m_end[copy].reset();
    m_index[copy] = CRecordFile::kNoRecord;
    const char* place = copy == 0 ? "the internal disk" : "the removable media";
    const char* source = copy == 0 ? "the removable media" : "the internal disk";
    std::string text = std::string("the copy on ") + place + " " + reason + "; ";
    if (!kept.empty())
        text += "kept as " + kept.substr(kept.find_last_of('/') + 1) + ", ";
    Note(text + "written anew from " + source);
}

// AppendToCopy encodes m_header, so main's stored header takes its place during the call. Memory
// gets its own header back on success and on failure, as Open takes over the stored one only
// later.
void CRedundantRecordFile::CompleteOnSecondary(const CElectionHeader& main, const CByteArray& record,
                                               std::uint32_t countedBefore) {
    const CElectionHeader inMemory = m_header;
    m_header = main;
    try {
        AppendToCopy(1, record, countedBefore);
    } catch (...) {
        m_header = inMemory;
        throw;
    }
    m_header = inMemory;
}

// The walk to the last counted record uses length fields alone; only that record is read in full
// and checked. Its end becomes m_end, where the next append writes. With a count of 0 the header
// itself is that record. Bytes behind it are no error.
void CRedundantRecordFile::ValidateCopy(int copy) {
    const int error = ErrorFor(copy, errValidateMain);
    if (m_header.recordCount < 0)
        RaiseError(error);
    const auto count = static_cast<std::uint32_t>(m_header.recordCount);
    try {
        SeekCopy(copy, count);
        // The last counted record must be there whole, not only its length.
        CRecordBuffer last;
        m_index[copy] = CRecordFile::kNoRecord;
        if (m_file[copy].ReadRecord(last) != 1)
            RaiseError(error);
        m_index[copy] = count + 1;
        m_end[copy] = m_file[copy].GetPosition();
    } catch (...) {
        m_end[copy].reset();
        RaiseError(error);
    }
}

void CRedundantRecordFile::Validate() {
    // One access for all checks opens each file once. As FailStep leaves such files open, the
    // catch below has to abort both.
    BeginAccess(bothCopies, CFile::modeRead);
    try {
        CheckHeaders(bothCopies);
        ValidateCopy(0);
        if (m_secondaryInUse)
            ValidateCopy(1);
    } catch (...) {
        m_accessOpen = false;
        AbortCopy(0);
        AbortCopy(1);
        throw;
    }
    EndAccess(bothCopies);
}

// Writes the record first and then the header with the raised count, so a stop in between leaves
// the new bytes uncounted. countedBefore is passed in because m_header.recordCount has already
// been raised when the secondary's turn comes.
void CRedundantRecordFile::AppendToCopy(int copy, const CByteArray& payload, std::uint32_t countedBefore) {
    const bool ownOpen = !m_accessOpen;
    CRecordFile& file = m_file[copy];
    try {
        if (ownOpen && !file.Open(m_path[copy], CFile::modeReadWrite))
            RaiseError(ErrorFor(copy, errWriteRecordMain));
        m_index[copy] = CRecordFile::kNoRecord;
        if (!m_end[copy]) {
            // Find the end of the counted records: records 0..count.
            file.SeekToBegin();
            // Record 0 is the header, so with 7 counted records the end lies before record 8.
            file.SeekRecord(countedBefore + 1u, CFile::begin);
            m_end[copy] = file.GetPosition();
        }
        file.Seek(static_cast<std::int64_t>(*m_end[copy]), CFile::begin);
        file.WriteRecord(payload);
    } catch (...) {
        // After a failed write the end is no longer relied on; the next append finds it again from
        // the length fields.
        m_end[copy].reset();
        FailStep(copy, ownOpen, errWriteRecordMain);
    }
    const std::uint64_t end = *m_end[copy] + CRecordFile::StoredSize(payload.size());
    // The count is raised once, with the main copy, so both copies end with the same header.
    m_header.recordCount = static_cast<std::int32_t>(countedBefore + 1u);
    try {
        CByteArray header;
        m_header.Encode(header);
        file.SeekToBegin();
        file.WriteRecord(header);
        // Whatever an interrupted append left behind the new record goes.
        if (file.GetLength() > end)
            file.SetLength(end);
        file.Flush();
        m_end[copy] = end;
        m_index[copy] = 1;
    } catch (...) {
        m_end[copy].reset();
        FailStep(copy, ownOpen, errWriteHeaderMain);
    }
    if (ownOpen)
        CloseCopy(copy);
}

// The header check ensures that countedBefore holds for both files. If the secondary then fails,
// main already has the record, which is the case completeSecondary settles at the next Open.
void CRedundantRecordFile::AppendRecord(const CByteArray& payload) {
    CheckHeaders(bothCopies);
    const auto countedBefore = static_cast<std::uint32_t>(m_header.recordCount);
    AppendToCopy(0, payload, countedBefore);
    if (m_secondaryInUse)
        AppendToCopy(1, payload, countedBefore);
}

// Reading records in sequence within one access costs no seek, because m_index is left at n + 1.
// Asking for the record right behind the last one stored gives an empty buffer, not an error. The
// caller's buffer changes only on success.
void CRedundantRecordFile::ReadRecord(int n, CRecordBuffer& buffer, int copies) {
    const int copy = ChosenCopy(copies);
    if (copy < 0)
        return;
    if (n < 0)
        ThrowInternalError();
    const bool ownOpen = !m_accessOpen;
    try {
        if (ownOpen)
            OpenCopy(copy, CFile::modeRead);
        SeekCopy(copy, static_cast<std::uint32_t>(n));
        CRecordBuffer read;
        m_index[copy] = CRecordFile::kNoRecord;
        m_file[copy].ReadRecord(read);
        m_index[copy] = static_cast<std::uint32_t>(n) + 1u;
        if (ownOpen)
            m_file[copy].Close();
        buffer = std::move(read);
        buffer.ResetCursor();
    } catch (...) {
        FailStep(copy, ownOpen, errReadRecordMain);
    }
}

// Overwrites one record of one copy in place; the other copy and m_header stay as they are. A
// payload of another stored size is refused with nothing written, because the records behind it
// could no longer be found.
void CRedundantRecordFile::WriteRecordAt(int n, const CByteArray& payload, int copies) {
    const int copy = ChosenCopy(copies);
    if (copy < 0)
        return;
    if (n < 0)
        ThrowInternalError();
    const bool ownOpen = !m_accessOpen;
    CRecordFile& file = m_file[copy];
    try {
        if (ownOpen)
            OpenCopy(copy, CFile::modeReadWrite);
        SeekCopy(copy, static_cast<std::uint32_t>(n));
        m_index[copy] = CRecordFile::kNoRecord;
        if (!RewriteRecordHere(file, payload))
            RaiseError(ErrorFor(copy, errWriteRecordMain));
        file.Flush();
        m_index[copy] = static_cast<std::uint32_t>(n) + 1u;
    } catch (...) {
        FailStep(copy, ownOpen, errWriteRecordMain);
    }
    if (ownOpen)
        CloseCopy(copy);
}

// Applies the replacements to a copy of the file under another name and renames it over the real
// one at the end, so a failure before that leaves the real file unchanged. Records may come in any
// order, and of two with the same number the later one stays. Each payload must have the stored
// size of the record it replaces.
void CRedundantRecordFile::WriteRecordsAnew(const std::vector<std::pair<int, CByteArray>>& records, int copies) {
    const int copy = ChosenCopy(copies);
    if (copy < 0)
        return;
    // The copy is replaced by another file: one held open would go on with the old one.
    if (m_accessOpen)
        ThrowInternalError();
    BuildPaths();
    const std::string& path = m_path[copy];
    const std::string temporary = path + ".saving";
    const int error = ErrorFor(copy, errWriteRecordMain);
    CRecordFile target;
    // Opened only so that a copy that cannot be opened is reported as an open error; the object
    // then serves for the temporary file.
    if (!target.Open(path, CFile::modeRead))
        RaiseError(ErrorFor(copy, errOpenMain));
    target.Abort();
    auto discard = [&] {
        target.Abort();
        FileCalls::Remove(temporary);
    };
    try {
        if (!CopyFileReplacing(path, temporary) || !target.Open(temporary, CFile::modeReadWrite))
            RaiseError(error);
        for (const auto& [n, payload] : records) {
            if (n < 0)
                ThrowInternalError();
            target.SeekToBegin();
            target.SeekRecord(static_cast<std::uint32_t>(n), CFile::begin);
            if (!RewriteRecordHere(target, payload))
                RaiseError(error);
        }
        target.Flush();
        target.Close();
        if (FileCalls::Rename(temporary, path) != 0)
            RaiseError(error);
    } catch (const CAPPException&) {
        discard();
        throw;
    } catch (...) {
        discard();
        RaiseError(error);
    }
    m_end[copy].reset();
    m_index[copy] = CRecordFile::kNoRecord;
    // The rename has already happened, so an error here comes with the new content in place,
    // though perhaps not yet lasting.
    if (!CFile::TrySyncParentFolder(path))
        RaiseError(error);
}
