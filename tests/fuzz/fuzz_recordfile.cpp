// Reads a record file of any content record by record, decoding every payload
// as an election header, a ballot and a log entry, until the file ends or a
// record is refused. Nothing may crash, and no record may claim more memory
// than the file holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "election/BallotRecord.h"
#include "election/ElectionHeader.h"
#include "election/RecordFile.h"

namespace {

template <class Decode>
void TryDecode(const CByteArray& payload, Decode decode) {
    CRecordBuffer buffer(payload);
    try {
        decode(buffer);
    } catch (const CException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("recordfile", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    static CRecordFile file;  // keeps the record key between inputs
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        __builtin_trap();
    if (!file.Open(path, CFile::modeRead))
        __builtin_trap();
    try {
        file.SeekToBegin();
        CByteArray payload;
        for (int n = 0; n < 4096 && file.ReadRecord(payload); ++n) {
            if (payload.size() > size)
                __builtin_trap();
            TryDecode(payload, [](CRecordBuffer& b) { CElectionHeader().Decode(b); });
            TryDecode(payload, [](CRecordBuffer& b) { CBallotRecord().Decode(b); });
            TryDecode(payload, [](CRecordBuffer& b) {
                std::string text;
                std::int32_t number;
                b.ReadString(text).ReadInt32(number);
            });
        }
    } catch (const CException&) {
    }
    try {
        file.SeekRecord(4096, CFile::begin);
    } catch (const CException&) {
    }
    file.Abort();
    return 0;
}
