// The voter's information screens on an election of three languages: the
// polls-open screen's stacked texts and its reading texts, the instruction
// screen's party and Start button, and the exit screen's texts and picture.

#include <QImage>
#include <filesystem>

#include "VotingFixture.h"
#include "ballot/ButtonElement.h"
#include "ballot/TextElement.h"
#include "terminal/OpenPollView.h"
#include "terminal/VoterExitView.h"
#include "terminal/VoterInstrView.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

// Each of the three tests opens the three-language election, moves the terminal to one voter
// screen and checks that screen's own objects. Screens are reached through SetViewState rather
// than by voting, so what a screen reads must be in place before that call.
class VoterScreensTest : public VotingTest {
protected:
    // SetUp makes the medium's download from this file, so the override decides the election
    // before a test body runs. The tests below count on three languages, a party 1 with "Green" in
    // its name and a precinct called "Cedar Falls 1".
    const char* Sample() const override { return "tests/terminal/fixtures/three-languages.json"; }

    template <class View>
    View& Shown() {
        // The cast fails when another screen is up, and the message then gives the view state and
        // the last error.
        auto* view = dynamic_cast<View*>(app->GetMainFrame()->GetActiveView());
        EXPECT_NE(view, nullptr) << "state " << app->GetViewState() << ": " << app->GetLastError();
        return *view;
    }

    QRect Place(CFormView& view, int id) { return view.Control(id)->geometry(); }
};

// A reader that looks at the polls-open screen while the card is read.
class WatchingReader : public ReaderCalls {
public:
    std::function<void()> duringRead;
    std::int32_t GetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t* type, char* pin,
                             std::uint8_t* byAccLevel, char* id, std::int32_t* reserved, std::int32_t* party,
                             std::int32_t* level1, std::int32_t* level2, std::int32_t* level3,
                             QWidget* parent) override {
        // The hook runs before the scripted answer is returned, while the terminal is still inside
        // the read. An empty hook is skipped, which leaves the plain scripted reader.
        if (duringRead)
            duringRead();
        return ReaderCalls::GetCardInfo(slot, code, type, pin, byAccLevel, id, reserved, party, level1, level2,
                                        level3, parent);
    }
};

}  // namespace

TEST_F(VoterScreensTest, ThePollsOpenScreenStacksEveryLanguageAndShowsTheReadingTextsDuringARead) {
    PollsOpen();
    COpenPollView& view = Shown<COpenPollView>();
    ASSERT_TRUE(app->GetLastError().empty()) << app->GetLastError();
    const QRect first = Place(view, COpenPollView::IDC_FIRST_LIST);
    const QRect waiting = Place(view, COpenPollView::IDC_WAITING_LIST);
    ASSERT_EQ(view.FirstList().size(), 3u);
    ASSERT_EQ(view.WaitingList().size(), 3u);
    ASSERT_EQ(view.ReadingList().size(), 3u);

    // Greetings upwards from the placeholder's bottom, the first language
    // lowest; invitations and reading texts downwards from its top.
    int bottom = first.top() + first.height();
    int waitingTop = waiting.top(), readingTop = waiting.top();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT greeting = view.FirstList()[i]->rect;
        // The lower edge is exclusive, while QRect::bottom() is one less than top plus height.
        // With top 100 and height 50 the first greeting has to end at 150, not 149, and the second
        // ends where the first begins.
        EXPECT_EQ(greeting.bottom, bottom);
        // Texts without height would also pass the chain of edges, so each one has to take up real
        // room.
        EXPECT_GT(greeting.Height(), 1);
        bottom = greeting.top;
        // Invitations and reading texts start from the same top edge and may overlap, as the two
        // stacks take turns on the screen.
        EXPECT_EQ(view.WaitingList()[i]->rect.top, waitingTop);
        EXPECT_EQ(view.ReadingList()[i]->rect.top, readingTop);
        waitingTop = view.WaitingList()[i]->rect.bottom;
        readingTop = view.ReadingList()[i]->rect.bottom;
    }
    // The hand clears the longer of the two stacks, so it fits under either. If the invitations
    // end at 400 and the reading texts at 430, it sits at 440.
    EXPECT_EQ(Place(view, COpenPollView::IDC_HAND).top(), std::max(waitingTop, readingTop) + 10);
    EXPECT_EQ(Place(view, COpenPollView::IDC_HAND).size(), app->GetHandBitmap().size());
    EXPECT_EQ(view.ControlText(COpenPollView::IDC_PUBLIC_COUNT), "00000000");
    EXPECT_EQ(view.ControlText(COpenPollView::IDC_UNIT), "1");
    EXPECT_EQ(view.ControlText(COpenPollView::IDC_COUNTER_LABEL), "Election Total");

    // The reading texts show for the length of the read only.
    WatchingReader watching;
    SetCardCalls(&watching);
    const QImage waitingImage = view.grab().toImage();
    QImage duringImage;
    // The read happens inside OnIdle, so this is the moment to catch the screen in between. grab()
    // paints the widget at once and needs no event loop.
    watching.duringRead = [&] {
        EXPECT_TRUE(app->IsReadingCard());
        duringImage = view.grab().toImage();
    };
    // This card leaves the terminal on the polls-open screen, which the comparison of the pictures
    // before and after the read depends on.
    watching.card = ScriptedCard{true, 0x00, "DISABLED", "9264", 0, -1, 1, 101, -1, {}};
    app->OnIdle(0);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
    // A null image would also differ from the waiting picture, so without this stop the next check
    // could pass although the reader was never asked.
    ASSERT_FALSE(duringImage.isNull());
    EXPECT_NE(duringImage, waitingImage);
    EXPECT_EQ(view.grab().toImage(), waitingImage);
    waitingImage.save(QString::fromStdString(testsupport::ArtifactPath("castwell-polls-open.png").string()));
    duringImage.save(QString::fromStdString(testsupport::ArtifactPath("castwell-polls-open-reading.png").string()));
    // The watching reader is a local of this test, so the fixture's own reader goes back in before
    // it is destroyed.
    SetCardCalls(&reader);
}

