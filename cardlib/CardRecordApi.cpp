// Card record functions, login and card writing: not yet driven by this
// build of the library. Each answers "not supported by this reader".

#include "cardlib/Passlet.h"

// Reads none of its arguments and bypasses Keep, so the last status reported by GetHandlerStatus
// stays as it was.
PASSLET_API std::int32_t SetCardInfo(std::int32_t*, std::int32_t, std::int32_t, const char*,
                                     std::uint8_t, const char*, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t) {
    return PASSLET_NOT_SUPPORTED;
}
// Returns before writing any output: the caller's variables keep their earlier contents, so the
// status has to be checked before they are used.
PASSLET_API std::int32_t GetCardInfo(std::int32_t*, std::int32_t, std::int32_t*, char*,
                                     std::uint8_t*, char*, std::int32_t*, std::int32_t*,
                                     std::int32_t*, std::int32_t*, std::int32_t*, void*) {
    return PASSLET_NOT_SUPPORTED;
}
PASSLET_API std::int32_t SetRegInfo(std::int32_t*, std::int32_t, const char*, const char*,
                                    const char*, const char*, const char*, const char*,
                                    const char*, const char*) {
    return PASSLET_NOT_SUPPORTED;
}
PASSLET_API std::int32_t GetRegInfo(std::int32_t*, std::int32_t, char*, char*, char*, char*,
                                    char*, char*, char*, char*, void*) {
    return PASSLET_NOT_SUPPORTED;
}
PASSLET_API std::int32_t DisableCard(std::int32_t*, std::int32_t) { return PASSLET_NOT_SUPPORTED; }
PASSLET_API std::int32_t CancelCard(std::int32_t*, std::int32_t) { return PASSLET_NOT_SUPPORTED; }
PASSLET_API std::int32_t PLIsCardInserted(std::int32_t*) { return PASSLET_NOT_SUPPORTED; }
// Answers 0 at once, which a caller takes as a clear card path, without asking the reader.
PASSLET_API std::int32_t PLIsCardClear(std::int32_t*) { return 0; }
// Rights are zeroed before the failure is returned, so a caller that overlooks the status still
// finds none granted. A null pointer is skipped, and the text buffer is left unwritten.
PASSLET_API std::int32_t IsAuthorized(std::int32_t* rights, char*) {
    if (rights)
        *rights = 0;
    return PASSLET_UNEXPECTED_REPLY;
}
// Fails with the unexpected-reply status, so a caller testing only for PASSLET_NOT_SUPPORTED will
// not catch it.
PASSLET_API std::int32_t EncodePasslet(void*, const char*, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t) {
    return PASSLET_UNEXPECTED_REPLY;
}
