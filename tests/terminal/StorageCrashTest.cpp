// Each storage action of the terminal, driven through its own screens in a
// child process that dies after each of the action's file operations in turn
// (also in the middle of each write), or sees that operation fail with an I/O
// error. The terminal is then started again on the same folders and the
// administrator screen opens the election as a poll worker does, answering OK
// wherever asked. Afterwards the election must be open and usable for the next
// step without anybody repairing files, every ballot whose exit screen was
// shown must be in both copies of the results file and decode, both copies
// must hold the same ballots, and both copies of the audit log must read.
// After Clear Totals the ballots before it are all there or all gone, and the
// opening asks nothing.

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "CrashHarness.h"
#include "StorageFixture.h"
#include "election/util/FileUtils.h"

using namespace terminaltest;
namespace fs = std::filesystem;
using Action = CFileFaultPlan::Action;

namespace {

// A storage action: how the child gets to it (unarmed), the action itself
// (armed), the poll statuses a restart may find, and what the files hold when
// it went through.
struct StorageAction {
    const char* name;
    std::function<void(const crash::Reporter&)> setup;
    std::function<void(const crash::Reporter&)> act;
    std::set<int> statuses;
    std::function<bool()> done;
    // The questions the action asks whatever happens: no word of failure.
    std::vector<std::string> asked = {};
    // The action takes away the ballots stored before it: a restart must find
    // all of them or none, the same in both copies.
    bool clears = false;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines)
        out << "\n  " << line;
    return out.str();
}

// Whether a trace line's operation works on a file that is only ever read
// under another name, once renamed: a copy or a new record file in the making,
// the database being built and its journal, a new settings or key file.
bool OnATemporaryFile(const std::string& operation) {
    for (const char* mark : {".copying", ".making", ".mdb.", "-journal", ".new", ".sty.", ".tso.", ".tmp"}) {
        if (operation.find(mark) != std::string::npos)
            return true;
    }
    return false;
}

// The trace line of a write of more than one byte into a record file itself.
// Every other file is written whole under a temporary name and renamed into
// place, so a write cut short there is never seen.
bool WritesIntoARecordFile(const std::string& operation) {
    if (operation.find(" write ") == std::string::npos || operation.find("(1 bytes)") != std::string::npos)
        return false;
    for (const char* name : {"/election.brs (", "/election.adt (", "/election.vhs ("}) {
        if (operation.find(name) != std::string::npos)
            return true;
    }
    return false;
}

using crash::kSanitizedStride;

class StorageCrashTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (HasFatalFailure())
            return;
        // A medium without its download file is filled again by the host
        // with the same election.
        const std::string download = testsupport::ReadFileBytes(work / "media" / CElectionDoc::kDownloadFile);
        const std::string label = testsupport::ReadFileBytes(work / "media" / CElectionDoc::kLabelFile);
        CAdminView::DialogRunners().downloadElection = [this, download, label](CElectionDoc&) {
            testsupport::WriteFileBytes(work / "media" / CElectionDoc::kDownloadFile, download);
            testsupport::WriteFileBytes(work / "media" / CElectionDoc::kLabelFile, label);
            return 1;
        };
        KeepStartingState();
    }
    void TearDown() override {
        CAdminView::ResetDialogRunners();
        StorageTest::TearDown();
    }

    // From the last starting state, a started terminal taken further by the
    // steps; the folders it leaves become the next starting state.
    void Prepare(const std::function<void()>& steps) {
        snapshot->Restore();
        Start();
        steps();
        KeepStartingState();
    }

    // The folders as they stand become the starting state of the runs.
    void KeepStartingState() {
        app.reset();
        snapshot = std::make_unique<crash::Snapshot>(std::vector<fs::path>{work / "media", work / "main", registry.path()});
        started.clear();
        if (fs::exists(Internal() + CElectionDoc::kResultsFile))
            started = BallotsIn(Internal());
    }

    // What the child tells: the ballots whose exit screen it showed, and every
    // word of failure a poll worker or voter saw.
    void Tell(const crash::Reporter& reporter, std::size_t logBefore, const std::string& errorBefore) {
        for (const std::string& question : questions)
            reporter.Report("asked: " + question);
        for (const std::string& box : boxes)
            reporter.Report("box: " + box);
        if (app && app->GetLastError() != errorBefore)
            reporter.Report("error: " + app->GetLastError());
        const std::string log = ErrorLog();
        if (log.size() > logBefore)
            reporter.Report("logged: " + log.substr(logBefore));
    }

    crash::ChildRun Run(const StorageAction& action, Action fault, std::uint64_t n) {
        snapshot->Restore();
        return crash::RunInChild([&](const crash::Reporter& reporter) {
            ::alarm(60);  // a child that hangs fails the run instead of the whole test program
            questions.clear();
            answers.clear();
            action.setup(reporter);
            questions.clear();
            boxes.clear();
            const std::size_t logBefore = ErrorLog().size();
            const std::string errorBefore = app ? app->GetLastError() : std::string();
            CFileFaultPlan::Arm(fault, n);
            action.act(reporter);
            CFileFaultPlan::Disarm();
            for (const std::string& question : action.asked)
                questions.erase(std::remove(questions.begin(), questions.end(), question), questions.end());
            Tell(reporter, logBefore, errorBefore);
        });
    }

    // The action's file operations, one trace line each.
    std::vector<std::string> OperationsOf(const StorageAction& action) {
        snapshot->Restore();
        const crash::ChildRun run = crash::RunInChild([&](const crash::Reporter& reporter) {
            ::alarm(60);
            questions.clear();
            answers.clear();
            action.setup(crash::Reporter(-1));
            CFileFaultPlan::Count();
            action.act(crash::Reporter(-1));
            const std::vector<std::string> trace = CFileFaultPlan::Trace();
            CFileFaultPlan::Disarm();
            for (const std::string& line : trace)
                reporter.Report(line);
        });
        EXPECT_EQ(run.exitCode, 0) << run.thrown;
        return run.reports;
    }

    // What the folders hold as far as a restart can tell: every file that is
    // read under its own name, the audit entries without their times, the
    // database by its size, the date in the name of a file kept aside cut
    // off. Runs that leave the same are restarted once.
    std::string FolderState() const {
        std::ostringstream state;
        for (const fs::path& root : {work / "media", work / "main", registry.path()}) {
            if (!fs::exists(root))
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(root))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                std::string name = fs::relative(file, root).string();
                if (OnATemporaryFile(" " + name))
                    continue;
                for (const char* aside : {".kept-", ".replaced-"}) {
                    const std::size_t at = name.find(aside);
                    if (at != std::string::npos)
                        name = name.substr(0, at) + aside;
                }
                state << root.filename().string() << "/" << name << " " << fs::file_size(file) << " ";
                if (name.find("election.adt") != std::string::npos) {
                    const auto copy = CRedundantRecordFile::ReadCopy(file.string());
                    state << copy.headerRead << copy.Count();
                    // Each entry's string: its length, then the time (17 characters).
                    for (const auto& record : copy.records) {
                        const std::size_t time = record ? std::min<std::size_t>(record->size(), 4 + 17) : 0;
                        state << (record ? std::string(record->begin() + time, record->end()) : "?") << "|";
                    }
                } else if (name.find("election.mdb") == std::string::npos) {
                    state << std::hash<std::string>{}(testsupport::ReadFileBytes(file));
                }
                state << "\n";
            }
        }
        return state.str();
    }

    // Both copies of the audit log read and end with the entry.
    bool BothAuditLogsEndWith(const std::string& entry) const {
        try {
            const std::vector<std::string> internal = AuditIn(Internal()), medium = AuditIn(Media());
            return !internal.empty() && internal.back() == entry && !medium.empty() && medium.back() == entry;
        } catch (const CException&) {
            return false;
        }
    }
    // An opening went through.
    bool Opened() const { return BothAuditLogsEndWith("Election opened"); }

    static std::set<std::int32_t> Acknowledged(const crash::ChildRun& run) {
        std::set<std::int32_t> serials;
        for (const std::string& line : run.reports) {
            if (line.rfind("ack ", 0) == 0)
                serials.insert(std::stoi(line.substr(4)));
        }
        return serials;
    }
    static bool Reported(const crash::ChildRun& run) {
        return std::any_of(run.reports.begin(), run.reports.end(), [](const std::string& line) {
            return line.rfind("ack ", 0) != 0;
        });
    }

    // The terminal started again on the folders the run left and the
    // election opened from the administrator screen, OK to every question;
    // then the checks of a usable election, and its next step.
    void CheckRestart(const std::string& context, const std::set<std::int32_t>& acknowledged,
                      const std::set<int>& statuses, bool clears = false) {
        SCOPED_TRACE(context);
        Start();
        questions.clear();
        answers.assign(10, IDOK);
        EnterAdmin();
        ASSERT_TRUE(Doc().IsElectionOpen()) << "not usable; asked:" << Joined(questions) << "\nerror: "
                                            << app->GetLastError() << "\nlog: " << ErrorLog();
        const int status = Doc().GetPollStatus();
        EXPECT_TRUE(statuses.count(status)) << "poll status " << status;
        EXPECT_EQ(StoredPollStatus(Internal()), status);
        EXPECT_EQ(StoredPollStatus(Media()), status);
        std::vector<CBallotRecord> internal, medium;
        ASSERT_NO_THROW(internal = BallotsIn(Internal()));
        ASSERT_NO_THROW(medium = BallotsIn(Media()));
        EXPECT_EQ(internal, medium) << "a ballot counted in one copy only";
        const std::set<std::int32_t> stored = SerialsOf(internal);
        if (clears) {
            EXPECT_TRUE(stored.empty() || stored == acknowledged) << "ballots cleared in part: " << stored.size();
            // The record files explain every state a clearing leaves: a
            // question here could only be one whose OK gives up one side.
            EXPECT_TRUE(questions.empty()) << "asked:" << Joined(questions);
        } else {
            for (std::int32_t serial : acknowledged)
                EXPECT_TRUE(stored.count(serial)) << "acknowledged ballot " << serial << " lost";
        }
        std::vector<std::string> audit;
        ASSERT_NO_THROW(audit = AuditIn(Internal()));
        EXPECT_EQ(AuditIn(Media()), audit);

        // The next step, as the poll worker or the next voter takes it.
        if (status == 4) {
            View()->OnSetForElection();
            EXPECT_EQ(Doc().GetPollStatus(), 5) << Joined(questions);
        } else if (status == 5) {
            EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
            std::int32_t serial = 0;
            ASSERT_TRUE(Vote(false, &serial)) << app->GetLastError();
            EXPECT_EQ(SerialsOf(BallotsIn(Media())).count(serial), 1u);
        } else {
            EXPECT_NO_THROW(Doc().WriteAudit("Next step"));
        }
        Doc().CloseElection();
        app.reset();
    }

    // Every operation of the action in turn (of those taken): killed after it,
    // killed in the middle of it (a write into a record file: any other
    // operation cut short is not made, which the kill after the one before
    // covers), failed with EIO.
    void Loop(const StorageAction& action, const std::vector<std::string>& operations,
              const std::function<bool(std::size_t)>& taken = {}) {
        SCOPED_TRACE(action.name);
        ASSERT_FALSE(operations.empty());
        std::set<std::string> restarted;
        const std::set<std::int32_t> before = SerialsOf(started);
        std::size_t turn = 0;
        for (std::size_t n = 1; n <= operations.size(); ++n) {
            if ((taken && !taken(n)) || turn++ % kSanitizedStride != 0)
                continue;
            const std::string& operation = operations[n - 1];
            for (Action fault : {Action::killAfter, Action::killTorn, Action::fail}) {
                // A death after a sync leaves what a death before it leaves, and
                // so does a death after the creation of, or a write into, a file
                // that nothing reads before it is renamed (apart from the
                // leftover file, which nothing reads).
                const bool sync = operation.find(" sync ") != std::string::npos;
                const bool made = operation.find(" write ") != std::string::npos ||
                                  operation.find(" create ") != std::string::npos;
                if (fault == Action::killAfter && (sync || (made && OnATemporaryFile(operation))))
                    continue;
                if (fault == Action::killTorn && !WritesIntoARecordFile(operation))
                    continue;
                const char* how = fault == Action::killAfter ? "killed after " : fault == Action::killTorn
                                                                                     ? "killed inside "
                                                                                     : "failing ";
                const std::string context = how + operation;
                const crash::ChildRun run = Run(action, fault, n);
                ASSERT_EQ(run.thrown, "") << context;
                std::set<std::int32_t> acknowledged = before;
                for (std::int32_t serial : Acknowledged(run))
                    acknowledged.insert(serial);
                if (fault == Action::fail) {
                    EXPECT_FALSE(run.killed) << context;
                    // Before anything is settled: what was acknowledged is in both copies.
                    const std::set<std::int32_t> shown = Acknowledged(run);
                    for (const std::string& folder : {Internal(), Media()}) {
                        std::set<std::int32_t> stored;
                        if (!shown.empty()) {
                            ASSERT_NO_THROW(stored = SerialsOf(BallotsIn(folder))) << context << " " << folder;
                        }
                        for (std::int32_t serial : shown)
                            EXPECT_TRUE(stored.count(serial)) << context << ": ballot " << serial << " not in " << folder;
                    }
                    // A failure is reported, or the action went through whole.
                    EXPECT_TRUE(Reported(run) || !shown.empty() || action.done()) << context << ": failed without a word";
                } else {
                    EXPECT_TRUE(run.killed) << context << Joined(run.reports);
                }
                std::string state = FolderState();
                for (std::int32_t serial : acknowledged)
                    state += " " + std::to_string(serial);
                if (restarted.insert(state).second)
                    CheckRestart(context, acknowledged, action.statuses, action.clears);
                if (HasFatalFailure())
                    return;
            }
        }
    }

    std::unique_ptr<crash::Snapshot> snapshot;

    std::vector<CBallotRecord> started;
};

}  // namespace

