// Serves a simulated card reader on a pseudo-terminal until standard input
// ends, for demonstrations: point the COMn setting at the printed path.
//
//   marvessa_readersim [binary-motor|binary-plain|hex-plain|hex-motor|hex-0700|escape|silent] [--card] [--mouth]
//
// --card starts with a card of no particular kind in the reader (any order
// class, one flat memory). --mouth keeps an ejected card in the reader's
// mouth, the card path blocked, until `remove` takes it.
//
// Commands on standard input, one a line:
//   insert <2|4|5|track> <blank|half|voter|challenged|admin|cancelled|foreign>
//   insert damaged <answer|write|track>
//   reinsert       the card that was in the reader last, as it is now
//   remove         takes the card out of the reader or its mouth
//   print          the memory of the card in the reader, as a hex dump

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "ReaderSimulator.h"

namespace {

using readersim::CardKind;
using readersim::SimCard;

readersim::CardRecordValues Record(const std::string& state) {
    readersim::CardRecordValues r;
    if (state == "admin") {
        r.type = 4;
        r.id = "ADMIN1";
        r.pin = "1234";
        r.byAccLevel = '1';
    } else {
        r.type = state == "cancelled" ? 8 : state == "challenged" ? 0x11 : 1;
        r.id = "VOTER0000001";
        r.pin = "9264";
        r.level1 = 1;
        r.level2 = 101;  // the minimal sample's precinct, so the demo's voter gets a ballot
    }
    return r;
}

std::optional<SimCard> CardFrom(const std::string& kindName, const std::string& state) {
    if (kindName == "damaged") {
        const std::map<std::string, readersim::Damage> damages = {{"answer", readersim::Damage::UnknownAnswer},
                                                                  {"write", readersim::Damage::SilentMidWrite},
                                                                  {"track", readersim::Damage::BadTrackText}};
        if (!damages.count(state))
            return std::nullopt;
        return readersim::DamagedCard(damages.at(state));
    }
    const std::map<std::string, CardKind> kinds = {{"2", CardKind::MemoryCoded}, {"4", CardKind::FileSystem},
                                                   {"5", CardKind::MemoryPlain}, {"track", CardKind::Track}};
    if (!kinds.count(kindName))
        return std::nullopt;
    const CardKind kind = kinds.at(kindName);
    if (state == "blank")
        return readersim::BlankCard(kind);
    if (state == "half" && kind == CardKind::MemoryCoded)
        return readersim::HalfPreparedCard();
    if (state == "foreign")
        return readersim::ForeignCard(kind);
    if (state == "voter" || state == "challenged" || state == "admin" || state == "cancelled")
        return readersim::WrittenCard(kind, Record(state));
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, readersim::Kind> readers = {
        {"binary-motor", readersim::Kind::BinaryMotor}, {"binary-plain", readersim::Kind::BinaryPlain},
        {"hex-plain", readersim::Kind::HexPlain},       {"hex-motor", readersim::Kind::HexMotor},
        {"hex-0700", readersim::Kind::HexId0700},       {"escape", readersim::Kind::EscapeTrack},
        {"silent", readersim::Kind::Silent}};
    readersim::Kind kind = readersim::Kind::BinaryMotor;
    bool card = false;
    bool mouth = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--card") {
            card = true;
        } else if (arg == "--mouth") {
            mouth = true;
        } else if (readers.count(arg)) {
            kind = readers.at(arg);
        } else {
            std::fprintf(stderr, "usage: %s [binary-motor|binary-plain|hex-plain|hex-motor|hex-0700|escape|silent] [--card] [--mouth]\n",
                         argv[0]);
            return 2;
        }
    }
    readersim::PtyReader reader(kind);
    reader.With([mouth](readersim::ReaderModel& m) { m.holdEjectedCard = mouth; });
    if (card)
        reader.With([](readersim::ReaderModel& m) { m.Insert(readersim::GenericCard()); });
    std::printf("%s\n", reader.DevicePath().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, kindName, state;
        words >> command >> kindName >> state;
        if (command == "insert") {
            const auto card = CardFrom(kindName, state);
            if (!card) {
                std::fprintf(stderr, "no such card: %s %s\n", kindName.c_str(), state.c_str());
                continue;
            }
            reader.With([&card](readersim::ReaderModel& m) { m.Insert(*card); });
        } else if (command == "reinsert") {
            reader.With([](readersim::ReaderModel& m) { m.Insert(m.card); });
        } else if (command == "remove") {
            reader.With([](readersim::ReaderModel& m) { m.Take(); });
        } else if (command == "print") {
            const std::string dump = reader.With([](readersim::ReaderModel& m) {
                if (!m.cardPresent)
                    return std::string("no card\n");
                return m.card.kind == CardKind::Track ? m.card.track + "\n" : readersim::HexDump(m.card.memory);
            });
            std::fputs(dump.c_str(), stdout);
            std::fflush(stdout);
        } else if (!command.empty()) {
            std::fprintf(stderr, "commands: insert <2|4|5|track> <state>, insert damaged <kind>, reinsert, remove, print\n");
        }
    }
    return 0;
}
