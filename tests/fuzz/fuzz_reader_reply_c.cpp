// The escape reader's reply as it came on the line: the text keeps at most
// 127 characters, and every status column read from it is within it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cardlib/ProtocolC.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string text;
    // The first byte says whether the reply ended on a failed read.
    const bool answered = CProtocolC::ParseEscReply(data + 1, size - 1, (data[0] & 1) != 0, text);
    if (text.size() > 127)
        __builtin_trap();
    if (answered) {
        CProtocolC::EscParseStatus(text);
        CProtocolC::SwitchFlags(text);
    }
    return 0;
}
