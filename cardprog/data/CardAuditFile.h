#pragma once
// "Audit.txt": one line for every voter's card written, in the folder of the
// registration file. The file is appended to, never truncated:
//
//   <%H:%M:%S %Y/%m/%d>, "<p4>", "<p3>", <p2>, "<key>", "<name>", <p6>, "<party key>", "<party name>", <party p2>
//
// (p<n>: the value at position n of the precinct or party line of the card
// data file). Strings are written as they are, except that bytes below 0x20
// become blanks, so one card is always one line.
//
// The file is opened before the card is written (append, created with mode
// 600, never through a symbolic link) so a file that cannot be written stops
// the run before a card exists that no line records. Each line is one write,
// brought to stable storage (and the folder when the file is new) before the
// call returns.

#include <ctime>
#include <string>

struct CPrecinctRecord;
struct CPartyRecord;

class CCardAuditFile {
public:
    static constexpr const char* kFileName = "Audit.txt";

    CCardAuditFile() = default;
    ~CCardAuditFile();
    CCardAuditFile(const CCardAuditFile&) = delete;
    CCardAuditFile& operator=(const CCardAuditFile&) = delete;

    // The audit file's path: the registration path up to and including its
    // last "/", then "Audit.txt". A path without "/" is the internal error.
    static std::string PathFor(const std::string& registrationPath);

    // The line for one card, written at the given local time.
    static std::string FormatLine(const std::tm& localTime, const CPrecinctRecord& precinct,
                                  const CPartyRecord& party);

    // Opens (creating) the file for appending; failures are CFileException.
    void Open(const std::string& path);
    // Appends one line and syncs it; failures are CFileException.
    void Append(const std::string& line);
    void Close();

private:
    std::string m_path;
    int m_fd = -1;
    bool m_created = false;
};
