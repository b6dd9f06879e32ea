// The reporting, transfer and viewer dialogs as the station opens them from
// its menu and buttons: each with the station's document and printer
// settings, the upload of the loaded terminals' files to the simulated host,
// and a challenged voter accepted at the station counted in its report.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "HostElection.h"
#include "HostSimulator.h"
#include "ModalScript.h"
#include "StationFixture.h"
#include "checkin/LoadResultsDlg.h"
#include "election/AuditFile.h"
#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/transfer/TransferConfirmDlg.h"
#include "reporting/ui/BallotResultDlg.h"
#include "reporting/ui/ChallengedVotersDlg.h"
#include "reporting/ui/ReportingDlg.h"
#include "reporting/ui/ViewAuditDlg.h"

namespace fs = std::filesystem;
using station::Sample;
using station::Station;
using station::TerminalHeader;

namespace {

// The picture is an artifact for people to look at and is compared with nothing. A failed save is
// recorded without stopping the test.
void Save(QWidget& window, const std::string& name) {
    const fs::path path = testsupport::ArtifactPath("checkin/" + name + ".png");
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(window.grab().save(QString::fromStdString(path.string()))) << name;
}

// Commands are found by the id kept in the action's data, not by their text. An unknown id records
// a failure and gives null, which callers must check before use.
QAction* MenuCommand(CCheckInDlg& dialog, int id) {
    for (QAction* action : dialog.OptionsMenu()->actions())
        if (action->data().toInt() == id)
            return action;
    ADD_FAILURE() << "no menu command " << id;
    return nullptr;
}

// Runs a command as the worker gives it: the menu item, or the button of the
// same command.
void Give(CCheckInDlg& dialog, int id, bool button) {
    // The menu is brought up to date before the lookup, so the enabled state checked below is that
    // of the station as it is now.
    dialog.UpdateMenu();
    QAction* action = MenuCommand(dialog, id);
    // A failure here only leaves this function. The calling test goes on, and the dialog it waits
    // for never opens.
    ASSERT_TRUE(action && action->isEnabled());
    if (button)
        static_cast<QPushButton*>(dialog.Control(id))->click();
    else
        action->trigger();
}

// A terminal's ballot on the single ballot style of the minimal election:
// the first choice of every race marked, or none; flags 3 for a challenged
// voter not yet accepted.
struct TerminalBallot {
    bool marked;
    // Bit 0 is what keeps a ballot out of the totals: 3 has it set and is left out, while 2, an
    // accepted challenged voter, and 0 are counted.
    int flags;
};

// Eight quoted fields in a fixed order. The first three are the ones the challenged voters' list
// shows as "Roe, Ann B".
const char kVoter[] = "\"Roe\" \"Ann\" \"B\" \"1980\" \"2 Elm St\" \"Marlow\" \"OH\" \"44301\"";
constexpr int kBallot = 1, kLevel1 = 1, kLevel2 = 101;

void WriteTerminal(const fs::path& media, const CElectionHeader& header, const std::vector<TerminalBallot>& ballots,
                   const std::vector<hostsim::HostIssue>& issues) {
    // The same medium serves one terminal after another, so the previous terminal's file is
    // removed before a new one is created.
    fs::remove(media / "election.brs");
    CBallotResultsFile file(header, media.string() + "/", "", CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeCreateFile);
    for (const TerminalBallot& b : ballots) {
        CBallotRecord ballot;
        // With flags other than 0, the accepted 2 included, the ballot carries 7001 and the
        // voter's details. An ordinary ballot gets 0 and an empty text.
        ballot.Init(kBallot, kLevel1, kLevel2, -1, 0, b.flags, b.flags ? 7001 : 0, b.flags ? kVoter : "");
        // A vote bit carries no race or candidate id, only its position, so the bits must be
        // appended in the order of the host's model. A marked ballot in a race of three candidates
        // gives 1, 0, 0, an unmarked one 0, 0, 0.
        for (const hostsim::HostIssue& issue : issues)
            for (std::size_t c = 0; c < issue.candidateIds.size(); ++c)
                ballot.AppendVoteBit(b.marked && c == 0);
        file.AppendBallot(ballot);
    }
}

// The totals the host must find, counted from the ballots themselves.
hostsim::Totals ExpectedTotals(const std::vector<TerminalBallot>& ballots,
                               const std::vector<hostsim::HostIssue>& issues, std::int32_t key) {
    // The expected figures are built from the test's own list of ballots and never read from the
    // results file, so an error in writing or sending that file cannot hide in them.
    hostsim::Totals t;
    for (const TerminalBallot& b : ballots) {
        // Only bit 0 is tested, so an accepted voter's ballot (flags 2) goes on to be counted.
        if (b.flags & 1)
            continue;
        t.ballotsCast[{key, kLevel2, kBallot}] += 1;
        for (const hostsim::HostIssue& issue : issues) {
            // Looking up the tally creates it at its first use, so a race gets an entry even if
            // every counted ballot left it blank. Candidate votes differ: without a marked ballot
            // there is no entry at all, not a zero.
            hostsim::Tally& tally = t.issueTallies[{key, kLevel2, issue.issueId}];
            tally.timesCounted += 1;
            if (b.marked) {
                t.candidateVotes[{key, kLevel2, issue.candidateIds[0]}] += 1;
                // One choice is marked, so a race allowing three selections adds two undervotes
                // and a race allowing one adds none. A ballot with no mark counts as blank instead
                // and adds no undervotes.
                tally.undervotes += issue.maxSelections - 1;
            } else {
                tally.blank += 1;
            }
        }
    }
    return t;
}

// A station on the minimal election whose host is the simulator, with
// terminals' results files loaded from their media.
struct SharedFixture {
    // The order of the members matters. The issues are computed from the election and so follow
    // it, and the station's dialog comes last so that it is destroyed while the folders and
    // settings of s still exist.
    Station s;
    electiongen::Election election = Sample("minimal");
    std::vector<hostsim::HostIssue> issues = hostsim::ModelFromElection(election).at(kBallot);
    std::unique_ptr<CCheckInDlg> station;

