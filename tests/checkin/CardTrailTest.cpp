// What a card run leaves behind when part of it fails: a written card keeps
// its voter-history row when its audit entry cannot be written, and a card
// that lost its registration block and could not be disabled is reported to
// the worker and in the audit log. The station runs on the reader simulator
// with its real dialog; cards are read back through the card library.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>

#include "StationFixture.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;
using readersim::CardKind;
using station::CardRead;
using station::Sample;

namespace {

struct SimulatedRun : station::SimulatedStation {
    explicit SimulatedRun(readersim::Kind kind = readersim::Kind::HexMotor) : SimulatedStation(Sample("minimal"), kind) {}

    // Types the voter id (none: as the dialog holds it) and presses Create Card.
    void Create(const std::string& voterId = {}) {
        if (!voterId.empty())
            static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID))->setText(QString::fromStdString(voterId));
        dialog->RunCommand([this] { dialog->OnCreateCard(); });
    }
    void TickChallenged() {
        dialog->m_runVoterInfo = [](CVoterInfoDlg& info) {
            info.Edit(0)->setText("Doe");
            info.accept();
            return IDOK;
        };
        static_cast<QCheckBox*>(dialog->Control(CCheckInDlg::IDC_CHALLENGED))->setChecked(true);
        dialog->RunCommand([this] { dialog->OnChallengedVoter(); });
    }
    // The voter comes back for another card and the worker answers No when
    // asked: whether the station asked first (the card then stays blank).
    void ExpectAnotherCard(const std::string& voterId, bool askedFirst) {
        const std::string duplicate = "A card has already been created for this voter ID.  Do you wish to continue?";
        reader->Insert(readersim::BlankCard(CardKind::MemoryCoded));
        s.boxes.Answer(duplicate, IDNO);
        Create(voterId);
        EXPECT_EQ(s.boxes.Saw(duplicate), askedFirst);
        EXPECT_EQ(CardInReader().type, askedFirst ? 0 : CCheckInDlg::kTypeVoter);
    }
    std::string Levels() {
        return "Party--1, Level1-" + std::to_string(dialog->SelectedId(CCheckInDlg::IDC_LEVEL1)) +
               ", Level2-" + std::to_string(dialog->SelectedId(CCheckInDlg::IDC_LEVEL2)) + ", Level3--1";
    }
};

// The station's audit log made unwritable for a while: a folder stands in
// its place.
class BrokenAuditLog {
public:
    explicit BrokenAuditLog(const std::string& electionFolder)
        : m_log(fs::path(electionFolder) / "election.adt"), m_saved(m_log.string() + ".saved") {
        fs::rename(m_log, m_saved);
        fs::create_directory(m_log);
    }
    ~BrokenAuditLog() {
        fs::remove_all(m_log);
        fs::rename(m_saved, m_log);
    }

private:
    fs::path m_log, m_saved;
};

}  // namespace

TEST(StationCardTrail, AWrittenCardKeepsItsHistoryRowWhenItsAuditEntryFails) {
    SimulatedRun run;
    run.reader->Insert(readersim::BlankCard(CardKind::MemoryCoded));
    {
        BrokenAuditLog broken(run.s.ElectionFolder());
        run.Create("V7");
    }
    // The card was written and handed back, and the worker was told after.
    const CardRead card = run.CardInReader();
    EXPECT_EQ(card.type, CCheckInDlg::kTypeVoter);
    EXPECT_EQ(card.id, std::string("V7\0\0\0\0\0\0\0\0\0\0", 12));
    ASSERT_EQ(run.s.boxes.shown.size(), 1u);
    EXPECT_EQ(run.s.boxes.shown[0].rfind("The voter's card was written, but the audit log could not be written: ", 0), 0u)
        << run.s.boxes.shown[0];
    EXPECT_EQ(static_cast<QLineEdit*>(run.dialog->Control(CCheckInDlg::IDC_VOTER_ID))->text(), "");

    // A second card for the same voter is asked about.
    run.ExpectAnotherCard("V7", true);
    run.dialog.reset();
    EXPECT_EQ(run.s.HistoryIds(), std::vector<std::string>{"V7/0"});
}

TEST(StationCardTrail, ACardThatCannotBeDisabledAfterALostRegistrationBlockIsNotHandedOut) {
    SimulatedRun run(readersim::Kind::BinaryMotor);
    // The card takes its record, then answers no more.
    readersim::SimCard card = readersim::BlankCard(CardKind::MemoryPlain);
    card.writesBeforeSilence = 1;
    run.reader->Insert(card);
    run.TickChallenged();
    const std::string levels = run.Levels();
    run.Create();

    EXPECT_EQ(run.s.boxes.shown,
              std::vector<std::string>{"Programming card failed. The card could not be disabled and can still be "
                                       "used to vote: do not hand it out."});
    const auto audit = run.s.AuditTexts();
    EXPECT_EQ(audit.back(), "ALERT:        ANNIE could not disable a card written without its registration block: "
                            "ID-Challenge, " + levels + ". It must not be handed out.");
    // The card is indeed still a voter's card.
    readersim::SimCard left = run.reader->Card();
    left.writesBeforeSilence = -1;
    EXPECT_EQ(run.reader->ReadBack(left).type, CCheckInDlg::kTypeVoter | CCheckInDlg::kTypeChallenged);
}

