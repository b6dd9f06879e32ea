// The language screen, the party screen of an open primary, the party
// confirmation and the language list dialog, on generated elections.

#include <QListWidget>
#include <QPainter>

#include "OpenElectionFixture.h"
#include "RecordingWaveDevice.h"
#include "TouchInput.h"
#include "terminal/AudiraDlg.h"
#include "terminal/audio/AudioBallot.h"
#include "ballot/ButtonElement.h"
#include "ballot/RtfRenderer.h"
#include "ballot/TextElement.h"
#include "election/ui/ElectionDoc.h"
#include "platform/DaoDatabase.h"
#include "terminal/LangSelView.h"
#include "terminal/LanguageSelectDlg.h"
#include "terminal/OpenPrimView.h"
#include "terminal/PartyConfirmDlg.h"

using namespace terminaltest;

namespace {

// Drives the terminal from an inserted voter card through the language and party screens to the
// instructions or the audio ballot, and also tests the party confirmation and the language dialog
// by themselves. Most tests describe an election with Sketch, open the polls on it, insert a card
// and touch the centres of the buttons shown. The outcome is read from the app's view state and
// its ballot, language and party ids, and from the reader's eject count. A touch that leads to the
// party confirmation needs AnswerModal armed beforehand, because the dialog blocks the touch until
// it is answered.
const std::vector<std::string> kTwelve = {"en", "es", "fr", "pt", "de", "it", "nl", "sv", "is", "da", "fi", "no"};

class LanguagePartyTest : public OpenElectionTest {
protected:
    // Calls the press and release handlers directly, without the window system. A modal dialog
    // opened by a handler runs inside this call, so its answer has to be queued first.
    void Touch(CTouchFormView& view, QPoint point) {
        view.OnLButtonDown(point);
        view.OnLButtonUp(point);
    }

    void SavePicture(QWidget& widget, const std::string& name) {
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(testsupport::ArtifactPath("terminal/" + name).string())));
    }

    // The audio ballot's runner notes what it was started with.
    struct AudioStart {
        // Copied when the runner is called, so later changes to the app's ids do not alter what a
        // test compares.
        int ballot = 0, language = 0, party = 0;
    };
    std::vector<AudioStart> audioStarts;
    // Call this after PollsOpen, since it needs the app. The runner ends the ballot at once
    // instead of playing it, which is why audio cases finish in kExit.
    void RecordAudioStarts() {
        app->SetAudioBallotRunner([this](CElectionDoc*) {
            audioStarts.push_back({app->GetBallotId(), app->GetLanguageId(), app->GetPartyId()});
            app->EndBallot(false);
        });
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(LanguagePartyTest, TwelveLanguagesGiveTenButtonsEachInItsOwnLanguage) {
    PollsOpen(Sketch(kTwelve));
    app->SetLanguageId(7);  // the last voter's choice: the screen starts from the default again
    InsertVoterCard(0x01);
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kLanguageChoice) << app->GetLastError();
    CLangSelView* view = Active<CLangSelView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->GetLanguageId(), 1);
    EXPECT_EQ(view->m_strCounter, "00000000");
    EXPECT_EQ(view->ControlText(CLangSelView::IDC_COUNTER), "00000000");
    EXPECT_EQ(view->Control(CLangSelView::IDC_COUNTER_LABEL), nullptr);  // an element in its place

    // Twelve languages are configured but the screen has ten slots, so the last two in the list,
    // fi and no, get no button.
    ASSERT_EQ(view->LanguageButtons().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(kTwelve[i]);
        EXPECT_EQ(WordsOf(view->LanguageButtons()[i]->text), AnsiFromUtf8ForTest(LanguageName(kTwelve[i])));
        // ElectionJson numbers the languages from 1 in list order, so kTwelve[i] has id i + 1:
        // slot 4 is "de" with id 5.
        EXPECT_EQ(view->Slots()[i].languageId, i + 1);
        EXPECT_EQ(view->LanguageButtons()[i]->rect.ToQRect(), view->ControlRect(CLangSelView::IDC_FIRST_LANGUAGE + i));
    }
    // Two columns: even slots on the left, odd ones on the right, row by row.
    EXPECT_LT(view->LanguageButtons()[0]->rect.right, view->LanguageButtons()[1]->rect.left);
    EXPECT_EQ(view->LanguageButtons()[0]->rect.top, view->LanguageButtons()[1]->rect.top);
    // Slot 2 is the first of the second row, so it must begin below the bottom edge of slot 0
    // without overlapping it.
    EXPECT_LT(view->LanguageButtons()[0]->rect.bottom, view->LanguageButtons()[2]->rect.top);
    EXPECT_EQ(WordsOf(view->Header()->text), WordsIn("en").choose);
    EXPECT_EQ(WordsOf(view->StartButton()->text), WordsIn("en").start);
    SavePicture(*view, "language-screen-12.png");

    // A language touched: header and Start follow it, the buttons keep theirs.
    for (int pick : {4, 9}) {
        // The loop touches "de" and then "da". The second touch must replace the first choice,
        // which leaves language 10 for Start below.
        Touch(*view, CentreOf(*view->LanguageButtons()[pick]));
        EXPECT_EQ(app->GetLanguageId(), pick + 1);
        EXPECT_EQ(WordsOf(view->Header()->text), AnsiFromUtf8ForTest(WordsIn(kTwelve[pick]).choose));
        EXPECT_EQ(WordsOf(view->StartButton()->text), AnsiFromUtf8ForTest(WordsIn(kTwelve[pick]).start));
        EXPECT_EQ(WordsOf(view->LanguageButtons()[0]->text), "English");
    }
    SavePicture(*view, "language-screen-12-touched.png");

    // Start: no open primary, not an audio card: the instructions, in the language chosen.
    Touch(*view, CentreOf(*view->StartButton()));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions);
    EXPECT_EQ(app->GetLanguageId(), 10);
    EXPECT_EQ(reader.Count("EjectCard"), 0);
}

