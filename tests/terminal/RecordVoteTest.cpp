// Recording and cancelling a ballot: the record's bits and write-ins against
// the marks, what reaches both copies of the results file, the card, the
// counter and the logs, and how each failure ends.

#include <QTimer>
#include <filesystem>
#include <memory>

#include "VotingFixture.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/style/StyleSheet.h"
#include "terminal/RecordVoteDlg.h"

using namespace terminaltest;
namespace fs = std::filesystem;

namespace {

// The bits of a record as a string of 0 and 1, as many as asked.
std::string Bits(CBallotRecord record, int count) {
    // The record is a copy, so rewinding and reading it leaves the caller's cursors alone, and the
    // same record can still be compared afterwards.
    record.ResetCursors();
    std::string bits;
    for (int i = 0; i < count; ++i)
        bits += record.NextVoteBit() ? '1' : '0';
    return bits;
}

// A ballot of two groups, built on the tree directly:
//   group 0, issue 0: vote for 3, choices at positions 0, 2 and 4 (1 and 3
//            left off the ballot), modulus 5, a write-in of two lines at 5;
//   group 0, issue 1: rule kind 5, two choices; issue 2: its hidden copy;
//   group 1, issue 0: one choice and a write-in of one line.
struct SampleBallot {
    // The ballot gets no window: recording walks the tree and does not need it laid out or shown.
    // The style sheet belongs to the document and must outlive the sample.
    explicit SampleBallot(CStyleSheet& sheet)
        : ballot(std::make_unique<CBallot>(nullptr, &sheet.m_ballotStyle, RECT{0, 0, 1024, 768}, "", "")) {
        const int g0 = ballot->AddIssueGroup("", "", "");
        const int a = ballot->AddIssue(g0, "Trustee", "", "", "", 0, 3, 0);
        for (int position : {0, 2, 4}) {
            const int c = ballot->AddConsideration(g0, a, false, position, "", "", "");
            ballot->AddConsiderationElement(g0, a, c, "Choice", "");
        }
        // The write-in sits at the position equal to the modulus, just past the plain choices at 0
        // to 4. It adds no bit of its own to the record; its lines become entries instead.
        const int w = ballot->AddConsideration(g0, a, true, 5, "", "", "");
        ballot->AddConsiderationElement(g0, a, w, "____", "");
        ballot->AddConsiderationElement(g0, a, w, "____", "");
        ballot->GetIssue(g0, a)->rotationModulus = 5;
        // Both issues have the same two choices and modulus 2, so each adds two bits, and a mark
        // on the first can be carried to the same choice of the second.
        for (std::uint32_t kind : {5u, 6u}) {
            const int i = ballot->AddIssue(g0, "Mirrored", "", "", "", kind, 1, 0);
            for (int position : {0, 1}) {
                const int c = ballot->AddConsideration(g0, i, false, position, "", "", "");
                ballot->AddConsiderationElement(g0, i, c, "Choice", "");
            }
            ballot->GetIssue(g0, i)->rotationModulus = 2;
        }
        const int g1 = ballot->AddIssueGroup("", "", "");
        const int q = ballot->AddIssue(g1, "Clerk", "", "", "", 0, 1, 0);
        ballot->AddConsideration(g1, q, false, 0, "", "", "");
        const int w1 = ballot->AddConsideration(g1, q, true, 1, "", "", "");
        ballot->AddConsiderationElement(g1, q, w1, "____", "");
        ballot->GetIssue(g1, q)->rotationModulus = 1;
    }

    // The last argument counts the choices in the order they were added and is not the position:
    // At(0, 0, 1) is the choice at position 2, and At(0, 0, 3) the write-in at position 5.
    CConsideration& At(int group, int issue, int c) { return *ballot->GetConsideration(group, issue, c); }

    // The trustee at position 2, the two-line write-in and the second
    // mirrored choice.
    void Mark() {
        // Setting the same states and names again changes nothing, so a loop can call this on each
        // pass. The hidden copy is left unmarked here, since recording has to mark it.
        At(0, 0, 1).SetState(1);
        At(0, 0, 3).SetState(1);
        At(0, 0, 3).SetWriteInValue(0, "JANE");
        At(0, 0, 3).SetWriteInValue(1, "Q. PUBLIC");
        At(0, 1, 1).SetState(1);
    }

