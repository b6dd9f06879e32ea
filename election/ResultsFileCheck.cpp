/*
 * Takes one in-memory copy of the file through ReadCopy, then runs every check on that copy, from
 * the file as a whole down to each counted ballot. The first check that fails goes to Refuse,
 * which throws, so a normal return is the only sign that the file passed.
 */
#include "election/ResultsFileCheck.h"

#include "election/BallotRecord.h"
#include "election/RecordBuffer.h"
#include "election/RedundantRecordFile.h"
#include "election/util/APPException.h"

namespace {

using File = CRedundantRecordFile;

// Never returns, which lets callers go on without a break or return after it. A path without a
// slash serves as the name unchanged.
[[noreturn]] void Refuse(const std::string& path, File::Error error, const std::string& what) {
    const std::string::size_type slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    throw CAPPException(std::string(File::ErrorText(error)) + " - " + name + "\n" + path + ": " + what + ".");
}

std::string BallotRecordName(std::int32_t n, std::int32_t count) {
    return "record " + std::to_string(n) + " (ballot " + std::to_string(n) + " of " + std::to_string(count) + ")";
}

// Empty when the record decodes as a ballot, else why not.
std::string BallotDecodingError(CRecordBuffer& record) {
    try {
        CBallotRecord ballot;
        ballot.Decode(record);
    } catch (const CException& e) {
        // An empty result means success to the caller, so an exception without text must be given
        // some here or the bad ballot would pass.
        return e.GetMessage().empty() ? "Internal Error" : e.GetMessage();
    }
    return {};
}

}  // namespace

void CResultsFileCheck::ReadThrough(const std::string& path) {
    using Contents = File::CopyContents;
    const Contents copy = File::ReadCopy(path);
    if (!copy.opened)
        Refuse(path, File::errOpenMain, "the file cannot be opened");
    if (copy.size == 0)
        Refuse(path, File::errReadHeaderMain, "the file is empty");
    // A negative count would skip the loop below and pass the file; zero is accepted, as a file
    // with no ballots yet.
    if (!copy.headerRead || copy.Count() < 0)
        Refuse(path, File::errReadHeaderMain, "record 0 (the header) cannot be read");

    const std::int32_t count = copy.Count();
    for (std::int32_t n = 1; n <= count; ++n) {
        const std::string name = BallotRecordName(n, count);
        const auto index = static_cast<std::size_t>(n - 1);
        // With a count of 4 and two records in the copy, n = 3 gives index 2 and stops here, and
        // copy.end picks the reason.
        if (index >= copy.records.size()) {
            switch (copy.end) {
            case Contents::End::endOfFile:
                Refuse(path, File::errValidateMain, name + " is missing");
            case Contents::End::damaged:
                Refuse(path, File::errReadRecordMain, name + " is cut short or damaged");
            case Contents::End::unreadable:
                Refuse(path, File::errReadRecordMain, name + " cannot be read");
            }
        }
        // The slot exists but holds no record, so this must come before the dereference below.
        if (!copy.records[index])
            Refuse(path, File::errReadRecordMain, name + " fails its checksum");
        CRecordBuffer record(*copy.records[index]);
        const std::string decodingError = BallotDecodingError(record);
        if (!decodingError.empty())
            Refuse(path, File::errReadRecordMain, name + " is not a ballot: " + decodingError);
    }
}
