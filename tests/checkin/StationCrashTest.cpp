// The station's storage actions stopped at each of their file operations in
// turn (where a run of operations is alike, at its first): the process
// killed after it (or in the middle of a write), or the operation failing
// with an I/O error. The action runs in a child process;
// the station is then started again on the same folders, as a worker does,
// answering OK where asked, and must be usable for the next step without
// anybody repairing files: its audit log and voter history readable, no card
// in the audit log that the history does not hold, no loaded results file
// listed that is not whole, the voter history of a replaced election there
// again when its medium comes back, and its audit log and loaded results kept
// in its folder or one kept aside. With an I/O error every failure is
// reported and nothing is reported done that is not stored.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>

#include "CrashHarness.h"
#include "StationFixture.h"
#include "checkin/LoadResultsDlg.h"
#include "election/BallotResultsFile.h"
#include "election/RecordFile.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/BuildSettings.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "reporting/ui/ChallengedVotersDlg.h"

namespace fs = std::filesystem;
using Action = CFileFaultPlan::Action;
using station::Sample;
using station::Station;

namespace {

const std::string kOverwrite = "Removable media does not match secondary.  Overwrite?";
const std::string kHistoryFailed = "The voter's card was written, but the voter history could not be updated: ";
const std::string kDuplicate = "A card has already been created for this voter ID.  Do you wish to continue?";

std::string ActionName(Action action) {
    switch (action) {
    case Action::killAfter:
        return "killed after";
    case Action::killTorn:
        return "killed tearing";
    case Action::fail:
        return "failing";
    default:
        return "?";
    }
}

// Runs the station in a child under the fault plan, armed (counting when
// fault is count) from its start when armStart, else for the action alone
// once it has started. The child reports "started" or "not started", then
// every box shown ("box <text>"), and "done" when the action returned;
// counting, the trace lines as "op <line>". The station then stops as if
// switched off.
crash::ChildRun RunStation(Station& s, Action fault, std::uint64_t n, bool armStart,
                           const std::function<void(CCheckInDlg&)>& action) {
    return crash::RunInChild([&](const crash::Reporter& reporter) {
        // Arming once puts the database engine's file changes under the plan;
        // the station then opens its database through it.
        CFileFaultPlan::Count();
        CFileFaultPlan::Disarm();
        if (armStart)
            CFileFaultPlan::Arm(fault, n);
        std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
        reporter.Report(dialog ? "started" : "not started");
        if (dialog) {
            if (!armStart) {
                s.boxes.shown.clear();
                CFileFaultPlan::Arm(fault, n);
            }
            action(*dialog);
        }
        CFileFaultPlan::Disarm();
        if (fault == Action::count) {
            for (const std::string& line : CFileFaultPlan::Trace())
                reporter.Report("op " + line);
        }
        for (const std::string& text : s.boxes.shown)
            reporter.Report("box " + text);
        reporter.Report("done");
        dialog.release();
    });
}

// A trace line's operation and path: "13 write /a/b (4096 bytes)" gives
// "write /a/b".
std::string StepOf(const std::string& line) {
    std::string step = line.substr(line.find(' ') + 1);
    if (const std::size_t bytes = step.rfind(" ("); bytes != std::string::npos && step.back() == ')')
        step.erase(bytes);
    return step;
}

std::string PathOf(const std::string& line) {
    const std::string step = StepOf(line);
    return step.substr(step.find(' ') + 1);
}

// The operations (numbered from 1) that begin a run of operations alike
// under key: a crash anywhere in such a run leaves what a crash after its
// first one leaves (page after page written to the database engine's journal
// or database, which it settles by itself, or to a file that is renamed into
// place only when whole).
std::vector<std::size_t> FirstOfEachRun(const std::vector<std::string>& operations,
                                        std::string (*key)(const std::string&)) {
    std::vector<std::size_t> first;
    std::string previous;
    for (std::size_t n = 1; n <= operations.size(); ++n) {
        const std::string current = key(operations[n - 1]);
        if (n == 1 || current != previous)
            first.push_back(n);
        previous = current;
    }
    return first;
}

// The station's own operations each stand alone; the database engine's are
// alike by their kind and file.
std::string OwnOperationOrEngineStep(const std::string& line) {
    return PathOf(line).find(".mdb") != std::string::npos ? StepOf(line) : line;
}

// Whether tearing operation line differs from killing after the one before:
// only a write can be torn.
bool Tearable(const std::string& line) {
    return StepOf(line).rfind("write ", 0) == 0;
}

bool Reported(const crash::ChildRun& run, const std::string& line) {
    return std::find(run.reports.begin(), run.reports.end(), line) != run.reports.end();
}

bool AnyBox(const crash::ChildRun& run) {
    return std::any_of(run.reports.begin(), run.reports.end(),
                       [](const std::string& line) { return line.rfind("box ", 0) == 0; });
}

std::vector<std::string> OperationsOf(Station& s, bool armStart, const std::function<void(CCheckInDlg&)>& action) {
    const crash::ChildRun run = RunStation(s, Action::count, 0, armStart, action);
    EXPECT_TRUE(Reported(run, "started")) << run.thrown;
    std::vector<std::string> operations;
    for (const std::string& line : run.reports)
        if (line.rfind("op ", 0) == 0)
            operations.push_back(line.substr(3));
    return operations;
}

void CreateCard(Station& s, CCheckInDlg& dialog, const std::string& voterId) {
    s.card.Insert(0);
    static_cast<QLineEdit*>(dialog.Control(CCheckInDlg::IDC_VOTER_ID))->setText(QString::fromStdString(voterId));
    dialog.RunCommand([&dialog] { dialog.OnCreateCard(); });
}

// The trace's end for a rewrite of the audit log's header.
std::string AuditHeaderWrite(const Station& s) {
    CElectionDoc doc(s.system.folder(), s.media.folder(), s.ElectionFolder());
    CElectionHeader header;
    EXPECT_TRUE(doc.ReadHeaderFromDatabase(header));
    CByteArray payload;
    header.Encode(payload);
    return "election.adt (" + std::to_string(CRecordFile::StoredSize(payload.size())) + " bytes)";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The voter ids of the audit log's "Card Created" entries.
std::vector<std::string> CardsInAudit(const std::vector<std::string>& audit) {
    const std::string created = "Card Created: ID-";
    std::vector<std::string> ids;
    for (const std::string& text : audit)
        if (text.rfind(created, 0) == 0)
            ids.push_back(text.substr(created.size(), text.find(',') - created.size()));
    return ids;
}

bool Holds(const std::vector<std::string>& history, const std::string& voterId) {
    return std::find(history.begin(), history.end(), voterId + "/0") != history.end();
}

// The station's workgroup file with one key-derivation round in place of the
// installed many, so that the many restarts of a loop cost what the
// station's own files cost.
void UseQuickWorkgroup(const Station& s) {
    const std::string password = WorkspacePassword();
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char hash[32];
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, sizeof salt, 1,
                                EVP_sha256(), sizeof hash, hash),
              1);
    auto hex = [](const unsigned char* bytes, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) {
            text += "0123456789abcdef"[bytes[i] >> 4];
            text += "0123456789abcdef"[bytes[i] & 15];
        }
        return text;
    };
    testsupport::WriteFileBytes(s.system / "Tessaly.MDW", "Marvessa workgroup 1\nuser ZTK Admin\n"
                                                         "kdf PBKDF2-HMAC-SHA256 1\nsalt " +
                                                             hex(salt, sizeof salt) + "\nhash " +
                                                             hex(hash, sizeof hash) + "\n");
}