    std::unique_ptr<CBallot> ballot;
};

// What a marked sample ballot records: 5 + 2 + 2 + 1 bits.
const char kMarkedBits[] = "00100" "01" "01" "0";
// One entry for each line of the marked write-in; the two differ in the name and in the last
// number, the line counted from 0.
const std::vector<CBallotWriteIn> kMarkedWriteIns = {{"JANE", 0, 5, 0}, {"Q. PUBLIC", 0, 5, 1}};

class RecordVoteTest : public VotingTest {
protected:
    // Leaves each test with open polls, a voter's card accepted and the instructions showing. The
    // sample comes last because it needs the open document's style sheet.
    void SetUp() override {
        VotingTest::SetUp();
        PollsOpen();
        Insert(VoterCard(0x01));
        ASSERT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << app->GetLastError();
        sample = std::make_unique<SampleBallot>(*Doc().GetStyleSheet());
    }

    // Runs the dialog; inside it, press presses at a point and release
    // releases at another.
    int Run(CRecordVoteDlg& dialog, std::function<void()> inside) {
        // DoModal blocks, so the actions are queued to run in its event loop. They must end the
        // dialog, or the call does not return. With the dialog as context, the timer is dropped if
        // the dialog goes first.
        QTimer::singleShot(0, &dialog, std::move(inside));
        return dialog.DoModal();
    }

