// Serves a simulated card reader on a pseudo-terminal until standard input
// ends, for demonstrations: point the COMn setting at the printed path.
//
//   marvessa_readersim [binary-motor|binary-plain|hex-plain|hex-motor|hex-0700|silent] [--card]

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "ReaderSimulator.h"

int main(int argc, char** argv) {
    const std::map<std::string, readersim::Kind> kinds = {
        {"binary-motor", readersim::Kind::BinaryMotor}, {"binary-plain", readersim::Kind::BinaryPlain},
        {"hex-plain", readersim::Kind::HexPlain},       {"hex-motor", readersim::Kind::HexMotor},
        {"hex-0700", readersim::Kind::HexId0700},       {"silent", readersim::Kind::Silent}};
    readersim::Kind kind = readersim::Kind::BinaryMotor;
    bool card = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--card") {
            card = true;
        } else if (kinds.count(arg)) {
            kind = kinds.at(arg);
        } else {
            std::fprintf(stderr, "usage: %s [binary-motor|binary-plain|hex-plain|hex-motor|hex-0700|silent] [--card]\n", argv[0]);
            return 2;
        }
    }
    readersim::PtyReader reader(kind);
    reader.With([card](readersim::ReaderModel& m) { m.cardPresent = card; });
    std::printf("%s\n", reader.DevicePath().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "insert")
            reader.With([](readersim::ReaderModel& m) { m.cardPresent = true; });
        else if (line == "remove")
            reader.With([](readersim::ReaderModel& m) { m.cardPresent = false; });
    }
    return 0;
}
