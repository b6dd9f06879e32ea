/*
 * Splits the port's file into lines and files them by race. A missing file leaves printed false
 * and the counter at -1.
 */
#include "PrintedReport.h"

#include <cstdlib>

#include "TestSupport.h"

namespace day {

PrintedReport PrintedReport::Read(const std::filesystem::path& port) {
    PrintedReport report;
    if (!std::filesystem::exists(port))
        return report;
    report.printed = true;
    const std::string text = testsupport::ReadFileBytes(port);
    const std::string asterisks(24, '*');
    // The race being filled, null outside a block, where lines are dropped. Map elements stay put
    // as others are added, so the pointer holds.
    std::vector<std::string>* race = nullptr;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        if (line.rfind("   Election   ", 0) == 0) {
            // 14 is the length of the prefix matched above, as 7 is for "RACE # ".
            report.ballotsCounted = std::atoi(line.c_str() + 14);
        } else if (line.rfind("RACE # ", 0) == 0) {
            race = &report.races[std::atoi(line.c_str() + 7)];
        } else if (line == asterisks) {
            race = nullptr;
        } else if (race) {
            race->push_back(line);
        }
    }
    return report;
}

}  // namespace day
