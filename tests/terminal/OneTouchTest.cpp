// One touch, one action, with touches delivered as a display server delivers
// them: a touch that follows the one before at the same place within the
// double-click interval arrives as a double-click in place of its press. On
// every touch surface of the terminal, two touches of which the second is
// quick do what two touches apart do.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "TouchInput.h"
#include "VotingFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/writein/WriteInDlg.h"
#include "terminal/AdminView.h"
#include "terminal/BallotTestDlg.h"
#include "terminal/BallotView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"
#include "terminal/pin/AdminPinDlg.h"

using namespace terminaltest;
using testsupport::TouchPace;

namespace {

QPoint Centre(const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

QPoint KeyCentre(CKeyGrid& grid, const std::string& caption) {
    for (const auto& key : grid.Keys()) {
        if (key->text == caption)
            return key->rect.ToQRect().center();
    }
    ADD_FAILURE() << "no key " << caption;
    return {};
}

// Runs answer on the modal dialog of class Dialog once it runs (a touch's
// press may let queued calls run before its release opens the dialog).
template <class Dialog>
void WhenModal(std::function<void(Dialog&)> answer, int turns = 100) {
    QTimer::singleShot(0, [answer, turns] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else if (turns > 0)
            WhenModal<Dialog>(answer, turns - 1);
        else
            ADD_FAILURE() << "no dialog";
    });
}

// The marks of an issue's choices, one digit per choice (0 free, 1 marked,
// 2 blocked by a full contest).
std::string States(CIssue& issue) {
    std::string states;
    for (int c = 0; c < issue.GetConsiderationCount(); ++c)
        states += char('0' + issue.GetConsideration(c)->GetState());
    return states;
}

class OneTouchTest : public VotingTest {
protected:
    void SetUp() override {
        VotingTest::SetUp();
        PollsOpen();
    }
    void TearDown() override {
        // Before the frame, which would take its dialogs with it.
        readiness.reset();
        writeIn.reset();
        pin.reset();
        record.reset();
        VotingTest::TearDown();
    }

    template <class View>
    View* Shown() {
        return dynamic_cast<View*>(app->GetMainFrame()->GetActiveView());
    }

    // The voter's ballot screen of a voter's card.
    CBallotView& Ballot() {
        if (!Shown<CBallotView>()) {
            Insert(VoterCard(0x01));
            app->SetViewState(CCastwellApp::kBallot);
        }
        CBallotView* view = Shown<CBallotView>();
        EXPECT_NE(view, nullptr) << app->GetLastError();
        return *view;
    }

    // The mayor's contest (vote for 1) on its page.
    CIssue& Mayor() {
        CBallot& ballot = *Doc().GetBallot();
        CIssue& mayor = *ballot.GetIssue(0, 0);
        ballot.TurnPage(mayor.page);
        return mayor;
    }

    // A dialog shown over the frame, as it is while it runs.
    static void ShowOverFrame(QWidget& dialog) {
        dialog.show();
        QApplication::processEvents();
    }

    std::unique_ptr<CBallotTestDlg> readiness;
    std::unique_ptr<CWriteInDlg> writeIn;
    std::unique_ptr<CAdminPinDlg> pin;
    std::unique_ptr<CRecordVoteDlg> record;
};

}  // namespace

