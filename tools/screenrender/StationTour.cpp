/*
 * Runs the check-in station on a download made from the sample and pictures its dialogs in the
 * order a worker could meet them. Install lays out folders and settings, MainDialog creates the
 * dialog the later steps click in, and modal dialogs are answered through CModalWatch while the
 * click that opened them is still running. The order matters: the viewers come last, after the
 * results have been loaded. The reader, the pause hook and the program variant are process-wide
 * and are put back on success and on failure.
 */
#include "StationTour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <memory>
#include <stdexcept>

#include "CardInHand.h"
#include "DownloadWriter.h"
#include "ModalWatch.h"
#include "SampleVoter.h"
#include "ScreenCapture.h"
#include "TourSettings.h"
#include "checkin/CheckInDlg.h"
#include "checkin/LoadResultsDlg.h"
#include "checkin/VoterInfoDlg.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/ElectionHeader.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/ProgramVariant.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace screenrender {
namespace {

const char kProgram[] = "rollwright";
const char kProductKey[] = "Software\\Quorvane\\Marvessa";
const char kOptionsKey[] = "Software\\Quorvane\\Marvessa\\Vurododazu Rollwright";

class CStationTour {
public:
    CStationTour(const electiongen::Election& election, const fs::path& buildFolder, const fs::path& work,
                 CScreenCapture& capture)
        : m_election(election), m_build(buildFolder), m_work(work), m_capture(capture) {}

