// electiongen: writes an election download file from an election description.
//
//   electiongen [--version 3|5] [--output FILE] DESCRIPTION.json
//
// Version 3 (the default) is the voting terminal's file, version 5 the
// check-in station's. The output defaults to "election.dld".

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Description.h"
#include "DownloadWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: electiongen [--version 3|5] [--output FILE] DESCRIPTION.json\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int version = 3;
    std::string output = "election.dld";
    std::string input;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--version" || arg == "-v") && i + 1 < argc) {
            std::string value = argv[++i];
            if (value != "3" && value != "5")
                return Usage();
            version = std::stoi(value);
        } else if ((arg == "--output" || arg == "-o") && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    if (input.empty())
        return Usage();
    try {
        electiongen::Election election = electiongen::LoadDescription(input);
        electiongen::WriteDownloadFile(output, election, version);
        std::printf("%s: version %d, %zu precincts, %zu contests, %zu ballots, %zu languages\n", output.c_str(), version,
                    election.precincts.size(), election.contests.size(), election.ballots.size(),
                    election.languages.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "electiongen: %s\n", e.what());
        return 1;
    }
    return 0;
}