TEST_F(LanguagePartyTest, StartLeadsToThePartyScreenTheAudioBallotOrTheInstructions) {
    struct Case {
        const char* name;
        bool openPrimary;
        bool partyBoundaries;  // the ballot boundaries name the parties
        int type;
        int endState;
        std::size_t audioStarts;
    };
    // The two rows without party boundaries must stay last: the polls are opened once for all
    // cases, and the UPDATE that clears the parties is not undone.
    const Case cases[] = {
        {"voter", false, true, 0x01, CCastwellApp::kInstructions, 0},
        {"audio voter", false, true, 0x21, CCastwellApp::kExit, 1},
        {"open primary", true, true, 0x01, CCastwellApp::kPartyChoice, 0},
        {"audio voter in an open primary", true, true, 0x21, CCastwellApp::kPartyChoice, 0},
        {"open primary without party ballots", true, false, 0x01, CCastwellApp::kInstructions, 0},
        {"audio voter, open primary without party ballots", true, false, 0x21, CCastwellApp::kExit, 1},
    };
    // Two languages make every card stop at the language screen first, so each case is decided by
    // the touch on Start.
    PollsOpen(Sketch({"en", "es"}, 2));
    RecordAudioStarts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audioStarts.clear();
        if (!c.partyBoundaries)  // as Build Election makes an open primary
            app->GetDocument()->GetDatabase()->Execute("UPDATE [Ballot Boundaries] SET [GPEntityID] = 0");
        app->forceOpenPrimary = c.openPrimary;
        // Earlier cases end on the instructions, the party screen or the exit state, so the next
        // card needs the polls open state set again.
        app->SetViewState(CCastwellApp::kPollsOpen);
        InsertVoterCard(c.type);
        CLangSelView* view = Active<CLangSelView>();
        ASSERT_NE(view, nullptr) << app->GetLastError();
        Touch(*view, CentreOf(*view->StartButton()));
        EXPECT_EQ(app->GetViewState(), c.endState) << app->GetLastError();
        EXPECT_EQ(audioStarts.size(), c.audioStarts);
    }
}

