#include "election/SingleCopySettler.h"

#include "election/ElectionHeader.h"
#include "election/RecordBuffer.h"
#include "election/RecordFile.h"

namespace {

// Record 0 reads back whole and decodes as a header.
bool HeaderReadable(CRecordFile& file) {
    file.SeekToBegin();
    try {
        CRecordBuffer record;
        if (file.ReadRecord(record) != 1)
            return false;
        CElectionHeader header;
        header.Decode(record);
        return true;
    } catch (const CException&) {
        return false;
    }
}

// The bytes record 0 takes, from its length field; 0 when it cannot be read.
std::uint64_t StoredHeaderSize(CRecordFile& file) {
    file.SeekToBegin();
    std::uint8_t field[4] = {};
    if (file.Read(field, 4) != 4)
        return 0;
    return 4u + (field[0] | field[1] << 8 | field[2] << 16 | static_cast<std::uint64_t>(field[3]) << 24);
}

// The whole records from the file's position on.
std::int32_t WholeRecordsBehind(CRecordFile& file) {
    std::int32_t count = 0;
    try {
        for (CRecordBuffer record; file.ReadRecord(record) == 1; record = CRecordBuffer())
            ++count;
    } catch (const CRecordFileException&) {
        // the remains of an append cut short: not counted, written over next
    }
    return count;
}

CByteArray Encoded(const CElectionHeader& header) {
    CByteArray payload;
    header.Encode(payload);
    return payload;
}

}  // namespace

std::optional<std::int32_t> CSingleCopySettler::SettleHeader(const std::string& path,
                                                               const CElectionHeader& election) {
    CRecordFile file;
    if (!file.Open(path, CFile::modeRead))
        return std::nullopt;
    if (HeaderReadable(file)) {
        file.Abort();
        return std::nullopt;
    }
    CElectionHeader header = election;
    const std::uint64_t headerSize = StoredHeaderSize(file);
    if (headerSize != CRecordFile::StoredSize(Encoded(header).size())) {
        file.Abort();
        return std::nullopt;
    }
    file.Seek(static_cast<std::int64_t>(headerSize), CFile::begin);
    header.recordCount = WholeRecordsBehind(file);
    file.Abort();

    CRecordFile rewrite;
    if (!rewrite.Open(path, CFile::modeWrite))
        return std::nullopt;
    try {
        rewrite.SeekToBegin();
        rewrite.WriteRecord(Encoded(header));
        rewrite.Flush();
        rewrite.Close();
    } catch (...) {
        rewrite.Abort();
        throw;
    }
    return header.recordCount;
}