    // The station's printer settings as its settings give them.
    SharedFixture(const std::string& printerPort, bool printReverse) {
        // Settings, host address and medium must all be in place before Start, since the station
        // takes its election from the medium when it starts.
        s.SetString("PrinterComPort", printerPort);
        s.SetDword("PrintReverse", printReverse ? 1 : 0);
        election.header.serverIp = "127.0.0.1";
        s.PutOnMedia(election);
        station = s.Start("ANNIE");
        // A constructor cannot use a fatal assertion, so a failed start is only recorded here, and
        // each test checks the station again before using it.
        EXPECT_TRUE(station);
    }

    // The header of one terminal of this election. The batch number sets it apart: batch 1 gets
    // the key 64001, batch 2 gets 64002, and as the key is part of the loaded file's name, several
    // terminals can be loaded side by side.
    CElectionHeader Terminal(int counterBatch) const {
        CElectionHeader h = TerminalHeader(election);
        h.CounterBatchKey = 64000 + counterBatch;
        h.CounterBatchId = counterBatch;
        return h;
    }

    // Loads a terminal's file as the worker does, from the medium.
    void Load(const CElectionHeader& terminal, const std::vector<TerminalBallot>& ballots) {
        WriteTerminal(s.media.path(), terminal, ballots, issues);
        CLoadResultsDlg dialog(station->GetDocument());
        static_cast<QPushButton*>(GetDlgItem(&dialog, CLoadResultsDlg::IDC_LOAD))->click();
        // The file must now lie in the election folder under the name made from its three header
        // values. A failure ends only this function, not the test.
        ASSERT_TRUE(fs::exists(fs::path(s.ElectionFolder()) / CLoadResultsDlg::LoadedName(terminal.VoteCenterKey,
                                                                                          terminal.CounterBatchKey,
                                                                                          terminal.DownloadVersion)));
    }

    // The audit entries written after the station started, once it has closed.
    std::vector<std::string> AuditAfterStart() {
        // Closing the dialog writes the last audit entries, so it has to come before the log is
        // read. The station is gone afterwards, which makes this a call for the end of a test.
        station.reset();
        const auto audit = s.AuditTexts();
        const auto started = std::find(audit.begin(), audit.end(), "Started Rollwright");
        EXPECT_NE(started, audit.end());
        // If the start entry is missing, the whole log is returned, so the failed comparison shows
        // what was there.
        return started == audit.end() ? audit : std::vector<std::string>(started + 1, audit.end());
    }
};

}  // namespace

