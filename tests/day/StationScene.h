#pragma once
// Rollwright at the polling place: its settings root, system folder, local
// disk and medium (the shared station fixture, whose message-box log takes
// every box of the day), a card reader simulator, a printer port that is a
// file. The worker starts the program, logs in with an access card and its
// PIN in the card library's own dialog, works in the check-in dialog with
// the keyboard and mouse, and leaves with Exit.

#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "PrintedReport.h"
#include "ReaderSimulator.h"
#include "SampleElection.h"
#include "StationFixture.h"
#include "VoterPlan.h"

class CCheckInDlg;

namespace day {

class StationScene {
public:
    StationScene(const SampleElection& election, ModalScript& script);

    // One run of the program, from login to Exit, with `work` done in the
    // check-in dialog.
    void Session(const std::function<void(CCheckInDlg&)>& work);

    // --- In the check-in dialog -------------------------------------------
    // Options > Allow Audira.
    void AllowAudioBallots(CCheckInDlg& dialog);
    // The worker's entries for the voter and Create Card, a blank card of
    // the voter's kind in the reader; the card as it left the reader.
    readersim::SimCard WriteCard(CCheckInDlg& dialog, const Voter& voter);
    // The terminal's medium in the drive, then Load Results: the lines listed.
    QStringList LoadResults(CCheckInDlg& dialog, const std::filesystem::path& terminalMedium);
    // Print Report (long, with write-in names) to the printer port.
    PrintedReport PrintReport(CCheckInDlg& dialog);
    // Options > Challenged Voters: the voters' names and whether they count.
    std::vector<std::pair<std::string, std::string>> ChallengedVoters(CCheckInDlg& dialog);
    // Send Results to the host on this machine's port.
    void SendResults(CCheckInDlg& dialog, std::uint16_t hostPort);

    // --- After a session ----------------------------------------------------
    std::vector<std::string> HistoryIds() const { return m_station.HistoryIds(); }
    std::vector<std::string> AuditTexts() const { return m_station.AuditTexts(); }
    // Every message box of the day, in order.
    const std::vector<std::string>& Boxes() const { return m_station.boxes.shown; }

    // The station's folders and settings. Its settings root is the day's
    // base: the terminal and the tool use roots of their own while they run.
    station::Station& Fixture() { return m_station; }

private:
    void LogIn();
    void EnterLevelsAndParty(CCheckInDlg& dialog, const StationEntry& entry);
    void EnterChallengedVoter(CCheckInDlg& dialog);

    ModalScript& m_script;
    station::Station m_station;
    readersim::PtyReader m_reader{readersim::Kind::HexMotor};
    testsupport::TempDir m_printer;
};

}  // namespace day
