// The ballot view on the minimal sample's ballot: write-ins named line by
// line under every answer of the write-in dialog, page turns, the record
// dialog from the last page and what follows it.

#include <QApplication>
#include <QTimer>

#include "OpenElectionFixture.h"
#include "TouchInput.h"
#include "VotingFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/writein/WriteInDlg.h"
#include "terminal/BallotView.h"
#include "terminal/RecordVoteDlg.h"

using namespace terminaltest;

namespace {

// The integer midpoint, so a touch made from it lands inside the element: left 10 and right 21
// give x 15.
QPoint Centre(const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Brings a voter to the ballot screen and touches it there. OpenBallot comes first, since the
// other helpers work on the ballot that the document holds after it. Touch and PressNext call the
// view's mouse handlers directly, so whatever a touch sets off, a dialog included, has run by the
// time they return.
class BallotViewTest : public VotingTest {
protected:
    // The voter's ballot on the screen, with write-ins of lines lines.
    CBallotView& OpenBallot(int lines = 1, bool onScreen = false) {
        PollsOpen();
        if (onScreen) {
            // At the kiosk size before the ballot is laid out for it, so
            // that touches through the window system land where it is drawn.
            app->GetMainFrame()->showNormal();
            app->GetMainFrame()->setGeometry(0, 0, 1024, 768);
            // Delivers the pending show and resize events now, before the card below brings up the
            // ballot.
            QCoreApplication::processEvents();
        }
        // Goes in before the card, so that the voter's ballot is built with the changed value.
        // There is no WHERE clause: the write-ins of every issue get this many lines. With 1 the
        // sample is left as it is.
        if (lines != 1) {
            Doc().GetDatabase()->Execute("UPDATE [Issue] SET [ConsiderationGranularity] = " + std::to_string(lines));
        }
        Doc().SetPollStatus(5);
        Insert(VoterCard(0x01));
        // The card leads to the instructions screen. The ballot state is then set directly, in
        // place of the voter's touch on that screen.
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << app->GetLastError();
        app->SetViewState(CCastwellApp::kBallot);
        auto* view = dynamic_cast<CBallotView*>(app->GetMainFrame()->GetActiveView());
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kBallot) << app->GetLastError();
        return *view;
    }

    // Fetched from the document at each call and not kept, because a test that loops over cases
    // opens a new ballot for each of them.
    CBallot& Ballot() { return *Doc().GetBallot(); }

    // The considerations of the ballot, in ballot order, with their issue.
    std::vector<std::pair<CIssue*, CConsideration*>> Considerations() {
        // Walks groups, then issues, then considerations. The pointers belong to the ballot and
        // are of use only as long as it is.
        std::vector<std::pair<CIssue*, CConsideration*>> all;
        for (int g = 0; g < Ballot().GetGroupCount(); ++g) {
            for (int i = 0; i < Ballot().GetGroup(g)->GetIssueCount(); ++i) {
                CIssue* issue = Ballot().GetIssue(g, i);
                for (int c = 0; c < issue->GetConsiderationCount(); ++c)
                    all.emplace_back(issue, issue->GetConsideration(c));
            }
        }
        return all;
    }
    // Without a write-in the test is marked as failed but runs on, and both pointers are null. A
    // caller has to check them before touching.
    std::pair<CIssue*, CConsideration*> FirstWriteIn() {
        for (const auto& entry : Considerations()) {
            if (entry.second->IsWriteIn())
                return entry;
        }
        ADD_FAILURE() << "no write-in";
        return {nullptr, nullptr};
    }

    // Shows the consideration's page and touches it.
    void Touch(CBallotView& view, const std::pair<CIssue*, CConsideration*>& entry) {
        // The page is turned first because the rect is a place on the consideration's own page,
        // and the handlers act on the page that is showing.
        Ballot().TurnPage(entry.first->page);
        view.OnLButtonDown(Centre(entry.second->rect));
        view.OnLButtonUp(Centre(entry.second->rect));
    }

    // On the last page this returns only after the record dialog has closed. Whatever is to act
    // inside the dialog must therefore be scheduled before the call.
    void PressNext(CBallotView& view) {
        const RECT next = Ballot().navBar->nextButton->rect;
        view.OnLButtonDown(Centre(next));
        view.OnLButtonUp(Centre(next));
    }

    // What a write-in line shows while it has no name, built from the election's own wrapper text.
    std::string Blank() {
        return CElectionDoc::WriteInLineText(Texts()->m_BF_WriteInWrapper);
    }
};

// One answer of the write-in dialog: its result and the name typed.
struct Answer {
    // IDOK takes the name and IDCANCEL drops it. The cases also use -1 and 3, which are neither
    // and end on the error screen.
    int result;
    const char* name;
};

}  // namespace

