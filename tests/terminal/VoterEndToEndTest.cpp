// A voter and a challenged voter on the minimal sample, headless, with the
// card library on the reader simulator, the polls opened by the administrator
// screen: the card read, Start, marks, a
// write-in of two lines typed on the key grid, Record; then a challenged
// voter whose ballot a poll worker cancels through the corner. Every screen
// and dialog on the way is saved as a picture. Then two voters of the open
// primary whose party is chosen on the ballot, from the language screen to
// the totals.

#include <QApplication>
#include <QTimer>
#include <deque>
#include <set>

#include "ReaderSimulator.h"
#include "SimCard.h"
#include "TouchInput.h"
#include "VotingFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/LabelElement.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/ResultsAccumulator.h"
#include "terminal/AdminView.h"
#include "terminal/BallotView.h"
#include "terminal/LangSelView.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"

using namespace terminaltest;

namespace {

QPoint Centre(const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void Save(QWidget& widget, const std::string& name) {
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(testsupport::ArtifactPath("castwell-" + name + ".png").string())))
        << name;
}

readersim::CardRecordValues Record(int type, const std::string& id) {
    readersim::CardRecordValues record;
    record.type = type;
    record.id = id;
    record.pin = "9264";
    record.level1 = 1;
    record.level2 = 101;
    return record;
}

std::int32_t TypeOn(const readersim::SimCard& card) {
    const std::size_t at = card.RecordAddress();
    return std::int32_t(card.memory[at] | card.memory[at + 1] << 8 | card.memory[at + 2] << 16 |
                        std::uint32_t(card.memory[at + 3]) << 24);
}

class VoterEndToEndTest : public VotingTest {
protected:
    template <class View>
    View& Shown() {
        auto* view = dynamic_cast<View*>(app->GetMainFrame()->GetActiveView());
        EXPECT_NE(view, nullptr) << "state " << app->GetViewState() << ": " << app->GetLastError();
        return *view;
    }

    // Start on the instruction screen, then Next to the last page; the
    // given touches on the way.
    CBallotView& StartBallot() {
        CVoterInstrView& instructions = Shown<CVoterInstrView>();
        const QPoint start = Centre(instructions.GetStartButton()->rect);
        instructions.OnLButtonDown(start);
        instructions.OnLButtonUp(start);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kBallot) << app->GetLastError();
        return Shown<CBallotView>();
    }

    CBallot& Ballot() { return *Doc().GetBallot(); }

    void Touch(CBallotView& view, CIssue& issue, CConsideration& c) {
        Ballot().TurnPage(issue.page);
        view.repaint();
        view.OnLButtonDown(Centre(c.rect));
        view.OnLButtonUp(Centre(c.rect));
    }

    // Next from the last page, with what to do in the record dialog.
    void Finish(CBallotView& view, const std::string& shot, std::function<void(CRecordVoteDlg&)> inside) {
        Ballot().TurnPage(Ballot().GetLastPage());
        view.repaint();
        QTimer::singleShot(0, [&, inside] {
            auto* dialog = dynamic_cast<CRecordVoteDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Save(*dialog, shot);
            inside(*dialog);
        });
        const RECT next = Ballot().navBar->nextButton->rect;
        view.OnLButtonDown(Centre(next));
        view.OnLButtonUp(Centre(next));
    }

    // The polls opened as at a polling place, with the card library itself on
    // the reader simulator: the administrator's card, the election loaded from
    // the medium, Set For Election, Exit Admin, and the card again (a counting
    // election opens the polls at once).
    void OpenPollsAsTheAdministrator(readersim::PtyReader& sim) {
        SetString(kProductKey, "COM1", sim.DevicePath());
        SetDword(kProductKey, "ReaderTimePercent", 5);  // the serial line's waits, shortened
        SetCardCalls(nullptr);
        MakeApp().openElection = true;
        ASSERT_TRUE(app->InitInstance(false));
        app->GetIdleDriver()->Stop();
        app->GetMainFrame()->resize(1024, 768);
        auto administratorCard = [&] {
            sim.With([](readersim::ReaderModel& m) {
                readersim::CardRecordValues record;
                record.type = 0x04;
                record.id = "ADMIN1";
                record.pin = "1234";
                m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, record));
            });
            app->OnIdle(0);
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        };
        administratorCard();
        auto* admin = dynamic_cast<CAdminView*>(app->GetMainFrame()->GetActiveView());
        ASSERT_NE(admin, nullptr) << app->GetLastError();
        ASSERT_EQ(Doc().GetPollStatus(), 4) << app->GetLastError();
        admin->OnSupervisorFunctions();
        admin->OnSetForElection();
        admin->OnExitAdmin();
        administratorCard();
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
        ASSERT_EQ(Doc().GetPollStatus(), 5);
        ASSERT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));
    }

    // Lets the exit time pass; the card is out, so the polls-open screen follows.
    void LeaveExitScreen() {
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kExit) << app->GetLastError();
        app->OnIdle(0);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kExit) << "the exit time has not passed";
        now += CCastwellApp::kExitScreenTime;
        app->OnIdle(0);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen) << app->GetLastError();
    }
};

}  // namespace

