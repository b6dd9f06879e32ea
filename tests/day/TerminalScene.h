#pragma once
// Castwell at the polling place, for the time it runs: the terminal's
// program variant and settings root, its system folder, internal disk and
// working folder, the medium (a plain folder the test keeps, to carry to the
// station afterwards), a card reader simulator, a printer port that is a
// file, a recording speaker for the audio ballot and a clock the test moves.
// The official works the administrator screen by touch with the
// administrator's card and its PIN; voters bring their cards.

#include <chrono>
#include <filesystem>
#include <memory>

#include "DayCount.h"
#include "ModalScript.h"
#include "PrintedReport.h"
#include "ReaderSimulator.h"
#include "RecordingWaveDevice.h"
#include "SampleElection.h"
#include "TestSupport.h"
#include "VoterPlan.h"
#include "tests/election/ProgramVariantScope.h"

class CCastwellApp;

namespace day {

class ScreenVoter;

class TerminalScene {
public:
    TerminalScene(const SampleElection& election, ModalScript& script, const std::filesystem::path& medium);
    ~TerminalScene();

    // Starts the program; false when it did not start.
    bool Start();
    // The administrator's card and PIN, the election loaded from the medium,
    // Set For Election, Exit Admin, and the card again: the polls are open.
    void OpenPolls();
    // The voter's card in the reader, the ballot cast; the card as it came
    // out of the reader. A voter who cannot go on leaves the terminal stuck.
    readersim::SimCard Vote(const readersim::SimCard& card, const Voter& voter);
    // The card put in again: true when the terminal gave it back at once and
    // kept waiting for a voter.
    bool GivesBack(const readersim::SimCard& card);
    // End Counting, the long totals report with write-in names, Exit Admin.
    PrintedReport ClosePolls();

    // The totals tables of the terminal's election database.
    DayCount::Tables Tables() const;
    // A voter met the error screen or a party screen: the day cannot go on.
    bool Stuck() const { return m_stuck; }
    // The last ballot page a voter touched a choice on.
    int DeepestPageTouched() const { return m_deepestPage; }

private:
    void WriteSettings(const SampleElection& election);
    void PresentAdministratorCard();
    void TouchAdminCommand(int id);
    // The card in, and the screens before the ballot; false when the voter
    // cannot go on.
    bool ReachBallot(const readersim::SimCard& card, const Voter& voter, ScreenVoter& screen);
    readersim::SimCard TakeCardOut();
    void LeaveExitScreen();
    std::filesystem::path Folder(const char* name) const { return m_disk / name; }

    ModalScript& m_script;
    const SampleElection& m_election;
    ProgramVariantScope m_variant{ProgramVariant::Terminal};
    testsupport::ScopedRegistryRoot m_settings;
    testsupport::TempDir m_disk;
    std::filesystem::path m_medium;
    readersim::PtyReader m_reader{readersim::Kind::BinaryMotor};
    std::shared_ptr<CRecordingWaveDevice> m_speaker = std::make_shared<CRecordingWaveDevice>();
    std::chrono::milliseconds m_now{1000000};
    std::unique_ptr<CCastwellApp> m_app;
    int m_deepestPage = 0;
    bool m_stuck = false;
};

}  // namespace day
