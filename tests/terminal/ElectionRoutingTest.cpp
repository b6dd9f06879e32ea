// Voter cards against an election opened from the medium: the ballot found
// for the card's levels and the screen it leads to.

#include <filesystem>

#include "TerminalFixture.h"
#include "election/ui/ElectionDoc.h"
#include "terminal/AdminView.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

// Feeds scripted voter cards to a terminal whose election was generated from minimal.json, and
// checks the view state each card leads to. SetUp lays out the medium before an app is created.
// The test then opens the polls through the administrator view and routes each card by filling
// reader.card and calling OnIdle.
class ElectionRoutingTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        InstallSystemFiles();
        ASSERT_EQ(GenerateDownload("tools/elections/minimal.json"), 0);
        testsupport::WriteFileBytes(work / "media" / "label.txt", "CEDAR FALLS VILLAGE HALL\n");
        SetDword(kProductKey, "MediaIsPlainFolder", 1);
    }
};

}  // namespace

TEST_F(ElectionRoutingTest, AVoterCardFindsItsBallotOnTheOpenElection) {
    TestApp& app = MakeAppOnOpenElection();
    ASSERT_TRUE(app.InitInstance(false));
    app.GetIdleDriver()->Stop();
    // The administrator screen loads the new election from the medium; Test
    // Count opens the polls.
    app.SetViewState(CCastwellApp::kAdministrator);
    // The idle driver is stopped, so these turns deliver what the administrator screen has queued
    // before OnTestCount relies on the election.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    auto* admin = dynamic_cast<CAdminView*>(app.GetMainFrame()->GetActiveView());
    ASSERT_NE(admin, nullptr);
    admin->OnTestCount();
    ASSERT_EQ(app.GetViewState(), CCastwellApp::kPollsOpen) << app.GetLastError();
    EXPECT_EQ(app.GetLanguageId(), 1);

    struct Case {
        const char* name;
        int level1, level2, level3, party;
        int endState;
    };
    const Case cases[] = {
        {"district and precinct", 1, 101, -1, -1, CCastwellApp::kInstructions},
        {"unknown precinct", 1, 999, -1, -1, CCastwellApp::kPollsOpen},
        {"unknown district", 7, 101, -1, -1, CCastwellApp::kPollsOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the terminal on the instructions, so each card has to start again
        // from open polls.
        app.SetViewState(CCastwellApp::kPollsOpen);
        reader.card = ScriptedCard{true, 0x01, "VOTER1", "9264", 0, c.party, c.level1, c.level2, c.level3, {}};
        // The reader's call count runs on through all cases, so only the difference counts: 1/999
        // finds no ballot and gives one eject, 1/101 gives none.
        const int ejects = reader.Count("EjectCard");
        EXPECT_TRUE(app.OnIdle(0));
        EXPECT_EQ(app.GetViewState(), c.endState);
        EXPECT_EQ(reader.Count("EjectCard") - ejects, c.endState == CCastwellApp::kPollsOpen ? 1 : 0);
        if (c.endState == CCastwellApp::kInstructions) {
            EXPECT_EQ(app.GetBallotId(), 1);
        }
    }
    app.GetDocument()->CloseElection();
}
