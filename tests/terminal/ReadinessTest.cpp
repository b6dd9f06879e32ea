// Readiness testing: the write-in entry a touch on a ballot starts, the
// ballot list dialog, the session's loop and the test dialog's failures.

#include <QListWidget>
#include <QPainter>

#include "OpenElectionFixture.h"
#include "ballot/Ballot.h"
#include "ballot/BallotLayout.h"
#include "ballot/Consideration.h"
#include "ballot/ConsiderationBlock.h"
#include "ballot/Issue.h"
#include "ballot/StateText.h"
#include "ballot/style/StyleSheet.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/CastwellTextSet.h"
#include "terminal/AdminView.h"
#include "terminal/BallotSelectDlg.h"
#include "terminal/BallotTestDlg.h"
#include "terminal/BallotTouch.h"
#include "terminal/BallotView.h"
#include "terminal/ReadinessTesting.h"

using namespace terminaltest;

namespace {

// Stacks every issue's choices down the page, on page 0, without a navigation bar.
class StackedChoices : public CBallotLayout {
public:
    // Puts the title at y and each choice under the one before it, adding the height each choice's
    // Layout returns. All issues share page 0 and column 0, so a choice's rectangle can be touched
    // without turning pages.
    void Layout(CBallot& ballot, QPainter& painter, const RECT& client) override {
        int y = client.top;
        for (int g = 0; g < ballot.GetGroupCount(); ++g) {
            for (int i = 0; i < ballot.GetGroup(g)->GetIssueCount(); ++i) {
                CIssue& issue = *ballot.GetIssue(g, i);
                issue.page = 0;
                issue.startColumn = issue.endColumn = 0;
                // The title starts one unit high and Fit sets its real height, so y has to be read
                // back from rect.bottom and not worked out from the rectangle set here.
                issue.title->SetRect(client.left, y, client.right, y + 1);
                issue.title->Fit();
                y = issue.title->rect.bottom;
                for (int p = 0; p < issue.GetConsiderationCount(); ++p)
                    y += issue.GetConsideration(p)->Layout(painter, 0, client.left, y, client.Width());
                issue.endY = y;
            }
        }
    }
};

// Stands in for the screen: capture calls do nothing and repaint requests are collected, so a test
// can see that a touch asked for one. The client area has the same 800 by 2000 size as the ballot
// BuildBallot makes.
struct ShownWindow : CBallotWindow {
    void InvalidateRect(const QRect& rect, bool) override { invalidated.push_back(rect); }
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override { return {0, 0, 800, 2000}; }
    std::vector<QRect> invalidated;
};

class ReadinessTest : public OpenElectionTest {
protected:
    // A ballot over the open election's style: a plain choice, a write-in of
    // `lines` lines.
    void BuildBallot(int lines) {
        // Each call replaces the ballot of the call before, which lets a test loop over cases with
        // different numbers of lines. An election must be open, since the style comes from the
        // document's style sheet.
        ballot = std::make_unique<CBallot>(&window, &app->GetDocument()->GetStyleSheet()->m_ballotStyle,
                                           RECT{0, 0, 800, 2000}, "", "");
        // The engine goes in before the window is attached and before anything asks for a
        // rectangle; ChoicePoint is only meaningful for a choice that has been laid out.
        ballot->SetLayoutEngine(&layout);
        const int group = ballot->AddIssueGroup("", "", "");
        const int issue = ballot->AddIssue(group, "Trustee", "", "", "", 0, 2, 0);
        const int plain = ballot->AddConsideration(group, issue, false, 0, "", "", "");
        ballot->AddConsiderationElement(group, issue, plain, "Ruth Abernathy", "");
        const int writeIn = ballot->AddConsideration(group, issue, true, 1, "", "", "");
        // Each line starts with the blank text made from the wrapper. The same call gives the
        // expected text later, when a line must be shown as blank again.
        for (int line = 0; line < lines; ++line)
            ballot->AddConsiderationElement(group, issue, writeIn, CElectionDoc::WriteInLineText(Texts().m_BF_WriteInWrapper), "");
        ballot->AttachWindow(&window);
        // A plain pointer into the ballot's tree: it is valid until the next BuildBallot or until
        // TearDown drops the ballot.
        choice = ballot->GetConsideration(group, issue, writeIn);
    }