TEST_F(VoterEndToEndTest, AVoterRecordsAndAChallengedVotersBallotIsCancelled) {
    readersim::PtyReader sim(readersim::Kind::BinaryMotor);
    OpenPollsAsTheAdministrator(sim);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Doc().IsElectionOpen());
    // Write-ins of two lines, so that counting them once shows.
    Doc().GetDatabase()->Execute("UPDATE [Issue] SET [ConsiderationGranularity] = 2");
    const DWORD counter = Counter();
    Save(*app->GetMainFrame(), "e2e-polls-open");

    // --- A voter records a ballot -------------------------------------------
    sim.With([](readersim::ReaderModel& m) {
        m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, Record(0x01, "000000000042")));
    });
    app->OnIdle(0);
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << app->GetLastError();
    Save(*app->GetMainFrame(), "e2e-instructions");
    CBallotView& view = StartBallot();
    ASSERT_NE(Doc().GetBallot(), nullptr);
    Save(*app->GetMainFrame(), "e2e-ballot-page1");

    // The mayor's first choice and the trustees' first write-in.
    CIssue& mayor = *Ballot().GetIssue(0, 0);
    CIssue& trustee = *Ballot().GetIssue(0, 1);
    Touch(view, mayor, *mayor.GetConsideration(0));
    CConsideration* writeIn = nullptr;
    for (int c = 0; c < trustee.GetConsiderationCount() && !writeIn; ++c) {
        if (trustee.GetConsideration(c)->IsWriteIn())
            writeIn = trustee.GetConsideration(c);
    }
    ASSERT_NE(writeIn, nullptr);
    ASSERT_EQ(writeIn->GetLineCount(), 2);
    const auto slot = static_cast<std::uint8_t>(writeIn->position);
    std::deque<std::string> names = {"JO", "ANN"};
    std::function<void()> typeName = [&] {
        auto* dialog = dynamic_cast<CWriteInDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (char letter : names.front()) {
            QPoint key;
            for (const auto& k : dialog->GetKeyGrid()->Keys()) {
                if (k->text == std::string(1, letter))
                    key = k->rect.ToQRect().center();
            }
            dialog->OnLButtonDown(key);
            dialog->OnLButtonUp(key);
        }
        Save(*dialog, "e2e-writein-line" + std::to_string(3 - names.size()));
        names.pop_front();
        if (!names.empty())
            QTimer::singleShot(0, typeName);
        const QPoint done = Centre(dialog->GetButton()->rect);
        dialog->OnLButtonDown(done);
        dialog->OnLButtonUp(done);
    };
    QTimer::singleShot(0, typeName);
    Touch(view, trustee, *writeIn);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(writeIn->GetState(), 1);
    EXPECT_EQ(writeIn->GetWriteInValue(0), "JO");
    EXPECT_EQ(writeIn->GetWriteInValue(1), "ANN");
    Save(*app->GetMainFrame(), "e2e-ballot-marked");

    Finish(view, "e2e-record-dialog", [](CRecordVoteDlg& dialog) {
        dialog.OnLButtonDown(Centre(dialog.GetRecordButton()->rect));
        dialog.OnLButtonUp(Centre(dialog.GetRecordButton()->rect));
    });
    Save(*app->GetMainFrame(), "e2e-exit-recorded");
    EXPECT_EQ(sim.With([](readersim::ReaderModel& m) { return TypeOn(m.card); }), 0) << "the card is disabled";
    EXPECT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));
    LeaveExitScreen();

    // --- A challenged voter's ballot is cancelled -----------------------------
    sim.With([](readersim::ReaderModel& m) {
        m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, Record(0x11, "000000000043")));
    });
    app->OnIdle(0);
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << app->GetLastError();
    CBallotView& challenged = StartBallot();
    CIssue& mayorAgain = *Ballot().GetIssue(0, 0);  // the first voter's ballot is gone
    Touch(challenged, mayorAgain, *mayorAgain.GetConsideration(1));
    Finish(challenged, "e2e-record-dialog-cancel", [](CRecordVoteDlg& dialog) {
        dialog.OnLButtonDown(QPoint(10, 10));
        dialog.OnLButtonUp(QPoint(10, 10));
        Save(dialog, "e2e-record-dialog-cancel-shown");
        dialog.OnLButtonDown(Centre(dialog.GetCancelButton()->rect));
        dialog.OnLButtonUp(Centre(dialog.GetCancelButton()->rect));
    });
    Save(*app->GetMainFrame(), "e2e-exit-cancelled");
    EXPECT_TRUE(app->IsBallotCancelled());
    EXPECT_EQ(sim.With([](readersim::ReaderModel& m) { return TypeOn(m.card); }), 8) << "the card is cancelled";
    LeaveExitScreen();

    // The cancelled card inserted again is ejected at once.
    sim.With([](readersim::ReaderModel& m) { m.Insert(m.card); });
    app->OnIdle(0);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kPollsOpen);
    EXPECT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));

    // --- What the election holds ----------------------------------------------
    const std::vector<CBallotRecord> main = MainBallots();
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(MediumBallots().size(), 1u);
    EXPECT_EQ(main[0], MediumBallots()[0]);
    EXPECT_EQ(main[0].flags, 0);
    const std::vector<CBallotWriteIn> writeIns = {{"JO", 1, slot, 0}, {"ANN", 1, slot, 1}};
    EXPECT_EQ(main[0].writeIns, writeIns);
    CBallotRecord bits = main[0];
    EXPECT_TRUE(bits.NextVoteBit()) << "the mayor's first choice";
    EXPECT_FALSE(bits.NextVoteBit());
    EXPECT_EQ(Counter(), counter + 1);
    EXPECT_TRUE(AuditHas("A challenge ballot has been cancelled"));

    CResultsAccumulator totals(*Doc().GetDatabase(), Doc().GetElectionHeader(), Doc().GetElectionFolder(),
                               [](const std::string& text, int) {
                                   ADD_FAILURE() << text;
                                   return IDCANCEL;
                               });
    ASSERT_TRUE(totals.Accumulate());
    CBoundaryTotals boundary;
    ASSERT_TRUE(totals.Totals().Lookup(CBoundaryKey(1, 101, -1), boundary));
    CIssueTotals trustees;
    ASSERT_TRUE(boundary.Issues.Lookup(CId(2), trustees));
    EXPECT_EQ(trustees.WriteIns.GetSize(), 1) << "one write-in, however many lines";
    EXPECT_EQ(trustees.Under, 1) << "vote for 2: the write-in is one of them";
    app->ExitInstance();
}

