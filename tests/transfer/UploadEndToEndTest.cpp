// The results upload against the simulated host: scenario files whose totals
// the host recomputes and the results accumulation writes, one connection per
// file, refusals answered by the official, and the faults of the connection.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <map>
#include <sqlite3.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "../election/QueryRows.h"
#include "TransferFixture.h"
#include "election/BallotResultsFile.h"
#include "election/ResultsAccumulator.h"
#include "election/ui/ProgressThreadDlg.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "reporting/transfer/UploadResultsDlg.h"

using namespace transfertest;

namespace {

// One ballot of a scenario: the candidates marked in each issue (indexes in
// the issue's list), its write-ins and flags.
struct ScenarioBallot {
    // The outer position is the issue and the inner numbers are candidate positions, not candidate
    // ids. An issue beyond the end of the outer list counts as unmarked.
    std::vector<std::vector<int>> marks;
    std::vector<CBallotWriteIn> writeIns;
    // Zero is an ordinary voter. 2 is an accepted challenged voter and 3 one not yet accepted, so
    // the lowest bit is what keeps a ballot out of the totals.
    int flags = 0;
};

// Written into each scenario ballot; kLevel2 also forms the middle part of the keys under which
// the totals are kept.
constexpr int kLevel1 = 1, kLevel2 = 101;

// Writes one vote bit for every candidate of every issue, marked or not. The bits carry no ids, so
// the order of the issues and candidates must be that of the host's model.
CBallotRecord MakeBallot(const ScenarioBallot& s, const std::vector<hostsim::HostIssue>& issues) {
    CBallotRecord ballot;
    // The voter's serial number and name go in only when flags is not zero; an ordinary ballot
    // carries neither.
    ballot.Init(1, kLevel1, kLevel2, -1, 0, s.flags, s.flags ? 7001 : 0, s.flags ? "\"Doe\" \"Jane\"" : "");
    for (std::size_t i = 0; i < issues.size(); ++i) {
        for (std::size_t c = 0; c < issues[i].candidateIds.size(); ++c) {
            // The conditional yields a temporary list that the reference keeps alive for this
            // pass. When marks has no entry for the issue the list is empty and all its bits are
            // written as unmarked.
            const auto& marked = i < s.marks.size() ? s.marks[i] : std::vector<int>{};
            ballot.AppendVoteBit(std::find(marked.begin(), marked.end(), static_cast<int>(c)) != marked.end());
        }
    }
    for (const CBallotWriteIn& w : s.writeIns)
        ballot.AddWriteIn(w.text, w.issueIndex, w.slot, w.line);
    return ballot;
}

// The totals a scenario must give, counted from the scenario itself.
hostsim::Totals ScenarioTotals(const std::vector<ScenarioBallot>& ballots, const std::vector<hostsim::HostIssue>& issues,
                               std::int32_t key) {
    // Counts directly from the scenario, without the results file, the host or the accumulator, so
    // it can serve as the yardstick for all three.
    hostsim::Totals t;
    for (const ScenarioBallot& b : ballots) {
        // Skips the whole ballot, including its place in the number of ballots cast. Flags 3 is
        // skipped here, while flags 2 goes on to be counted.
        if (b.flags & 1)
            continue;
        t.ballotsCast[{key, kLevel2, 1}] += 1;
        for (std::size_t i = 0; i < issues.size(); ++i) {
            int marks = 0;
            for (int c : i < b.marks.size() ? b.marks[i] : std::vector<int>{}) {
                t.candidateVotes[{key, kLevel2, issues[i].candidateIds[static_cast<std::size_t>(c)]}] += 1;
                ++marks;
            }
            for (const CBallotWriteIn& w : b.writeIns) {
                // Only the first line of a write-in counts, so a name written over two lines is
                // one vote for the issue's write-in candidate.
                if (static_cast<std::size_t>(w.issueIndex) == i && w.line == 0) {
                    t.candidateVotes[{key, kLevel2, issues[i].writeInCandidate}] += 1;
                    ++marks;
                }
            }
            hostsim::Tally& tally = t.issueTallies[{key, kLevel2, issues[i].issueId}];
            tally.timesCounted += 1;
            // An issue is either blank or undervoted, never both. With a maximum of 3, two marks
            // add 1 undervote, while no marks at all add 1 blank and no undervotes.
            if (marks == 0)
                tally.blank += 1;
            else
                tally.undervotes += issues[i].maxSelections - marks;
        }
    }
    return t;
}

// Adds ballots and a scripted upload to the terminal. Call OpenElection before WriteBallots or
// Upload, since both work with the open election's header and folders. The inherited constructor
// lets a test choose the transfer's time-out.
struct UploadFixture : TerminalFixture {
    using TerminalFixture::TerminalFixture;

