#pragma once
// The registration file: a one-line request that another program drops at the
// path of the VRDataFile setting. Only its first line is read (at most 1,024
// bytes); carriage returns at either end are removed, then byte columns give
//
//   0 to 8    precinct key
//   13 to 17  party key
//   18 to end second precinct key, used when the first is not a known key
//
// each trimmed of blanks. A short line gives empty or shortened pieces.
//
// The file is outside input: it is opened without following a symbolic link,
// only when it is a regular file and without blocking (a FIFO never hangs the
// tool), and its keys are used only as map keys and edit texts. It is deleted
// only while the path still names the file that was read, so a request
// written in the meantime waits for the next poll.

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

struct CRegistrationRequest {
    std::string m_precinctKey;
    std::string m_partyKey;
    std::string m_secondPrecinctKey;
};

// The pieces of a first line (without its line feed).
CRegistrationRequest ParseRegistrationLine(std::string line);

// What identifies the file that was read: the same entry, unchanged.
struct CRegistrationFileIdentity {
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    timespec m_modified{};

    bool operator==(const CRegistrationFileIdentity& other) const;
};

class CRegistrationFile {
public:
    static constexpr std::size_t kMaxLineBytes = 1024;

    // Reads the request at path. No entry there: nothing (false). A symbolic
    // link, a FIFO or any other entry that is not a regular file, or a read
    // error: CFileException naming the path.
    bool Read(const std::string& path);

    const CRegistrationRequest& Request() const { return m_request; }

    // Deletes the file when the path still names the file read; a failed
    // delete is CIOException with the system's error code. Returns whether
    // the file was deleted.
    bool DeleteIfUnchanged() const;

private:
    std::string m_path;
    CRegistrationRequest m_request;
    CRegistrationFileIdentity m_identity;
};