namespace {

// The open primary with the party chosen on the ballot (the sample
// open-primary-inballot.json): every party's contests on one ballot per
// precinct, a party selector first. Its ballots, in order, with each issue's
// non-write-in positions and its maximum; the eighth is the district's clerk.
struct IssueOnBallot {
    int issueId;
    int positions;
    int voteFor;
};
std::vector<IssueOnBallot> InBallotPrimaryIssues(int clerk) {
    return {{10, 3, 1}, {11, 2, 1}, {12, 3, 1}, {13, 1, 1}, {14, 3, 2},
            {15, 2, 2}, {20, 2, 1}, {clerk, 2, 1}, {23, 2, 1}};
}
constexpr int kDemocratic = 1, kRepublican = 2;

// The marks of a ballot: per issue in ballot order, the indexes (array
// order, the consideration's id less one) of the marked considerations.
using Marks = std::vector<std::set<int>>;

class OpenPrimaryEndToEndTest : public VoterEndToEndTest {
protected:
    const char* Sample() const override { return "tools/elections/open-primary-inballot.json"; }

    // A voter's card of the precinct arrives.
    void InsertVoter(readersim::PtyReader& sim, int level1, int level2, const std::string& id) {
        readersim::CardRecordValues record = Record(0x01, id);
        record.level1 = level1;
        record.level2 = level2;
        sim.With([&](readersim::ReaderModel& m) {
            m.Insert(readersim::WrittenCard(readersim::CardKind::MemoryCoded, record));
        });
        app->OnIdle(0);
    }

