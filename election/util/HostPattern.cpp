/*
 * Expands a pattern in one pass, taking values in order: "Page %d of %d" with 2 and 5 gives "Page
 * 2 of 5".
 */
#include "election/util/HostPattern.h"

bool ExpandHostPattern(const std::string& pattern, const std::vector<HostPatternValue>& values,
                       std::string& out) {
    std::string text;
    std::size_t used = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            text += pattern[i];
            continue;
        }
        // A lone "%" at the end yields '\0', which matches no conversion and is refused below.
        const char conversion = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        ++i;
        if (conversion == '%') {
            text += '%';
            continue;
        }
        if (used >= values.size())
            return false;
        const HostPatternValue& value = values[used++];
        if (conversion == 's' && std::holds_alternative<std::string>(value))
            text += std::get<std::string>(value);
        else if (conversion == 'd' && std::holds_alternative<long long>(value))
            text += std::to_string(std::get<long long>(value));
        else
            return false;
    }
    // Assigned only after the whole pattern passed, so a refusal leaves out untouched.
    out = std::move(text);
    return true;
}
