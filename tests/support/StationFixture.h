#pragma once
// A check-in station on temporary folders: settings naming a system folder
// with the station's installed templates, a plain folder as the medium and a
// local disk; scripted message boxes, touch prompts and card reader.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "ScriptedCardCalls.h"
#include "TestSupport.h"
#include "checkin/CheckInDlg.h"
#include "election/ElectionHeader.h"

namespace station {

electiongen::Election Sample(const std::string& name);

// The header a terminal's results file carries for this election's download.
CElectionHeader TerminalHeader(const electiongen::Election& e);
// A terminal's medium: its results file "election.brs" with some ballots.
void WriteTerminalResults(const std::filesystem::path& media, const CElectionHeader& header, int ballots);

// Answers boxes (message boxes and touch prompts) from a script: the first
// queued answer whose text matches, else the box's first button. Every text
// shown is kept in order.
struct ScriptedBoxes {
    std::vector<std::string> shown;
    std::deque<std::pair<std::string, int>> answers;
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
    void EmptyMedia();

    // A check-in dialog started as the program starts it; null with the
    // start's failure left in boxes when it did not start.
    std::unique_ptr<CCheckInDlg> Start(const std::string& user = "POLLWORKER");

    std::string ElectionFolder() const { return disk.folder() + "Rollwright/"; }
    // The texts of the station's audit log, without their times.
    std::vector<std::string> AuditTexts() const;
    // Rows of the [Voter History] table.
    std::vector<std::string> HistoryIds() const;

    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir system, media, disk;
    StationCard card;
    ScriptedBoxes boxes;
};

}  // namespace station
