#pragma once
// An election opened the way the administrator screen opens it (a sample
// election's download on a plain folder that counts as the medium), with
// helpers that cast ballots a test can count independently, and a clock and
// version fixed for reports.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "TestSupport.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/IssueSet.h"
#include "election/ResultsAccumulator.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/ProgramVariant.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace reporttest {

namespace fs = std::filesystem;

// Thu Nov 05 2026 19:04:05 UTC: the report time of every golden report.
constexpr std::time_t kReportTime = 1793905445;
// Version 3.12 of the program.
constexpr std::uint32_t kVersionMS = (3u << 16) | 12u;

// Leaves a picture of a dialog in build/artifacts/reporting/.
inline void SavePng(QWidget& widget, const std::string& name) {
    widget.adjustSize();
    widget.show();
    QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(testsupport::ArtifactPath("reporting/" + name).string())))
        << name;
    widget.hide();
}

inline void SetSetting(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueEx(key, name, type, static_cast<const std::uint8_t*>(data), size);
    RegCloseKey(key);
}

// What the test expects the totals tables to say, counted from the ballots it cast.
struct Tally {
    std::map<std::pair<int, int>, long> votes;  // (issue, choice)
    long counted = 0;                            // ballots that count
    int writeIns = 0;
};

class OpenElection {
public:
    explicit OpenElection(const std::string& sample = "general",
                          ProgramVariant variant = ProgramVariant::Terminal)
        : m_previous(GetProgramVariant()) {
        setenv("TZ", "UTC", 1);
        tzset();
        SetProgramVariant(variant);
        const bool checkIn = variant == ProgramVariant::CheckIn;
        fs::path installed = fs::path(MARVESSA_BINARY_DIR) / "system";
        if (checkIn)
            installed /= "checkin";
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(installed / name, system / name);
        const DWORD plainFolder = 1;
        SetSetting("MediaIsPlainFolder", REG_DWORD, &plainFolder, 4);
        SetMessageBoxPresenter([this](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
        election = electiongen::LoadDescription(testsupport::SourcePath("tools/elections/" + sample + ".json").string());
        electiongen::WriteDownloadFile((media / "election.dld").string(), election, checkIn ? 5 : 3);
        testsupport::WriteFileBytes(media / "label.txt", "LABEL\n");
        doc.SetSystemFolder(system.folder());
        doc.SetMediaFolder(media.folder());
        doc.SetElectionFolder(disk.folder() + "Castwell/");
        doc.SetPrompt([this](const std::string& text, int) {
            asked.push_back(text);
            return answer;
        });
        opened = doc.OpenNewElection() == 1;
        EXPECT_TRUE(opened);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        if (opened) {
            LoadIssueInfoMap(issueInfo, *doc.GetDatabase());
            LoadBallotIssuesMap(ballotIssues, *doc.GetDatabase());
            CIssueSet issues(doc.GetDatabase());
            issues.Open();
            for (; !issues.IsEOF(); issues.MoveNext())
                if (issues.m_CanWriteIn)
                    canWriteIn[issues.m_IssueID] = true;
        }
    }
    ~OpenElection() {
        doc.CloseElection();
        SetMessageBoxPresenter({});
        SetProgramVariant(m_previous);
    }

    std::string ElectionFolder() const { return doc.GetElectionFolder(); }

    // A ballot for ballot style ballotId at the levels: ballot number i marks
    // the choice (i + issue index) mod (choices + 1) of each issue (the last
    // value leaves the issue blank, or writes a name in when it can). The
    // tally counts it unless flags keep it out.
    CBallotRecord MakeBallot(int ballotId, int l1, int l2, int l3, int i, int flags, Tally& tally,
                             const std::string& voterText = "") {
        CBallotRecord ballot;
        ballot.Init(ballotId, l1, l2, l3, 0, flags, flags ? 1000 + i : 0, voterText);
        const bool counts = !(flags & CBallotRecord::kNotCounted);
        CBallotIssues issues;
        EXPECT_TRUE(ballotIssues.Lookup(CId(ballotId), issues)) << ballotId;
        for (int index = 0; index < issues.Issues.GetSize(); ++index) {
            CIssueInfo info;
            issueInfo.Lookup(CId(issues.Issues[index].IssueID), info);
            const int choices = info.Candidates.GetSize();
            const int mark = (i + index) % (choices + 1);
            for (int c = 0; c < choices; ++c) {
                ballot.AppendVoteBit(c == mark);
                if (c == mark && counts)
                    ++tally.votes[{info.IssueID, info.Candidates[c].ConsiderationID}];
            }
            if (mark == choices && canWriteIn.count(info.IssueID)) {
                ballot.AddWriteIn("Write " + std::to_string(i) + " " + std::to_string(index), index,
                                  static_cast<std::uint8_t>(choices), 0);
                if (counts)
                    ++tally.writeIns;
            }
        }
        if (counts)
            ++tally.counted;
        return ballot;
    }

    // perBoundary ballots for every row of [Ballot Boundaries], into the
    // document's results file; every fifth is a challenged voter's, of which
    // every other one stays out of the totals.
    Tally CastSample(int perBoundary) {
        Tally tally;
        std::vector<std::tuple<int, int, int, int>> boundaries = BallotBoundaries();
        int i = 0;
        for (const auto& [ballotId, l1, l2, l3] : boundaries) {
            for (int k = 0; k < perBoundary; ++k, ++i) {
                int flags = 0;
                if (i % 5 == 4)
                    flags = (i % 10 == 4) ? 3 : 2;
                CBallotRecord ballot = MakeBallot(ballotId, l1, l2, l3, i, flags, tally,
                                                  flags ? "\"Doe\" \"Jane\" \"Q\" \"1970\" \"1 Main St\" \"Town\" \"ST\" \"12345\"" : "");
                doc.GetResultsFile()->AppendBallot(ballot);
            }
        }
        return tally;
    }

    std::vector<std::tuple<int, int, int, int>> BallotBoundaries();

    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir system, media, disk;
    CElectionDoc doc;
    electiongen::Election election;
    std::vector<std::string> boxes;
    std::vector<std::string> asked;
    int answer = IDOK;
    bool opened = false;
    CIssueInfoMap issueInfo;
    CBallotIssuesMap ballotIssues;
    std::map<int, bool> canWriteIn;

private:
    ProgramVariant m_previous;
};

}  // namespace reporttest
