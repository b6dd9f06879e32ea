/*
 * Plays the poll worker at the check-in station, with a simulated card reader and a file as the
 * printer port. Session runs the program from login to exit and hands the open check-in dialog to
 * the caller's function; the methods that take this dialog are called from inside it. Where a
 * click opens a further dialog, its handler is queued first and the click goes through
 * ModalScript::Run. Settings, medium, message boxes and reader belong to the scene, so they carry
 * over from one session to the next.
 */
#include "StationScene.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "Waiting.h"
#include "WorkerInput.h"
#include "cardlib/UserAuthDialog.h"
#include "cardlib/client/CardCalls.h"
#include "checkin/CheckInDlg.h"
#include "checkin/LoadResultsDlg.h"
#include "checkin/RollwrightApp.h"
#include "checkin/VoterInfoDlg.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/transfer/TransferConfirmDlg.h"
#include "reporting/ui/ChallengedVotersDlg.h"
#include "reporting/ui/ReportingDlg.h"

namespace fs = std::filesystem;

namespace day {

namespace {

const char kCardAgain[] = "A card has already been created for this voter ID.  Do you wish to continue?";
const char kWorkerPin[] = "1234";

// Session puts in a card with these values and expects the id as the user name; TypeWorkerPin
// enters the same PIN.
readersim::CardRecordValues AccessCard() {
    readersim::CardRecordValues record;
    record.type = 0x04;
    record.id = "POLLWORKER01";
    record.pin = kWorkerPin;
    record.byAccLevel = '1';
    return record;
}

// The card library's login dialog: the PIN once the card is seen, then Accept.
bool IsPinDialog(QWidget* window) {
    return qobject_cast<QLineEdit*>(GetDlgItem(window, CUserAuthDialog::IDC_PIN)) != nullptr;
}

void TypeWorkerPin(QWidget* dialog) {
    auto* pin = Control<QLineEdit>(dialog, CUserAuthDialog::IDC_PIN);
    auto* accept = Control(dialog, IDOK);
    ASSERT_TRUE(pin && accept);
    // The PIN field stays disabled until the card is seen, and keys sent to a disabled field are
    // lost. Accept is waited for in the same way before it is clicked.
    ASSERT_TRUE(ProcessEventsUntil([&] { return pin->isEnabled(); })) << "the login dialog never saw the card";
    QTest::keyClicks(pin, kWorkerPin);
    ASSERT_TRUE(ProcessEventsUntil([&] { return accept->isEnabled(); }));
    Click(accept);
}

}  // namespace

StationScene::StationScene(const SampleElection& election, ModalScript& script)
    : m_script(script) {
    SetCardCalls(nullptr);  // the card library itself, on the simulator
    SetCardRunPause({});
    m_station.PutOnMedia(election.Model(), 5);
    // The program finds its reader and printer through these settings, so they are in place before
    // a Session starts it.
    m_station.SetString("COM1", m_reader.DevicePath());
    m_station.SetDword("ReaderTimePercent", 5);
    m_station.SetString("PrinterComPort", (m_printer / "station.prn").string());
    m_station.SetDword("PrintReverse", 0);
}

void StationScene::Session(const std::function<void(CCheckInDlg&)>& work) {
    // The card goes in before the program starts, and the two handlers are queued in the order
    // their dialogs appear: login, then check-in.
    m_reader.With([](readersim::ReaderModel& m) {
        m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, AccessCard()));
    });
    m_script.ThenWindow(IsPinDialog, TypeWorkerPin);
    // The handler runs within Run below, so its reference to work is still valid then. Clicking
    // IDOK afterwards ends the dialog and with it the session.
    m_script.Then<CCheckInDlg>([&](CCheckInDlg& dialog) {
        EXPECT_EQ(dialog.GetUserName(), "POLLWORKER01");
        work(dialog);
        Click(Control(&dialog, IDOK));
    });
    m_script.Run([] {
        CRollwrightApp app;
        EXPECT_EQ(app.InitInstance({"-Embedding"}), 0) << "Rollwright did not run";
    });
}

void StationScene::AllowAudioBallots(CCheckInDlg& dialog) {
    EXPECT_TRUE(ChooseMenuItem(dialog.findChild<QMenuBar*>(), dialog.OptionsMenu(), "Allow Audira"));
}

void StationScene::EnterLevelsAndParty(CCheckInDlg& dialog, const StationEntry& entry) {
    // Typed text goes in before the lists are used, and Tab moves the focus on, which finishes the
    // edit. An empty name further down leaves its list as it is.
    if (!entry.typedLevel1.empty()) {
        QLineEdit* typed = dialog.Combo(CCheckInDlg::IDC_LEVEL1)->lineEdit();
        ASSERT_NE(typed, nullptr);
        Type(typed, Shown(entry.typedLevel1));
        QTest::keyClick(typed, Qt::Key_Tab);
    }
    const std::pair<int, std::string> lists[] = {
        {CCheckInDlg::IDC_LEVEL1, entry.level1}, {CCheckInDlg::IDC_LEVEL2, entry.level2}, {CCheckInDlg::IDC_PARTY, entry.party}};
    for (const auto& [id, name] : lists) {
        if (!name.empty()) {
            EXPECT_TRUE(Choose(dialog.Combo(id), Shown(name))) << "no entry " << name << " in list " << id;
        }
    }
}

