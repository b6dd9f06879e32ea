// Reads a card data line (or a registration text) token by token, alternating
// string and integer reads, until the text ends or a token is malformed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "election/util/APPException.h"
#include "election/util/TokenArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CTokenArchive archive(std::string(reinterpret_cast<const char*>(data), size));
    try {
        for (int i = 0;; ++i) {
            if (i % 2 == 0) {
                std::int32_t number = 0;
                archive.ReadInt(number);
            } else {
                std::string text;
                archive.ReadString(text);
                if (text.size() > 255)
                    __builtin_trap();
                // A read string written back reads back the same.
                CTokenArchive writer;
                writer.WriteString(text);
                CTokenArchive reader(writer.GetText());
                std::string again;
                reader.ReadString(again);
                if (again != text)
                    __builtin_trap();
            }
        }
    } catch (const CAPPException&) {
    }
    return 0;
}