TEST_F(LanguagePartyTest, TwentyTwoPartyBallotsGiveTwentyOneButtonsInSevenRowsOfThree) {
    PollsOpen(Sketch({"en"}, 22));
    app->forceOpenPrimary = true;
    // The magnification is static and so shared by all renderers. The party screen sets its
    // captions larger than ballot text and must leave the shared value as it found it.
    const std::int32_t magnification = CRtfRenderer::GetMagnification();
    InsertVoterCard(0x01);
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kPartyChoice) << app->GetLastError();
    COpenPrimView* view = Active<COpenPrimView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CRtfRenderer::GetMagnification(), magnification);
    EXPECT_EQ(view->ControlText(COpenPrimView::IDC_COUNTER), "00000000");
    EXPECT_EQ(view->ControlText(COpenPrimView::IDC_COUNTER_CAPTION), "Election Total");

    // Seven rows of three hold 21 buttons, so of the 22 party ballots the first 21 are offered, in
    // party order.
    ASSERT_EQ(view->Buttons().size(), 21u);
    const int w = view->width(), h = view->height();
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        const int row = i / 3, column = i % 3;
        const RECT& r = view->Buttons()[i]->rect;
        EXPECT_EQ(r.left, column * (w / 3));
        // The division comes before the multiplication, and the order matters for the rounding.
        // With a height of 768 a row is 54 pixels, so row 6 starts at 192 + 324 = 516, while 6 *
        // 768 / 14 would give 329 instead of 324.
        EXPECT_EQ(r.top, h / 4 + row * (h / 14));
        EXPECT_EQ(r.Width(), w / 3);
        EXPECT_EQ(r.Height(), h / 14);
        EXPECT_EQ(view->PartyIds()[i], i + 1);
        EXPECT_TRUE(Contains(view->Buttons()[i]->text, "Party " + std::to_string(i + 1)));
        // Larger than the ballot's text, as large as the face holds.
        CButtonElement& button = *view->Buttons()[i];
        // The renderer measures in twips and the button's rectangle is in pixels, so the height is
        // converted before the two are compared.
        EXPECT_LE(TwipsToPixels(button.renderer.GetMeasuredHeight()), button.GetContentRect().Height());
        EXPECT_EQ(button.renderer.GetLineCount(), 1);
    }
    SavePicture(*view, "party-screen-22.png");
}

TEST_F(LanguagePartyTest, ReselectChangesNothingAndProceedTakesTheChosenPartysBallot) {
    PollsOpen(Sketch({"en"}, 3));
    app->forceOpenPrimary = true;
    InsertVoterCard(0x01);
    COpenPrimView* view = Active<COpenPrimView>();
    ASSERT_NE(view, nullptr) << app->GetLastError();
    ASSERT_EQ(view->Buttons().size(), 3u);
    const int ballotBefore = app->GetBallotId();

    // Each AnswerModal call answers one dialog only. It is armed before the touch, and armed again
    // below for the second confirmation.
    AnswerModal(IDCANCEL);
    Touch(*view, CentreOf(*view->Buttons()[1]));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kPartyChoice);
    // The same view object must still be active, so going back to the choice does not rebuild the
    // screen.
    EXPECT_EQ(Active<COpenPrimView>(), view);
    // The card carries no party, so -1 shows that a touched but unconfirmed party is not taken
    // over.
    EXPECT_EQ(app->GetPartyId(), -1);
    EXPECT_EQ(app->GetBallotId(), ballotBefore);
    EXPECT_EQ(view->Buttons().size(), 3u);
    // The touched button must be released again, or it would still look chosen when the voter
    // returns to the screen.
    EXPECT_EQ(view->Buttons()[1]->GetState(), 0);
    EXPECT_TRUE(Contains(view->m_strBallotName, "Party 2"));

    AnswerModal(IDOK);
    Touch(*view, CentreOf(*view->Buttons()[2]));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions);
    EXPECT_EQ(app->GetPartyId(), 3);
    // ElectionJson gives party n the ballot with id n, so the third button leads to party 3 and
    // ballot 3.
    EXPECT_EQ(app->GetBallotId(), 3);
    EXPECT_EQ(reader.Count("EjectCard"), 0);
}