    std::vector<hostsim::HostIssue> Issues() { return hostsim::ModelFromElection(election).at(1); }
    std::int32_t Key() { return hostsim::DownloadKey(election); }

    // Ballots into the terminal's own results file (both copies) or into a
    // loaded file of the election folder.
    void WriteBallots(const std::vector<ScenarioBallot>& ballots, const std::string& loadedName = {}) {
        const auto issues = Issues();
        // An empty media folder makes a loaded file a single copy in the election folder; the
        // terminal's own file is kept on the medium as well.
        CBallotResultsFile file(doc.GetElectionHeader(), doc.GetElectionFolder(),
                                loadedName.empty() ? doc.GetMediaFolder() : "");
        // The terminal's own file must already exist, made when the election was opened, while a
        // loaded file is created new under the given name.
        file.Open(loadedName.empty() ? CRedundantRecordFile::modeOpenExisting : CRedundantRecordFile::modeCreateFile,
                  loadedName);
        for (const ScenarioBallot& s : ballots) {
            CBallotRecord ballot = MakeBallot(s, issues);
            file.AppendBallot(ballot);
        }
    }

    // Runs the real dialog modally with scripted answers in place of the official. The setup runs
    // last, so a test can replace the confirmation or hook into the progress dialog before the
    // dialog starts.
    int Upload(std::function<void(CUploadResultsDlg&)> setup = {}) {
        CUploadResultsDlg dialog(doc);
        dialog.SetConfirm(confirm.Function());
        dialog.SetPrompt([this](const std::string& text, int mode) {
            prompts.push_back(text);
            // Prompts are expected in mode 1, and all of them in one upload get the same
            // promptAnswer.
            EXPECT_EQ(mode, 1);
            return promptAnswer;
        });
        if (setup)
            setup(dialog);
        return dialog.DoModal();
    }

    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        return testsupport::QueryRows(doc.GetDatabase()->Handle(), sql);
    }

    std::vector<std::string> prompts;
    int promptAnswer = IDOK;
};

// The first four ballots count and the fifth does not. Tests pick ballots from this list by
// position, so a new one belongs at the end, and the literal counts in the tests then need another
// look.
const std::vector<ScenarioBallot>& Scenario() {
    static const std::vector<ScenarioBallot> ballots = {
        {{{0}, {0, 2}, {0}}, {}, 0},
        {{{1}, {1}, {}}, {{"Ann", 1, 3, 0}, {"Lee", 1, 3, 1}}, 0},  // a write-in of two lines
        {{{}, {}, {1}}, {}, 0},
        {{{1}, {2}, {0}}, {{"Zed", 1, 3, 0}}, 2},  // an accepted challenged voter
        {{{0}, {0, 1}, {1}}, {{"Not counted", 1, 4, 0}}, 3},  // challenged, not yet accepted
    };
    return ballots;
}

}  // namespace