    // Opens the texts of language 1 on first use and keeps them open for the rest of the test. The
    // language parameter has to be set before Open, and the document's database must already be
    // there.
    CCastwellTextSet& Texts() {
        if (!texts) {
            texts = std::make_unique<CCastwellTextSet>(app->GetDocument()->GetDatabase());
            texts->m_LanguageIDParam = 1;
            texts->Open();
        }
        return *texts;
    }

    QPoint ChoicePoint() const { return choice->rect.ToQRect().center(); }
    std::string LineShown(int line) const { return choice->lines[static_cast<std::size_t>(line)]->text->text; }

    // The text set works on the document's database and the ballot on its style sheet, so both are
    // let go before the base class takes the election down.
    void TearDown() override {
        if (texts)
            texts->Close();
        texts.reset();
        ballot.reset();
        OpenElectionTest::TearDown();
    }

    // The ballot holds pointers to the layout and the window. Both are declared ahead of it, so
    // they outlive it even when the members are destroyed without TearDown having reset it.
    StackedChoices layout;
    ShownWindow window;
    std::unique_ptr<CBallot> ballot;
    CConsideration* choice = nullptr;
    std::unique_ptr<CCastwellTextSet> texts;
};

// What one write-in dialog gives back. The name is put into the dialog whatever the result is, so
// a cancelled dialog can carry text, which must then be ignored.
struct Answer {
    int result;
    std::string name;
};

// The answers are used up one per dialog. The headings list has one entry per dialog shown, so
// comparing it checks the number of prompts as well as their words.
struct WriteInCase {
    const char* name;
    int lines;
    bool touchTwice;  // a second touch on the marked write-in
    std::vector<Answer> answers;
    // Expected:
    std::vector<std::string> headings;
    int state;
    std::vector<std::string> values;
    CBallotTouch::Result result;
};

}  // namespace

