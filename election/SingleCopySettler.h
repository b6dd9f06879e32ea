#pragma once
// Settles what a crash leaves in a record file kept in one copy only (the
// check-in station's audit log), where no second copy can say what the
// first one held.
//
// A record's append writes the record, then rewrites the header record in
// place with the new count. A write cut off in the middle of that header
// rewrite leaves record 0 unreadable (its checksum fails) while its length
// field, which the rewrite does not change, still says where record 1 begins,
// and every record behind it is whole: the record being appended was written
// before the header. The header is then written anew from the election's
// header, counting the whole records behind it, so nothing is lost and the
// file opens again. A file whose record 0 is damaged in any other way (its
// length is not that of the election's header) is left as it is, for the
// opening to report.

#include <cstdint>
#include <optional>
#include <string>

class CElectionHeader;

class CSingleCopySettler {
public:
    // path: the file; election: the header the file was created with (its
    // record count is not used). Returns the entries counted when record 0
    // was written anew, nothing when it needed no settling or cannot be
    // settled. A failure to write is a CFileException.
    static std::optional<std::int32_t> SettleHeader(const std::string& path, const CElectionHeader& election);
};