TEST(UploadEndToEnd, HostTotalsEqualTheScenarioAndTheAccumulatedTables) {
    UploadFixture f;
    f.OpenElection();
    f.WriteBallots(Scenario());
    // Repeats two ballots in a second file, which makes two files to send: seven ballots in all,
    // of which six count.
    f.WriteBallots({Scenario()[0], Scenario()[1]}, "VC3101 CB52001 DL1.brs");

    ASSERT_EQ(f.Upload(), IDOK);
    EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Transfer Completed"});
    EXPECT_EQ(f.confirm.operations, std::vector<std::string>{"Transfer Results"});

    // Two files, two connections, each with its own handshake and entry.
    const auto connections = f.host.Connections();
    // Stops the test here if a connection is missing, because the checks below index into the
    // list.
    ASSERT_EQ(connections.size(), 2u);
    for (const auto& c : connections) {
        EXPECT_EQ(c.request, 1);
        EXPECT_EQ(c.format, 4);
        // The comparison below takes the first eight bytes by iterator, so a shorter message has
        // to end the test first.
        ASSERT_GE(c.received.size(), 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(c.received.begin(), c.received.begin() + 8),
                  (std::vector<std::uint8_t>{0x98, 0xC0, 0x2C, 0x01, 0x01, 0, 0, 0}));
    }
    const auto entries = f.host.Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_TRUE(e.problems.empty()) << e.problems.front();
        EXPECT_TRUE(e.keysKnown);
        EXPECT_EQ(e.kind, 2);
        EXPECT_EQ(e.voteCenterId, f.election.header.voteCenterId);
    }
    // Names are compared by character code, so the capital V comes before the small e of
    // election.brs.
    EXPECT_EQ(entries[0].recordCount, 2);  // "VC3101 CB52001 DL1.brs" sorts first
    EXPECT_EQ(entries[1].recordCount, 5);

    // The challenged voter not yet accepted is sent with its voter data, and
    // counts nowhere.
    const auto& held = entries[1].ballots[4];
    EXPECT_EQ(held.flags, 3);
    EXPECT_EQ(held.voterSerial, 7001);
    EXPECT_EQ(held.voterText, "\"Doe\" \"Jane\"");
    // The scenario gives this ballot a write-in, yet the record that reaches the host carries
    // none.
    EXPECT_TRUE(held.writeIns.empty());
    // The two-line write-in is one record with its lines joined.
    ASSERT_EQ(entries[1].ballots[1].writeIns.size(), 1u);
    EXPECT_EQ(entries[1].ballots[1].writeIns[0].text, "Ann Lee");
    EXPECT_EQ(entries[1].ballots[1].writeIns[0].slot, 3);

    // The second file repeats ballots 0 and 1, so they are added once more to the expected totals.
    std::vector<ScenarioBallot> all = Scenario();
    all.push_back(Scenario()[0]);
    all.push_back(Scenario()[1]);
    const hostsim::Totals expected = ScenarioTotals(all, f.Issues(), f.Key());
    EXPECT_EQ(f.host.RecomputedTotals(), expected);

    // The tables after accumulation tell the same.
    CResultsAccumulator accumulator(*f.doc.GetDatabase(), f.doc.GetElectionHeader(), f.doc.GetElectionFolder(),
                                    [](const std::string&, int) { return IDOK; });
    // Accumulates the same files that were just uploaded. The callback answers OK to any question,
    // so nothing waits for a user.
    ASSERT_TRUE(accumulator.Accumulate());
    std::int32_t cast = 0;
    for (const auto& [key, n] : expected.ballotsCast)
        cast += n;
    EXPECT_EQ(f.Rows("SELECT SUM([BallotsCast]) FROM [Ballots Cast]")[0][0], std::to_string(cast));
    const auto issues = f.Issues();
    for (const auto& issue : issues) {
        // The counted ballots give each issue a tally, so at() finds one; a wrong key would throw
        // instead of comparing against zeros.
        const auto& tally = expected.issueTallies.at({f.Key(), kLevel2, issue.issueId});
        EXPECT_EQ(f.Rows("SELECT SUM([Total Undervotes]), SUM([Total Blankvotes]) FROM [Total Undervotes] WHERE "
                         "IssueID = " + std::to_string(issue.issueId)),
                  (std::vector<std::vector<std::string>>{{std::to_string(tally.undervotes), std::to_string(tally.blank)}}))
            << "issue " << issue.issueId;
        for (std::int32_t candidate : issue.candidateIds) {
            // A candidate without votes has no entry in the expected map. COALESCE does the same
            // for the query, where SUM over no rows gives NULL.
            const auto found = expected.candidateVotes.find({f.Key(), kLevel2, candidate});
            const int votes = found == expected.candidateVotes.end() ? 0 : found->second;
            // The vote table knows a candidate only by issue and consideration, so the join to
            // Consideration is needed to reach the candidate's id.
            EXPECT_EQ(f.Rows("SELECT COALESCE(SUM(t.[Total Votes]), 0) FROM [Total Votes] t JOIN [Consideration] c ON "
                             "c.IssueID = t.IssueID AND c.ConsiderationID = t.ConsiderationID WHERE c.CandidateId = " +
                             std::to_string(candidate))[0][0],
                      std::to_string(votes))
                << "candidate " << candidate;
        }
        // An issue with -1 takes no write-ins and is skipped. The second issue must have three
        // rows: the two-line name once from each file, and the accepted challenged voter's.
        if (issue.writeInCandidate != -1) {
            EXPECT_EQ(f.Rows("SELECT COUNT(*) FROM [WriteIn] WHERE IssueID = " + std::to_string(issue.issueId))[0][0],
                      std::to_string(expected.candidateVotes.at({f.Key(), kLevel2, issue.writeInCandidate})));
        }
    }
    f.host.WriteLog(testsupport::ArtifactPath("hostsim-upload.log").string());
    const auto& sent = connections[0].sent;
    // Saves what the host sent on the first connection, with one byte of value 1 in front, as a
    // seed for the transfer fuzzing.
    testsupport::SaveFuzzSeed("transfer", "upload", std::string(1, '\1') + std::string(sent.begin(), sent.end()));
}