// The worker loads the terminal's results on the medium.
void LoadFromMedia(CCheckInDlg& dialog) {
    CLoadResultsDlg results(dialog.GetDocument());
    static_cast<QPushButton*>(GetDlgItem(&results, CLoadResultsDlg::IDC_LOAD))->click();
}

// The name the station loads the sample election's terminal results under.
std::string LoadedName() {
    const CElectionHeader terminal = station::TerminalHeader(Sample("minimal"));
    return CLoadResultsDlg::LoadedName(terminal.VoteCenterKey, terminal.CounterBatchKey, terminal.DownloadVersion);
}

// Whether a folder that the station keeps (its election folder, or one kept
// aside beside it) still holds the loaded results file with its bytes and an
// audit log that begins with the given entries.
bool KeptSomewhere(const Station& s, const std::string& loaded, const std::string& bytes,
                   const std::vector<std::string>& audit) {
    std::vector<fs::path> folders = s.KeptFolders();
    folders.push_back(s.ElectionFolder());
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
        const std::vector<std::string> held = Station::AuditTextsIn(folder);
        return fs::exists(folder / loaded) && testsupport::ReadFileBytes(folder / loaded) == bytes &&
               held.size() >= audit.size() && std::equal(audit.begin(), audit.end(), held.begin());
    });
}

