/*
 * Turns a download header into two texts: the lines of the label file and the fixed-width printed
 * label. The label file is one formatted line per value, joined with CR LF. The printed label is
 * put together by BuildPrintedLabel, which splits and centres the names and passes each line to
 * AppendLabelLine. That function alone enforces the width and replaces control bytes, so every
 * printed line has to go through it.
 */
#include "reporting/transfer/ElectionLabel.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "reporting/stream/DownloadHeader.h"

namespace {

constexpr std::size_t kLabelWidth = 24;

// A host byte the printer would take as a control code prints as a blank.
std::string Printable(std::string text) {
    for (char& c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and count as below 0x20. The
        // cast keeps accented letters from being blanked.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    return text;
}

}  // namespace

std::string FormatLabelLine(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return {};
    // vsnprintf returns the length the full text would have had, which can exceed the buffer, so
    // the length of what was really written is measured instead.
    return std::string(buffer, std::strlen(buffer));
}

std::vector<std::string> LabelFileLines(const CDownloadHeader& h) {
    return {
        FormatLabelLine("ElectionKey       %d", h.ElectionID),
        FormatLabelLine("ElectionLabel     %s", h.Description.c_str()),
        FormatLabelLine("ElectionDate      %s", h.ElectionDate.c_str()),
        FormatLabelLine("VoteCenterKey     %d", h.VoteCenterKey),
        FormatLabelLine("VoteCenterId      %d", h.VoteCenterId),
        FormatLabelLine("VoteCenterLabel   %s", h.VoteCenterLabel.c_str()),
        FormatLabelLine("CounterBatchId    %d", h.CounterBatchId),
        FormatLabelLine("CounterBatchKey   %d", h.CounterBatchKey),
    };
}

std::string LabelFileText(const CDownloadHeader& header) {
    std::string text;
    for (const std::string& line : LabelFileLines(header))
        text += line + "\r\n";
    return text;
}

void SplitTwoLines(const std::string& text, std::string& first, std::string& second, std::size_t width) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // strchr also finds the terminating zero of its list, so without the second test a zero
        // byte in the text would count as a separator.
        if (std::strchr(" \t\r\n\f", c) && c != '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);

    std::size_t next = 0;
    auto fill = [&](std::string& line) {
        line.clear();
        // line already ends in a blank here, so the blank between words is counted and the one
        // after the last word is not. With width 24, "Municipal Elections Springfield" gives 10 +
        // 9 = 19, which fits, then 20 + 11 = 31, which does not, so "Springfield" goes to the
        // second line.
        while (next < words.size() && line.size() + words[next].size() <= width)
            line += words[next++] + " ";
        if (!line.empty())
            line.pop_back();
    };
    fill(first);
    // Goes on from the word where the first line stopped, because next is shared. A word longer
    // than width never advances next, so it and all words after it are dropped.
    fill(second);
}

std::string CentreLabelLine(const std::string& line) {
    if (line.size() >= kLabelWidth)
        return line;
    // An odd blank ends up on the right: a line of 19 gets (24 - 19) / 2 = 2 in front, and
    // AppendLabelLine fills in the other 3.
    return std::string((kLabelWidth - line.size()) / 2, ' ') + line;
}

void AppendLabelLine(std::string& label, const std::string& line, bool printReverse) {
    std::string out = Printable(line.substr(0, kLabelWidth));
    out.resize(kLabelWidth, ' ');
    out += "\r\n";
    if (printReverse)
        label.insert(0, out);
    else
        label += out;
}

std::string BuildPrintedLabel(const CDownloadHeader& h, bool printReverse) {
    std::string label;
    const std::string stars(kLabelWidth, '*');
    auto add = [&](const std::string& line) { AppendLabelLine(label, line, printReverse); };
    auto addTwo = [&](const std::string& text) {
        std::string first, second;
        SplitTwoLines(text, first, second);
        add(CentreLabelLine(first));
        add(CentreLabelLine(second));
    };
    add("");
    add("");
    add(stars);
    addTwo(h.Description);
    add("");
    addTwo(h.VoteCenterLabel);
    // The date is right-aligned in 10 columns and the id is in hexadecimal, so id 300 prints as
    // "012c".
    add(FormatLabelLine("%10s     EID:%04x", h.ElectionDate.c_str(), static_cast<unsigned>(h.ElectionID)));
    // 14 + 7 + 1 + 2 columns fill the 24 exactly; a longer number would push the last digits past
    // the cut.
    add(FormatLabelLine("VCenter:      %7u-%02u", static_cast<unsigned>(h.VoteCenterId),
                        static_cast<unsigned>(h.CounterBatchId)));
    add(FormatLabelLine("Version: %2u   Copy: %4u", static_cast<unsigned>(h.DownloadVersion),
                        static_cast<unsigned>(h.DownloadCopy)));
    add(stars);
    add("");
    add("");
    return label;
}
