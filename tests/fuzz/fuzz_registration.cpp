// Cuts a registration file's first line into its keys: never more than the
// columns hold, never a blank or carriage return at either end of a key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cardprog/data/RegistrationFile.h"

namespace {

void CheckTrimmed(const std::string& key) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (!key.empty() && (blank(key.front()) || blank(key.back())))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data),
                     std::min(size, CRegistrationFile::kMaxLineBytes));
    line = line.substr(0, line.find('\n'));
    const CRegistrationRequest request = ParseRegistrationLine(line);
    if (request.m_precinctKey.size() > 9 || request.m_partyKey.size() > 5 ||
        request.m_secondPrecinctKey.size() + 18 > CRegistrationFile::kMaxLineBytes)
        __builtin_trap();
    CheckTrimmed(request.m_precinctKey);
    CheckTrimmed(request.m_partyKey);
    CheckTrimmed(request.m_secondPrecinctKey);
    return 0;
}