TEST(SharedDialogs, EachCommandOpensItsDialogOnTheStationsElection) {
    SharedFixture f("LPT3", false);  // printer settings no default would give
    ASSERT_TRUE(f.station);
    // One counted, marked ballot and one unmarked ballot of a challenged voter still undecided.
    // The cases below rely on both: two ballots in the viewer, one voter in the challenged list.
    f.Load(f.Terminal(1), {{true, 0}, {false, 3}});
    CElectionDoc* const doc = f.station->GetDocument();
    const std::string loaded =
        CLoadResultsDlg::LoadedName(f.election.header.voteCenterKey, 64001, f.election.header.downloadVersion);

    // One way of opening a dialog: the command, whether it is given by button or by menu, and the
    // step that checks the dialog and closes it again.
    struct Case {
        const char* name;
        int command;
        bool button;
        std::function<void(ModalScript&)> script;
    };
    const std::vector<Case> cases = {
        {"Report from the menu", CCheckInDlg::ID_REPORT, false,
         [&](ModalScript& m) {
             m.Then<CReportingDlg>([&](CReportingDlg& d) {
                 Save(d, "ReportingDlg");
                 // The station's document keeps no results file open: never a zero
                 // report.
                 EXPECT_EQ(static_cast<QPushButton*>(GetDlgItem(&d, CReportingDlg::IDC_PRINT_TOTALS))->text(),
                           "Print Totals Report");
                 int printed = 0;
                 // The runner replaces the real printing, so the port and the direction can be
                 // checked as they arrive while nothing is printed. Both values come from the
                 // fixture's settings.
                 d.SetReportRunner(
                     [&](CElectionDoc* document, const std::string& port, bool reverse, const CReportOptions&) {
                         EXPECT_EQ(document, doc);
                         EXPECT_EQ(port, "LPT3");
                         EXPECT_FALSE(reverse);
                         return ++printed;
                     });
                 d.OnPrintTotals();
                 EXPECT_EQ(printed, 1);
                 d.accept();
             });
         }},
        {"Print Report button", CCheckInDlg::ID_REPORT, true,
         [](ModalScript& m) { m.Then<CReportingDlg>([](CReportingDlg& d) { d.reject(); }); }},
        {"Send Results button, cancelled at the confirmation", CCheckInDlg::ID_TRANSFER, true,
         [&](ModalScript& m) {
             m.Then<CTransferConfirmDlg>([&](CTransferConfirmDlg& d) {
                 Save(d, "TransferConfirmDlg");
                 EXPECT_EQ(d.Params().Host,
                           "127.0.0.1");  // from the station's election
                 EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(&d, CTransferConfirmDlg::IDC_OPERATION))->text(),
                           "Transfer Results");
                 // No host is running in this test, so the dialog must be left before anything is
                 // sent.
                 d.reject();
             });
         }},
        {"Transfer from the menu, cancelled", CCheckInDlg::ID_TRANSFER, false,
         [](ModalScript& m) { m.Then<CTransferConfirmDlg>([](CTransferConfirmDlg& d) { d.reject(); }); }},
        {"Audit", CCheckInDlg::ID_AUDIT, false,
         [&](ModalScript& m) {
             m.Then<CViewAuditDlg>([&](CViewAuditDlg& d) {
                 EXPECT_EQ(d.Mode(), CViewAuditDlg::kAuditLogs);
                 EXPECT_NE(d.Text().find("Started Rollwright"), std::string::npos) << d.Text();
                 Save(d, "ViewAuditDlg");
                 d.OnToggle();
                 EXPECT_EQ(d.Mode(), CViewAuditDlg::kVoterHistory);
                 Save(d, "ViewAuditDlg-history");
                 d.accept();
             });
         }},
        {"View Ballots", CCheckInDlg::ID_VIEW_BALLOTS, false,
         [&](ModalScript& m) {
             m.Then<CBallotResultDlg>([&](CBallotResultDlg& d) {
                 // The station's layout, on the loaded terminal's file.
                 EXPECT_NE(GetDlgItem(&d, CBallotResultDlg::IDC_LIST_CHECKIN), nullptr);
                 auto* files = static_cast<QComboBox*>(GetDlgItem(&d, CBallotResultDlg::IDC_FILES));
                 EXPECT_EQ(files->count(), 1);
                 EXPECT_EQ(files->currentText(), QString::fromStdString(loaded));
                 // Both ballots are listed, the one of the undecided challenged voter included,
                 // although the totals would leave it out.
                 EXPECT_EQ(d.Ballots().size(), 2u);
                 // The station keeps no results file of its own, so no test ballots.
                 EXPECT_EQ(doc->GetResultsFile(), nullptr);
                 EXPECT_FALSE(GetDlgItem(&d, CBallotResultDlg::IDC_CREATE_TEST)->isEnabled());
                 Save(d, "BallotResultDlg");
                 d.accept();
             });
         }},
        {"Challenged Voters, cancelled", CCheckInDlg::ID_CHALLENGED_VOTERS, false,
         [&](ModalScript& m) {
             m.Then<CChallengedVotersDlg>([&](CChallengedVotersDlg& d) {
                 EXPECT_NE(GetDlgItem(&d, CChallengedVotersDlg::IDC_REJECT), nullptr);
                 ASSERT_EQ(d.List()->topLevelItemCount(), 1);
                 EXPECT_EQ(d.List()->topLevelItem(0)->text(0), "Roe, Ann B");
                 EXPECT_EQ(d.List()->topLevelItem(0)->text(4), "No");
                 Save(d, "ChallengedVotersDlg");
                 d.List()->topLevelItem(0)->setSelected(true);
                 // The voter is accepted and the dialog then cancelled, so the decision must be
                 // dropped. The comparison of the file's bytes after the loop shows whether it
                 // was.
                 d.OnAccept();
                 d.reject();
             });
         }},
    };
    // Taken after loading and before the first command, so that a write to the loaded file by one
    // of the dialogs shows up at the end.
    const std::string before = testsupport::ReadFileBytes(fs::path(f.s.ElectionFolder()) / loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script;
        c.script(script);
        // The step is queued before the command is given, because the command opens a modal dialog
        // and returns only after that dialog has been closed.
        script.Run([&] { Give(*f.station, c.command, c.button); });
        EXPECT_TRUE(f.s.boxes.shown.empty()) << f.s.boxes.shown.front();
    }
    // Nothing was sent, printed or accepted, and the station added no entry of
    // its own.
    EXPECT_EQ(testsupport::ReadFileBytes(fs::path(f.s.ElectionFolder()) / loaded), before);
    EXPECT_EQ(f.AuditAfterStart(),
              (std::vector<std::string>{"Terminating Vurododazu Rollwright application.", "Election closed"}));
}

