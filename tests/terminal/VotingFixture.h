#pragma once
// A terminal with a sample election opened from a plain-folder medium, the
// polls open and, on request, a voter's card read on the scripted reader
// (the instruction screen). Reads back what a ballot left behind: both
// copies of the results file, the audit log, the protected counter.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AuditEntries.h"
#include "TerminalFixture.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/CastwellTextSet.h"
#include "election/ElectionInfo.h"
#include "election/ui/ElectionDoc.h"
#include "platform/DaoDatabase.h"
#include "StandIns.h"

namespace terminaltest {

class VotingTest : public TerminalTest {
protected:
    // The election description the medium's download is made from (a path
    // in the source tree).
    virtual const char* Sample() const { return "tools/elections/minimal.json"; }

    void SetUp() override {
        voterScreens = true;
        TerminalTest::SetUp();
        InstallSystemFiles();
        ASSERT_EQ(GenerateDownload(Sample()), 0);
        testsupport::WriteFileBytes(work / "media" / "label.txt", "CEDAR FALLS VILLAGE HALL\n");
        SetDword(kProductKey, "MediaIsPlainFolder", 1);
    }

    // A started terminal with the election open and the polls open (state 1).
    TestApp& PollsOpen() {
        TestApp& started = MakeAppOnOpenElection();
        EXPECT_TRUE(started.InitInstance(false));
        started.GetIdleDriver()->Stop();
        started.GetMainFrame()->resize(1024, 768);
        OpenElectionFromMedium();
        EXPECT_EQ(started.GetViewState(), CCastwellApp::kPollsOpen) << started.GetLastError();
        return started;
    }

    // The election on the medium opened (new or existing) and the polls-open
    // screen shown in its default language, as the administrator screen leaves
    // the terminal when it opens the polls.
    void OpenElectionFromMedium() {
        CElectionDoc& doc = Doc();
        if (!doc.IsElectionOpen()) {
            const int opened = doc.IsBrsOnMedia() ? doc.OpenExistingElection() : doc.OpenNewElection();
            ASSERT_EQ(opened, 1) << app->GetLastError();
        }
        if (CElectionInfo* info = doc.GetElectionInfo())
            app->SetLanguageId(info->GetDefaultLanguageId());
        app->SetViewState(CCastwellApp::kPollsOpen);
    }

    // A voter's card for the sample's only precinct.
    static ScriptedCard VoterCard(int type, const std::string& id = "000123") {
        ScriptedCard card{true, type, id, "9264", 0, -1, 1, 101, -1, {}};
        if (type & 0x10)
            card.registration = {"DOE", "JANE", "Q", "1970", "12 ELM ST", "CEDAR FALLS", "IA", "50613"};
        return card;
    }

    // Inserts the card and runs the idle turn that reads it.
    void Insert(const ScriptedCard& card) {
        reader.card = card;
        app->OnIdle(0);
    }

    CElectionDoc& Doc() { return *app->GetDocument(); }

    // The screen texts of a language (the voter's when none is given).
    std::unique_ptr<CCastwellTextSet> Texts(int language = -1) {
        auto texts = std::make_unique<CCastwellTextSet>(Doc().GetDatabase());
        texts->m_LanguageIDParam = static_cast<std::int16_t>(language < 0 ? app->GetLanguageId() : language);
        texts->Open();
        EXPECT_FALSE(texts->IsEOF());
        return texts;
    }

    // The ballots of one copy of the results file, read on their own.
    std::vector<CBallotRecord> BallotsIn(const std::string& folder) {
        CBallotResultsFile file(Doc().GetElectionHeader(), folder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        std::vector<CBallotRecord> ballots(static_cast<std::size_t>(file.GetHeader().recordCount));
        for (std::size_t n = 0; n < ballots.size(); ++n)
            file.ReadBallot(static_cast<int>(n + 1), ballots[n], CRedundantRecordFile::mainCopy);
        return ballots;
    }
    std::vector<CBallotRecord> MainBallots() { return BallotsIn(Doc().GetElectionFolder()); }
    std::vector<CBallotRecord> MediumBallots() { return BallotsIn(Doc().GetMediaFolder()); }

    // Every audit entry's text (the time cut off).
    std::vector<std::string> AuditTexts() {
        return testsupport::AuditEntryTexts(Doc().GetElectionHeader(), Doc().GetElectionFolder());
    }

    bool AuditHas(const std::string& text) {
        for (const std::string& entry : AuditTexts()) {
            if (entry == text)
                return true;
        }
        return false;
    }

    DWORD Counter() {
        const auto value = GetValue(kTerminalKey, "ProtCounter");
        if (value.second.size() != 4)
            return 0xFFFFFFFF;
        return DWORD(value.second[0]) | DWORD(value.second[1]) << 8 | DWORD(value.second[2]) << 16 |
               DWORD(value.second[3]) << 24;
    }
};

}  // namespace terminaltest
