// A track card's text turned into a card record: a text of under seven
// fields is the internal error, anything else a record or a refusal, and the
// record area is never written past its 128 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cardlib/CardRecord.h"
#include "cardlib/ProtocolC.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 127)
        return 0;  // the reply text holds at most 127 characters
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint8_t record[128];
    std::memset(record, 0xEE, sizeof record);
    try {
        if (CProtocolC::ParseTrackText(text, record) == 0) {
            const CCardRecord r = CCardRecord::Unpack(record);
            if (r.Type != 0 && r.Type != 1 && r.Type != 4)
                __builtin_trap();
            if (r.Level1 == 0 || r.Level2 == 0 || r.Level3 == 0 || r.Party == 0)
                __builtin_trap();  // 0 always stands for "none", -1
            for (std::size_t i = CCardRecord::kSize; i < sizeof record; ++i)
                if (record[i] != 0)
                    __builtin_trap();
        }
    } catch (const CException&) {
    }
    return 0;
}