    // The language screen: the voter's language, then Start; the instructions
    // follow (no party screen), and their Start opens the ballot.
    CBallotView& ChooseLanguageAndStart(int languageButton) {
        CLangSelView& languages = Shown<CLangSelView>();
        testsupport::Touch(languages, Centre(languages.LanguageButtons()[languageButton]->rect));
        testsupport::Touch(languages, Centre(languages.StartButton()->rect));
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << app->GetLastError();
        CVoterInstrView& instructions = Shown<CVoterInstrView>();
        testsupport::Touch(instructions, Centre(instructions.GetStartButton()->rect));
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kBallot) << app->GetLastError();
        return Shown<CBallotView>();
    }

    // Pages with the ballot's own page buttons until the page is shown.
    void ShowPage(CBallotView& view, int page) {
        for (int turns = 0; turns < 10 && Ballot().GetCurrentPage() != page; ++turns) {
            CButtonElement& button =
                Ballot().GetCurrentPage() < page ? *Ballot().navBar->nextButton : *Ballot().navBar->prevButton;
            testsupport::Touch(view, Centre(button.rect));
        }
        ASSERT_EQ(Ballot().GetCurrentPage(), page);
    }

    // The issue at its place in ballot order.
    CIssue& IssueAt(std::size_t place) {
        std::size_t n = 0;
        for (int g = 0; g < Ballot().GetGroupCount(); ++g) {
            for (int i = 0; Ballot().GetIssue(g, i); ++i, ++n) {
                if (n == place)
                    return *Ballot().GetIssue(g, i);
            }
        }
        ADD_FAILURE() << "no issue at " << place;
        return *Ballot().GetIssue(0, 0);
    }

    void TouchChoice(CBallotView& view, std::size_t place, int index) {
        CIssue& issue = IssueAt(place);
        ShowPage(view, issue.page);
        testsupport::Touch(view, Centre(issue.GetConsideration(index)->rect));
    }

    // The party selector's consideration of the party.
    int PartyChoice(int party) {
        CIssue& selector = IssueAt(0);
        for (int c = 0; c < selector.GetConsiderationCount(); ++c) {
            if (selector.GetConsideration(c)->HasParty(static_cast<std::uint32_t>(party)))
                return c;
        }
        ADD_FAILURE() << "no choice for party " << party;
        return 0;
    }