// Ballot boundaries that name no party leave nothing to choose on the party
// screen: the voter goes on with the ballot found for the card.
TEST_F(LanguagePartyTest, AnOpenPrimaryWithoutPartyBallotsGoesOnWithTheCardsBallot) {
    // With no parties in the sketch there is a single ballot, id 1, whose boundaries name no
    // party. The one language also means no language screen comes first.
    PollsOpen(Sketch({"en"}));
    app->forceOpenPrimary = true;
    RecordAudioStarts();
    // The voter card goes first and must not be ejected, so the single eject counted after the
    // loop belongs to the audio pass.
    for (int type : {0x01, 0x21}) {
        SCOPED_TRACE(type);
        audioStarts.clear();
        app->SetViewState(CCastwellApp::kPollsOpen);
        InsertVoterCard(type);
        const bool audio = type == 0x21;
        EXPECT_EQ(app->GetViewState(), audio ? CCastwellApp::kExit : CCastwellApp::kInstructions)
            << app->GetLastError();
        EXPECT_EQ(app->GetBallotId(), 1);
        EXPECT_EQ(audioStarts.size(), audio ? 1u : 0u);
    }
    EXPECT_EQ(reader.Count("EjectCard"), 1);  // the audio ballot's end
}

// Party ballots whose party has no text in the language the voter chose are
// offered under the text of the election's default language, party by
// party: the voter chooses, and no party's ballot is given without a choice.
class PartyTextFallbackTest : public LanguagePartyTest,
                              public ::testing::WithParamInterface<std::map<int, std::vector<std::string>>> {};

TEST_P(PartyTextFallbackTest, APartyWithoutTextInTheVotersLanguageIsOfferedInTheDefaultLanguage) {
    ElectionSketch sketch = Sketch({"en", "es"}, 3);
    // The omissions have to be set before PollsOpen, which writes the download file from the
    // sketch.
    sketch.partyTextOmitted = GetParam();
    PollsOpen(sketch);
    app->forceOpenPrimary = true;
    // At the kiosk size before the screens are laid out, touched through the
    // window system.
    app->GetMainFrame()->showNormal();
    app->GetMainFrame()->setGeometry(0, 0, 1024, 768);
    QCoreApplication::processEvents();

    InsertVoterCard(0x01);
    CLangSelView* languages = Active<CLangSelView>();
    ASSERT_NE(languages, nullptr) << app->GetLastError();
    // The qualified name is needed: a plain Touch would pick the fixture's own, which calls the
    // handlers directly and skips the window system.
    testsupport::Touch(*languages, CentreOf(*languages->LanguageButtons()[1]));
    ASSERT_EQ(app->GetLanguageId(), 2);
    testsupport::Touch(*languages, CentreOf(*languages->StartButton()));
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kPartyChoice) << "ballot " << app->GetBallotId() << " given";
    COpenPrimView* parties = Active<COpenPrimView>();
    ASSERT_NE(parties, nullptr) << app->GetLastError();
    ASSERT_EQ(parties->Buttons().size(), 3u);
    // In the second parameter set parties 1 and 2 lack Spanish text and party 3 has it. The list
    // must still hold all three in party order, whichever language each text comes from.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WordsOf(parties->Buttons()[i]->text), "Party " + std::to_string(i + 1));
        EXPECT_EQ(parties->PartyIds()[i], i + 1);
    }

    AnswerModal(IDOK);
    testsupport::Touch(*parties, CentreOf(*parties->Buttons()[1]));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << app->GetLastError();
    EXPECT_EQ(app->GetPartyId(), 2);
    EXPECT_EQ(app->GetBallotId(), 2);
    // Borrowing the default language's text for the buttons must not change the voter's own
    // language, which stays Spanish.
    EXPECT_EQ(app->GetLanguageId(), 2);
}

