/*
 * Keeps a last-error code per thread and translates errno values into such codes.
 * SetLastErrorFromErrno joins the two, looking errno up in the Winsock table and falling back to
 * kErrnoCodeBase + errno. SystemErrorText reverses only that fallback.
 */
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace {

thread_local std::uint32_t t_lastError = 0;

struct ErrnoCode {
    int error;
    std::uint32_t code;
};

// errno values and the Winsock codes of the same meaning.
constexpr ErrnoCode kWinsockCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},         {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},          {EWOULDBLOCK, 10035},    {EINPROGRESS, 10036},
    {EALREADY, 10037},     {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039},   {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},     {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},   {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},       {ENETUNREACH, 10051},    {ENETRESET, 10052},
    {ECONNABORTED, 10053}, {ECONNRESET, 10054},      {ENOBUFS, 10055},        {EISCONN, 10056},
    {ENOTCONN, 10057},     {ESHUTDOWN, 10058},       {ETOOMANYREFS, 10059},   {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {ELOOP, 10062},           {ENAMETOOLONG, 10063},   {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    // Writing to a connection the peer has dropped.
    {EPIPE, 10054},
};

}  // namespace

std::uint32_t GetLastError() {
    return t_lastError;
}

void SetLastError(std::uint32_t code) {
    t_lastError = code;
}

// The first match wins. EPIPE yields 10054 just as ECONNRESET does, while ENOENT (2) has no entry
// and yields 0xE0000002.
std::uint32_t ErrorCodeFromErrno(int error) {
    for (const ErrnoCode& entry : kWinsockCodes) {
        if (entry.error == error)
            return entry.code;
    }
    return kErrnoCodeBase + static_cast<std::uint32_t>(error);
}

// Call it straight after the failing call, before anything else can overwrite errno.
std::uint32_t SetLastErrorFromErrno() {
    const std::uint32_t code = ErrorCodeFromErrno(errno);
    SetLastError(code);
    return code;
}

std::string SystemErrorText(std::uint32_t code) {
    // Accepts 0xE0000001 to 0xE000FFFF, so errno 0 and Winsock codes such as 10004 give empty
    // text. Testing the lower bound first keeps the subtraction from wrapping.
    if (code <= kErrnoCodeBase || code - kErrnoCodeBase > 0xFFFFu)
        return {};
    char buffer[256];
    const int error = static_cast<int>(code - kErrnoCodeBase);
    // The GNU strerror_r returns its text, which need not be in buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}