    Marks MarksShown(std::size_t issues) {
        Marks marks(issues);
        for (std::size_t place = 0; place < issues; ++place) {
            CIssue& issue = IssueAt(place);
            for (int c = 0; c < issue.GetConsiderationCount(); ++c) {
                if (issue.GetConsideration(c)->GetState() == 1)
                    marks[place].insert(c);
            }
        }
        return marks;
    }

    // Next from the last page, and Record in the dialog.
    void RecordBallot(CBallotView& view) {
        ShowPage(view, Ballot().GetLastPage());
        // Touched once the dialog is up: the touch on Next opens it on its release.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&answer] {
            auto* dialog = dynamic_cast<CRecordVoteDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            testsupport::Touch(*dialog, Centre(dialog->GetRecordButton()->rect));
        });
        answer.start();
        testsupport::Touch(view, Centre(Ballot().navBar->nextButton->rect));
        EXPECT_FALSE(answer.isActive()) << "the record dialog did not open";
    }
};

// The vote bits of a stored ballot, issue by issue, as marks.
Marks MarksStored(CBallotRecord ballot, const std::vector<IssueOnBallot>& issues) {
    ballot.ResetCursors();
    Marks marks(issues.size());
    for (std::size_t place = 0; place < issues.size(); ++place) {
        for (int position = 0; position < issues[place].positions; ++position) {
            if (ballot.NextVoteBit())
                marks[place].insert(position);
        }
    }
    return marks;
}

}  // namespace