void StationScene::EnterChallengedVoter(CCheckInDlg& dialog) {
    m_script.Then<CVoterInfoDlg>([](CVoterInfoDlg& info) {
        // Dialog field i takes kRegistration[i], so the two must keep the same order.
        for (int i = 0; i < RegistrationRecord::kFieldCount; ++i)
            Type(info.Edit(i), QString::fromStdString(kRegistration[i]));
        Click(Control(&info, IDOK));
    });
    m_script.Run([&] { Click(Control<QCheckBox>(&dialog, CCheckInDlg::IDC_CHALLENGED)); });
}

readersim::SimCard StationScene::WriteCard(CCheckInDlg& dialog, const Voter& voter) {
    const StationEntry& entry = voter.entry;
    EnterLevelsAndParty(dialog, entry);
    auto* audio = Control<QCheckBox>(&dialog, CCheckInDlg::IDC_AUDIRA);
    // A visible box is set either way, which clears a tick left from the previous voter. A hidden
    // one is left alone unless the plan asks for audio.
    if (audio->isVisible() || entry.audio)
        SetTicked(audio, entry.audio);
    if (entry.challenged)
        EnterChallengedVoter(dialog);
    else
        Type(Control<QLineEdit>(&dialog, CCheckInDlg::IDC_VOTER_ID), QString::fromStdString(entry.voterId));
    // The No is registered before Create Card is clicked, as the box comes up during that click.
    if (entry.askedAgain)
        m_station.boxes.Answer(kCardAgain, IDNO);

    m_reader.With([&](readersim::ReaderModel& m) { m.Insert(readersim::BlankCard(voter.cardKind)); });
    auto* create = Control(&dialog, CCheckInDlg::IDC_CREATE_CARD);
    EXPECT_TRUE(create->isEnabled()) << voter.who << ": Create Card is not enabled";
    Click(create);
    // Whatever the run left in the reader is the card the worker takes.
    return m_reader.With([](readersim::ReaderModel& m) {
        // Marking the reader empty makes room for the next card; the card itself is returned as a
        // copy.
        m.cardPresent = false;
        return m.card;
    });
}

QStringList StationScene::LoadResults(CCheckInDlg& dialog, const fs::path& terminalMedium) {
    // With just the recursive option, fs::copy fails on a file that already exists, so the medium
    // is emptied first.
    m_station.EmptyMedia();
    fs::copy(terminalMedium, m_station.media.path(), fs::copy_options::recursive);
    QStringList lines;
    m_script.Then<CLoadResultsDlg>([&](CLoadResultsDlg& load) {
        Click(Control(&load, CLoadResultsDlg::IDC_LOAD));
        for (int i = 0; i < load.List()->count(); ++i)
            lines << load.List()->item(i)->text();
        Click(Control(&load, IDOK));
    });
    m_script.Run([&] { Click(Control(&dialog, CCheckInDlg::ID_LOAD_RESULTS)); });
    return lines;
}

PrintedReport StationScene::PrintReport(CCheckInDlg& dialog) {
    const fs::path port = m_printer / "station.prn";
    // Removing the file keeps an earlier report out of the one read back. A missing file is no
    // error here.
    fs::remove(port);
    m_script.Then<CReportingDlg>([](CReportingDlg& reporting) {
        SetTicked(Control<QCheckBox>(&reporting, CReportingDlg::IDC_LONG_REPORT), true);
        SetTicked(Control<QCheckBox>(&reporting, CReportingDlg::IDC_WRITE_IN_NAMES), true);
        Click(Control(&reporting, CReportingDlg::IDC_PRINT_TOTALS));  // its progress dialog runs to the end
        Click(Control(&reporting, IDOK));
    });
    m_script.Run([&] { Click(Control(&dialog, CCheckInDlg::ID_REPORT)); });
    return PrintedReport::Read(port);
}

std::vector<std::pair<std::string, std::string>> StationScene::ChallengedVoters(CCheckInDlg& dialog) {
    std::vector<std::pair<std::string, std::string>> voters;
    m_script.Then<CChallengedVotersDlg>([&](CChallengedVotersDlg& challenged) {
        for (int i = 0; i < challenged.List()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = challenged.List()->topLevelItem(i);
            // Column 0 is the name and column 4 tells whether the voter counts. The texts are
            // copied because the rows belong to the dialog.
            voters.push_back({row->text(0).toStdString(), row->text(4).toStdString()});
        }
        Click(Control(&challenged, IDCANCEL));
    });
    m_script.Run([&] {
        EXPECT_TRUE(ChooseMenuItem(dialog.findChild<QMenuBar*>(), dialog.OptionsMenu(), "Challenged Voters"));
    });
    return voters;
}

void StationScene::SendResults(CCheckInDlg& dialog, std::uint16_t hostPort) {
    // Written before the click, so that the transfer goes to the port the caller's host listens
    // on.
    m_station.SetDword("TransferPort", hostPort);
    m_station.SetDword("TransferTimeout", 5000);
    m_script.Then<CTransferConfirmDlg>([](CTransferConfirmDlg& confirm) { Click(Control(&confirm, IDOK)); });
    m_script.Run([&] { Click(Control(&dialog, CCheckInDlg::ID_TRANSFER)); });
}

}  // namespace day