// By party: the languages in which the download carries no text of it.
INSTANTIATE_TEST_SUITE_P(Omitted, PartyTextFallbackTest,
                         ::testing::Values(std::map<int, std::vector<std::string>>{{1, {"es"}}, {2, {"es"}}, {3, {"es"}}},
                                           std::map<int, std::vector<std::string>>{{1, {"es"}}, {2, {"es"}}}));

TEST_F(LanguagePartyTest, ProceedWithoutABallotForThePartyReleasesTheCard) {
    PollsOpen(Sketch({"en"}, 2));
    app->forceOpenPrimary = true;
    InsertVoterCard(0x01);
    COpenPrimView* view = Active<COpenPrimView>();
    ASSERT_NE(view, nullptr) << app->GetLastError();
    // The flags are cleared only once the party screen is up, so the card is routed normally and
    // just the lookup after Proceed fails.
    app->openElection = false;  // the lookup now finds nothing
    app->ballotFound = false;
    AnswerModal(IDOK);
    Touch(*view, CentreOf(*view->Buttons()[0]));
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
    EXPECT_EQ(reader.Count("EjectCard"), 1);
    EXPECT_EQ(reader.Count("PLIsCardClear"), 1);
    // Set back before TearDown, which still closes the election on this app.
    app->openElection = true;
}

TEST_F(LanguagePartyTest, AnAudioCardInAnOpenPrimaryWithTwoLanguagesGoesToTheChosenPartysAudioBallot) {
    PollsOpen(Sketch({"en", "es"}, 3));
    app->forceOpenPrimary = true;
    RecordAudioStarts();
    InsertVoterCard(0x21);
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kLanguageChoice) << app->GetLastError();
    CLangSelView* languages = Active<CLangSelView>();
    Touch(*languages, CentreOf(*languages->LanguageButtons()[1]));
    Touch(*languages, CentreOf(*languages->StartButton()));
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kPartyChoice) << app->GetLastError();
    // Start alone must not begin the audio ballot in an open primary, because the party decides
    // which ballot is read out.
    EXPECT_TRUE(audioStarts.empty());

    COpenPrimView* parties = Active<COpenPrimView>();
    ASSERT_NE(parties, nullptr);
    ASSERT_EQ(parties->Buttons().size(), 3u);
    EXPECT_TRUE(Contains(parties->Buttons()[1]->text, "Party 2"));

    // The audio ballot itself, on a silent device: the chosen party's races.
    for (const char* name : CAudioBallot::kPromptFiles)
        testsupport::WriteFileBytes(work / "main" / name, WaveOfLength(40));
    std::vector<std::int32_t> races;
    // Replaces the runner set by RecordAudioStarts. It captures locals by reference, which holds
    // because the touch below runs it while this test is still on the stack.
    app->SetAudioBallotRunner([&](CElectionDoc* document) {
        audioStarts.push_back({app->GetBallotId(), app->GetLanguageId(), app->GetPartyId()});
        CAudiraDlg dialog(document, nullptr, std::make_shared<CRecordingWaveDevice>());
        // Queued before DoModal, which blocks in its own event loop. The timer fires inside that
        // loop, reads the races and cancels the dialog, and without the cancel DoModal would not
        // return.
        QTimer::singleShot(0, &dialog, [&] {
            for (const AudioRace& race : dialog.Vote()->Ballot().Races())
                races.push_back(race.issueId);
            dialog.OnCancel();
        });
        dialog.DoModal();
    });
    AnswerModal(IDOK);
    Touch(*parties, CentreOf(*parties->Buttons()[1]));
    ASSERT_EQ(audioStarts.size(), 1u);
    EXPECT_EQ(audioStarts[0].ballot, 2);
    EXPECT_EQ(audioStarts[0].language, 2);
    EXPECT_EQ(audioStarts[0].party, 2);
    // Contest 1 is the default Mayor contest, and ElectionJson gives party p's contest the id 100
    // + p, so party 2 adds 102. The contests of parties 1 and 3, 101 and 103, must be absent.
    EXPECT_EQ(races, (std::vector<std::int32_t>{1, 102}));  // the nonpartisan race and party 2's
    // This runner does not call EndBallot itself, so the exit state and the cancelled mark have to
    // follow from cancelling the dialog.
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kExit);
    EXPECT_TRUE(app->IsBallotCancelled());
}

