#pragma once
// Opens a sample election the way a terminal does (the download file on a
// medium, Build Election, the template style sheet) and lays out every
// ballot, with its first precinct, in every language at 1024 x 768. Each
// page is written as "<sample>-b<ballot>-l<language>-p<page>.png" with a JSON
// file of the same name listing the page's elements: kind, group, issue and
// consideration indexes, state, page, rectangle, error text, and for a text
// the height it needs beside the height it has.

#include <string>
#include <vector>

namespace ballotrender {

struct Options {
    std::string systemFolder;  // holds the templates: election.mdb, layout.sty, Tessaly.MDW
    std::string outputFolder;
    std::string description;   // the sample's JSON description
};

// The files written. Throws std::runtime_error (with the election's own text)
// when the sample cannot be opened or a ballot cannot be built.
std::vector<std::string> RenderSample(const Options& options);

}  // namespace ballotrender