    static QPoint Centre(const CButtonElement* button) {
        return QPoint((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
    }

    std::unique_ptr<SampleBallot> sample;
};

}  // namespace

TEST_F(RecordVoteTest, TheRecordCarriesOneBitPerPositionAndOneEntryPerWriteInLine) {
    sample->Mark();
    CBallotRecord record;
    // The marked choice at position 2 gives 00100, with 0 for the unused positions 1 and 3. The
    // second mirrored choice gives 01, its hidden copy 01 again, and the clerk's unmarked choice
    // 0.
    CRecordVoteDlg::AddVotes(*sample->ballot, record);
    EXPECT_EQ(Bits(record, 10), std::string(kMarkedBits).substr(0, 10));
    EXPECT_EQ(record.voteBits.size(), 2u);  // 10 bits, and the byte the next would go into
    EXPECT_EQ(record.writeIns, kMarkedWriteIns);
    EXPECT_EQ(sample->At(0, 2, 1).GetState(), 1) << "the hidden copy takes the mark before the walk";

    // Unmarked: one 0 bit per position, no write-in.
    SampleBallot blank(*Doc().GetStyleSheet());
    CBallotRecord empty;
    CRecordVoteDlg::AddVotes(*blank.ballot, empty);
    EXPECT_EQ(Bits(empty, 10), "0000000000");
    EXPECT_TRUE(empty.writeIns.empty());
}

TEST_F(RecordVoteTest, AConsiderationOutOfPlaceOrAnUnnamedWriteInIsTheInternalError) {
    struct Case {
        const char* name;
        std::function<void(SampleBallot&)> spoil;
    };
    // With modulus 5 a plain choice may stand at 0 to 4, so 5 is refused. Position 0 is refused
    // for the second choice because the first has already used it. The write-in must stand exactly
    // at the modulus, so 6 is refused, and when marked it needs at least one line and a name on
    // each.
    const Case cases[] = {
        {"empty second line", [](SampleBallot& s) { s.At(0, 0, 3).SetWriteInValue(1, ""); }},
        {"position at the modulus", [](SampleBallot& s) { s.At(0, 0, 2).position = 5; }},
        {"position below the counter", [](SampleBallot& s) { s.At(0, 0, 1).position = 0; }},
        {"write-in away from its place", [](SampleBallot& s) { s.At(0, 0, 3).position = 6; }},
        {"write-in without lines", [](SampleBallot& s) { s.At(0, 0, 3).lines.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBallot spoilt(*Doc().GetStyleSheet());
        // Marked before it is spoilt: the unnamed write-ins of a blank ballot record without an
        // error, so the empty line only matters under a mark.
        spoilt.Mark();
        c.spoil(spoilt);
        CBallotRecord record;
        try {
            CRecordVoteDlg::AddVotes(*spoilt.ballot, record);
            // Reached only when AddVotes returns, which would mean the spoilt ballot was accepted.
            ADD_FAILURE() << "recorded";
        } catch (const CAPPException& e) {
            EXPECT_EQ(e.GetMessage(), "Internal Error");
        }
    }
}

TEST_F(RecordVoteTest, RecordingStoresTheBallotInBothCopiesAndDisablesTheCardOnlyWhileCounting) {
    // Both statuses accept a ballot, but only 5 has the card disabled. The second pass adds to
    // what the first stored, so every check is made against a number read at its start.
    for (int status : {5, 4}) {
        SCOPED_TRACE(status);
        Doc().SetPollStatus(status);
        sample->Mark();
        const DWORD counter = Counter();
        const std::size_t stored = MainBallots().size();
        const int disables = reader.Count("DisableCard");
        // Set beforehand so that the check below can see recording clear it; otherwise false would
        // prove nothing.
        app->SetBallotCancelled(true);

        CRecordVoteDlg dialog(&Doc(), nullptr, sample->ballot.get());
        const int result = Run(dialog, [&] {
            // The sample has marks, so the dialog shows the usual instructions and not the text
            // for a ballot without votes.
            EXPECT_EQ(dialog.GetMessage(), Texts()->m_RVD_Instructions);
            // The press picks the button. The release comes far from it, and the ballot must be
            // recorded all the same.
            dialog.OnLButtonDown(Centre(dialog.GetRecordButton()));
            dialog.OnLButtonUp(QPoint(2, 700));  // the finger slid off the button
        });
        EXPECT_EQ(result, IDOK) << app->GetLastError();
        EXPECT_EQ(reader.Count("DisableCard") - disables, status == 5 ? 1 : 0);
        EXPECT_EQ(reader.Count("CancelCard"), 0);
        EXPECT_EQ(Counter(), counter + 1);
        EXPECT_FALSE(app->IsBallotCancelled());

        const std::vector<CBallotRecord> main = MainBallots();
        const std::vector<CBallotRecord> medium = MediumBallots();
        ASSERT_EQ(main.size(), stored + 1);
        ASSERT_EQ(medium.size(), stored + 1);
        const CBallotRecord& ballot = main.back();
        // Both copies must hold the same record as a whole; the fields are then checked on one of
        // them only.
        EXPECT_EQ(ballot, medium.back());
        EXPECT_EQ(ballot.BallotID, 1);
        EXPECT_EQ(ballot.Level1ID, 1);
        EXPECT_EQ(ballot.Level2ID, 101);
        EXPECT_EQ(ballot.Level3ID, -1);
        EXPECT_EQ(ballot.flags, 0);
        EXPECT_EQ(Bits(ballot, 10), std::string(kMarkedBits).substr(0, 10));
        EXPECT_EQ(ballot.writeIns, kMarkedWriteIns);
    }
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kInstructions) << "the dialog leaves the screen to its caller";
}

TEST_F(RecordVoteTest, AChallengedVotersBallotIsFlaggedAndCarriesTheRegistration) {
    Doc().SetPollStatus(5);
    // The fixture's card has already led to the instructions, so the view goes back to open polls
    // before another voter's card is put in.
    app->SetViewState(CCastwellApp::kPollsOpen);
    Insert(VoterCard(0x11, "4711"));
    ASSERT_EQ(app->GetViewState(), CCastwellApp::kInstructions);
    CRecordVoteDlg dialog(&Doc(), nullptr, sample->ballot.get());
    // No event loop is needed here: the dialog is initialized by hand and RecordBallot is called
    // without a touch.
    dialog.OnInitDialog();
    // This sample was not marked, so the other text is shown; the ballot is still recorded, with
    // ten 0 bits.
    EXPECT_EQ(dialog.GetMessage(), Texts()->m_RVD_NoVotesInstructions);
    ASSERT_TRUE(dialog.RecordBallot());
    const CBallotRecord ballot = MainBallots().back();
    // An ordinary voter's record has flags 0. For this card the record also takes the serial,
    // turned from text into a number, and the registration text.
    EXPECT_EQ(ballot.flags, 3);
    EXPECT_EQ(ballot.voterSerial, 4711);
    EXPECT_EQ(ballot.challengedVoterText, app->GetCardInfo()->RegText);
    // Looks for a known piece of the text, since the comparison above would also hold if both were
    // empty.
    EXPECT_NE(ballot.challengedVoterText.find("12 ELM ST"), std::string::npos);
    EXPECT_EQ(Bits(ballot, 10), "0000000000");
    EXPECT_EQ(ballot, MediumBallots().back());
}

TEST_F(RecordVoteTest, TheCornerTogglesTheCancelButtonAndCancellingNotesIt) {
    Doc().SetPollStatus(5);
    // The two card types differ here only in the words of the audit entry. Each pass puts in a new
    // card because cancelling changes the type of the one in the reader.
    for (int type : {0x01, 0x11}) {
        SCOPED_TRACE(type);
        app->SetViewState(CCastwellApp::kPollsOpen);
        Insert(VoterCard(type));
        const DWORD counter = Counter();
        const std::size_t stored = MainBallots().size();
        CRecordVoteDlg dialog(&Doc(), nullptr, sample->ballot.get());
        const int result = Run(dialog, [&] {
            CButtonElement* cancel = dialog.GetCancelButton();
            // State 2 is the hidden button and 0 the shown one that takes a press.
            EXPECT_EQ(cancel->GetState(), 2);
            dialog.OnLButtonDown(Centre(cancel));  // hidden: takes no press
            dialog.OnLButtonUp(Centre(cancel));
            EXPECT_EQ(cancel->GetState(), 2);
            // The corner is the square from 0 to 39 both ways: 40 in either direction does
            // nothing, while 39,39 shows the button. 0,0 hides it again and 20,5 brings it back,
            // so the list has to end with the button shown for the press that follows.
            const std::pair<QPoint, int> touches[] = {{{40, 0}, 2}, {{0, 40}, 2}, {{39, 39}, 0}, {{0, 0}, 2}, {{20, 5}, 0}};
            for (const auto& [point, state] : touches) {
                dialog.OnLButtonDown(point);
                dialog.OnLButtonUp(point);
                EXPECT_EQ(cancel->GetState(), state) << point.x() << "," << point.y();
            }
            if (type == 0x01)
                dialog.grab().save(QString::fromStdString(testsupport::ArtifactPath("castwell-record-dialog.png").string()));
            dialog.OnLButtonDown(Centre(cancel));
            dialog.OnLButtonUp(Centre(cancel));
        });
        EXPECT_EQ(result, IDOK) << app->GetLastError();
        EXPECT_TRUE(app->IsBallotCancelled());
        EXPECT_EQ(reader.card.type, 0x08) << "the card library marks the card cancelled";
        EXPECT_EQ(AuditTexts().back(),
                  type == 0x11 ? "A challenge ballot has been cancelled" : "A ballot has been canceled");
        // A cancelled ballot is not stored and does not move the counter; the audit entry is what
        // remains of it.
        EXPECT_EQ(MainBallots().size(), stored);
        EXPECT_EQ(Counter(), counter);
    }
}

// Going back to the ballot ends the dialog with IDCANCEL and has no other effect: marks and names
// stay, nothing is stored and the card is not disabled.
TEST_F(RecordVoteTest, TheVoterReturnsToTheBallotWithEveryMarkKept) {
    sample->Mark();
    CRecordVoteDlg dialog(&Doc(), nullptr, sample->ballot.get());
    const int result = Run(dialog, [&] {
        dialog.OnLButtonDown(Centre(dialog.GetReviewButton()));
        dialog.OnLButtonUp(Centre(dialog.GetReviewButton()));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(sample->At(0, 0, 3).GetWriteInValue(1), "Q. PUBLIC");
    EXPECT_EQ(sample->At(0, 0, 1).GetState(), 1);
    EXPECT_TRUE(MainBallots().empty());
    EXPECT_EQ(reader.Count("DisableCard"), 0);
}

// Each failure ends the dialog with IDABORT on the error screen, the card
// ejected once, the text in the error log (and the audit log where it
// belongs), and nothing stored that should not be.
TEST_F(RecordVoteTest, AFailedRecordingOrCancelEndsOnTheErrorScreen) {
    struct Case {
        const char* name;
        int status;
        std::function<void()> spoil;  // before the touch
        bool cancel;
        std::string text;  // the text logged (its start for file errors)
        bool audited;
        // How often the card library was asked to disable the card, counting a call that failed.
        // This shows how far the recording got before it stopped.
        int disables;
        std::size_t mainAdded, mediumAdded;
    };
    // A copy of the results file that cannot be opened for the append.
    auto block = [](const std::string& path) {
        // A directory in the file's place makes opening it for writing fail, while the renamed
        // file keeps its contents so that it can be put back and counted.
        fs::rename(path, path + ".kept");
        fs::create_directory(path);
    };
    // The counts show the order of the steps. A wrong poll status stops everything before the card
    // is touched, so there are no disables. A card that cannot be disabled stops it before the
    // files. A file error comes after the card is disabled, and neither copy may keep the ballot,
    // even when only the secondary one failed.
    const Case cases[] = {
        {"card not disabled", 5, [this] { reader.Force("DisableCard", 231); }, false,
         "Error disabling passlet. ", false, 1, 0, 0},
        {"counting ended", 6, nullptr, false, "The polls are not open.", true, 0, 0, 0},
        {"election loaded, not set", 3, nullptr, false, "The polls are not open.", true, 0, 0, 0},
        {"no poll status", 1, nullptr, false, "The polls are not open.", true, 0, 0, 0},
        {"card not cancelled", 5, [this] { reader.Force("CancelCard", 231); }, true,
         "Error canceling passlet. ", true, 0, 0, 0},
        {"main copy fails", 5, [this, block] { block(Doc().GetResultsFile()->GetMainPath()); }, false,
         "Error recording ballot: ", true, 1, 0, 0},
        {"secondary copy fails", 5,
         [this, block] { block(Doc().GetResultsFile()->GetSecondaryPath()); }, false,
         "Error recording ballot: ", true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader.card = VoterCard(0x01);  // the fatal path ejected the last one
        Doc().SetPollStatus(c.status);
        sample->Mark();
        // The case before ended on the error screen, so the view is set back; otherwise the check
        // for kError would hold before anything happened.
        app->SetViewState(CCastwellApp::kInstructions);
        const std::string mainPath = Doc().GetResultsFile()->GetMainPath();
        const std::string mediumPath = Doc().GetResultsFile()->GetSecondaryPath();
        // Counted before the case is spoilt, while both files can still be read.
        const std::size_t main = MainBallots().size(), medium = MediumBallots().size();
        const DWORD counter = Counter();
        const int disables = reader.Count("DisableCard"), ejects = reader.Count("EjectCard");
        const std::size_t audits = AuditTexts().size();
        if (c.spoil)
            c.spoil();

        CRecordVoteDlg dialog(&Doc(), nullptr, sample->ballot.get());
        const int result = Run(dialog, [&] {
            CButtonElement* button = dialog.GetRecordButton();
            if (c.cancel) {
                // The cancel button starts hidden and takes no press then, so it is shown first,
                // without going through the corner touch.
                dialog.ToggleCancelButton();
                button = dialog.GetCancelButton();
            }
            dialog.OnLButtonDown(Centre(button));
            dialog.OnLButtonUp(Centre(button));
        });
        // Puts the blocked file back before the ballots are counted and the next case starts. Only
        // a path that is now a directory was blocked; remove works because that directory is
        // empty.
        for (const std::string& path : {mainPath, mediumPath}) {
            if (fs::is_directory(path)) {
                fs::remove(path);
                fs::rename(path + ".kept", path);
            }
        }

        EXPECT_EQ(result, IDABORT);
        EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
        // Searching backwards from position 0 can only match at the start, so 0 means that the
        // message begins with the expected text. File errors end in details that are not compared.
        EXPECT_EQ(app->GetLastError().rfind(c.text, 0), 0u) << app->GetLastError();
        // The dialog and the application must hold the same text, which must also stand as a full
        // line end in the error log.
        EXPECT_EQ(dialog.m_strError, app->GetLastError());
        EXPECT_NE(ErrorLog().find(" - " + app->GetLastError() + "\n"), std::string::npos);
        EXPECT_EQ(reader.Count("EjectCard") - ejects, 1);
        EXPECT_EQ(reader.Count("DisableCard") - disables, c.disables);
        EXPECT_EQ(Counter(), counter);
        EXPECT_EQ(MainBallots().size() - main, c.mainAdded);
        EXPECT_EQ(MediumBallots().size() - medium, c.mediumAdded);
        const std::vector<std::string> audit = AuditTexts();
        // Exactly one audit entry where the failure is audited and none where it is not. Failing
        // to disable the card is the one case that goes to the error log alone.
        EXPECT_EQ(audit.size() - audits, c.audited ? 1u : 0u);
        if (c.audited && !audit.empty()) {
            EXPECT_EQ(audit.back(), app->GetLastError());
        }
    }
}

// A reader whose disable also spoils the settings store, so that the
// counter that follows cannot move.
class SpoilingReader : public ReaderCalls {
public:
    std::function<void()> afterDisable;
    // The real call comes first, so the card is disabled and the call counted as usual, and its
    // status is returned unchanged. The hook then runs between the disabling of the card and the
    // steps that follow it.
    std::int32_t DisableCard(std::int32_t* slot, std::int32_t code) override {
        const std::int32_t status = ReaderCalls::DisableCard(slot, code);
        if (afterDisable)
            afterDisable();
        return status;
    }
};

// Unlike the failures above, this one comes after the ballot is stored: the dialog still ends with
// IDABORT and the card is ejected, but both copies keep the record.
TEST_F(RecordVoteTest, ACounterThatCannotMoveKeepsTheBallotButTheExitScreenDoesNotFollow) {
    Doc().SetPollStatus(5);
    const fs::path store = registry.path() / "HKEY_LOCAL_MACHINE.json";
    // The settings are saved byte for byte, and the counter is read, while the store is still
    // good; both are needed for the checks at the end.
    const std::string settings = testsupport::ReadFileBytes(store);
    const DWORD counter = Counter();
    SpoilingReader spoiling;
    spoiling.card = VoterCard(0x01);
    // The store is spoilt only once the card is disabled, so everything up to that point runs with
    // good settings and the error that appears is the counter's.
    spoiling.afterDisable = [&] { testsupport::WriteFileBytes(store, "{ not json"); };
    SetCardCalls(&spoiling);
    CRecordVoteDlg dialog(&Doc(), nullptr, sample->ballot.get());
    const int result = Run(dialog, [&] {
        dialog.OnLButtonDown(Centre(dialog.GetRecordButton()));
        dialog.OnLButtonUp(Centre(dialog.GetRecordButton()));
    });
    // Put back before Counter reads the settings again. The usual reader also has to return here,
    // since the spoiling one is local to this test and ends with it.
    testsupport::WriteFileBytes(store, settings);
    SetCardCalls(&reader);
    EXPECT_EQ(result, IDABORT);
    EXPECT_EQ(app->GetViewState(), CCastwellApp::kError);
    EXPECT_EQ(app->GetLastError(), "Error incrementing the protected counter #1015");
    EXPECT_EQ(spoiling.Count("EjectCard"), 1);
    EXPECT_EQ(MainBallots().size(), 1u);
    EXPECT_EQ(MediumBallots().size(), 1u);
    EXPECT_EQ(Counter(), counter);
}