TEST_F(ReadinessTest, AWriteInTouchAsksForEachLine) {
    PollsOpen(Sketch({"en"}));
    const std::string h1 = "Write-in candidate";
    // Only a write-in with several lines numbers its headings, counting from 1; with one line the
    // heading stands alone.
    auto h2 = [](int n) { return "Write-in candidate, line " + std::to_string(n); };
    // Leaving any line unnamed takes back the whole entry: with "Ann" on line one and nothing on
    // line two, the third line is not asked for, the mark goes to 0 and the first line is blank
    // again. A dialog that fails with -1 differs from a cancelled one: the mark stays at 1 over
    // blank lines, and the result tells the caller.
    const WriteInCase cases[] = {
        {"one line", 1, false, {{IDOK, "Ann Lee"}}, {h1}, 1, {"Ann Lee"}, CBallotTouch::kDone},
        {"three lines", 3, false, {{IDOK, "Ann"}, {IDOK, "Lee"}, {IDOK, "Jr"}}, {h2(1), h2(2), h2(3)}, 1,
         {"Ann", "Lee", "Jr"}, CBallotTouch::kDone},
        {"an empty name on the second line takes the mark away", 3, false, {{IDOK, "Ann"}, {IDOK, ""}},
         {h2(1), h2(2)}, 0, {"", "", ""}, CBallotTouch::kDone},
        {"Escape on the first line takes the mark away", 2, false, {{IDCANCEL, "x"}, {IDOK, "Lee"}}, {h2(1)}, 0,
         {"", ""}, CBallotTouch::kDone},
        {"a failed dialog", 2, false, {{-1, ""}}, {h2(1)}, 1, {"", ""}, CBallotTouch::kWriteInFailed},
        {"a second touch unmarks and blanks without asking", 2, true, {{IDOK, "Ann"}, {IDOK, "Lee"}}, {h2(1), h2(2)},
         0, {"", ""}, CBallotTouch::kDone},
    };
    for (const WriteInCase& c : cases) {
        SCOPED_TRACE(c.name);
        BuildBallot(c.lines);
        CBallotTouch touch(*app->GetDocument(), window, nullptr);
        std::vector<std::string> headings;
        std::size_t next = 0;
        // The runner takes the place of the modal dialog, so the whole entry runs inside
        // OnTouchDown without an event loop. It is called once for each line asked for.
        touch.SetWriteInRunner([&](CWriteInDlg& dialog) -> int {
            headings.push_back(WordsOf(dialog.m_heading));
            EXPECT_EQ(dialog.m_upperKeyCaption, Texts().m_WID_BackSpaceText);
            EXPECT_EQ(dialog.m_bottomKeyCaption, Texts().m_WID_SpaceText);
            // Each line's dialog starts empty; the name typed for the line before is not carried
            // over.
            EXPECT_EQ(dialog.m_typedName, "");
            // A prompt beyond the planned answers is cancelled, which keeps the index in range.
            // Its heading is already recorded, so the comparison below still fails.
            if (next >= c.answers.size())
                return IDCANCEL;
            dialog.m_typedName = c.answers[next].name;
            return c.answers[next++].result;
        });
        CBallotTouch::Result result = touch.OnTouchDown(*ballot, ChoicePoint(), 1);
        // The second result replaces the first, but the headings go on adding up over both
        // touches. Two headings for a two-line write-in therefore show that the second touch asked
        // nothing.
        if (c.touchTwice)
            result = touch.OnTouchDown(*ballot, ChoicePoint(), 1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(choice->GetState(), c.state);
        for (int line = 0; line < c.lines; ++line) {
            SCOPED_TRACE(line);
            EXPECT_EQ(choice->GetWriteInValue(line), c.values[static_cast<std::size_t>(line)]);
            const std::string& value = c.values[static_cast<std::size_t>(line)];
            // The shown text is checked apart from the stored value: a blank line must show the
            // wrapper's blank form again, and a filled one the wrapper around the name.
            EXPECT_EQ(LineShown(line), value.empty() ? CElectionDoc::WriteInLineText(Texts().m_BF_WriteInWrapper)
                                                     : CBallotView::WriteInLineText(Texts().m_BF_WriteInWrapper, value));
        }
        EXPECT_FALSE(window.invalidated.empty());
    }
}

// One dialog object goes through two passes, as in a session. The second OnInitDialog must bring
// back row 2 from the first pass, but put the language back from 2 to 1.
TEST_F(ReadinessTest, TheBallotListKeepsTheTestedBallotAndResetsTheLanguage) {
    PollsOpen(Sketch({"en", "es"}, 3));
    CBallotSelectDlg select(app->GetDocument());
    ASSERT_TRUE(select.OnInitDialog());
    // Before OnOK has run no ballot is chosen, and -1 says so.
    EXPECT_EQ(select.m_selectedBallotId, -1);
    ASSERT_EQ(select.List()->count(), 3);
    EXPECT_EQ(select.List()->item(0)->text(), "Ballot 1");
    EXPECT_EQ(select.List()->currentRow(), 0);
    EXPECT_EQ(select.LanguageText(), "Current Language is English");
    EXPECT_TRUE(select.grab().save(QString::fromStdString(testsupport::ArtifactPath("terminal/ballot-select-dialog.png").string())));

    // Select Language: the second language.
    AnswerModal(IDOK, [](QWidget* modal) {
        // Rows count from 0 and ids here from 1, so row 1 is language 2. This answer is set up
        // before OnSelectLanguage is called, because that call does not return until its dialog is
        // closed.
        if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(modal, 1047)))
            list->setCurrentRow(1);
    });
    select.OnSelectLanguage();
    EXPECT_EQ(select.m_languageId, 2);
    // The two escaped bytes are one letter in UTF-8. The expected text is converted because the
    // label is compared in the ANSI code page.
    EXPECT_EQ(select.LanguageText(), AnsiFromUtf8ForTest("Current Language is Espa\xc3\xb1ol"));

    // OnOK takes the ballot from the current row: row 2 of the three is ballot 3, and the row is
    // kept as m_selectedIndex for the next pass.
    select.List()->setCurrentRow(2);
    select.OnOK();
    EXPECT_EQ(select.m_selectedBallotId, 3);
    EXPECT_EQ(select.m_languageId, 2);
    EXPECT_EQ(select.m_selectedIndex, 2);

    // The next pass: the ballot tested stays selected, the language is the default again.
    ASSERT_TRUE(select.OnInitDialog());
    EXPECT_EQ(select.List()->currentRow(), 2);
    EXPECT_EQ(select.m_languageId, 1);
    EXPECT_EQ(select.LanguageText(), "Current Language is English");
}