TEST(UploadEndToEnd, UploadNeverWritesTheSettingsAndLocalNetworkNeverDials) {
    UploadFixture f;
    f.OpenElection();
    f.WriteBallots({Scenario()[0]});
    // A stand-in dialler that would leave a mark if it ever ran.
    SetSetting(kProductKey, "PppCommand", "/nonexistent/pppd");
    // The setup puts in its own confirmation, so the fixture's script is never asked, which the
    // empty operations list confirms below.
    ASSERT_EQ(f.Upload([](CUploadResultsDlg& d) {
                  // The official changes the connection for this upload only.
                  d.SetConfirm([](CTransferParams& p, const std::string&) {
                      // Loading creates the settings key, so "<missing>" in the checks below means
                      // that no value was written, not that the key is absent.
                      LoadTransferParams(p);
                      p.UserName = "changed";
                      return IDOK;
                  });
              }),
              IDOK);
    ASSERT_EQ(f.confirm.operations.size(), 0u);
    EXPECT_EQ(GetSetting(kTransferParamsKey, "UserName"), "<missing>");
    EXPECT_EQ(GetSetting(kTransferParamsKey, "Host"), "<missing>");
    EXPECT_EQ(GetSetting(kTransferParamsKey, "Password"), "<missing>");
    EXPECT_EQ(f.host.Entries().size(), 1u);
}

TEST(UploadEndToEnd, ParametersComeFromTheElectionRowAndTheSettingsFillTheGaps) {
    UploadFixture f;
    f.OpenElection();
    SetSetting(kTransferParamsKey, "Host", "10.0.0.9");
    SetSetting(kTransferParamsKey, "UserName", "registry-user");
    CUploadResultsDlg dialog(f.doc);
    // Params gives the upload's starting values without showing the dialog. The settings hold a
    // different host and user, so a value taken from the wrong place would be seen at once.
    CTransferParams params = dialog.Params();
    EXPECT_EQ(params.source, CTransferParams::kFromElection);
    EXPECT_EQ(params.Host, "127.0.0.1");
    EXPECT_EQ(params.Phone, "555-0100");
    EXPECT_EQ(params.UserName, "cedarfalls01");
    // The password is kept protected in the database and opened in memory.
    EXPECT_EQ(params.Password, "vh-2026-cf");
    EXPECT_NE(f.Rows("SELECT [PPPPassword] FROM [Election]")[0][0], "vh-2026-cf");
    LoadTransferParams(params);
    EXPECT_EQ(params.Host, "127.0.0.1");  // the row's value stands
    // No type is stored and no modem is registered, so the gap is filled with the local network.
    EXPECT_EQ(params.TypeName, kLocalAreaNetwork);
}