// A station whose election was opened once, and its local disk as a test's
// preparations leave it, put back before each run.
struct OpenedStation {
    Station s;
    std::unique_ptr<crash::Snapshot> start;

    explicit OpenedStation(const std::function<void(CCheckInDlg&)>& firstDay = {}) {
        UseQuickWorkgroup(s);
        s.PutOnMedia(Sample("minimal"));
        std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
        EXPECT_TRUE(dialog);
        if (dialog && firstDay)
            firstDay(*dialog);
    }
    void KeepStart() {
        start = std::make_unique<crash::Snapshot>(std::vector<fs::path>{s.disk.path()});
    }
};

// Every crash point of an action's steps: a kill after each, a torn write at
// each that writes, an I/O error at each. For each, the station's folders go
// back to the start, the action runs to its death or failure in a child, and
// check looks at what a station started again finds.
void AtEachCrashPoint(OpenedStation& f, const std::vector<std::string>& operations,
                      const std::vector<std::size_t>& steps, const std::function<void(CCheckInDlg&)>& action,
                      const std::function<void(Action, std::size_t, const crash::ChildRun&)>& check) {
    for (const Action fault : {Action::killAfter, Action::killTorn, Action::fail}) {
        for (const std::size_t n : steps) {
            if (fault == Action::killTorn && !Tearable(operations[n - 1]))
                continue;
            SCOPED_TRACE(ActionName(fault) + " " + operations[n - 1]);
            f.start->Restore();
            const crash::ChildRun run = RunStation(f.s, fault, n, false, action);
            ASSERT_EQ(run.killed, fault != Action::fail) << run.thrown;
            check(fault, n, run);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Steps 1 to the last.
std::vector<std::size_t> EveryStep(const std::vector<std::string>& operations) {
    std::vector<std::size_t> steps(operations.size());
    for (std::size_t n = 1; n <= steps.size(); ++n)
        steps[n - 1] = n;
    return steps;
}

}  // namespace

// "Create Card" for a voter with the history check on: the audit entry of
// the card and the voter-history row.
TEST(StationCrash, ACardRun) {
    OpenedStation f;
    Station& s = f.s;
    f.KeepStart();
    const auto createV1 = [&s](CCheckInDlg& dialog) { CreateCard(s, dialog, "V1"); };
    const std::vector<std::string> operations = OperationsOf(s, false, createV1);
    ASSERT_FALSE(operations.empty());
    const std::string headerWrite = AuditHeaderWrite(s);
    const std::vector<std::size_t> steps = FirstOfEachRun(operations, OwnOperationOrEngineStep);
    AtEachCrashPoint(f, operations, steps, createV1, [&](Action action, std::size_t n, const crash::ChildRun& run) {
        // Started again as the worker does.
        s.boxes.shown.clear();
        std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
        ASSERT_TRUE(dialog) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back());
        const std::vector<std::string> audit = s.AuditTexts();
        const std::vector<std::string> history = s.HistoryIds();
        ASSERT_FALSE(audit.empty());
        if (action != Action::fail) {
            for (const std::string& id : CardsInAudit(audit))
                EXPECT_TRUE(Holds(history, id)) << "the audit log records a card for " << id;
            // A header rewrite torn in the one copy is settled, and said.
            const bool settled = std::any_of(audit.begin(), audit.end(), [](const std::string& text) {
                return text.rfind("Settled the audit log after an interruption: ", 0) == 0;
            });
            EXPECT_EQ(settled, action == Action::killTorn && EndsWith(operations[n - 1], headerWrite));
        } else if (!AnyBox(run)) {
            // Done without a word means stored.
            EXPECT_TRUE(Holds(history, "V1"));
            EXPECT_EQ(CardsInAudit(audit), std::vector<std::string>{"V1"});
        } else {
            if (operations[n - 1].find("election.mdb") != std::string::npos) {
                EXPECT_TRUE(std::any_of(run.reports.begin(), run.reports.end(), [](const std::string& line) {
                    return line.rfind("box " + kHistoryFailed, 0) == 0;
                }));
            }
            // A card whose history row failed says so in the audit log
            // too, unless the log itself failed.
            if (!Holds(history, "V1") && !CardsInAudit(audit).empty()) {
                EXPECT_EQ(std::count(audit.begin(), audit.end(), "Update of voter history record FAILED."), 1);
            }
        }

        // The next voter gets a card, and the first voter is asked about
        // exactly when the history holds a card for them.
        CreateCard(s, *dialog, "V2");
        EXPECT_TRUE(Holds(s.HistoryIds(), "V2"));
        s.boxes.Answer(kDuplicate, IDNO);
        CreateCard(s, *dialog, "V1");
        EXPECT_EQ(s.boxes.Saw(kDuplicate), Holds(history, "V1"));
    });
}

// "Load" in Load Results: a terminal's results file copied from its medium.
TEST(StationCrash, LoadingResults) {
    OpenedStation f;
    Station& s = f.s;
    CElectionHeader terminal = station::TerminalHeader(Sample("minimal"));
    station::WriteTerminalResults(s.media.path(), terminal, 3);
    f.KeepStart();
    const std::string name = CLoadResultsDlg::LoadedName(terminal.VoteCenterKey, terminal.CounterBatchKey,
                                                         terminal.DownloadVersion);
    const std::string line = "Machine: " + std::to_string(terminal.CounterBatchId) +
                             " Version: " + std::to_string(terminal.DownloadVersion) + " #Ballots 3 (" + name + ")";
    const std::string medium = testsupport::ReadFileBytes(s.media / "election.brs");
    const auto load = [](CCheckInDlg& dialog) {
        CLoadResultsDlg results(dialog.GetDocument());
        static_cast<QPushButton*>(GetDlgItem(&results, CLoadResultsDlg::IDC_LOAD))->click();
    };
    auto lines = [](CLoadResultsDlg& results) {
        std::vector<std::string> listed;
        for (int i = 0; i < results.List()->count(); ++i)
            listed.push_back(results.List()->item(i)->text().toStdString());
        return listed;
    };

    const std::vector<std::string> operations = OperationsOf(s, false, load);
    ASSERT_FALSE(operations.empty());
    const auto check = [&](Action action, std::size_t, const crash::ChildRun& run) {
        s.boxes.shown.clear();
        std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
        ASSERT_TRUE(dialog) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back());
        EXPECT_FALSE(s.AuditTexts().empty());
        CLoadResultsDlg results(dialog->GetDocument());
        // Listed whole, or not at all; done without a word means listed.
        const std::vector<std::string> listed = lines(results);
        if (!listed.empty()) {
            EXPECT_EQ(listed, std::vector<std::string>{line});
            EXPECT_EQ(testsupport::ReadFileBytes(fs::path(s.ElectionFolder()) / name), medium);
        } else {
            EXPECT_TRUE(action != Action::fail || AnyBox(run));
        }

        // The worker loads the medium again.
        s.boxes.shown.clear();
        static_cast<QPushButton*>(GetDlgItem(&results, CLoadResultsDlg::IDC_LOAD))->click();
        EXPECT_EQ(lines(results), std::vector<std::string>{line});
        EXPECT_EQ(s.boxes.shown.size(), listed.empty() ? 0u : 1u);  // the overwrite question
    };
    AtEachCrashPoint(f, operations, EveryStep(operations), load, check);
}