// A runner set on the view stands in for the write-in dialog, so no window opens and each case
// scripts its answers. One touch on the write-in asks for all its lines in turn.
TEST_F(BallotViewTest, AWriteInIsNamedLineByLineOrUnmarkedAndBlanked) {
    struct Case {
        const char* name;
        int lines;
        std::vector<Answer> answers;
        int asked;                       // dialogs run
        int state;                       // the write-in's state after
        std::vector<std::string> values; // its lines' names after
        // A fatal case is checked for its dialogs, the error screen and the audit text only; its
        // state and values are not compared.
        bool fatal;
    };
    // In "second line empty" the name A is accepted and the empty second answer ends the asking:
    // two dialogs run, the third line is not asked for, A is dropped again and the state is 0.
    const Case cases[] = {
        {"one line named", 1, {{IDOK, "SMITH"}}, 1, 1, {"SMITH"}, false},
        {"one line empty", 1, {{IDOK, ""}}, 1, 0, {""}, false},
        {"one line escaped", 1, {{IDCANCEL, "SMITH"}}, 1, 0, {""}, false},
        {"dialog failed", 1, {{-1, ""}}, 1, 1, {""}, true},
        {"three lines named", 3, {{IDOK, "A"}, {IDOK, "B B"}, {IDOK, "C"}}, 3, 1, {"A", "B B", "C"}, false},
        {"second line empty", 3, {{IDOK, "A"}, {IDOK, ""}}, 2, 0, {"", "", ""}, false},
        {"second line result 3", 3, {{IDOK, "A"}, {3, ""}}, 2, 1, {"A", "", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBallotView& view = OpenBallot(c.lines);
        auto writeIn = FirstWriteIn();
        ASSERT_NE(writeIn.second, nullptr);
        ASSERT_EQ(writeIn.second->GetLineCount(), c.lines);
        auto texts = Texts();
        std::vector<std::string> headings;
        std::size_t next = 0;
        // The runner holds references to this iteration's headings and next, so it must not be
        // called once the iteration is over.
        view.SetWriteInRunner([&](CWriteInDlg& dialog) {
            EXPECT_EQ(dialog.m_upperKeyCaption, texts->m_WID_BackSpaceText);
            EXPECT_EQ(dialog.m_bottomKeyCaption, texts->m_WID_SpaceText);
            // Each dialog starts empty: the name given for the line before is not carried over.
            EXPECT_EQ(dialog.m_typedName, "");
            headings.push_back(dialog.m_heading);
            // A dialog beyond the scripted answers gets a filler name instead of reading past the
            // end of the vector. The count check after the touch then reports it.
            const Answer answer = next < c.answers.size() ? c.answers[next++] : Answer{IDOK, "EXTRA"};
            // The name is set whatever the result, so the escaped case shows that SMITH is
            // discarded because of IDCANCEL and not for want of a name.
            dialog.m_typedName = answer.name;
            return answer.result;
        });
        Touch(view, writeIn);

        // Fatal on a mismatch, because the loop below indexes headings up to c.asked.
        ASSERT_EQ(static_cast<int>(headings.size()), c.asked);
        for (int i = 0; i < c.asked; ++i) {
            EXPECT_EQ(headings[static_cast<std::size_t>(i)],
                      c.lines == 1 ? texts->m_WID_Heading1Text
                                   : CWriteInDlg::LineHeading(texts->m_WID_Heading1Text, texts->m_WID_Heading2Text,
                                                              c.lines, i + 1));
        }
        EXPECT_EQ(app->GetViewState(), c.fatal ? CCastwellApp::kError : CCastwellApp::kBallot);
        if (c.fatal) {
            EXPECT_EQ(app->GetLastError(), "Error occurred in the write-in dialog.");
            EXPECT_EQ(AuditTexts().back(), app->GetLastError());
            continue;
        }
        EXPECT_EQ(writeIn.second->GetState(), c.state);
        for (int line = 0; line < c.lines; ++line) {
            const std::string value = c.values[static_cast<std::size_t>(line)];
            EXPECT_EQ(writeIn.second->GetWriteInValue(line), value);
            // A find result of 0 means that the contents begin with the expected text; anything
            // after it is not compared.
            EXPECT_EQ(writeIn.second->lines[static_cast<std::size_t>(line)]->text->renderer.GetContents().find(
                          value.empty() ? Blank() : CBallotView::WriteInLineText(texts->m_BF_WriteInWrapper, value)),
                      0u)
                << line;
        }
        if (c.state == 1) {
            // Touching the named write-in again unmarks and blanks it without a dialog.
            const int asked = static_cast<int>(headings.size());
            Touch(view, writeIn);
            EXPECT_EQ(static_cast<int>(headings.size()), asked);
            EXPECT_EQ(writeIn.second->GetState(), 0);
            EXPECT_EQ(writeIn.second->GetWriteInValue(0), "");
        }
        app->GetDocument()->CloseElection();
    }
}

// Exactly one %s makes a usable wrapper. With none, with two or with another conversion beside it,
// the wrapper is dropped and the bare name is shown.
TEST_F(BallotViewTest, TheWrapperTakesTheNameThroughItsOneConversion) {
    struct Case {
        const char* wrapper;
        const char* shown;
    };
    // "100%% %s" shows that a doubled percent sign is no conversion and comes out as one. In the
    // RTF wrapper the braces of the name are escaped, so that they read as text and not as RTF
    // groups; in the plain wrappers they stay as typed.
    const Case cases[] = {
        {"<%s>", "<O'Hara {x}>"},
        {"100%% %s", "100% O'Hara {x}"},
        {"{\\rtf1 %s}", "{\\rtf1 O'Hara \\{x\\}}"},
        {"%s and %s", "O'Hara {x}"},
        {"%d", "O'Hara {x}"},
        {"no name", "O'Hara {x}"},
        {"%n%s", "O'Hara {x}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBallotView::WriteInLineText(c.wrapper, "O'Hara {x}"), c.shown) << c.wrapper;
}

TEST_F(BallotViewTest, NextTurnsPagesAndFromTheLastOpensTheRecordDialog) {
    CBallotView& view = OpenBallot();
    const int last = Ballot().GetLastPage();
    int dialogs = 0;
    // Left empty while the pages are turned, as no dialog is expected there. It is set anew before
    // each press that opens one.
    std::function<void(CRecordVoteDlg&)> inside;
    auto watch = [&] {
        // Set before the press and fired by the dialog's own event loop, since the press itself
        // does not return while the dialog is up. If no record dialog is active when it fires,
        // nothing is counted.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = dynamic_cast<CRecordVoteDlg*>(QApplication::activeModalWidget())) {
                ++dialogs;
                inside(*dialog);
            }
        });
    };
    // With last = 2, two presses lead from page 0 to 1 and from 1 to 2, and neither may open the
    // dialog.
    for (int page = 0; page < last; ++page) {
        watch();
        PressNext(view);
        EXPECT_EQ(Ballot().GetCurrentPage(), page + 1);
    }
    EXPECT_EQ(dialogs, 0);

    // Mark the first choice of every issue, then return from the dialog.
    for (const auto& entry : Considerations()) {
        // Write-ins are passed over because touching one would ask for a name, and this test sets
        // no runner. Issues of rule kind 6 are passed over too.
        if (entry.second->position == 0 && !entry.second->IsWriteIn() && entry.first->GetRuleKind() != 6)
            Touch(view, entry);
    }
    // Marking has turned the pages, so the last one is shown again: only from there does Next open
    // the dialog.
    Ballot().TurnPage(last);
    const auto marked = Considerations();
    // The states before the dialog, compared one by one after Review to show that going back
    // changes no mark.
    std::vector<int> states;
    for (const auto& entry : marked)
        states.push_back(entry.second->GetState());
    inside = [](CRecordVoteDlg& dialog) {
        dialog.OnLButtonDown(Centre(dialog.GetReviewButton()->rect));
        dialog.OnLButtonUp(Centre(dialog.GetReviewButton()->rect));
    };
    watch();
    PressNext(view);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kBallot);
    EXPECT_EQ(Ballot().GetCurrentPage(), last);
    for (std::size_t i = 0; i < marked.size(); ++i)
        EXPECT_EQ(marked[i].second->GetState(), states[i]) << i;

    // Record: exit screen, deadline, card out.
    inside = [](CRecordVoteDlg& dialog) {
        dialog.OnLButtonDown(Centre(dialog.GetRecordButton()->rect));
        dialog.OnLButtonUp(Centre(dialog.GetRecordButton()->rect));
    };
    // The reader counts over the whole test, so only the difference from here on belongs to this
    // ballot.
    const int ejects = reader.Count("EjectCard");
    watch();
    PressNext(view);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kExit) << app->GetLastError();
    EXPECT_EQ(app->GetExitDeadline(), now + CCastwellApp::kExitScreenTime);
    EXPECT_EQ(reader.Count("EjectCard") - ejects, 1);
    // The dialog was opened twice, but only the touch on Record stored a ballot.
    EXPECT_EQ(MainBallots().size(), 1u);
}

