// The label file and the printed label against the examples they were made
// from: splitting, centring, the number lines, the print order.

#include <gtest/gtest.h>

#include "reporting/stream/DownloadHeader.h"
#include "reporting/transfer/ElectionLabel.h"

namespace {

// The literal rows expected further down are built from these values, so changing one means
// changing those rows too. ElectionID 255 prints as the hex digits 00ff, CounterBatchId 3 prints
// as 03 after the vote center id, and CounterBatchKey shows up only in the label file.
CDownloadHeader ExampleHeader() {
    CDownloadHeader h;
    h.ElectionID = 255;
    h.Description = "Abcdefghij Klmnopqrst Uvwxyzabcd";
    h.ElectionDate = "11/03/2026";
    h.VoteCenterKey = 501;
    h.VoteCenterId = 12;
    h.VoteCenterLabel = "Town Hall";
    h.DownloadVersion = 2;
    h.DownloadCopy = 7;
    h.CounterBatchKey = 9001;
    h.CounterBatchId = 3;
    return h;
}

// Walks the label in steps of 26 bytes, 24 of text and then CR LF. The line end is checked and
// dropped, so callers compare text alone. A label that stopped inside a line's text would make
// substr throw, so the example test asserts the full size first.
std::vector<std::string> Lines(const std::string& label) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < label.size(); at += 26) {
        EXPECT_EQ(label.substr(at + 24, 2), "\r\n");
        lines.push_back(label.substr(at, 24));
    }
    return lines;
}

}  // namespace

// A word moves to the next line when it would pass 24 columns: the first two words of the first
// case take 21, and the third would make 32. Text that fits neither line is dropped, as is
// everything from the first overlong word on.
TEST(ElectionLabel, SplitsTextIntoTwoLinesOfWholeWords) {
    struct Case {
        std::string text, first, second;
    };
    const std::vector<Case> cases = {
        {"Abcdefghij Klmnopqrst Uvwxyzabcd", "Abcdefghij Klmnopqrst", "Uvwxyzabcd"},
        {"", "", ""},
        {"  One\ttwo\r\nthree\ffour  ", "One two three four", ""},
        {"exactly twenty-four char", "exactly twenty-four char", ""},
        {"aaaaaaaaaaaaaaaaaaaaaaaaa short", "", ""},  // a first word of 25 letters
        {"short aaaaaaaaaaaaaaaaaaaaaaaaa tail", "short", ""},
        {"one two three four five six seven eight nine ten eleven twelve", "one two three four five",
         "six seven eight nine ten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start filled, so the cases that expect empty text also prove that old
        // contents are cleared.
        std::string first = "old", second = "old";
        SplitTwoLines(c.text, first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(ElectionLabel, PrintedLabelFollowsTheExamples) {
    const std::string label = BuildPrintedLabel(ExampleHeader(), false);
    // Fourteen lines of 26 bytes each, line ends included.
    ASSERT_EQ(label.size(), 364u);
    const std::vector<std::string> expected = {
        std::string(24, ' '),
        std::string(24, ' '),
        std::string(24, '*'),
        " Abcdefghij Klmnopqrst  ",  // 21 characters, one blank before
        "       Uvwxyzabcd       ",  // 10 characters, seven blanks before
        std::string(24, ' '),
        "       Town Hall        ",
        std::string(24, ' '),
        "11/03/2026     EID:00ff ",
        "VCenter:           12-03",  // the id right-aligned in columns 15 to 21
        "Version:  2   Copy:    7",
        std::string(24, '*'),
        std::string(24, ' '),
        std::string(24, ' '),
    };
    EXPECT_EQ(Lines(label), expected);

    // Reverse printing turns round the order of the lines only; the text inside each line still
    // reads forwards.
    std::vector<std::string> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(Lines(BuildPrintedLabel(ExampleHeader(), true)), reversed);
}

TEST(ElectionLabel, HostBytesNeverReachThePrinterAsControlCodes) {
    CDownloadHeader h = ExampleHeader();
    // The literal is split before E because E would otherwise be read as a further hex digit of
    // the escape. The five bytes are padded on the left to ten columns, and both control codes
    // become blanks.
    h.ElectionDate = std::string("\x1b" "E\x7f" "12", 5);
    h.VoteCenterLabel = "Hall\x07";
    const std::vector<std::string> lines = Lines(BuildPrintedLabel(h, false));
    // The control code turns into a blank before centring, so the text counts as five characters
    // and gets nine blanks before it, not ten.
    EXPECT_EQ(lines[6], "         Hall           ");
    EXPECT_EQ(lines[8], "      E 12     EID:00ff ");
    // Large values keep the columns they are given, cut at 24.
    h.VoteCenterId = -1;
    // The id prints as unsigned and its ten digits run through column 24, so the batch number
    // after it is cut off completely.
    h.CounterBatchId = 123;
    EXPECT_EQ(Lines(BuildPrintedLabel(h, false))[9], "VCenter:      4294967295");
}

TEST(ElectionLabel, LabelFileLinesAreKeyedIn18ColumnsAndCutAt1023) {
    CDownloadHeader h = ExampleHeader();
    h.Description = std::string(2000, 'd');
    const std::vector<std::string> lines = LabelFileLines(h);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "ElectionKey       255");
    // The limit of 1023 counts the 18 columns of the key, which leaves 1005 characters for the
    // value.
    EXPECT_EQ(lines[1], "ElectionLabel     " + std::string(1023 - 18, 'd'));
    EXPECT_EQ(lines[6], "CounterBatchId    3");
    EXPECT_EQ(lines[7], "CounterBatchKey   9001");
    EXPECT_EQ(LabelFileText(ExampleHeader()).substr(0, 23), "ElectionKey       255\r\n");
}