TEST_F(OpenPrimaryEndToEndTest, VotersChooseTheirPartyOnTheBallotAndTheTotalsFollowTheirMarks) {
    readersim::PtyReader sim(readersim::Kind::BinaryMotor);
    OpenPollsAsTheAdministrator(sim);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Doc().GetElectionInfo()->IsOpenPrimary());
    app->GetMainFrame()->show();
    app->GetMainFrame()->setGeometry(0, 0, 1024, 768);
    const DWORD counter = Counter();

    // --- A voter of precinct 702, in Spanish, first takes the Republican
    // party, then the Democratic one. The party's candidates are marked where
    // they are no more than the contest allows; contested offices are left to
    // the voter.
    InsertVoter(sim, 1, 702, "000000000701");
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kLanguageChoice) << app->GetLastError();
    CBallotView& lakeview = ChooseLanguageAndStart(1);
    ASSERT_EQ(app->GetBallotId(), 2);
    ASSERT_EQ(IssueAt(0).GetRuleKind(), 1) << "the party selector";
    const std::vector<IssueOnBallot> lakeviewIssues = InBallotPrimaryIssues(21);
    const std::size_t count = lakeviewIssues.size();
    TouchChoice(lakeview, 0, PartyChoice(kRepublican));
    EXPECT_EQ(MarksShown(count), (Marks{{1}, {}, {}, {}, {}, {0, 1}, {}, {}, {}}));
    TouchChoice(lakeview, 0, PartyChoice(kRepublican));  // changed her mind
    EXPECT_EQ(MarksShown(count), Marks(count));
    TouchChoice(lakeview, 0, PartyChoice(kDemocratic));
    EXPECT_EQ(MarksShown(count), (Marks{{0}, {}, {}, {}, {}, {}, {}, {}, {}}));
    TouchChoice(lakeview, 1, 0);  // Catherine Moore
    TouchChoice(lakeview, 4, 0);  // Linh Tran
    TouchChoice(lakeview, 4, 1);  // Marcus Bell
    TouchChoice(lakeview, 6, 1);  // Marcus Whitley
    TouchChoice(lakeview, 8, 0);  // Yes
    const Marks lakeviewMarks = {{0}, {0}, {}, {}, {0, 1}, {}, {1}, {}, {0}};
    EXPECT_EQ(MarksShown(count), lakeviewMarks);
    Save(*app->GetMainFrame(), "e2e-inballot-primary-marked");
    RecordBallot(lakeview);
    EXPECT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));
    LeaveExitScreen();

    // --- A voter of precinct 801, in English, takes the Republican party.
    InsertVoter(sim, 2, 801, "000000000801");
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kLanguageChoice) << app->GetLastError();
    CBallotView& ashford = ChooseLanguageAndStart(0);
    ASSERT_EQ(app->GetBallotId(), 3);
    const std::vector<IssueOnBallot> ashfordIssues = InBallotPrimaryIssues(22);
    TouchChoice(ashford, 0, PartyChoice(kRepublican));
    TouchChoice(ashford, 2, 1);  // Diane Caldwell
    TouchChoice(ashford, 7, 0);  // Brian Kowalski
    const Marks ashfordMarks = {{1}, {}, {1}, {}, {}, {0, 1}, {}, {0}, {}};
    EXPECT_EQ(MarksShown(count), ashfordMarks);
    RecordBallot(ashford);
    LeaveExitScreen();

    // --- The stored ballots carry the marks ------------------------------------
    const std::vector<CBallotRecord> stored = MainBallots();
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_EQ(MediumBallots(), stored);
    EXPECT_EQ(Counter(), counter + 2);
    struct Voter {
        int ballotId, level1, level2;
        const std::vector<IssueOnBallot>& issues;
        const Marks& marks;
    };
    const Voter voters[] = {{2, 1, 702, lakeviewIssues, lakeviewMarks}, {3, 2, 801, ashfordIssues, ashfordMarks}};
    for (std::size_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(stored[v].BallotID, voters[v].ballotId);
        EXPECT_EQ(stored[v].Level1ID, voters[v].level1);
        EXPECT_EQ(stored[v].Level2ID, voters[v].level2);
        EXPECT_EQ(stored[v].flags, 0);
        EXPECT_TRUE(stored[v].writeIns.empty());
        EXPECT_EQ(MarksStored(stored[v], voters[v].issues), voters[v].marks);
    }

    // --- The totals count them -------------------------------------------------
    CResultsAccumulator totals(*Doc().GetDatabase(), Doc().GetElectionHeader(), Doc().GetElectionFolder(),
                               [](const std::string& text, int) {
                                   ADD_FAILURE() << text;
                                   return IDCANCEL;
                               });
    ASSERT_TRUE(totals.Accumulate());
    for (const Voter& voter : voters) {
        SCOPED_TRACE(voter.level2);
        CBoundaryTotals boundary;
        ASSERT_TRUE(totals.Totals().Lookup(CBoundaryKey(voter.level1, voter.level2, -1), boundary));
        int cast = 0;
        EXPECT_TRUE(boundary.BallotsCast.Lookup(CId(voter.ballotId), cast));
        EXPECT_EQ(cast, 1);
        for (std::size_t place = 0; place < voter.issues.size(); ++place) {
            const IssueOnBallot& issue = voter.issues[place];
            SCOPED_TRACE(issue.issueId);
            const std::set<int>& marked = voter.marks[place];
            const int choices = static_cast<int>(marked.size());
            CIssueTotals counted;
            ASSERT_TRUE(boundary.Issues.Lookup(CId(issue.issueId), counted));
            EXPECT_EQ(counted.Over, 0);
            EXPECT_EQ(counted.Blank, choices == 0 ? 1 : 0);
            EXPECT_EQ(counted.Under, choices > 0 ? issue.voteFor - choices : 0);
            for (int position = 0; position < issue.positions; ++position) {
                int votes = 0;
                counted.Votes.Lookup(CId(position + 1), votes);
                EXPECT_EQ(votes, static_cast<int>(marked.count(position))) << position;
            }
        }
    }
    app->ExitInstance();
}