TEST(UploadEndToEnd, RefusalsOfHeaderOrTotalsAskTheOfficial) {
    struct Case {
        const char* name;
        std::string step;
        // Counted from zero in the order the files are sent: 0 is the loaded file and 1 is
        // election.brs.
        int connection;
        std::vector<int> answers;
        int result;
        std::vector<std::string> boxes;
        // Counts the entries whose totals reached the host. A refusal of the totals comes after
        // they arrive, so that entry is included; a refused header leaves its entry out.
        std::size_t entriesWithTotals;
    };
    // The same text is expected for election.brs in the last case, so the numbers in it cannot
    // come from the file's name.
    const std::string question0 = "Error sending VC 3101 MC 52001\nNot today\nContinue with rest of upload?";
    const std::vector<Case> cases = {
        {"header refused, Yes: the next file follows", "header", 0, {IDYES}, IDOK,
         {question0, "Transfer Completed"}, 1},
        {"totals refused, Yes: the next file follows", "totals", 0, {IDYES}, IDOK,
         {question0, "Transfer Completed"}, 2},
        {"header refused, No: nothing more is sent", "header", 0, {IDNO}, IDCANCEL,
         {question0, "Transfer Failed"}, 0},
        {"totals refused, No", "totals", 0, {IDNO}, IDCANCEL, {question0, "Transfer Failed"}, 1},
        {"the last entry refused, Yes: still completed", "totals", 1, {IDYES}, IDOK,
         {question0, "Transfer Completed"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f;
        f.OpenElection();
        f.WriteBallots({Scenario()[0]});
        f.WriteBallots({Scenario()[2]}, "VC3101 CB52001 DL1.brs");
        f.host.SetFaults({{c.connection, c.step, {hostsim::Fault::Action::Refuse, "Not today", 0, 0}}});
        f.boxes.answers.assign(c.answers.begin(), c.answers.end());
        // One OK only. After No the dialog shows "Transfer Failed" and returns to the
        // confirmation, where the second answer is Cancel and gives IDCANCEL.
        f.confirm.attempts = 1;
        EXPECT_EQ(f.Upload(), c.result);
        EXPECT_EQ(f.boxes.Texts(), c.boxes);
        const auto entries = f.host.Entries();
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.totalsReceived; }),
                  static_cast<long>(c.entriesWithTotals));
        // Each file has a connection of its own, so Yes leads to a second one even after a
        // refusal, and No stops at the first.
        EXPECT_EQ(f.host.Connections().size(), c.answers[0] == IDYES ? 2u : 1u);
    }
}

// Unlike a refused header or refused totals, these faults ask no question: the error is shown,
// then "Transfer Failed", and the confirmation comes back. An empty error marks the case that must
// succeed.
TEST(UploadEndToEnd, FailuresShowTheirTextThenTransferFailed) {
    using A = hostsim::Fault::Action;
    struct Case {
        const char* name;
        std::vector<hostsim::ScriptedFault> faults;
        int timeoutMs;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"handshake refused", {{0, "handshake", {A::Refuse, "Election closed", 0, 0}}}, 5000, "Election closed"},
        {"first message refused", {{0, "request", {A::Refuse, "Busy", 0, 0}}}, 5000, "Busy"},
        {"cut in the header's ack", {{0, "header", {A::Cut, "", 2, 0}}}, 5000, "Failed read"},
        {"silence under a short time-out", {{0, "handshake", {A::Withhold, "", 0, 0}}}, 150, "Timeout"},
        {"a slow but complete answer is no fault", {{0, "totals", {A::Trickle, "", 0, 2}}}, 5000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture stores the time-out as a setting before any dialog exists. The silent case
        // uses 150 ms, so it ends quickly.
        UploadFixture f(c.timeoutMs);
        f.OpenElection();
        f.WriteBallots({Scenario()[0]});
        f.host.SetFaults(c.faults);
        const int result = f.Upload();
        if (c.error.empty()) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"Transfer Completed"});
            continue;
        }
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{c.error, "Transfer Failed"}));
        ASSERT_EQ(f.confirm.operations.size(), 2u);  // back to the confirmation, which the official cancels
    }
}