// Without an open election OnInitDialog returns false after one message box, and the cause is
// joined to the dialog's own opening words.
TEST_F(ReadinessTest, TheBallotListReportsAnElectionItCannotRead) {
    Started();
    CBallotSelectDlg select(app->GetDocument());  // no election open
    EXPECT_FALSE(select.OnInitDialog());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error initializing ballot select dialog: Internal Error");
}

// The session alternates between the list and the test dialog. IDOK counts a finished ballot,
// IDCANCEL goes back to the list without counting, and IDABORT ends the session. With IDOK,
// IDABORT, IDOK the list is shown twice, one ballot counts and the third result is not used.
TEST_F(ReadinessTest, TheSessionRunsUntilDoneOrAFatalError) {
    PollsOpen(Sketch({"en", "es"}, 3));
    struct Case {
        const char* name;
        std::vector<int> testResults;  // of the test dialogs, in turn; then Done
        int selects;                   // list dialogs shown
        int finished;
    };
    const Case cases[] = {
        {"Done at once", {}, 1, 0},
        {"two ballots tested", {IDOK, IDOK}, 3, 2},
        {"a ballot that cannot be built", {IDCANCEL, IDOK}, 3, 1},
        {"a fatal error ends the session", {IDOK, IDABORT, IDOK}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReadinessTesting session(app->GetDocument(), app->GetMainFrame());
        int selects = 0;
        std::size_t tests = 0;
        std::vector<int> indexesSeen;
        session.SetSelectRunner([&](CBallotSelectDlg& dialog) -> int {
            ++selects;
            // The runner has to initialize the dialog itself, since no DoModal runs. This is also
            // where the session's remembered row shows up again and the language goes back to the
            // default.
            EXPECT_TRUE(dialog.OnInitDialog());
            indexesSeen.push_back(dialog.List()->currentRow());
            // Done is answered once the planned results are used up. The limit on selects ends the
            // loop even if the session keeps asking for the list without starting a test.
            if (tests >= c.testResults.size() || selects > 5)
                return IDCANCEL;
            // The counter moves only in the test runner, so the list and the test that follows it
            // see the same value: with tests at 1, row 1 is picked here and ballot 2 is expected
            // there.
            dialog.List()->setCurrentRow(static_cast<int>(tests % 3));
            dialog.OnOK();
            return IDOK;
        });
        session.SetTestRunner([&](int ballotId, int languageId, CElectionDoc*, QWidget*) -> int {
            EXPECT_EQ(ballotId, static_cast<int>(tests % 3) + 1);
            EXPECT_EQ(languageId, 1);
            return c.testResults[tests++];
        });
        EXPECT_EQ(session.Run(), c.finished);
        EXPECT_EQ(selects, c.selects);
        // The row seen when the list opens for the time i must be the one picked in the round
        // before. The first opening has no round before it, so the loop starts at 1.
        for (std::size_t i = 1; i < indexesSeen.size(); ++i)
            EXPECT_EQ(indexesSeen[i], static_cast<int>((i - 1) % 3));  // the last one tested
    }
}

// Contests enough for several pages, a write-in among them.
std::string ManyContests() {
    std::string contests;
    for (int c = 1; c <= 9; ++c) {
        // The separator goes in front of every contest but the first, which keeps a trailing comma
        // out of the JSON. Contest 2 alone gets the writeIns entry.
        contests += std::string(c > 1 ? ", " : "") + R"({ "id": )" + std::to_string(c) + R"(, "title": "Office )" +
                    std::to_string(c) + R"(", "voteFor": 1)" + (c == 2 ? R"(, "writeIns": true)" : "") + R"(, "choices": [)";
        for (int n = 1; n <= 5; ++n)
            contests += std::string(n > 1 ? ", " : "") + R"({ "name": "Candidate )" + std::to_string(c) + "-" +
                        std::to_string(n) + R"(" })";
        contests += "] }";
    }
    return contests;
}

