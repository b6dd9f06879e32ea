#pragma once
// A check-in station on temporary folders: settings naming a system folder
// with the station's installed templates, a plain folder as the medium and a
// local disk; scripted message boxes, touch prompts and card reader.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "ReaderSimulator.h"
#include "ScriptedCardCalls.h"
#include "TestSupport.h"
#include "checkin/CheckInDlg.h"
#include "election/ElectionHeader.h"

namespace station {

electiongen::Election Sample(const std::string& name);

// The header a terminal's results file carries for this election's download.
CElectionHeader TerminalHeader(const electiongen::Election& e);
// A terminal's medium: its results file "election.brs" with some ballots,
// the last challenged of them cast by challenged voters not yet accepted
// (flags 3; voters "Roe1", "Roe2", ...).
void WriteTerminalResults(const std::filesystem::path& media, const CElectionHeader& header, int ballots,
                          int challenged = 0);

// Answers boxes (message boxes and touch prompts) from a script: the first
// queued answer whose text matches, else the box's first button. Every text
// shown is kept in order; meanwhile, when set, sees each text before it is
// answered (what happens in the room while the box is up).
struct ScriptedBoxes {
    std::vector<std::string> shown;
    std::deque<std::pair<std::string, int>> answers;
    std::function<void(const std::string& text)> meanwhile;
    void Answer(const std::string& text, int button) { answers.push_back({text, button}); }
    int Show(const std::string& text, int firstButton);
    bool Saw(const std::string& text) const;
};

// The scripted reader with hands: an ejected card is taken out, and the
// next card in the queue goes in when the station next loads one.
struct StationCard : ScriptedCardCalls {
    std::deque<ScriptedCard> waiting;
    std::int32_t EjectCard(std::int32_t* slot) override;
    std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries) override;
    // A voter's card in the reader, blank but for its type.
    void Insert(std::int32_t type = 0);
};

class Station {
public:
    Station();
    ~Station();

    // A settings value under Software\Quorvane\Marvessa (or its options sub-key).
    void SetString(const std::string& name, const std::string& value);
    void SetDword(const std::string& name, std::uint32_t value, bool option = false);
    void RemoveValue(const std::string& name, bool option = false);
    // An option's stored value, or -1 when missing.
    long Option(const std::string& name) const;

    // The election's download (version 5 unless told) on the medium.
    void PutOnMedia(const electiongen::Election& e, int version = 5);
    // The election's download cut short on the medium: its header reads, its
    // tables do not.
    void PutDamagedOnMedia(const electiongen::Election& e);
    void EmptyMedia();

    // A check-in dialog started as the program starts it; null with the
    // start's failure left in boxes when it did not start.
    std::unique_ptr<CCheckInDlg> Start(const std::string& user = "POLLWORKER");

    std::string ElectionFolder() const { return disk.folder() + "Rollwright/"; }
    // The texts of the station's audit log, without their times.
    std::vector<std::string> AuditTexts() const;
    // Rows of the [Voter History] table.
    std::vector<std::string> HistoryIds() const;
    // The folders kept aside beside the election folder ("Rollwright.<tag>-<date>"), by name.
    std::vector<std::filesystem::path> KeptFolders() const;
    // The texts of the audit log in any folder, read under the header it carries;
    // empty when it has none that reads.
    static std::vector<std::string> AuditTextsIn(const std::filesystem::path& folder);

    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir system, media, disk;
    StationCard card;
    ScriptedBoxes boxes;
};

// A card as the card library reads it back: the ID's 12 and the PIN's 4
// bytes as stored, and the registration block's fields (empty when the card
// has none that can be read).
struct CardRead {
    std::int32_t status = -1, type = 0, reserved = 0, party = 0, level1 = 0, level2 = 0, level3 = 0;
    std::string pin, id;
    std::uint8_t byAccLevel = 0xFF;
    std::array<std::string, 8> registration;
};

// The station's reader as the reader simulator on a pseudo-terminal: COM1
// names it, and the card library itself drives it, with its waits shortened.
class SimulatedReader {
public:
    explicit SimulatedReader(Station& s, readersim::Kind kind = readersim::Kind::HexMotor);
    ~SimulatedReader();

    void Insert(const readersim::SimCard& card);
    bool CardPresent();
    // The card as it was when it last left the reader (or is now).
    readersim::SimCard Card();
    // Puts the card in the reader and reads it through the card library.
    CardRead ReadBack(const readersim::SimCard& card);

    readersim::PtyReader sim;
};

// A started station (worker "ANNIE") whose reader is the reader simulator.
struct SimulatedStation {
    explicit SimulatedStation(const electiongen::Election& election,
                              readersim::Kind kind = readersim::Kind::HexMotor);

    // The card last in the reader, read back through the card library.
    CardRead CardInReader() { return reader->ReadBack(reader->Card()); }

    Station s;
    std::unique_ptr<SimulatedReader> reader;
    std::unique_ptr<CCheckInDlg> dialog;
};

}  // namespace station
