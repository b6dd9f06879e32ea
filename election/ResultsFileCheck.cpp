#include "election/ResultsFileCheck.h"

#include "election/BallotRecord.h"
#include "election/ElectionHeader.h"
#include "election/RecordBuffer.h"
#include "election/RecordFile.h"
#include "election/RedundantRecordFile.h"
#include "election/util/APPException.h"

namespace {

using File = CRedundantRecordFile;

[[noreturn]] void Refuse(const std::string& path, File::Error error, const std::string& what) {
    const std::string::size_type slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    throw CAPPException(std::string(File::ErrorText(error)) + " - " + name + "\n" + path + ": " + what + ".");
}

std::string BallotRecordName(std::int32_t n, std::int32_t count) {
    return "record " + std::to_string(n) + " (ballot " + std::to_string(n) + " of " + std::to_string(count) + ")";
}

enum class Read { whole, endOfFile, cutShort, badChecksum, unreadable };

// The record at the file's position.
Read ReadNext(CRecordFile& file, CRecordBuffer& record) {
    try {
        return file.ReadRecord(record) == 1 ? Read::whole : Read::endOfFile;
    } catch (const CRecordFileException& e) {
        return e.Cause() == CRecordFileException::badChecksum ? Read::badChecksum : Read::cutShort;
    } catch (const CException&) {
        return Read::unreadable;
    }
}

bool DecodesAsHeader(CRecordBuffer& record, CElectionHeader& header) {
    try {
        header.Decode(record);
    } catch (const CException&) {
        return false;
    }
    return header.recordCount >= 0;
}

// Empty when the record decodes as a ballot, else why not.
std::string BallotDecodingError(CRecordBuffer& record) {
    try {
        CBallotRecord ballot;
        ballot.Decode(record);
    } catch (const CException& e) {
        return e.GetMessage().empty() ? "Internal Error" : e.GetMessage();
    }
    return {};
}

}  // namespace

void CResultsFileCheck::ReadThrough(const std::string& path) {
    CRecordFile file;
    if (!file.Open(path, CFile::modeRead))
        Refuse(path, File::errOpenMain, "the file cannot be opened");
    file.SeekToBegin();

    CRecordBuffer record;
    CElectionHeader header;
    const Read headerRead = ReadNext(file, record);
    if (headerRead == Read::endOfFile)
        Refuse(path, File::errReadHeaderMain, "the file is empty");
    if (headerRead != Read::whole || !DecodesAsHeader(record, header))
        Refuse(path, File::errReadHeaderMain, "record 0 (the header) cannot be read");

    const std::int32_t count = header.recordCount;
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::string name = BallotRecordName(n, count);
        record = CRecordBuffer();
        switch (ReadNext(file, record)) {
        case Read::whole:
            break;
        case Read::endOfFile:
            Refuse(path, File::errValidateMain, name + " is missing");
        case Read::badChecksum:
            Refuse(path, File::errReadRecordMain, name + " fails its checksum");
        case Read::cutShort:
            Refuse(path, File::errReadRecordMain, name + " is cut short or damaged");
        case Read::unreadable:
            Refuse(path, File::errReadRecordMain, name + " cannot be read");
        }
        const std::string decodingError = BallotDecodingError(record);
        if (!decodingError.empty())
            Refuse(path, File::errReadRecordMain, name + " is not a ballot: " + decodingError);
    }
    file.Abort();
}
