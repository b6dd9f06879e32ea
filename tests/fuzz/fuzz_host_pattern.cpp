// Expands host texts with conversions - a write-in wrapper, a line heading,
// a page number - against a model written here: a pattern is taken only when
// every '%' starts "%%" or a conversion of the kind of the next value; the
// result is then the pattern with each replaced. A refused pattern leaves the
// output alone. The write-in line and the heading built on it never lose the
// voter's name or the line number.
//
// Input: one byte choosing up to three values (bit set: text, else a
// number), then the pattern.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ballot/RtfRenderer.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/util/HostPattern.h"
#include "terminal/BallotView.h"

namespace {

bool Model(const std::string& pattern, const std::vector<HostPatternValue>& values, std::string& out) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            text.push_back(pattern[i]);
            continue;
        }
        if (i + 1 == pattern.size())
            return false;
        const char c = pattern[++i];
        if (c == '%') {
            text.push_back('%');
        } else if (next < values.size() && c == 's' && values[next].index() == 0) {
            text += std::get<std::string>(values[next++]);
        } else if (next < values.size() && c == 'd' && values[next].index() == 1) {
            text += std::to_string(std::get<long long>(values[next++]));
        } else {
            return false;
        }
    }
    out = text;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t kinds = data[0];
    const std::string pattern(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<HostPatternValue> values;
    for (int i = 0; i < (kinds >> 6); ++i) {
        if (kinds & (1 << i))
            values.emplace_back(std::string("N%s") + char('a' + i));
        else
            values.emplace_back(static_cast<long long>(-7 + 1000 * i));
    }

    std::string out = "untouched", expected = "untouched";
    const bool taken = ExpandHostPattern(pattern, values, out);
    if (taken != Model(pattern, values, expected) || out != expected)
        __builtin_trap();

    // A write-in line shows the name, escaped in rich text, or the bare name.
    const std::string name = "O'Brien {\\b}%s";
    const std::string line = CBallotView::WriteInLineText(pattern, name);
    if (line != name && line.find(name) == std::string::npos && line.find(EscapeRtfText(name)) == std::string::npos)
        __builtin_trap();

    // A heading is the pattern with the line number, or else the first
    // heading and the number.
    std::string numbered;
    if (!Model(pattern, {2LL}, numbered))
        numbered = "Write-in 2";
    if (CWriteInDlg::LineHeading("Write-in", pattern, 3, 2) != numbered)
        __builtin_trap();
    return 0;
}