// The first opening builds the election database: most of its operations are
// the database engine's page writes into a database file that becomes the
// election's only by its last rename. Every operation of our own file code is
// taken, and of the engine its creates, syncs, renames and removes; of its
// page writes every fiftieth.
TEST_F(StorageCrashTest, LoadingANewElectionAndOpeningItAgain) {
    // A medium with the download file and label only.
    const StorageAction firstOpening{"first opening", [this](const crash::Reporter&) { Start(); },
                                     [this](const crash::Reporter&) { EnterAdmin(); }, {4},
                                     [this] { return Opened(); }};
    const std::vector<std::string> operations = OperationsOf(firstOpening);
    std::size_t pageWrites = 0;
    Loop(firstOpening, operations, [&](std::size_t n) {
        const std::string& operation = operations[n - 1];
        const bool pageWrite =
            operation.find(" write ") != std::string::npos && operation.find(".mdb.") != std::string::npos;
        return !pageWrite || pageWrites++ % 50 == 0;
    });

    ASSERT_NO_FATAL_FAILURE(Prepare([this] {
        EnterAdmin();
        ASSERT_NE(View(), nullptr);
        View()->OnExitAdmin();
    }));  // the election loaded once and left
    const StorageAction openingAgain{"opening again", [this](const crash::Reporter&) { Start(); },
                                     [this](const crash::Reporter&) { EnterAdmin(); }, {4},
                                     [this] { return Opened(); }};
    Loop(openingAgain, OperationsOf(openingAgain));
}

