#include "election/SingleCopySettler.h"

#include "election/ElectionHeader.h"
#include "election/RecordFile.h"
#include "election/RedundantRecordFile.h"

namespace {

CByteArray Encoded(const CElectionHeader& header) {
    CByteArray payload;
    header.Encode(payload);
    return payload;
}

// The whole records in front of the first one that is cut short or fails its check.
std::int32_t LeadingWholeRecords(const CRedundantRecordFile::CopyContents& copy) {
    std::int32_t count = 0;
    while (static_cast<std::size_t>(count) < copy.records.size() && copy.records[static_cast<std::size_t>(count)])
        ++count;
    return count;
}

}  // namespace

std::optional<std::int32_t> CSingleCopySettler::SettleHeader(const std::string& path,
                                                               const CElectionHeader& election) {
    const CRedundantRecordFile::CopyContents copy = CRedundantRecordFile::ReadCopy(path);
    CElectionHeader header = election;
    // Only a header rewrite cut off in place: record 0's frame whole, of the
    // election's header's length, and not readable as a header.
    if (copy.headerRead || !copy.headerFrameWhole ||
        copy.headerStoredSize != CRecordFile::StoredSize(Encoded(header).size()))
        return std::nullopt;
    // The remains of an append cut short behind them are not counted: the next append writes over them.
    header.recordCount = LeadingWholeRecords(copy);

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