TEST(SharedDialogs, SendResultsUploadsTheLoadedTerminalsFilesToTheHost) {
    SharedFixture f("COM2", true);
    ASSERT_TRUE(f.station);
    hostsim::HostSimulator host;
    host.SetElectionModel(hostsim::ModelFromElection(f.election));
    // Port 0 lets the system choose a free port, so the number is known only after Start and is
    // passed on to the station's settings from there. The station is already running by then,
    // which means the transfer must read these settings when it is given.
    host.Start(0);
    f.s.SetDword("TransferPort", host.Port());
    f.s.SetDword("TransferTimeout", 5000);

    // Terminal 1 should give three ballots cast, two votes for the first candidate and one blank.
    // Terminal 2 has four records but only three ballots cast, since the undecided one stays out.
    const std::map<int, std::vector<TerminalBallot>> terminals = {
        {1, {{true, 0}, {false, 0}, {true, 2}}},             // an accepted challenged voter counts
        {2, {{true, 0}, {true, 0}, {false, 3}, {true, 0}}},  // one still kept out
    };
    for (const auto& [batch, ballots] : terminals)
        f.Load(f.Terminal(batch), ballots);
    // The station's own files are not results of a terminal.
    testsupport::WriteFileBytes(fs::path(f.s.ElectionFolder()) / "notes.brs", "not a terminal's file");

    ModalScript script;
    script.Then<CTransferConfirmDlg>([](CTransferConfirmDlg& d) { d.accept(); });
    script.Run([&] { Give(*f.station, CCheckInDlg::ID_TRANSFER, true); });
    // The host is stopped before its entries are read, so the upload is over when they are
    // compared.
    host.Stop();
    EXPECT_EQ(f.s.boxes.shown, std::vector<std::string>{"Transfer Completed"});

    const std::int32_t key = hostsim::DownloadKey(f.election);
    const auto entries = host.Entries();
    // The stray notes.brs would show here as a third entry. The check must be fatal, because the
    // loop advances the terminals' iterator once for each entry and would otherwise run past the
    // end.
    ASSERT_EQ(entries.size(), terminals.size());
    // The map is sorted by batch number, and the loop pairs the entries with it in that order, so
    // the uploads must arrive as batch 1, then batch 2.
    auto terminal = terminals.begin();
    for (const hostsim::Entry& entry : entries) {
        SCOPED_TRACE(terminal->first);
        EXPECT_EQ(entry.electionId, f.election.header.electionId);
        EXPECT_EQ(entry.voteCenterKey, f.election.header.voteCenterKey);
        EXPECT_EQ(entry.counterBatchKey, 64000 + terminal->first);
        EXPECT_EQ(entry.counterBatchId, terminal->first);
        EXPECT_EQ(entry.downloadVersion, f.election.header.downloadVersion);
        // Records are counted with the ones kept out of the totals: four for terminal 2, of which
        // three are cast.
        EXPECT_EQ(entry.recordCount, static_cast<std::int32_t>(terminal->second.size()));
        EXPECT_EQ(entry.ballots.size(), terminal->second.size());
        EXPECT_TRUE(entry.totalsReceived);
        const hostsim::Totals expected = ExpectedTotals(terminal->second, f.issues, key);
        // The totals sent and the totals recomputed are each held against the test's own count.
        // Comparing them only with each other would miss an error common to both.
        EXPECT_EQ(entry.sent, expected);
        EXPECT_EQ(entry.recomputed, expected);
        ++terminal;
    }
    // The upload is the transfer dialog's: the station audits nothing of its own.
    EXPECT_EQ(f.AuditAfterStart(),
              (std::vector<std::string>{"Terminating Vurododazu Rollwright application.", "Election closed"}));
}

