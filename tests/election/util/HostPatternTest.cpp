/*
 * Runs a table of patterns through ExpandHostPattern, which fills in %s from a string, %d from an
 * integer and %% as a percent sign, and refuses other conversions. Values left over are accepted,
 * but a conversion without a value of its kind is not.
 */
#include <gtest/gtest.h>

#include "election/util/HostPattern.h"

namespace {

struct PatternCase {
    const char* pattern;
    std::vector<HostPatternValue> values;
    bool accepted;
    const char* expanded;
};

TEST(HostPattern, ExpandsOnlyTheConversionsItIsGiven) {
    const std::vector<PatternCase> cases = {
        {"__%s__", {std::string("Ann Lee")}, true, "__Ann Lee__"},
        {"Write-in %d", {7LL}, true, "Write-in 7"},
        {"Page %d of %d", {2LL, 5LL}, true, "Page 2 of 5"},
        {"100%% sure %s", {std::string("x")}, true, "100% sure x"},
        {"no conversion", {std::string("x")}, true, "no conversion"},
        {"", {}, true, ""},
        {"%s and %s", {std::string("x")}, false, ""},   // one too many
        {"%d", {std::string("x")}, false, ""},          // wrong kind
        {"%s", {1LL}, false, ""},
        {"%n", {std::string("x")}, false, ""},          // never written through
        {"%x", {1LL}, false, ""},
        {"%5s", {std::string("x")}, false, ""},         // no width or flags
        {"trailing %", {std::string("x")}, false, ""},
    };
    for (const auto& c : cases) {
        // The marker text shows that a refused pattern leaves the output untouched, rather than
        // half expanded or emptied.
        std::string out = "unchanged";
        EXPECT_EQ(ExpandHostPattern(c.pattern, c.values, out), c.accepted) << c.pattern;
        EXPECT_EQ(out, c.accepted ? c.expanded : "unchanged") << c.pattern;
    }
}

}  // namespace
