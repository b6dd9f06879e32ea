#include "election/RedundantRecordFile.h"

#include "election/util/APPException.h"
#include "election/util/FileUtils.h"

namespace {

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
    if (m_accessOpen) {
        AbortCopy(0);
        AbortCopy(1);
    }
}

void CRedundantRecordFile::RaiseError(int error) const {
    throw CAPPException(std::string(ErrorText(error)) + " - " + m_baseName);
}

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
    m_header.pollStatus = status;
    WriteHeader(bothCopies);
}

void CRedundantRecordFile::CreateCopy(int copy) {
    CByteArray payload;
    m_header.Encode(payload);
    if (!m_file[copy].Open(m_path[copy], CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite))
        RaiseError(ErrorFor(copy, errOpenMain));
    try {
        m_file[copy].SeekToBegin();
        m_file[copy].WriteRecord(payload);
        m_file[copy].Flush();
        CFile::SyncParentFolder(m_path[copy]);
        m_end[copy] = CRecordFile::StoredSize(payload.size());
        m_index[copy] = 1;
    } catch (...) {
        FailStep(copy, true, errWriteHeaderMain);
    }
    CloseCopy(copy);
}

void CRedundantRecordFile::Open(int mode, const std::string& baseName) {
    if (mode != modeCreateFile && mode != modeOpenExisting)
        return;
    if (!baseName.empty())
        m_baseName = baseName;
    m_path[0] = m_folder[0] + m_baseName;
    m_path[1] = m_secondaryInUse ? m_folder[1] + m_baseName : std::string();
    m_end[0].reset();
    m_end[1].reset();

    if (mode == modeCreateFile) {
        if (FilesExist(mainCopy))
            RaiseError(errWriteHeaderMain);
        if (m_secondaryInUse && FilesExist(secondaryCopy))
            RaiseError(errWriteHeaderSecondary);
        // A folder that cannot be made shows up as the open error that follows.
        MakeDirectoryPath(m_path[0]);
        if (m_secondaryInUse)
            MakeDirectoryPath(m_path[1]);
        m_header.recordCount = 0;
        m_index[0] = m_index[1] = 0;
        CreateCopy(0);
        if (m_secondaryInUse)
            CreateCopy(1);
        return;
    }

    if (!FilesExist(mainCopy))
        RaiseError(errMainMissing);
    if (m_secondaryInUse && !FilesExist(secondaryCopy))
        RaiseError(errSecondaryMissing);
    RecoverInterruptedAppend();
    CElectionHeader stored;
    ReadHeader(stored, mainCopy);
    m_header = TakenOver(stored);
    Validate();
}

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

CRedundantRecordFile::Tail CRedundantRecordFile::ProbeTail(int copy, std::uint32_t count, CByteArray& last) {
    last.clear();
    if (count == 0)
        return Tail::whole;  // record 0 is the header, read whole already
    try {
        OpenCopy(copy, CFile::modeRead);
    } catch (const CException&) {
        return Tail::damaged;
    }
    Tail tail = Tail::damaged;
    try {
        SeekCopy(copy, count - 1u);
        m_index[copy] = CRecordFile::kNoRecord;
        CByteArray before;
        if (m_file[copy].ReadRecord(before) == 1) {
            try {
                tail = m_file[copy].ReadRecord(last) == 1 ? Tail::whole : Tail::torn;
            } catch (const CRecordFileException&) {
                tail = Tail::torn;  // cut short, bad length field or failed check
            }
        }
    } catch (const CException&) {
        // Not even the records before the last one can be walked and read.
    }
    if (tail != Tail::whole)
        last.clear();
    m_index[copy] = CRecordFile::kNoRecord;
    AbortCopy(copy);
    return tail;
}

void CRedundantRecordFile::RecoverInterruptedAppend() {
    if (!m_secondaryInUse)
        return;
    CElectionHeader main, secondary;
    ReadHeader(main, mainCopy);
    ReadHeader(secondary, secondaryCopy);
    if (main.recordCount < 0 || secondary.recordCount < 0 || !(TakenOver(main) == main))
        return;  // not this election's file: the header check reports it
    CElectionHeader mainAtSecondaryCount = main;
    mainAtSecondaryCount.recordCount = secondary.recordCount;
    if (!(mainAtSecondaryCount == secondary))
        return;  // any other difference is the header check's to report
    const auto mainCount = static_cast<std::uint32_t>(main.recordCount);
    const auto secondaryCount = static_cast<std::uint32_t>(secondary.recordCount);
    CByteArray mainLast, secondaryLast;

    if (mainCount == secondaryCount + 1u) {
        if (ProbeTail(1, secondaryCount, secondaryLast) != Tail::whole)
            return;
        switch (ProbeTail(0, mainCount, mainLast)) {
        case Tail::whole:
            CompleteOnSecondary(main, mainLast, secondaryCount);
            break;
        case Tail::torn:
            // The torn bytes stay behind the last counted record, where the
            // next append overwrites them.
            WriteHeaderRecord(0, secondary);
            break;
        case Tail::damaged:
            break;
        }
    } else if (mainCount == secondaryCount && mainCount > 0) {
        if (ProbeTail(1, secondaryCount, secondaryLast) != Tail::torn)
            return;
        if (ProbeTail(0, mainCount, mainLast) != Tail::whole)
            return;
        CompleteOnSecondary(main, mainLast, secondaryCount - 1u);
    }
}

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
            file.SeekRecord(countedBefore + 1u, CFile::begin);
            m_end[copy] = file.GetPosition();
        }
        file.Seek(static_cast<std::int64_t>(*m_end[copy]), CFile::begin);
        file.WriteRecord(payload);
    } catch (...) {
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

void CRedundantRecordFile::AppendRecord(const CByteArray& payload) {
    CheckHeaders(bothCopies);
    const auto countedBefore = static_cast<std::uint32_t>(m_header.recordCount);
    AppendToCopy(0, payload, countedBefore);
    if (m_secondaryInUse)
        AppendToCopy(1, payload, countedBefore);
}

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
        // The records behind survive only when the new record takes exactly
        // the room of the old one.
        std::uint8_t field[4];
        const std::uint64_t at = file.GetPosition();
        if (file.Read(field, 4) < 4)
            RaiseError(ErrorFor(copy, errWriteRecordMain));
        const std::uint32_t oldLength = std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                                        std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24;
        if (CRecordFile::StoredSize(payload.size()) != std::uint64_t{oldLength} + 4)
            RaiseError(ErrorFor(copy, errWriteRecordMain));
        file.Seek(static_cast<std::int64_t>(at), CFile::begin);
        file.WriteRecord(payload);
        file.Flush();
        m_index[copy] = static_cast<std::uint32_t>(n) + 1u;
    } catch (...) {
        FailStep(copy, ownOpen, errWriteRecordMain);
    }
    if (ownOpen)
        CloseCopy(copy);
}
