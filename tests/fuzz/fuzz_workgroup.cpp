// Reads a workgroup file's text: a text that parses holds a salt and hash of
// their fixed sizes and an iteration count within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/DaoWorkgroup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CWorkgroupAccount account;
    if (ParseWorkgroupText(std::string(reinterpret_cast<const char*>(data), size), account)) {
        if (account.salt.size() != 16 || account.hash.size() != 32 || account.iterations < 1 ||
            account.iterations > 10000000)
            __builtin_trap();
    }
    return 0;
}
