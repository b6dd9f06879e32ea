#pragma once
// A totals report as it came out of a printer port that is a file: its
// ballot counter and each race's block (the lines after "RACE # n", up to
// the next line of asterisks).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace day {

struct PrintedReport {
    bool printed = false;
    int ballotsCounted = -1;
    std::map<int, std::vector<std::string>> races;

    static PrintedReport Read(const std::filesystem::path& port);
};

}  // namespace day
