// A hex-text reader's reply text: decoding and every out-value taken from
// it stay within the bytes that came and the buffers they go to.
#include <cstddef>
#include <cstdint>

#include "cardlib/ProtocolB.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256)
        return 0;  // the reader line never hands over more than its buffer
    CProtocolB::Reply reply;
    const std::int32_t result = CProtocolB::ParseReply(data, size, reply);
    if (reply.length > sizeof reply.bytes)
        __builtin_trap();
    if (!reply.framed)
        return 0;
    std::uint8_t answer[128], id[4], flags = 0, order[128];
    CProtocolB::TakeAnswer(reply, result, answer);
    CProtocolB::TakeIdentity(reply, result, id);
    CProtocolB::TakeSwitches(reply, result, &flags);
    if (CProtocolB::TakeOrderData(reply, order) > reply.length)
        __builtin_trap();
    return 0;
}
