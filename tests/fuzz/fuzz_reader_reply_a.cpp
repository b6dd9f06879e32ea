// A binary-frame reader's reply, as every parser of the card library takes
// it: nothing is read or copied past the bytes that came, and a reply that
// is taken for an answer to reset or card data holds what its length byte
// announces.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cardlib/ProtocolA.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 128)
        return 0;  // the reader line never hands over more than its buffer
    std::uint8_t answer[128];
    std::uint8_t flags = 0;
    CProtocolA::ParseStatus(data, size);
    CProtocolA::ParseCardStatus(data, size);
    CProtocolA::ParseDoorStatus(data, size);
    CProtocolA::ParseSwitches(data, size, &flags);
    if (CProtocolA::ParsePowerOn(data, size, answer) == 0 && static_cast<std::size_t>(answer[0]) + 5 != size)
        __builtin_trap();
    std::uint8_t order[128];
    std::size_t received = 0;
    if (CProtocolA::ParseOrderReply(data, size, true, order, received) == 0 && received + 5 > size)
        __builtin_trap();
    return 0;
}