TEST(SharedDialogs, AChallengedVoterAcceptedAtTheStationCountsInItsPrintedReport) {
    // Declared before the fixture, so the folder with the port's file outlives the station that
    // prints into it.
    testsupport::TempDir printer;
    const fs::path port = printer / "station.prn";  // a port that is a file
    SharedFixture f(port.string(), true);
    ASSERT_TRUE(f.station);
    // Two counted ballots and two challenged voters, one of whom is accepted.
    f.Load(f.Terminal(1), {{true, 0}, {true, 3}, {false, 0}, {true, 3}});

    auto electionCounter = [&] {
        const std::string report = testsupport::ReadFileBytes(port);
        // This finds the first such line in the file. The second reading can therefore give 3 only
        // if the new report has replaced the old one instead of following it.
        const std::size_t at = report.find("   Election   ");
        return at == std::string::npos ? std::string("<none>") : report.substr(at, report.find("\r\n", at) - at);
    };
    auto printReport = [&] {
        ModalScript script;
        script.Then<CReportingDlg>([](CReportingDlg& d) {
            d.OnPrintTotals();
            d.accept();
        });
        script.Run([&] { Give(*f.station, CCheckInDlg::ID_REPORT, true); });
    };

    printReport();
    // Only the two ballots with flags 0 are counted. The two challenged voters are still
    // undecided.
    EXPECT_EQ(electionCounter(), "   Election           2");

    ModalScript accept;
    accept.Then<CChallengedVotersDlg>([](CChallengedVotersDlg& d) {
        ASSERT_EQ(d.List()->topLevelItemCount(), 2);
        // Just the second of the two voters is accepted. The first stays undecided, so the counter
        // should rise by one, from 2 to 3, and not to 4.
        d.List()->topLevelItem(1)->setSelected(true);
        d.OnAccept();
        EXPECT_EQ(d.List()->topLevelItem(1)->text(4), "Yes");
        // OK stores the decision in the loaded file, where the next report finds it. Cancelling
        // would drop it.
        d.accept();
    });
    accept.Run([&] { Give(*f.station, CCheckInDlg::ID_CHALLENGED_VOTERS, false); });

    printReport();
    EXPECT_EQ(electionCounter(), "   Election           3");
    EXPECT_TRUE(f.s.boxes.shown.empty()) << f.s.boxes.shown.front();
    // One entry for each of the two printed reports. Accepting the voter leaves no entry of its
    // own in the log.
    EXPECT_EQ(f.AuditAfterStart(),
              (std::vector<std::string>{"Results report printed", "Results report printed",
                                        "Terminating Vurododazu Rollwright application.", "Election closed"}));
}
