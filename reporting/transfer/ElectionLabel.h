#pragma once
// What an election download leaves beside "election.dld": the label file
// "label.txt" (eight "Key<blanks>value" lines, the key left-aligned in 18
// columns, each line ended by CR LF) and the printed label for the diskette,
// fourteen lines of exactly 24 characters for the roll printer:
//
//    1, 2   empty
//    3      24 asterisks
//    4, 5   the election's description over two lines, each centred
//    6      empty
//    7, 8   the vote centre's name over two lines, each centred
//    9      "%10s     EID:%04x"        election date, election id
//   10      "VCenter:      %7u-%02u"   vote-centre id, counter-batch id
//   11      "Version: %2u   Copy: %4u" download version, download copy
//   12      24 asterisks
//   13, 14  empty
//
// Host bytes below 0x20 and 0x7F print as blanks, so a host text can never
// send a control sequence to the printer.

#include <string>
#include <vector>

class CDownloadHeader;

// printf into at most 1,023 characters: a longer result is cut.
std::string FormatLabelLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The eight lines of "label.txt", without line ends.
std::vector<std::string> LabelFileLines(const CDownloadHeader& header);
// The whole file: every line followed by CR LF.
std::string LabelFileText(const CDownloadHeader& header);

// Splits text into words at blank, tab, CR, LF and form feed and fills two
// lines of at most width characters: each line takes words (one blank
// between them) while the next word fits; the word that does not fit starts
// the second line; whatever does not fit the second line is dropped. A
// word longer than width leaves both lines empty.
void SplitTwoLines(const std::string& text, std::string& first, std::string& second, std::size_t width = 24);

// (24 - length) / 2 blanks before line (none for a line of 24 or more).
std::string CentreLabelLine(const std::string& line);

// Cuts line to 24 characters or fills it with blanks to 24, adds CR LF, and
// puts it after the label so far, or before it with printReverse.
void AppendLabelLine(std::string& label, const std::string& line, bool printReverse);

// The printed label: 14 lines, 364 bytes.
std::string BuildPrintedLabel(const CDownloadHeader& header, bool printReverse);
