// The card holder's check (IsAuthorized) and the one-call voter's card
// writer (EncodePasslet).

#include "cardlib/Passlet.h"

PASSLET_API std::int32_t IsAuthorized(std::int32_t* rights, char*) {
    if (rights)
        *rights = 0;
    return PASSLET_UNEXPECTED_REPLY;
}
PASSLET_API std::int32_t EncodePasslet(void*, const char*, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t) {
    return PASSLET_UNEXPECTED_REPLY;
}