// The worker answers OK to "Overwrite?" for a medium of another election:
// the first election's voter history comes back with its medium, and its
// audit log and loaded results are kept.
TEST(StationCrash, ReplacingTheElection) {
    OpenedStation f([&f](CCheckInDlg& dialog) {
        CreateCard(f.s, dialog, "V-1");
        CreateCard(f.s, dialog, "V-2");
        station::WriteTerminalResults(f.s.media.path(), station::TerminalHeader(Sample("minimal")), 3);
        LoadFromMedia(dialog);
    });
    Station& s = f.s;
    ASSERT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));
    const std::string loaded = LoadedName();
    const std::string loadedBytes = testsupport::ReadFileBytes(fs::path(s.ElectionFolder()) / loaded);
    const std::vector<std::string> firstAudit = s.AuditTexts();
    electiongen::Election other = Sample("minimal");
    other.header.electionId += 100;
    other.header.description += " (recount)";
    s.EmptyMedia();
    s.PutOnMedia(other);
    f.KeepStart();
    const auto nothingMore = [](CCheckInDlg&) {};
    const std::vector<std::string> operations = OperationsOf(s, true, nothingMore);
    // Building the new election writes file after file under working names;
    // the first step on each file is taken. An I/O error matters where the
    // old election is set aside and the folder emptied, before the medium's
    // download is copied in: nothing may be deleted before the history is
    // kept. In the build that follows, an error stops the build as a crash
    // there does.
    const std::vector<std::size_t> steps = FirstOfEachRun(operations, PathOf);
    const std::size_t copyingDownload =
        1 + static_cast<std::size_t>(std::find_if(operations.begin(), operations.end(),
                                                  [](const std::string& line) {
                                                      return EndsWith(PathOf(line), "/election.dld.copying");
                                                  }) -
                                     operations.begin());
    for (const Action action : {Action::killAfter, Action::fail}) {
        for (const std::size_t n : steps) {
            if (action == Action::fail && n >= copyingDownload)
                break;
            SCOPED_TRACE(ActionName(action) + " " + operations[n - 1]);
            f.start->Restore();
            s.EmptyMedia();
            s.PutOnMedia(other);
            const crash::ChildRun run = RunStation(s, action, n, true, nothingMore);
            ASSERT_EQ(run.killed, action != Action::fail) << run.thrown;
            // A start that failed said why.
            if (Reported(run, "not started")) {
                EXPECT_TRUE(AnyBox(run));
            }

            // Started again with the same medium, OK to every question.
            s.boxes.shown.clear();
            {
                std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
                ASSERT_TRUE(dialog) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back());
                EXPECT_EQ(dialog->GetDocument()->GetElectionHeader().ElectionID, other.header.electionId);
            }
            // The first election's medium comes back, with its voters.
            s.EmptyMedia();
            s.PutOnMedia(Sample("minimal"));
            {
                std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
                ASSERT_TRUE(dialog) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back());
                EXPECT_TRUE(s.boxes.Saw(kOverwrite));
            }
            EXPECT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));
            EXPECT_TRUE(KeptSomewhere(s, loaded, loadedBytes, firstAudit));
        }
    }
}