// The worker takes a newer download of the same election (the same
// ElectionID, another download version) in place of the station's copy: the
// voters who already hold cards are still found. Another election starts
// with an empty history, and when the first election's medium comes back its
// voters are found again.
TEST(StationCardTrail, AReplacedElectionKeepsItsVoterHistory) {
    struct Case {
        const char* name;
        int electionIdChange, versionChange;
        bool historyKept;
    };
    const Case cases[] = {
        {"newer download", 0, 1, true},
        {"another election", 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedRun run;
        run.reader->Insert(readersim::BlankCard(CardKind::MemoryCoded));
        run.Create("V8");
        run.dialog.reset();  // the day's first station closes

        electiongen::Election next = Sample("minimal");
        next.header.electionId += c.electionIdChange;
        next.header.downloadVersion += c.versionChange;
        run.s.EmptyMedia();
        run.s.PutOnMedia(next);
        run.s.boxes.Answer("Removable media does not match secondary.  Overwrite?", IDOK);
        run.dialog = run.s.Start("ANNIE");
        ASSERT_TRUE(run.dialog);
        EXPECT_TRUE(run.s.boxes.Saw("Removable media does not match secondary.  Overwrite?"));
        EXPECT_EQ(run.dialog->GetDocument()->GetElectionHeader().DownloadVersion, next.header.downloadVersion);
        EXPECT_EQ(run.s.HistoryIds(), c.historyKept ? std::vector<std::string>{"V8/0"} : std::vector<std::string>{});

        // The voter comes back for a second card.
        run.ExpectAnotherCard("V8", c.historyKept);
        if (c.historyKept)
            continue;

        run.dialog.reset();
        run.s.EmptyMedia();
        run.s.PutOnMedia(Sample("minimal"));
        run.s.boxes.Answer("Removable media does not match secondary.  Overwrite?", IDOK);
        run.dialog = run.s.Start("ANNIE");
        ASSERT_TRUE(run.dialog);
        EXPECT_EQ(run.s.HistoryIds(), std::vector<std::string>{"V8/0"});
        run.ExpectAnotherCard("V8", true);
    }
}

// The worker agrees to a newer download of the same election, and the
// replacement fails once the folder is emptied: the download on the medium is
// damaged (the build fails), or the medium is pulled (the copy fails). The
// next opening, from a good medium, still finds the voters who hold cards;
// another election opened next starts with an empty history.
TEST(StationCardTrail, AReplacementThatFailsKeepsTheVoterHistoryForTheNextOpening) {
    const std::string overwrite = "Removable media does not match secondary.  Overwrite?";
    struct Case {
        const char* name;
        bool damaged;         // else the medium is pulled at the worker's OK
        const char* failure;  // what the failed start shows
        int nextElectionIdChange;
        bool historyKept;
    };
    const Case cases[] = {
        {"damaged download", true, "Build Database Failed", 0, true},
        {"medium pulled", false, "Copy Backup Files Failed", 0, true},
        {"damaged download, then another election", true, "Build Database Failed", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedRun run;
        run.reader->Insert(readersim::BlankCard(CardKind::MemoryCoded));
        run.Create("V8");
        run.dialog.reset();

        electiongen::Election newer = Sample("minimal");
        newer.header.downloadVersion += 1;
        run.s.EmptyMedia();
        if (c.damaged) {
            run.s.PutDamagedOnMedia(newer);
        } else {
            run.s.PutOnMedia(newer);
            run.s.boxes.meanwhile = [&run, &overwrite](const std::string& text) {
                if (text == overwrite)
                    run.s.EmptyMedia();
            };
        }
        run.s.boxes.Answer(overwrite, IDOK);
        EXPECT_FALSE(run.s.Start("ANNIE"));
        EXPECT_TRUE(run.s.boxes.Saw(overwrite));
        EXPECT_TRUE(run.s.boxes.Saw(c.failure));
        run.s.boxes.meanwhile = nullptr;

        electiongen::Election next = newer;
        next.header.electionId += c.nextElectionIdChange;
        run.s.EmptyMedia();
        run.s.PutOnMedia(next);
        run.dialog = run.s.Start("ANNIE");
        ASSERT_TRUE(run.dialog);
        EXPECT_EQ(run.dialog->GetDocument()->GetElectionHeader().ElectionID, next.header.electionId);
        EXPECT_EQ(run.s.HistoryIds(), c.historyKept ? std::vector<std::string>{"V8/0"} : std::vector<std::string>{});

        // The voter comes back for a second card.
        run.ExpectAnotherCard("V8", c.historyKept);
    }
}