TEST_F(VoterScreensTest, TheInstructionScreenNamesAPartyOnlyAboveZeroAndStartOpensTheBallot) {
    PollsOpen();
    struct Case {
        int party;
        bool shown;
    };
    // The values lie on both sides of the limit: -1 and 0 must give no party texts, 1 must give
    // both.
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.party);
        CCardInfo& card = *app->GetCardInfo();
        // The card object belongs to the terminal and outlives a round, so it is cleared before
        // the fields of this case are filled in. Card and language come before SetViewState
        // because the screen shows them.
        card = CCardInfo{};
        card.Type = 0x01;
        card.Level1 = 1;
        card.Level2 = 101;
        card.Party = c.party;
        app->SetLanguageId(2);
        app->SetViewState(CCastwellApp::kInstructions);
        CVoterInstrView& view = Shown<CVoterInstrView>();
        ASSERT_TRUE(view.m_strError.empty()) << view.m_strError;
        EXPECT_EQ(view.PartyLabel() != nullptr, c.shown);
        EXPECT_EQ(view.PartyName() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_NE(view.PartyName()->renderer.GetContents().find("Green"), std::string::npos)
                << view.PartyName()->renderer.GetContents();
        }
        EXPECT_NE(view.PrecinctName()->renderer.GetContents().find("Cedar Falls 1"), std::string::npos);
        EXPECT_EQ(view.Control(CVoterInstrView::IDC_COUNTER_LABEL), nullptr) << "replaced by the counter text";
        // Position 0 means that the button's contents begin with the language's text; more may
        // follow it.
        EXPECT_EQ(view.GetStartButton()->renderer.GetContents().find(Texts(2)->m_VIF_ButtonText), 0u);
        if (c.party == 1)
            view.grab().save(QString::fromStdString(testsupport::ArtifactPath("castwell-instructions.png").string()));
    }

    // A press on Start released far from it still starts (the ballot
    // screen itself is not under test here).
    app->SetViewFactory(CCastwellApp::kBallot, [](QWidget* parent) -> CFormView* {
        return new CStandInView(CCastwellApp::kBallot, parent);
    });
    // The loop's last round left the party 1 screen active, and the presses go to that one.
    CVoterInstrView& view = Shown<CVoterInstrView>();
    const RECT start = view.GetStartButton()->rect;
    view.OnLButtonDown(QPoint(start.left - 5, start.top));  // beside it: nothing
    view.OnLButtonUp(QPoint(start.left - 5, start.top));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions);
    // The middle of the button is the mean of its edges, so edges at 400 and 600 give 500. The
    // press alone picks Start; the release at (5, 5) is well away from it.
    view.OnLButtonDown(QPoint((start.left + start.right) / 2, (start.top + start.bottom) / 2));
    view.OnLButtonUp(QPoint(5, 5));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kBallot);
}

TEST_F(VoterScreensTest, TheExitScreenSaysWhetherTheBallotWasCastOrShowsItsPicture) {
    struct Case {
        const char* name;
        bool picture;
        bool cancelled;
    };
    // The picture case has to stay last. Its file remains in the work folder, and a later round
    // would show the picture instead of its text.
    const Case cases[] = {{"recorded", false, false}, {"cancelled", false, true}, {"picture", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.picture) {
            QImage bitmap(200, 100, QImage::Format_RGB32);
            bitmap.fill(Qt::darkGreen);
            ASSERT_TRUE(bitmap.save(QString::fromStdString((work / "ExitView.bmp").string()), "BMP"));
        }
        // Every round starts a terminal of its own. OpenElectionFromMedium opens the election as
        // new or as existing, depending on what earlier rounds left on the medium.
        PollsOpen();
        app->SetLanguageId(3);
        app->SetBallotCancelled(c.cancelled);
        app->SetViewState(CCastwellApp::kExit);
        CVoterExitView& view = Shown<CVoterExitView>();
        ASSERT_TRUE(view.m_strError.empty()) << view.m_strError;
        EXPECT_EQ(view.ShowsPicture(), c.picture);
        EXPECT_EQ(view.Message() != nullptr, !c.picture);
        EXPECT_EQ(view.Control(CVoterExitView::IDC_PICTURE)->isVisible(), c.picture);
        if (!c.picture) {
            auto texts = Texts(3);
            EXPECT_EQ(view.MessageText(), c.cancelled ? texts->m_VEF_CanceledText : texts->m_VEF_RecordedText);
            // If both texts were the same, the check above could not tell a cast ballot from a
            // cancelled one.
            EXPECT_NE(texts->m_VEF_CanceledText, texts->m_VEF_RecordedText);
        } else {
            // The picture fills the view except for 5 pixels on each side: a view of 1000 by 700
            // gives 990 by 690 at (5, 5).
            EXPECT_EQ(view.Control(CVoterExitView::IDC_PICTURE)->geometry(),
                      view.rect().adjusted(5, 5, -5, -5));
        }
        view.grab().save(QString::fromStdString(testsupport::ArtifactPath(std::string("castwell-exit-") + c.name + ".png").string()));
        // Closing the election here lets the next round open it again from the medium.
        app->GetDocument()->CloseElection();
    }
}