// The station started on a database of another program version: the worker
// answers OK to "Database Version Does Not Match App.  Rebuild?" and the
// rebuild is cut short. Started again, the station builds the database in the
// same folder, with the election's audit log, loaded results and voter
// history kept.
TEST(StationCrash, RebuildingTheDatabase) {
    OpenedStation f([&f](CCheckInDlg& dialog) {
        CreateCard(f.s, dialog, "V-1");
        station::WriteTerminalResults(f.s.media.path(), station::TerminalHeader(Sample("minimal")), 3);
        LoadFromMedia(dialog);
    });
    Station& s = f.s;
    const std::string loaded = LoadedName();
    const fs::path loadedPath = fs::path(s.ElectionFolder()) / loaded;
    const std::string loadedBytes = testsupport::ReadFileBytes(loadedPath);
    const std::vector<std::string> firstAudit = s.AuditTexts();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((s.ElectionFolder() + "election.mdb").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE [Version] SET Major = Major + 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    f.KeepStart();
    const auto nothingMore = [](CCheckInDlg&) {};
    const std::vector<std::string> operations = OperationsOf(s, true, nothingMore);
    ASSERT_FALSE(operations.empty());
    const std::vector<std::size_t> steps = FirstOfEachRun(operations, PathOf);
    for (const Action action : {Action::killAfter, Action::fail}) {
        for (std::size_t turn = 0; turn < steps.size(); turn += crash::kSanitizedStride) {
            const std::size_t n = steps[turn];
            SCOPED_TRACE(ActionName(action) + " " + operations[n - 1]);
            f.start->Restore();
            const crash::ChildRun run = RunStation(s, action, n, true, nothingMore);
            ASSERT_EQ(run.killed, action != Action::fail) << run.thrown;
            if (Reported(run, "not started")) {
                EXPECT_TRUE(AnyBox(run));
            }

            s.boxes.shown.clear();
            std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
            ASSERT_TRUE(dialog) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back());
            EXPECT_TRUE(s.KeptFolders().empty());
            EXPECT_EQ(s.HistoryIds(), std::vector<std::string>{"V-1/0"});
            const std::vector<std::string> audit = s.AuditTexts();
            ASSERT_GE(audit.size(), firstAudit.size());
            EXPECT_TRUE(std::equal(firstAudit.begin(), firstAudit.end(), audit.begin()));
            EXPECT_EQ(testsupport::ReadFileBytes(loadedPath), loadedBytes);

            // The next voter gets a card; the first one is known.
            CreateCard(s, *dialog, "V-2");
            s.boxes.Answer(kDuplicate, IDNO);
            CreateCard(s, *dialog, "V-1");
            EXPECT_TRUE(s.boxes.Saw(kDuplicate));
            EXPECT_EQ(s.HistoryIds(), (std::vector<std::string>{"V-1/0", "V-2/0"}));
        }
    }
}