TEST(UploadEndToEnd, AbortEndsAWaitAtOnce) {
    // The time-out is 20 seconds, so finishing in under 5 can only be the work of Abort.
    UploadFixture f(20000);
    f.OpenElection();
    f.WriteBallots({Scenario()[0]});
    f.host.SetFaults({{0, "handshake", {hostsim::Fault::Action::Withhold, "", 0, 0}}});
    const auto start = std::chrono::steady_clock::now();
    f.Upload([&f](CUploadResultsDlg& d) {
        d.SetProgressShown([&f](CProgressThreadDlg& dialog) {
            // Once the host holds the connection, the worker waits for its answer.
            auto* poll = new QTimer(&dialog);
            // The timer belongs to the progress dialog and is deleted with it. It checks every 10
            // ms on the dialog's own thread, so the dialog can be used directly.
            QObject::connect(poll, &QTimer::timeout, &dialog, [&f, &dialog, poll] {
                if (f.host.ConnectionCount() == 0)
                    return;
                // Stopped before anything else, so a later tick cannot press Abort a second time.
                poll->stop();
                // The progress dialog while the host keeps silent.
                dialog.grab().save(
                    QString::fromStdString(testsupport::ArtifactPath("dialog-504-transfer-progress.png").string()));
                dialog.OnAbort();
            });
            poll->start(10);
        });
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{"Aborted", "Transfer Failed"}));
}