TEST_F(StorageCrashTest, SetForElectionAndOpeningThePolls) {
    ASSERT_NO_FATAL_FAILURE(Prepare([this] {
        EnterAdmin();
        ASSERT_NE(View(), nullptr);
        View()->OnExitAdmin();
    }));  // pre-election
    const StorageAction setForElection{
        "Set For Election",
        [this](const crash::Reporter&) {
            Start();
            EnterAdmin();
        },
        [this](const crash::Reporter&) { View()->OnSetForElection(); }, {4, 5},
        [this] { return StoredPollStatus(Internal()) == 5 && StoredPollStatus(Media()) == 5; }};
    Loop(setForElection, OperationsOf(setForElection));

    ASSERT_NO_FATAL_FAILURE(Prepare([this] {
        EnterAdmin();
        ASSERT_NE(View(), nullptr);
        View()->OnSetForElection();
        View()->OnExitAdmin();
    }));  // set for election
    const StorageAction openPolls{"opening the polls", [this](const crash::Reporter&) { Start(); },
                                  [this](const crash::Reporter&) { EnterAdmin(); }, {5}, [this] {
                                      return BothAuditLogsEndWith("Poll Opened with: Protected Count - 41, Public Count - 0");
                                  }};
    Loop(openPolls, OperationsOf(openPolls));
}