// The worker accepts the challenged voters of a loaded results file and
// presses OK: the decisions are written into the file the station keeps in
// one copy. Afterwards the file reads whole, with every decision or none;
// done without a word means every one.
TEST(StationCrash, DecidingChallengedVoters) {
    OpenedStation f([&f](CCheckInDlg& dialog) {
        station::WriteTerminalResults(f.s.media.path(), station::TerminalHeader(Sample("minimal")), 4, 3);
        LoadFromMedia(dialog);
    });
    Station& s = f.s;
    const fs::path loadedPath = fs::path(s.ElectionFolder()) / LoadedName();
    const std::string before = testsupport::ReadFileBytes(loadedPath);
    f.KeepStart();
    const auto acceptAll = [](CCheckInDlg& dialog) {
        CChallengedVotersDlg challenged(dialog.GetDocument());
        challenged.List()->selectAll();
        challenged.OnAccept();
        challenged.accept();
    };
    auto flags = [&s, &loadedPath] {
        CBallotResultsFile file(station::TerminalHeader(Sample("minimal")), s.ElectionFolder(), "",
                                CBallotResultsFile::Station::checkIn);
        file.Open(CRedundantRecordFile::modeOpenExisting, loadedPath.filename().string());
        std::vector<int> read;
        for (int r = 1; r <= file.GetHeader().recordCount; ++r) {
            CBallotRecord ballot;
            file.ReadBallot(r, ballot, CRedundantRecordFile::mainCopy);
            read.push_back(ballot.flags);
        }
        return read;
    };
    const std::vector<int> undecided = {0, 3, 3, 3}, accepted = {0, 2, 2, 2};
    ASSERT_EQ(flags(), undecided);

    const std::vector<std::string> operations = OperationsOf(s, false, acceptAll);
    ASSERT_FALSE(operations.empty());
    const auto check = [&](Action action, std::size_t, const crash::ChildRun& run) {
        s.boxes.shown.clear();
        std::unique_ptr<CCheckInDlg> dialog = s.Start("ANNIE");
        ASSERT_TRUE(dialog) << (s.boxes.shown.empty() ? "" : s.boxes.shown.back());
        const CRedundantRecordFile::CopyContents copy = CRedundantRecordFile::ReadCopy(loadedPath.string());
        ASSERT_TRUE(copy.Whole()) << "record " << copy.FirstBad() << " of " << copy.Count() << " damaged";
        const std::vector<int> now = flags();
        EXPECT_TRUE(now == undecided || now == accepted);
        if (action == Action::fail && !AnyBox(run)) {
            EXPECT_EQ(now, accepted);  // done without a word means saved
        }
        if (now == undecided) {
            EXPECT_EQ(testsupport::ReadFileBytes(loadedPath), before);
        }

        // The worker decides again.
        s.boxes.shown.clear();
        acceptAll(*dialog);
        EXPECT_TRUE(s.boxes.shown.empty()) << s.boxes.shown.front();
        EXPECT_EQ(flags(), accepted);
    };
    AtEachCrashPoint(f, operations, EveryStep(operations), acceptAll, check);
}