TEST_F(LanguagePartyTest, ThePartyConfirmationNamesTheBallot) {
    // The party name contains %s and %d on purpose: it must come through unchanged and not be read
    // as part of a format.
    EXPECT_EQ(CPartyConfirmDlg::FormatMessage("Green %s %d"),
              "You have selected the Green %s %d ballot.  If this is OK press the Proceed button. If you would like to "
              "make another selection, press the Reselect Party button");
    // Ballot names may be rich text or plain. Rich text loses its font table, control words and
    // final paragraph mark, and plain text passes through unchanged.
    EXPECT_EQ(CPartyConfirmDlg::PlainText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Verde\\par}"), "Verde");
    EXPECT_EQ(CPartyConfirmDlg::PlainText("Democratic"), "Democratic");

    CPartyConfirmDlg dialog;
    dialog.m_strBallotName = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Republican\\par}";
    // Called directly, so the message is built without running the dialog. The name has to be set
    // first, because the message is made from it here.
    dialog.OnInitDialog();
    EXPECT_TRUE(Contains(dialog.m_strMessage, "the Republican ballot."));
    SavePicture(dialog, "party-confirm-dialog.png");
}

TEST_F(LanguagePartyTest, TheLanguageDialogSelectsTheCurrentLanguageOrTheFirst) {
    PollsOpen(Sketch({"en", "es", "fr"}));
    struct Case {
        int given;
        int selectedRow;
    };
    // Ids count from 1 and rows from 0, so language 2 selects row 1 and language 3 row 2. No
    // language has id 99, so the selection falls back to row 0.
    for (const Case& c : {Case{2, 1}, Case{3, 2}, Case{99, 0}}) {
        SCOPED_TRACE(c.given);
        CLanguageSelectDlg dialog(c.given, app->GetDocument());
        dialog.OnInitDialog();
        ASSERT_EQ(dialog.List()->count(), 3);
        EXPECT_EQ(dialog.List()->currentRow(), c.selectedRow);
        EXPECT_EQ(dialog.List()->item(1)->text(), QString::fromUtf8("Espa\xc3\xb1ol"));
        if (c.given == 99)
            SavePicture(dialog, "language-select-dialog.png");
    }
    CLanguageSelectDlg dialog(1, app->GetDocument());
    AnswerModal(IDOK);
    // Runs inside DoModal's event loop. It is due at once, while AnswerModal first polls after 5
    // ms, so row 2 is selected when OK is clicked and the result is language 3 rather than the 1
    // passed in.
    QTimer::singleShot(0, [&] { dialog.List()->setCurrentRow(2); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_languageId, 3);
}

TEST_F(LanguagePartyTest, TheLanguageDialogReportsAListItCannotFill) {
    // Started replaces PollsOpen here, so the document has no election to list languages from. The
    // dialog must report this in one message box and stay empty.
    TestApp& started = Started();
    (void)started;
    CLanguageSelectDlg dialog(1, app->GetDocument());  // no election open
    dialog.OnInitDialog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error initializing ballot select dialog: Internal Error");
    EXPECT_EQ(dialog.List()->count(), 0);
}
