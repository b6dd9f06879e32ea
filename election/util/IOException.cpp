/*
 * Turns an I/O error code into text for callers and for the error box. The constructors tie the
 * object to the thread's last error, one storing its code there and the other reading it.
 * GetMessage chooses the text, first from the fixed table, then from the system, then as a bare
 * number; GetErrorMessage copies that choice into a buffer and ReportError shows it.
 * LookupErrorText consults the table alone, so it can fail for a code that GetMessage still
 * describes.
 */
#include "election/util/IOException.h"

#include <cstdio>

#include "platform/MessageBox.h"
#include "platform/SystemError.h"

namespace {

struct CodeText {
    std::uint32_t code;
    const char* text;
};

// TableText searches from the top and takes the first match, so a code entered twice would show
// its earlier text. Order matters for nothing else.
constexpr CodeText kTexts[] = {
    {CIOException::kLostDSR, "Lost DSR"},
    {CIOException::kRTSInFrame, "RTS in frame"},
    {CIOException::kAborted, "Aborted"},
    {CIOException::kDisconnected, "Disconnected"},
    {CIOException::kTimeout, "Timeout"},
    {CIOException::kBadConnect, "Bad connect"},
    {CIOException::kFailedWrite, "Failed write"},
    {CIOException::kFailedRead, "Failed read"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10059, "Too many references: cannot splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10091, "Network subsystem is unusable"},
    {10092, "Windows Sockets DLL cannot support this application"},
    {10093, "Winsock not initialized"},
    {10101, "Disconnect"},
    {11001, "Host not found"},
    {11002, "Nonauthoritative host not found"},
    {11003, "Nonrecoverable error"},
    {11004, "Valid name, no data record of requested type"},
};

// The pointer refers to a string literal and stays valid for the whole run; null means the code is
// not in the table.
const char* TableText(std::uint32_t code) {
    for (const CodeText& entry : kTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

// Codes 2100 to 2999 belong to the network services' own message file; this
// system has none of those services and no such file, so such a code has no
// text beyond its number. The system's errno texts are not asked for them:
// an errno-range lookup would name an unrelated error.
bool IsNetworkServiceCode(std::uint32_t code) {
    return code >= 2100 && code <= 2999;
}

}  // namespace

// Setting the last error lets code that catches the exception, or builds another with the default
// constructor, find the same code there.
CIOException::CIOException(std::uint32_t code) : m_code(code) {
    SetLastError(code);
}

// Construct this directly after the failed call, since another call in between may replace the
// last error.
CIOException::CIOException() : m_code(GetLastError()) {}

// On -1 the buffer is left as it was. Otherwise the length is that of the cut text: "Timeout" with
// size 4 gives "Tim" and 3.
int CIOException::LookupErrorText(char* buffer, std::size_t size) const {
    const char* text = TableText(m_code);
    if (!text)
        return -1;
    CopyErrorText(text, buffer, size);
    // With size 0 there is no terminator to find, so the buffer must not be read.
    return size == 0 ? 0 : static_cast<int>(std::char_traits<char>::length(buffer));
}

std::string CIOException::GetMessage() const {
    if (const char* text = TableText(m_code))
        return text;
    char buffer[64];
    if (!IsNetworkServiceCode(m_code)) {
        // An empty system text means the code is unknown there too, and the numbered text below is
        // used.
        std::string system = SystemErrorText(m_code);
        if (!system.empty())
            return system;
    }
    // The code is printed as a signed number, so one with the top bit set appears negative:
    // 0xC0000009 would read -1073741815. The longest result fits easily in 64 bytes.
    std::snprintf(buffer, sizeof buffer, "Unknown Error %d", static_cast<int>(m_code));
    return buffer;
}

// The help context argument is ignored and whatever it points to stays unchanged.
bool CIOException::GetErrorMessage(char* buffer, std::size_t maxChars, unsigned*) const {
    CopyErrorText(GetMessage(), buffer, maxChars);
    return true;
}

int CIOException::ReportError(unsigned type, unsigned) const {
    char text[1024];
    GetErrorMessage(text, sizeof text);
    // The icon flag is added to the caller's type, so the buttons chosen there are kept.
    return PlatformMessageBox(text, "IO Error", type | MB_ICONERROR);
}