// Goes through a whole test by touch, marking one choice on each page, then compares both copies
// of the results file and of the audit log byte for byte with what they held before.
TEST_F(ReadinessTest, AFinishedTestLeavesTheResultsCounterAndAuditLogAsTheyWere) {
    PollsOpen(Sketch({"en", "es"}, 0, ManyContests()));
    app->GetCardInfo()->Level1 = 1;  // the administrator's card
    app->GetCardInfo()->Level2 = 101;
    const std::vector<std::filesystem::path> files = {work / "main" / "Castwell" / "election.brs",
                                                      work / "media" / "election.brs",
                                                      work / "main" / "Castwell" / "election.adt",
                                                      work / "media" / "election.adt"};
    std::vector<std::string> before;
    for (const auto& file : files)
        before.push_back(testsupport::ReadFileBytes(file));
    const auto counterBefore = GetValue(kTerminalKey, "ProtCounter");

    CElectionDoc* doc = app->GetDocument();
    CBallotTestDlg dialog(1, 2, doc, app->GetMainFrame());
    int pages = 0;
    int marked = 0;
    // The touches have to come from inside DoModal, which blocks; a timer of zero runs them as
    // soon as its event loop starts.
    QTimer::singleShot(0, &dialog, [&] {
        // Touching the next button on the last page closes the dialog and so ends the loop. The
        // guard stops it after 20 rounds if the pages do not advance.
        for (int guard = 0; guard < 20 && dialog.isVisible(); ++guard) {
            CBallot* ballot = doc->GetBallot();
            ASSERT_NE(ballot, nullptr);
            // Read before any touch, so that the search, the mark and the picture's file name all
            // belong to the page now shown.
            const int page = ballot->GetCurrentPage();
            // The first choice of the first issue shown on this page.
            for (int g = 0; g < ballot->GetGroupCount(); ++g) {
                for (int i = 0; i < ballot->GetGroup(g)->GetIssueCount(); ++i) {
                    CIssue* issue = ballot->GetIssue(g, i);
                    if (issue->page != page || issue->GetConsiderationCount() == 0)
                        continue;
                    CConsideration* choice = issue->GetConsideration(0);
                    // A write-in would open its own dialog, and a choice without a layout has no
                    // place to touch, so the search moves on to the next issue.
                    if (choice->IsWriteIn() || !choice->IsLaidOut())
                        continue;
                    dialog.OnLButtonDown(choice->rect.ToQRect().center());
                    dialog.OnLButtonUp(choice->rect.ToQRect().center());
                    marked += choice->GetState() == 1;
                    // The break leaves only the inner loop; moving g to the end stops the outer
                    // one too, so a page gets no more than one mark.
                    g = ballot->GetGroupCount();
                    break;
                }
            }
            // The page with its mark.
            EXPECT_TRUE(dialog.grab().save(QString::fromStdString(
                testsupport::ArtifactPath("terminal/readiness-ballot-page-" + std::to_string(page + 1) + ".png").string())));
            ++pages;
            const QPoint next = ballot->navBar->nextButton->rect.ToQRect().center();
            dialog.OnLButtonDown(next);
            dialog.OnLButtonUp(next);
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << dialog.GetLastError();
    EXPECT_GE(pages, 2);
    // Each page must have taken its mark, which also shows that the touches reached the ballot and
    // that the unchanged files are not the result of an empty run.
    EXPECT_EQ(marked, pages);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(testsupport::ReadFileBytes(files[i]), before[i]) << files[i];
    // The counter is checked in the stored settings and then through the application, so neither
    // may have moved.
    EXPECT_EQ(GetValue(kTerminalKey, "ProtCounter"), counterBefore);
    EXPECT_EQ(app->GetProtectedCount(), 41);
    EXPECT_EQ(doc->GetPublicCount(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReadinessTest, TestWriteInsSpeakTheTerminalsLanguageAndTheirFailureIsFatal) {
    PollsOpen(Sketch({"en", "es"}, 0, ManyContests()));
    app->GetCardInfo()->Level1 = 1;
    app->GetCardInfo()->Level2 = 101;
    app->SetLanguageId(1);  // the last voter's language; the test shows the second
    // The cast gives both values in the list the type int, which the loop needs to deduce one
    // element type.
    for (int answer : {int(IDOK), -1}) {
        SCOPED_TRACE(answer);
        CBallotTestDlg dialog(1, 2, app->GetDocument(), app->GetMainFrame());
        // Called directly in place of DoModal: the ballot is built and the touches below are plain
        // calls, with no event loop to wait for.
        ASSERT_TRUE(dialog.OnInitDialog());
        std::string heading;
        dialog.Touch().SetWriteInRunner([&](CWriteInDlg& writeIn) {
            heading = WordsOf(writeIn.m_heading);
            writeIn.m_typedName = "Ann Lee";
            return answer;
        });
        CBallot* ballot = app->GetDocument()->GetBallot();
        CConsideration* writeIn = nullptr;
        // Looks for a write-in on page 0, the page shown at the start, because a touch can only
        // reach what is on the current page.
        for (int i = 0; i < ballot->GetGroup(0)->GetIssueCount() && !writeIn; ++i) {
            CIssue* issue = ballot->GetIssue(0, i);
            for (int c = 0; c < issue->GetConsiderationCount(); ++c)
                if (issue->page == 0 && issue->GetConsideration(c)->IsWriteIn())
                    writeIn = issue->GetConsideration(c);
        }
        ASSERT_NE(writeIn, nullptr);
        // The press alone starts the entry; the runner has returned by the time this call does, so
        // the heading can be checked without a release.
        dialog.OnLButtonDown(writeIn->rect.ToQRect().center());
        EXPECT_EQ(heading, "Write-in candidate");
        if (answer == IDOK) {
            EXPECT_EQ(writeIn->GetWriteInValue(0), "Ann Lee");
            EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
        } else {
            // The failure is kept by the dialog and passed on to the application, which moves to
            // the error view. The name typed before the -1 does not change that.
            EXPECT_EQ(dialog.GetLastError(), "Error occurred in the write-in dialog.");
            EXPECT_EQ(app->GetLastError(), "Error occurred in the write-in dialog.");
            EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
        }
    }
}

TEST_F(ReadinessTest, ABallotThatCannotBeBuiltGoesBackToTheList) {
    PollsOpen(Sketch({"en"}));
    // Ballot id -1 matches no ballot. The result is IDCANCEL and the view does not change, which
    // is the outcome a session answers by showing the list again.
    CBallotTestDlg dialog(-1, 1, app->GetDocument(), app->GetMainFrame());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error initializing ballot dialog: No ballot defined for this voter.");
    EXPECT_EQ(dialog.GetLastError(), boxes[0]);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
}

TEST_F(ReadinessTest, TheAdministratorsCommandRunsASessionUntilDone) {
    PollsOpen(Sketch({"en"}));
    // Clears any runner set on the view class, so that the command opens the real list, which the
    // timer below looks for.
    CAdminView::ResetDialogRunners();
    app->SetViewState(CCastwellApp::kAdministrator);
    auto* admin = Active<CAdminView>();
    ASSERT_NE(admin, nullptr) << app->GetLastError();
    bool listShown = false;
    // Both this check and the answer are queued before the command, which blocks while the list is
    // open. The check comes first so that it sees the list before the answer closes it.
    QTimer::singleShot(0, [&] {
        listShown = dynamic_cast<CBallotSelectDlg*>(QApplication::activeModalWidget()) != nullptr;
    });
    AnswerModal(IDCANCEL);  // Done
    admin->OnReadinessTesting();
    EXPECT_TRUE(listShown);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kAdministrator);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ErrorLog(), "");
}