TEST_F(OneTouchTest, AQuickSecondTouchActsAsATouchApartOnEverySurface) {
    // Where a surface is touched: the widget and the point in its coordinates.
    struct Target {
        QWidget* widget;
        QPoint point;
    };
    struct Surface {
        const char* name;
        std::function<Target()> open;       // afresh, before the first touch
        std::function<std::string()> read;  // what the two touches did
        std::string expected;
    };
    const Surface surfaces[] = {
        {"a vote box on the voter's ballot, touched and taken back",
         [&] {
             CBallotView& view = Ballot();
             view.repaint();
             return Target{&view, Centre(Mayor().GetConsideration(0)->rect)};
         },
         [&] { return States(Mayor()); }, "00"},
        {"a vote box on the readiness test's ballot",
         [&] {
             Ballot();  // the voter's card names the ballot
             readiness = std::make_unique<CBallotTestDlg>(app->GetBallotId(), 1, &Doc(), app->GetMainFrame());
             EXPECT_TRUE(readiness->OnInitDialog()) << readiness->GetLastError();
             ShowOverFrame(*readiness);
             return Target{readiness.get(), Centre(Mayor().GetConsideration(0)->rect)};
         },
         [&] { return States(Mayor()); }, "00"},
        {"a letter of the write-in keyboard",
         [&] {
             writeIn = std::make_unique<CWriteInDlg>(&Doc(), 1, app->GetMainFrame());
             writeIn->m_upperKeyCaption = "Back";
             writeIn->m_bottomKeyCaption = "Space";
             writeIn->OnInitDialog();
             ShowOverFrame(*writeIn);
             return Target{writeIn.get(), KeyCentre(*writeIn->GetKeyGrid(), "E")};
         },
         [&] { return writeIn->m_typedName; }, "EE"},
        {"a digit of the administrator's PIN",
         [&] {
             pin = std::make_unique<CAdminPinDlg>(app->GetMainFrame(), "1134");
             pin->OnInitDialog();
             ShowOverFrame(*pin);
             return Target{pin.get(), KeyCentre(*pin->GetKeyGrid(), "1")};
         },
         [&] { return pin->Entry(); }, "11"},
        {"the record dialog's corner, shown and hidden again",
         [&] {
             Ballot();
             record = std::make_unique<CRecordVoteDlg>(&Doc(), app->GetMainFrame());
             record->OnInitDialog();
             ShowOverFrame(*record);
             return Target{record.get(), QPoint(10, 10)};
         },
         [&] { return std::string(record->GetCancelButton()->GetState() == 2 ? "hidden" : "shown"); }, "hidden"},
        {"Supervisor Functions on the administrator screen, on and off again",
         [&] {
             app->SetViewState(CCastwellApp::kAdministrator);
             for (int i = 0; i < 20; ++i)
                 QCoreApplication::processEvents();
             CAdminView* admin = Shown<CAdminView>();
             EXPECT_NE(admin, nullptr) << app->GetLastError();
             QWidget* button = admin->Control(CAdminView::IDC_SUPERVISOR);
             return Target{button, button->rect().center()};
         },
         [&] { return std::string(Shown<CAdminView>()->IsSupervisorMode() ? "on" : "off"); }, "off"},
    };
    for (const Surface& surface : surfaces) {
        for (TouchPace pace : {TouchPace::Apart, TouchPace::Quick}) {
            SCOPED_TRACE(std::string(surface.name) + (pace == TouchPace::Quick ? ", quick" : ", apart"));
            const Target target = surface.open();
            ASSERT_NE(target.widget, nullptr);
            testsupport::Touch(*target.widget, target.point);
            testsupport::Touch(*target.widget, target.point, pace);
            EXPECT_EQ(surface.read(), surface.expected);
            EXPECT_EQ(app->GetLastError(), "");
        }
    }
}

// A voter touches the write-in, types a name with a double letter at a
// natural pace, and records the ballot: the name is stored as typed in both
// copies of the results file.
TEST_F(OneTouchTest, AWriteInTypedAtANaturalPaceIsRecordedAsTyped) {
    CBallotView& view = Ballot();
    CIssue& trustee = *Doc().GetBallot()->GetIssue(0, 1);
    CConsideration* choice = nullptr;
    for (int c = 0; c < trustee.GetConsiderationCount() && !choice; ++c) {
        if (trustee.GetConsideration(c)->IsWriteIn())
            choice = trustee.GetConsideration(c);
    }
    ASSERT_NE(choice, nullptr);
    Doc().GetBallot()->TurnPage(trustee.page);
    view.repaint();

    bool typed = false;
    WhenModal<CWriteInDlg>([&](CWriteInDlg& dialog) {
        CKeyGrid& keys = *dialog.GetKeyGrid();
        testsupport::Touch(dialog, KeyCentre(keys, "L"));
        testsupport::Touch(dialog, KeyCentre(keys, "E"));
        testsupport::Touch(dialog, KeyCentre(keys, "E"), TouchPace::Quick);
        EXPECT_EQ(dialog.m_typedName, "LEE");
        typed = true;
        testsupport::Touch(dialog, Centre(dialog.GetButton()->rect));
    });
    testsupport::Touch(view, Centre(choice->rect));
    ASSERT_TRUE(typed);
    EXPECT_EQ(choice->GetWriteInValue(0), "LEE");

    CBallot& ballot = *Doc().GetBallot();
    ballot.TurnPage(ballot.GetLastPage());
    view.repaint();
    WhenModal<CRecordVoteDlg>([](CRecordVoteDlg& dialog) {
        testsupport::Touch(dialog, Centre(dialog.GetRecordButton()->rect));
    });
    testsupport::Touch(view, Centre(ballot.navBar->nextButton->rect));
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kExit) << app->GetLastError();

    const std::vector<CBallotRecord> main = MainBallots();
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(MediumBallots().size(), 1u);
    EXPECT_EQ(MediumBallots()[0], main[0]);
    ASSERT_EQ(main[0].writeIns.size(), 1u);
    EXPECT_EQ(main[0].writeIns[0].text, "LEE");
}