TEST_F(StorageCrashTest, RecordingAndCancellingABallotAndEndCounting) {
    ASSERT_NO_FATAL_FAILURE(Prepare([this] {
        ASSERT_NO_FATAL_FAILURE(OpenThePolls());
        ASSERT_TRUE(Vote(false));  // one ballot acknowledged before
        Doc().CloseElection();
    }));  // the polls open with one ballot, the terminal switched off
    ASSERT_EQ(started.size(), 1u);

    const auto pollsOpen = [this](const crash::Reporter&) {
        Start();
        EnterAdmin();
    };
    const StorageAction record{"recording a ballot", pollsOpen,
                               [this](const crash::Reporter& reporter) {
                                   std::int32_t serial = 0;
                                   if (Vote(false, &serial))
                                       reporter.Report("ack " + std::to_string(serial));
                               },
                               {5}, [] { return false; }};
    Loop(record, OperationsOf(record));

    const StorageAction cancel{"cancelling a ballot", pollsOpen, [this](const crash::Reporter&) { Vote(true); }, {5},
                               [this] { return BothAuditLogsEndWith("A ballot has been canceled"); }};
    Loop(cancel, OperationsOf(cancel));

    const StorageAction endCounting{
        "End Counting",
        [this, pollsOpen](const crash::Reporter& reporter) {
            pollsOpen(reporter);
            EnterAdmin();  // the administrator's card again, with the polls open
        },
        [this](const crash::Reporter&) { View()->OnEndCounting(); }, {5, 6},
        [this] { return StoredPollStatus(Internal()) == 6 && StoredPollStatus(Media()) == 6; }};
    Loop(endCounting, OperationsOf(endCounting));
}

// Clear Totals after test counting: the entry in the audit log, both copies of
// the results file removed, an empty one made in both places.
TEST_F(StorageCrashTest, ClearTotals) {
    ASSERT_NO_FATAL_FAILURE(Prepare([this] {
        EnterAdmin();
        ASSERT_NE(View(), nullptr);
        View()->OnTestCount();
        ASSERT_TRUE(Vote(false));
        ASSERT_TRUE(Vote(false));
        Doc().CloseElection();
    }));  // two test ballots, the terminal switched off
    ASSERT_EQ(started.size(), 2u);

    const std::string confirm = "Do you wish to clear totals?";
    const StorageAction clearTotals{"Clear Totals",
                                    [this](const crash::Reporter&) {
                                        Start();
                                        EnterAdmin();
                                    },
                                    [this](const crash::Reporter&) {
                                        answers = {IDOK};
                                        View()->OnClearTotals();
                                    },
                                    {4},
                                    [this] {
                                        return StoredPollStatus(Internal()) == 4 && StoredPollStatus(Media()) == 4 &&
                                               BallotsIn(Internal()).empty() && BallotsIn(Media()).empty();
                                    },
                                    {confirm},
                                    true};
    Loop(clearTotals, OperationsOf(clearTotals));
}

// The supervisor's commands after counting ended: Reset to Pre-Election (with
// the election open; without one it touches no file), and Delete Election,
// which empties the medium while the internal disk keeps the election. The
// restart after it downloads the same election where the medium lost its
// download file; the internal disk's copy, which holds more, then goes back
// onto the medium, so the ballot counted before is there again.
TEST_F(StorageCrashTest, ResetToPreElectionAndDeleteElection) {
    ASSERT_NO_FATAL_FAILURE(Prepare([this] {
        ASSERT_NO_FATAL_FAILURE(OpenThePolls());
        ASSERT_TRUE(Vote(false));
        EnterAdmin();  // the administrator's card with the polls open
        View()->OnEndCounting();
        View()->OnExitAdmin();
    }));  // counting ended with one ballot
    ASSERT_EQ(started.size(), 1u);

    const auto supervisor = [this](const crash::Reporter&) {
        Start();
        EnterAdmin();
        View()->OnSupervisorFunctions();
    };
    const StorageAction reset{"Reset to Pre-Election", supervisor,
                              [this](const crash::Reporter&) { View()->OnResetToPreElection(); }, {4, 6},
                              [this] { return StoredPollStatus(Internal()) == 4 && StoredPollStatus(Media()) == 4; }};
    Loop(reset, OperationsOf(reset));

    const StorageAction resetWithoutElection{"Reset to Pre-Election without an election",
                                             [this, supervisor](const crash::Reporter& reporter) {
                                                 supervisor(reporter);
                                                 answers = {IDCANCEL};
                                                 View()->OnDeleteElection();  // declined: the election closed
                                             },
                                             [this](const crash::Reporter&) { View()->OnResetToPreElection(); },
                                             {6},
                                             [] { return false; }};
    EXPECT_EQ(Joined(OperationsOf(resetWithoutElection)), "");

    const std::string media = Media();
    const StorageAction deleteElection{
        "Delete Election", supervisor,
        [this](const crash::Reporter&) {
            answers = {IDOK, IDNO};
            View()->OnDeleteElection();
        },
        {6},
        [this] { return IsPathEmpty(Media()); },
        {"All election data will be lost on " + media + ".\nContinue?",
         "Delete another election?\nIf yes, please remove the diskette and insert a blank one."}};
    Loop(deleteElection, OperationsOf(deleteElection));
}