    void Run();

private:
    void Install();
    void Shoot(const std::string& screen) { m_capture.Take({kProgram, screen, {}, false}); }
    QWidget* Control(int id) const { return m_dialog->Control(id); }
    // QAbstractButton::click() runs the connected slots before it returns. A modal dialog opened
    // by the button therefore opens and closes within this call, which is why Click can serve as
    // the opening action for ExpectDialog.
    void Click(int id) {
        auto* button = dynamic_cast<QAbstractButton*>(Control(id));
        if (!button)
            throw std::runtime_error("no button " + std::to_string(id) + " in the check-in dialog");
        button->click();
        CModalWatch::Settle();
    }
    void TypeVoterId(const std::string& id) {
        static_cast<QLineEdit*>(Control(CCheckInDlg::IDC_VOTER_ID))->setText(QString::fromStdString(id));
        m_dialog->OnChangeVoterId();
    }
    // Selects the entry whose item data is id, when the list holds one.
    void Choose(int combo, int id) {
        QComboBox* box = m_dialog->Combo(combo);
        const int index = box->findData(id);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    // A viewer opened from the menu, pictured and closed.
    void Viewer(int command, const std::string& screen);

    void MainDialog();
    void VoterInformation();
    void CardRuns();
    void LoadResults();
    // A terminal's results file on the medium: a voter's ballot and a
    // challenged voter's.
    void LeaveTerminalResults();

    // Held by reference, as is the capture: both must outlive the tour object.
    const electiongen::Election& m_election;
    fs::path m_build, m_work;
    CScreenCapture& m_capture;
    CCardInHand m_reader;
    CModalWatch m_modals;
    // Declared last, so it is destroyed first, while the reader and the modal watch still exist.
    std::unique_ptr<CCheckInDlg> m_dialog;
};

void CStationTour::Install() {
    for (const char* folder : {"system", "media", "disk", "registry"})
        fs::create_directories(m_work / folder);
    // Overwriting lets the tour run again in a work folder that already holds these files.
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(m_build / "system" / "checkin" / name, m_work / "system" / name,
                      fs::copy_options::overwrite_existing);
    electiongen::WriteDownloadFile((m_work / "media" / "election.dld").string(), m_election, 5);

    // The root is chosen before the first value is written, so the values below go to the tour's
    // own settings.
    UseSettingsRoot(m_work / "registry");
    SetString(kProductKey, "DefDir", (m_work / "media").string());
    SetString(kProductKey, "MainDir", (m_work / "disk").string());
    SetString(kProductKey, "SysDir", (m_work / "system").string());
    SetString(kProductKey, "CardComPort", "COM1");
    SetString(kProductKey, "PrinterComPort", (m_work / "printer.txt").string());
    SetDword(kProductKey, "PrintReverse", 1);
    SetDword(kProductKey, "MediaIsPlainFolder", 1);
    // Every option on, so each of its boxes shows.
    for (const char* option : {"Allow Challenge", "Allow Audira", "Allow Magnify", "Check History"})
        SetDword(kOptionsKey, option, 1);
}

void CStationTour::MainDialog() {
    m_dialog = std::make_unique<CCheckInDlg>("POLLWORKER");
    // A station opening a new election on a fresh disk has nothing to ask.
    std::string asked;
    m_dialog->m_setupDocument = [&asked](CElectionDoc& doc) {
        doc.SetPrompt([&asked](const std::string& text, int) {
            asked = text;
            return IDCANCEL;
        });
    };
    // A single prompt fails the start even when OnInitDialog succeeds: asked is then no longer
    // empty, and its text goes into the message.
    if (!m_dialog->OnInitDialog() || !asked.empty())
        throw std::runtime_error("the check-in station did not start: " + asked);
    m_dialog->show();
    CModalWatch::Settle();
    // The worker picks the voter's district and precinct.
    const VoterPlace voter = FirstVoterPlace(m_election);
    // Level 1 is set and its handler run before level 2 is looked up, because Choose can select
    // only what the list holds at that moment and otherwise leaves the selection alone.
    Choose(CCheckInDlg::IDC_LEVEL1, voter.level1);
    m_dialog->OnSelChangeLevel1();
    Choose(CCheckInDlg::IDC_LEVEL2, voter.level2);
    m_dialog->OnSelChangeLevel2();
    TypeVoterId("V-20260617");
    Shoot("check-in");
}

void CStationTour::VoterInformation() {
    m_modals.ExpectDialog<CVoterInfoDlg>(
        "the voter information dialog",
        [&](CVoterInfoDlg& dialog) {
            // Eight values for the edits 0 to 7; the loop bound below must change with the list.
            // LeaveTerminalResults gives its challenged voter the same values.
            const char* const typed[] = {"Doe", "Jane", "Q", "1970", "1 Main Street", "Marlow", "OH", "44301"};
            for (int i = 0; i < 8; ++i)
                dialog.Edit(i)->setText(QString::fromLatin1(typed[i]));
            CModalWatch::Settle();
            Shoot("voter-information");
            dialog.accept();
        },
        [&] { Click(CCheckInDlg::IDC_CHALLENGED); });
}

void CStationTour::CardRuns() {
    // The box while the station waits for the card; then the card goes in.
    bool waiting = false;
    // Called while the station waits. The first call takes the picture and every call puts the
    // card in, so the wait can end. The hook refers to the local waiting, so it must be cleared
    // before this method's frame is gone for good: at the end here, or in Run's handler after a
    // throw.
    SetCardRunPause([&](int) {
        if (!waiting) {
            waiting = true;
            Shoot("card-wait");
        }
        m_reader.Insert({});
    });
    // With a card already in the reader there would be nothing to wait for and no box to picture.
    m_reader.Remove();
    Click(CCheckInDlg::IDC_CREATE_CARD);
    if (!waiting)
        throw std::runtime_error("the station did not wait for a card");

    // A card that cannot be read.
    TypeVoterId("V-20260618");
    // This time the card is in before the click, but its reads fail, so the station shows a
    // message instead of finishing. Even if the pause hook runs again, waiting is already true and
    // the card-wait picture is not taken twice.
    m_reader.Insert({});
    m_reader.FailReads(true);
    m_modals.ExpectDialog<QMessageBox>(
        "the card failure message",
        [&](QMessageBox& box) {
            CModalWatch::Settle();
            Shoot("card-failed");
            box.accept();
        },
        [&] { Click(CCheckInDlg::IDC_CREATE_CARD); });
    // Reads work again before the later steps use the same reader.
    m_reader.FailReads(false);
    SetCardRunPause({});
}

void CStationTour::LeaveTerminalResults() {
    CElectionHeader header;
    // The header comes from the election the station has open, so the results file is made for
    // that same election; MainDialog must have run.
    if (!m_dialog->GetDocument()->ReadElectionHeader(header))
        throw std::runtime_error("the station's election has no header");
    header.pollStatus = 6;
    const VoterPlace voter = FirstVoterPlace(m_election);
    // The folder is handed over with a closing slash, unlike the folder settings in Install.
    CBallotResultsFile results(header, (m_work / "media").string() + "/", "", CBallotResultsFile::Station::terminal);
    results.Open(CRedundantRecordFile::modeCreateFile);
    CBallotRecord ballot;
    ballot.Init(voter.ballot, voter.level1, voter.level2, -1, 0, 0, 0, "");
    ballot.AppendVoteBit(true);
    results.AppendBallot(ballot);
    CBallotRecord challenged;
    // The same place as the counted ballot, but with both flags set and the voter's details
    // attached: eight quoted values with a space between them, in the order of the fields in
    // VoterInformation.
    challenged.Init(voter.ballot, voter.level1, voter.level2, -1, 0,
                    CBallotRecord::kNotCounted | CBallotRecord::kChallenged, 0,
                    "\"Doe\" \"Jane\" \"Q\" \"1970\" \"1 Main Street\" \"Marlow\" \"OH\" \"44301\"");
    challenged.AppendVoteBit(true);
    results.AppendBallot(challenged);
}

void CStationTour::LoadResults() {
    // The file is written, and its writer out of scope, before the click opens the dialog that
    // loads it.
    LeaveTerminalResults();
    m_modals.ExpectDialog<CLoadResultsDlg>(
        "the load results dialog",
        [&](CLoadResultsDlg& dialog) {
            // The load is started by calling the handler directly, so the picture shows the dialog
            // after loading; the dialog is then rejected.
            dialog.OnLoad();
            CModalWatch::Settle();
            Shoot("load-results");
            dialog.reject();
        },
        [&] { Click(CCheckInDlg::ID_LOAD_RESULTS); });
}

void CStationTour::Viewer(int command, const std::string& screen) {
    // Any QDialog matches, since the viewers' classes are not told apart here. A message box is a
    // QDialog too and would be pictured under this screen's name.
    m_modals.Expect(
        screen, [](QWidget* w) { return dynamic_cast<QDialog*>(w) != nullptr; },
        [&](QWidget* dialog) {
            CModalWatch::Settle();
            Shoot(screen);
            static_cast<QDialog*>(dialog)->reject();
        },
        [&] {
            // A false result means the command opened nothing. Throwing here names the screen,
            // where the watch could only say that no dialog came.
            if (!m_dialog->OnSharedDialog(command))
                throw std::runtime_error(screen + " is not built");
        });
}

void CStationTour::Run() {
    Install();
    // The variant and the card calls are set before MainDialog creates the dialog, so its start
    // already sees them.
    SetProgramVariant(ProgramVariant::CheckIn);
    SetCardCalls(&m_reader);
    try {
        MainDialog();
        VoterInformation();
        CardRuns();
        LoadResults();
        Viewer(CCheckInDlg::ID_AUDIT, "audit");
        Viewer(CCheckInDlg::ID_VIEW_BALLOTS, "ballots");
        Viewer(CCheckInDlg::ID_CHALLENGED_VOTERS, "challenged-voters");
    } catch (...) {
        // CardRuns may have thrown before clearing its hook, which refers to its locals. The
        // normal path needs no such line, because CardRuns has cleared the hook by then.
        SetCardRunPause({});
        m_dialog.reset();
        SetCardCalls(nullptr);
        SetProgramVariant(ProgramVariant::Terminal);
        throw;
    }
    m_dialog->hide();
    m_dialog.reset();
    SetCardCalls(nullptr);
    SetProgramVariant(ProgramVariant::Terminal);
    CModalWatch::Settle();
}

}  // namespace

void TourStation(const electiongen::Election& election, const fs::path& buildFolder, const fs::path& work,
                 CScreenCapture& capture) {
    CStationTour(election, buildFolder, work, capture).Run();
}

}  // namespace screenrender
