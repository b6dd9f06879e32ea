// electiongen: writes an election download file from an election description.
//
//   electiongen [--version 3|5] [--output FILE] [--card-data FILE] [--speech] [--prompts FOLDER]
//               DESCRIPTION.json
//
// Version 3 (the default) is the voting terminal's file, version 5 the
// check-in station's. The output defaults to "election.dld". --card-data
// writes the election's card data file for the card programming tool
// instead; the download is then written only when --output is given too.
// --speech speaks every contest, choice, party and header text with
// espeak-ng (tones where it cannot be run); --prompts writes the audio
// ballot's prompt files into the folder, spoken with --speech, else tones.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <iostream>

#include "CardDataWriter.h"
#include "Description.h"
#include "DownloadWriter.h"
#include "Speech.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: electiongen [--version 3|5] [--output FILE] [--card-data FILE] [--speech] "
                         "[--prompts FOLDER] DESCRIPTION.json\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int version = 3;
    std::string output = "election.dld";
    std::string input;
    std::string cardData;
    bool outputGiven = false;
    bool speech = false;
    std::string prompts;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--version" || arg == "-v") && i + 1 < argc) {
            std::string value = argv[++i];
            if (value != "3" && value != "5")
                return Usage();
            version = std::stoi(value);
        } else if ((arg == "--output" || arg == "-o") && i + 1 < argc) {
            output = argv[++i];
            outputGiven = true;
        } else if (arg == "--card-data" && i + 1 < argc) {
            cardData = argv[++i];
        } else if (arg == "--speech") {
            speech = true;
        } else if (arg == "--prompts" && i + 1 < argc) {
            prompts = argv[++i];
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
        electiongen::ClipMaker clips(speech, std::cerr);
        if (speech)
            electiongen::SpeakElection(election, clips);
        if (!prompts.empty()) {
            if (prompts.back() != '/')
                prompts += '/';
            electiongen::WritePromptFiles(prompts, election.languages.front().code, clips);
            std::printf("%s: %zu prompt files (%s)\n", prompts.c_str(), electiongen::AudioPrompts().size(),
                        clips.Speaking() ? "spoken" : "tones");
        }
        if (!cardData.empty()) {
            electiongen::WriteCardDataFile(cardData, election);
            std::printf("%s: card data, %zu parties, %zu precincts\n", cardData.c_str(),
                        election.voterGroups.size(), election.precincts.size());
            if (!outputGiven)
                return 0;
        }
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