TEST(UploadEndToEnd, HostsThatCannotBeReached) {
    // A port where nothing listens.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the system picks a free one. getsockname then tells which it
    // was, in network byte order. The socket never listens and is closed before the transfer tries
    // to connect.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    const DWORD closedPort = ntohs(address.sin_port);
    close(probe);

    struct Case {
        const char* name;
        std::string host;
        std::string error;
    };
    // The first case fails at connecting and the second already at the name, as names under
    // .invalid are reserved and do not resolve.
    const std::vector<Case> cases = {
        {"closed port", "127.0.0.1", "Connection refused"},
        {"unknown name", "no-such-host.invalid", "Couldn't Find Host - 11001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f;
        f.OpenElection();
        f.WriteBallots({Scenario()[0]});
        // Must follow the fixture's construction, which stores the simulated host's own port under
        // the same name.
        SetSetting(kProductKey, "TransferPort", closedPort);
        int calls = 0;
        f.Upload([&](CUploadResultsDlg& d) {
            d.SetConfirm([&](CTransferParams& p, const std::string&) {
                p.Host = c.host;
                p.TypeName = kLocalAreaNetwork;
                // The first call accepts and the next cancels, so there is one attempt and then an
                // end. Without the Cancel the dialog would keep coming back.
                return (calls++ % 2) == 0 ? IDOK : IDCANCEL;
            });
        });
        EXPECT_EQ(f.boxes.Texts(), (std::vector<std::string>{c.error, "Transfer Failed"}));
        EXPECT_TRUE(f.host.Connections().empty());
    }
}

TEST(UploadEndToEnd, NothingToSendAndFailedFiles) {
    struct Case {
        const char* name;
        bool damagedFile;
        int answer;
        std::vector<std::string> boxes;
        std::size_t entries;
    };
    const std::vector<Case> cases = {
        {"only an empty folder", false, IDOK, {"No results loaded to transfer", "Transfer Failed"}, 0},
        {"a file that cannot be read, OK: the rest is sent", true, IDOK, {"Transfer Completed"}, 1},
        {"a file that cannot be read, Cancel: nothing is sent", true, IDCANCEL, {"Transfer Failed"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f;
        f.OpenElection();
        // Opening the election leaves this file in the folder. Without removing it there would be
        // something to send in every case.
        fs::remove(fs::path(f.doc.GetElectionFolder()) / "election.brs");
        if (c.damagedFile) {
            f.WriteBallots({Scenario()[0]}, "VC1 CB1 DL1.brs");
            // This name sorts before the good file's, so the damaged file is met first. Cancel
            // then ends the upload before anything is sent, while OK skips it and sends one entry.
            testsupport::WriteFileBytes(fs::path(f.doc.GetElectionFolder()) / "VC0 CB0 DL0.brs", "not a results file");
        }
        f.promptAnswer = c.answer;
        f.Upload();
        EXPECT_EQ(f.boxes.Texts(), c.boxes);
        EXPECT_EQ(f.host.Entries().size(), c.entries);
        EXPECT_EQ(f.prompts.size(), c.damagedFile ? 1u : 0u);
        if (!f.prompts.empty()) {
            // Only the start of the prompt is compared, because the error text that follows
            // depends on how the reading failed.
            EXPECT_EQ(f.prompts[0].rfind("Failed to accumulate results from file VC0 CB0 DL0.brs\nError: ", 0), 0u)
                << f.prompts[0];
        }
    }
}

// The check-in station takes only names of the exact loaded form. Left out are the capital
// extension, the missing DL part, the letter in place of a number, the leading zero, the added
// .bak and election.brs. The terminal takes every name that ends in .brs, in either case.
TEST(UploadEndToEnd, CheckInStationUploadsTheLoadedTerminalsFiles) {
    testsupport::TempDir folder;
    for (const char* name : {"VC12 CB3 DL1.brs", "VC7 CB1 DL2.BRS", "election.brs", "VC1 CB2.brs", "VCx CB1 DL1.brs",
                             "VC1 CB2 DL3.brs.bak", "VC01 CB2 DL3.brs"})
        testsupport::WriteFileBytes(folder / name, "x");
    // The variant is shared by the whole program, so it is put back for the tests that follow. The
    // checks between use EXPECT, which carries on after a failure and still reaches the restore.
    const ProgramVariant previous = GetProgramVariant();
    SetProgramVariant(ProgramVariant::CheckIn);
    EXPECT_EQ(ListUploadFiles(folder.folder()), std::vector<std::string>{"VC12 CB3 DL1.brs"});
    SetProgramVariant(ProgramVariant::Terminal);
    // A blank sorts before a digit, so "VC1 CB2" comes ahead of "VC12", and small letters come
    // after capitals.
    EXPECT_EQ(ListUploadFiles(folder.folder()),
              (std::vector<std::string>{"VC01 CB2 DL3.brs", "VC1 CB2.brs", "VC12 CB3 DL1.brs", "VC7 CB1 DL2.BRS",
                                        "VCx CB1 DL1.brs", "election.brs"}));
    SetProgramVariant(previous);
}

TEST(UploadEndToEnd, OverAModemTheTransferDialsFirstAndHangsUpAfter) {
    struct Case {
        const char* name;
        std::string status;  // the stand-in dialler's exit status
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"the link comes up", "0", {"Transfer Completed"}},
        {"the modem cannot dial", "8", {"RAS Failed - The modem could not dial the host", "Transfer Failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f;
        f.OpenElection();
        f.WriteBallots({Scenario()[0]});
        // Created after the fixture, because its constructor writes its commands and folders into
        // the fixture's registry.
        StandInDialler dialler;
        // The script reads this file after it has run the connect command, so the dialling is
        // recorded in the failing case too.
        testsupport::WriteFileBytes(dialler.dir / "status", c.status + "\n");
        SetSetting(std::string(kProductKey) + "\\Modems", "Acme Fax", "/dev/ttyUSB0");
        f.Upload([](CUploadResultsDlg& d) {
            d.SetConfirm([calls = 0](CTransferParams& p, const std::string&) mutable {
                LoadTransferParams(p);
                EXPECT_EQ(p.TypeName, "Acme Fax");  // the first modem, as nothing chose another
                // The counter lives inside the lambda, which is why it is mutable. The failing
                // case needs the second answer, Cancel, to leave the confirmation.
                return calls++ == 0 ? IDOK : IDCANCEL;
            });
        });
        EXPECT_EQ(f.boxes.Texts(), c.boxes);
        // The entry was written from the election's phone number; the password
        // went only into the secrets file, which is gone again.
        EXPECT_EQ(dialler.DialCommand(), "ATDT555-0100");
        EXPECT_EQ(dialler.Read("args"), "call\nOrvelHOST\nupdetach\n");
        // The script notes the mode while the secrets file still exists; only its owner may read
        // or write it.
        EXPECT_EQ(dialler.Read("secret-mode"), "600\n");
        EXPECT_EQ(dialler.Read("secret-text"), "user \"cedarfalls01\"\npassword \"vh-2026-cf\"\n");
        // Checked in both cases: the secrets file has to go after a failed dial as well as after a
        // completed transfer.
        EXPECT_FALSE(fs::exists(fs::path(dialler.peers) / "OrvelHOST.secret"));
        // The host is contacted only once the link is up, so a failed dial leaves it without an
        // entry.
        EXPECT_EQ(f.host.Entries().size(), c.status == "0" ? 1u : 0u);
    }
}