// Both cases touch Record in the dialog and differ in the card reader call that is made to fail:
// disabling the card, which is part of recording, or the eject after it.
TEST_F(BallotViewTest, AfterTheDialogOnlyARecordedBallotEjectsAndAFailedEjectIsFatal) {
    struct Case {
        const char* name;
        bool failRecording;
        bool failEject;
        int state;
        std::string error;
    };
    const Case cases[] = {
        {"eject fails", false, true, CCastwellApp::kError, "Error ejecting passlet. "},
        {"recording fails", true, false, CCastwellApp::kError, "Error disabling passlet. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBallotView& view = OpenBallot();
        Ballot().TurnPage(Ballot().GetLastPage());
        // Forced only now, with the ballot already open, so that the failure meets the recording
        // and not the steps leading up to it.
        if (c.failRecording)
            reader.Force("DisableCard", 231);
        if (c.failEject)
            reader.Force("EjectCard", 231);
        const int ejects = reader.Count("EjectCard");
        QTimer::singleShot(0, [] {
            if (auto* dialog = dynamic_cast<CRecordVoteDlg*>(QApplication::activeModalWidget())) {
                dialog->OnLButtonDown(Centre(dialog->GetRecordButton()->rect));
                dialog->OnLButtonUp(Centre(dialog->GetRecordButton()->rect));
            }
        });
        PressNext(view);
        EXPECT_EQ(app->GetViewState(), c.state);
        EXPECT_EQ(app->GetLastError(), c.error);
        // One eject for the ballot (failed) and one on the error path, or the
        // error path's alone.
        EXPECT_EQ(reader.Count("EjectCard") - ejects, c.failEject ? 2 : 1);
        // failEject is the expected truth of the comparison: the eject error is the last audit
        // text, while after a failed recording some other text stands last.
        EXPECT_EQ(AuditTexts().back() == c.error, c.failEject);
        app->GetDocument()->CloseElection();
    }
}

// The record button is the one the dialog's message tells the voter to
// touch: on a ballot without a mark the election's caption for casting it
// blank, the usual caption on a marked ballot and where the election gives
// no blank caption.
TEST_F(BallotViewTest, TheRecordButtonIsTheOneTheMessageNames) {
    struct Case {
        const char* name;
        bool marked;
        bool blankCaption;  // the election has a caption for casting a blank ballot
        const char* caption;
        bool named;  // the message names the caption
    };
    const Case cases[] = {
        {"blank ballot", false, true, "Cast Blank Ballot", true},
        {"marked ballot", true, true, "Record Vote", true},
        {"blank ballot, no blank caption", false, false, "Record Vote", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBallotView& view = OpenBallot(1, true);
        // Emptied before Next is touched, and so before the record dialog opens and chooses its
        // caption.
        if (!c.blankCaption)
            Doc().GetDatabase()->Execute("UPDATE [Castwell Text] SET [RVD_NoVotesRecordButtonText] = ''");
        if (c.marked) {
            CIssue& mayor = *Ballot().GetIssue(0, 0);
            Ballot().TurnPage(mayor.page);
            // Paints the turned page at once, so that the touch meets the page as it is drawn.
            view.repaint();
            testsupport::Touch(view, Centre(mayor.GetConsideration(0)->rect));
            // Without the mark the case would go on with a blank ballot and test the wrong
            // caption, so it stops here.
            ASSERT_EQ(mayor.GetConsideration(0)->GetState(), 1);
        }
        Ballot().TurnPage(Ballot().GetLastPage());
        view.repaint();

        std::string caption, message;
        // Repeats every 5 ms until the record dialog is the active modal window, so a tick that
        // comes too early does no harm.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CRecordVoteDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the touch, so that no further tick handles the same dialog again
            // while it closes.
            answer.stop();
            caption = WordsOf(dialog->GetRecordButton()->text);
            message = WordsOf(dialog->GetMessage());
            // Review and not Record: the texts have been read, and the terminal returns to the
            // ballot with nothing recorded.
            testsupport::Touch(*dialog, Centre(dialog->GetReviewButton()->rect));
        });
        answer.start();
        testsupport::Touch(view, Centre(Ballot().navBar->nextButton->rect));
        // The timer stops only when it has found the dialog. If it is still running after the
        // touch, caption and message were never filled.
        ASSERT_FALSE(answer.isActive()) << "the record dialog did not open";
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(message.find(c.caption) != std::string::npos, c.named) << message;
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kBallot) << app->GetLastError();
    }
}
