/*
 * Plays one planned voter by touching the centres of on-screen controls and checking what the
 * program shows next. ChooseLanguage works on the language screen; Vote then goes from the
 * instructions through checking and marking the ballot to casting it. The active view and its
 * ballot are looked up anew through the main frame, so the object stores no pointer to them. A
 * touch that brings up a dialog goes through the shared ModalScript, with the dialog's handler
 * queued beforehand.
 */
#include "ScreenVoter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TouchScreen.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/writein/WriteInDlg.h"
#include "terminal/BallotView.h"
#include "terminal/CastwellApp.h"
#include "terminal/LangSelView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"

namespace day {

ScreenVoter::ScreenVoter(CCastwellApp& app, ModalScript& script, const SampleElection& election, const Voter& voter)
    : m_app(app), m_script(script), m_election(election), m_voter(voter) {}

void ScreenVoter::ChooseLanguage() {
    auto* view = dynamic_cast<CLangSelView*>(m_app.GetMainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr) << m_voter.who << ": no language screen";
    // An empty language means the voter keeps the one already set and goes straight to Start.
    if (!m_voter.language.empty()) {
        const int language = m_election.LanguageId(m_voter.language);
        const CButtonElement* button = nullptr;
        // Buttons and slots run in parallel: button i is for the language in slot i. With no
        // matching slot the pointer stays null, and the assertion stops before it is used.
        for (std::size_t i = 0; i < view->LanguageButtons().size(); ++i) {
            if (view->Slots()[i].languageId == language)
                button = view->LanguageButtons()[i].get();
        }
        ASSERT_NE(button, nullptr) << "no button for the language " << m_voter.language;
        testsupport::Touch(*view, Centre(button->rect));
        EXPECT_EQ(m_app.GetLanguageId(), language) << m_voter.who;
    }
    testsupport::Touch(*view, Centre(view->StartButton()->rect));
}

void ScreenVoter::Vote() {
    // The order matters: Start brings up the ballot, and CheckBallot proves it is there before
    // MarkBallot and Cast work on it.
    for (void (ScreenVoter::*step)() : {&ScreenVoter::Start, &ScreenVoter::CheckBallot, &ScreenVoter::MarkBallot,
                                        &ScreenVoter::Cast}) {
        (this->*step)();
        // An ASSERT leaves just the function it stands in, so the loop has to ask. The answer
        // covers the whole running test, including fatal failures from before Vote.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void ScreenVoter::Start() {
    auto* view = dynamic_cast<CVoterInstrView*>(m_app.GetMainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr) << m_voter.who << ": no instruction screen";
    testsupport::Touch(*view, Centre(view->GetStartButton()->rect));
    ASSERT_EQ(m_app.GetViewState(), CCastwellApp::kBallot) << m_voter.who << ": " << m_app.GetLastError();
}

CBallotView* ScreenVoter::BallotView() const {
    return dynamic_cast<CBallotView*>(m_app.GetMainFrame()->GetActiveView());
}

CBallot* ScreenVoter::Ballot() const {
    CBallotView* view = BallotView();
    return view ? view->GetBallot() : nullptr;
}

// Needs a ballot on screen. Flattening the groups gives a list that CheckBallot and Target pair by
// index with the contests from ContestsOf.
std::vector<CIssue*> ScreenVoter::Issues() const {
    std::vector<CIssue*> issues;
    for (const auto& group : Ballot()->groups) {
        for (const auto& issue : group->issues)
            issues.push_back(issue.get());
    }
    return issues;
}

void ScreenVoter::CheckBallot() {
    ASSERT_NE(Ballot(), nullptr) << m_voter.who << ": no ballot shown";
    EXPECT_EQ(m_app.GetBallotId(), m_voter.ballot) << m_voter.who;
    const std::vector<int> contests = m_election.ContestsOf(m_voter.ballot);
    const std::vector<CIssue*> issues = Issues();
    ASSERT_EQ(issues.size(), contests.size()) << m_voter.who << ": the ballot's contests";
    for (std::size_t i = 0; i < contests.size(); ++i) {
        const electiongen::Contest& contest = m_election.Contest(contests[i]);
        int shown = 0, writeIns = 0;
        for (const auto& c : issues[i]->considerations)
            (c->IsWriteIn() ? writeIns : shown) += 1;
        int listed = 0;
        // Choices with bit 0 of flags set are left out. With maxSelections 2, three choices
        // without that bit and a write-in choice, the screen must show three ordinary choices and
        // two write-in positions.
        for (const electiongen::Choice* choice : m_election.Choices(contest.issueId))
            listed += (choice->flags & 1) ? 0 : 1;
        SCOPED_TRACE(m_voter.who + ", contest " + std::to_string(contest.issueId));
        EXPECT_EQ(issues[i]->maxSelections, contest.maxSelections);
        EXPECT_EQ(shown, listed);
        EXPECT_EQ(writeIns, m_election.WriteInChoice(contest.issueId) ? contest.maxSelections : 0);
    }
}

CConsideration* ScreenVoter::Target(const BallotTouch& touch) const {
    const std::vector<int> contests = m_election.ContestsOf(m_voter.ballot);
    const auto at = std::find(contests.begin(), contests.end(), touch.contest);
    if (at == contests.end())
        return nullptr;
    CIssue* issue = Issues().at(static_cast<std::size_t>(at - contests.begin()));
    for (const auto& c : issue->considerations) {
        // A write-in touch takes the first write-in position that is not in state 1, so a position
        // already in that state is passed over. Other touches match by position number among the
        // ordinary choices.
        const bool wanted = touch.choice == kWriteIn ? c->IsWriteIn() && c->GetState() != 1
                                                     : !c->IsWriteIn() && c->position == touch.choice;
        if (wanted)
            return c.get();
    }
    return nullptr;
}

void ScreenVoter::TurnTo(int page) {
    // The current page is read again after each touch: going from page 0 to page 2 touches Next
    // twice. The limit of 20 ends the loop if the buttons have no effect.
    for (int turns = 0; turns < 20 && Ballot()->GetCurrentPage() != page; ++turns) {
        const CNavigationBar& bar = *Ballot()->navBar;
        const CButtonElement& button = Ballot()->GetCurrentPage() < page ? *bar.nextButton : *bar.prevButton;
        testsupport::Touch(*BallotView(), Centre(button.rect));
    }
    ASSERT_EQ(Ballot()->GetCurrentPage(), page) << m_voter.who << ": the page does not turn";
}

void ScreenVoter::Touch(const BallotTouch& touch) {
    SCOPED_TRACE(m_voter.who + ", contest " + std::to_string(touch.contest));
    CConsideration* target = Target(touch);
    ASSERT_NE(target, nullptr) << "the choice " << touch.choice << " is not on the ballot";
    int page = -1;
    for (CIssue* issue : Issues()) {
        if (std::any_of(issue->considerations.begin(), issue->considerations.end(),
                        [&](const auto& c) { return c.get() == target; }))
            page = issue->page;
    }
    // The touch below lands on whatever page is showing, so the target's page has to come first.
    TurnTo(page);
    m_deepestPage = std::max(m_deepestPage, page);
    if (touch.choice == kWriteIn) {
        ASSERT_EQ(target->GetLineCount(), 1) << "the day's write-ins take one line";
        // The handler is queued before the touch that opens the dialog, and holds its own copy of
        // the name.
        const std::string name = touch.writeIn;
        m_script.Then<CWriteInDlg>([name](CWriteInDlg& dialog) {
            TypeOnKeyGrid(dialog, *dialog.GetKeyGrid(), name);
            testsupport::Touch(dialog, Centre(dialog.GetButton()->rect));
        });
    }
    m_script.Run([&] {
        if (touch.twiceQuickly)
            testsupport::TouchTwiceQuickly(*BallotView(), Centre(target->rect));
        else
            testsupport::Touch(*BallotView(), Centre(target->rect));
    });
}

void ScreenVoter::MarkBallot() {
    for (const BallotTouch& touch : m_voter.touches) {
        Touch(touch);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void ScreenVoter::Cast() {
    // Next leads to the record dialog from the last page; on an earlier page it turns the page
    // instead.
    TurnTo(Ballot()->GetLastPage());
    m_script.Then<CRecordVoteDlg>(
        [](CRecordVoteDlg& dialog) { testsupport::Touch(dialog, Centre(dialog.GetRecordButton()->rect)); });
    m_script.Run([&] { testsupport::Touch(*BallotView(), Centre(Ballot()->navBar->nextButton->rect)); });
    EXPECT_EQ(m_app.GetViewState(), CCastwellApp::kExit) << m_voter.who << ": " << m_app.GetLastError();
}

}  // namespace day
