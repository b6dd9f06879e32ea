// "Create Card": the card a run writes, what it audits and records, and that
// every way out closes the reader and resets the dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include "StationFixture.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "election/ElectionInfo.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "cardlib/Passlet.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "election/util/APPException.h"

using station::Sample;
using station::Station;

namespace {

const std::string kDuplicate = "A card has already been created for this voter ID.  Do you wish to continue?";
const std::string kErase = "This access card is not a voter or challenge card.\nOkay to erase?";

// A started station with a blank card in the reader.
struct CardRun {
    // Declared before the dialog, so it is destroyed after it: members go in reverse order, and
    // the dialog never outlives the station that started it.
    Station s;
    std::unique_ptr<CCheckInDlg> dialog;
    // How many audit entries existed just before the last Create. NewAudit skips that many, so
    // entries from the station's start or an earlier run don't count.
    std::size_t auditBefore = 0;

    explicit CardRun(const char* election = "minimal") {
        s.PutOnMedia(Sample(election));
        dialog = s.Start("ANNIE");
        EXPECT_TRUE(dialog);
        // Stands in for showing the voter information dialog: it fills fields 0 and 6 and accepts.
        // The challenged cases later look for these two values in registration[0] and
        // registration[6] of the card.
        dialog->m_runVoterInfo = [](CVoterInfoDlg& info) {
            info.Edit(0)->setText("Doe");
            info.Edit(6)->setText("OH");
            info.accept();
            return IDOK;
        };
        s.card.Insert(0);
    }
    QCheckBox* Box(int id) { return static_cast<QCheckBox*>(dialog->Control(id)); }
    QLineEdit* VoterId() { return static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID)); }
    void Type(const std::string& id) { VoterId()->setText(QString::fromStdString(id)); }
    // Audira and magnify may not be allowed yet, so their allow handler runs first, and only while
    // its flag is still false. The challenged handler is called by hand after the box is set,
    // because setChecked emits toggled but not clicked.
    void Tick(int id) {
        if (id == CCheckInDlg::IDC_AUDIRA && !dialog->m_bAllowAudira)
            dialog->OnAllowAudira();
        if (id == CCheckInDlg::IDC_MAGNIFY && !dialog->m_bAllowMagnify)
            dialog->OnAllowMagnify();
        Box(id)->setChecked(true);
        if (id == CCheckInDlg::IDC_CHALLENGED)
            dialog->OnChallengedVoter();
    }
    void Create() {
        // Calls are cleared and the audit log is counted right before the command, so Count and
        // NewAudit cover this run alone, even when a test creates two cards.
        s.card.calls.clear();
        auditBefore = s.AuditTexts().size();
        dialog->RunCommand([this] { dialog->OnCreateCard(); });
    }
    // The audit entries the last run wrote (the log is read while open).
    std::vector<std::string> NewAudit() {
        auto all = s.AuditTexts();
        return std::vector<std::string>(all.begin() + static_cast<long>(auditBefore), all.end());
    }
    // Builds the expected creation entry from the levels selected at the moment of the call. Party
    // and Level3 are fixed at -1, so it suits only runs without them; the double dash in
    // "Party--1" is the separator followed by the minus sign.
    std::string Card200(const std::string& id) {
        return "Card Created: ID-" + id + ", Party--1, Level1-" + std::to_string(Level(CCheckInDlg::IDC_LEVEL1)) +
               ", Level2-" + std::to_string(Level(CCheckInDlg::IDC_LEVEL2)) + ", Level3--1";
    }
    int Level(int combo) { return dialog->Combo(combo)->currentData().toInt(); }

    // After every way out once the reader is open.
    void ExpectClosedAndReset() {
        // Guards the back() below, which is undefined on an empty vector. A failed ASSERT leaves
        // this helper only, not the test that called it.
        ASSERT_FALSE(s.card.calls.empty());
        // The close must be the very last reader call and the open must have happened once, so a
        // run that opens twice or touches the reader after closing it fails here.
        EXPECT_EQ(s.card.calls.back(), "CloseVekHandler");
        EXPECT_EQ(s.card.Count("OpenVekHandler"), 1);
        // The card has left the reader, yet its type and id stay readable in the script, which is
        // why tests can check what was written after the run.
        EXPECT_FALSE(s.card.card.present);
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(dynamic_cast<CCardWaitDlg*>(window) && window->isVisible());
        EXPECT_FALSE(Box(CCheckInDlg::IDC_CHALLENGED)->isChecked());
        EXPECT_FALSE(Box(CCheckInDlg::IDC_MAGNIFY)->isChecked());
        // The reset depends on the history check: with it on, the field is emptied for the next
        // voter; with it off, the field goes back to the text "Disabled", which is also the id
        // written on such cards.
        EXPECT_EQ(VoterId()->text(), dialog->m_bCheckHistory ? "" : "Disabled");
    }
};

}  // namespace

TEST(CardRunTable, CardsWritten) {
    struct Case {
        const char* name;
        bool historyOff, audira, challenged, magnify;
        // The expected type adds up by option: 0x01 for a voter card, 0x10 when challenged, 0x20
        // for the audio ballot and 0x40 for magnified. Challenged with audio ballot is thus 0x01 +
        // 0x10 + 0x20 = 0x31, and challenged with magnified is 0x51.
        int type;
        const char* id;
        // A history row is expected only when the card carries the voter's own id. Challenged
        // cards are written as "Challenge" even though V100 was typed, and with history off the id
        // is "Disabled"; neither leaves a row.
        bool historyRow;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, 0x01, "V100", true},
        {"audio ballot", false, true, false, false, 0x21, "V100", true},
        {"challenged", false, false, true, false, 0x11, "Challenge", false},
        {"challenged, audio ballot", false, true, true, false, 0x31, "Challenge", false},
        {"challenged, magnified", false, false, true, true, 0x51, "Challenge", false},
        {"history off", true, false, false, false, 0x01, "Disabled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardRun run;
        if (c.historyOff)
            run.dialog->OnVerifyHistory();
        else
            run.Type("V100");
        if (c.audira)
            run.Tick(CCheckInDlg::IDC_AUDIRA);
        if (c.magnify)
            run.Tick(CCheckInDlg::IDC_MAGNIFY);
        if (c.challenged)
            run.Tick(CCheckInDlg::IDC_CHALLENGED);
        run.Create();
        const ScriptedCard& card = run.s.card.card;
        EXPECT_EQ(card.type, c.type);
        EXPECT_EQ(card.id, c.id);
        EXPECT_EQ(card.byAccLevel, 0);
        EXPECT_EQ(card.pin, PASSLET_VOTER_CARD_PIN);
        EXPECT_EQ(card.level1, run.Level(CCheckInDlg::IDC_LEVEL1));
        EXPECT_EQ(card.level3, -1);
        EXPECT_EQ(card.party, -1);
        EXPECT_EQ(run.s.card.Count("SetRegInfo"), c.challenged ? 1 : 0);
        if (c.challenged) {
            EXPECT_EQ(card.registration[0], "Doe");
            EXPECT_EQ(card.registration[6], "OH");
        }
        // The whole list is compared, so order matters: the creation entry comes first, then the
        // history entry if there is one, and nothing else.
        std::vector<std::string> audit = {run.Card200(c.id)};
        if (c.historyRow)
            audit.push_back("Update of voter history record completed successfully.");
        EXPECT_EQ(run.NewAudit(), audit);
        run.ExpectClosedAndReset();
        // "Audira Voter" stays for the next voter.
        EXPECT_EQ(run.Box(CCheckInDlg::IDC_AUDIRA)->isChecked(), c.audira);
        // The dialog is destroyed before the history is read, so the row checked below is one that
        // outlasts the dialog.
        run.dialog.reset();
        EXPECT_EQ(run.s.HistoryIds(), c.historyRow ? std::vector<std::string>{"V100/0"} : std::vector<std::string>{});
    }
}

TEST(CardRunTable, ADuplicateVoterId) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        CardRun run;
        run.Type("v-7");
        run.Create();
        // The first run took its card out of the reader, so the second needs a new blank one.
        run.s.card.Insert(0);
        run.s.boxes.Answer(kDuplicate, answer);
        run.Type("V-7");  // ids compare without regard to case
        run.Create();
        EXPECT_TRUE(run.s.boxes.Saw(kDuplicate));
        if (answer == IDNO) {
            // On No the run stops before the reader is opened: no call, no audit entry, and the
            // typed id stays in the field for the worker to correct.
            EXPECT_TRUE(run.s.card.calls.empty());
            EXPECT_TRUE(run.NewAudit().empty());
            EXPECT_EQ(run.VoterId()->text(), "V-7");
        } else {
            EXPECT_EQ(run.s.card.card.id, "V-7");
            // On Yes the card is written, but the ALERT entry takes the place of the history
            // update entry.
            EXPECT_EQ(run.NewAudit(), (std::vector<std::string>{
                                          run.Card200("V-7"),
                                          "ALERT:        ANNIE created another passlet for a previously recorded voter."}));
            run.ExpectClosedAndReset();
        }
        run.dialog.reset();
        // Either answer leaves the single row of the first card, in its first spelling: "V-7"
        // neither adds a row nor changes "v-7".
        EXPECT_EQ(run.s.HistoryIds(), std::vector<std::string>{"v-7/0"});
    }
}

TEST(CardRunTable, AnAccessCardInTheReader) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        CardRun run;
        run.s.card.Insert(0x04);
        run.s.card.card.id = "ADMIN";
        ScriptedCard blank;
        // The card the script offers once the access card has come out. On No it is used up, so
        // waiting drops to 0; on Yes the access card itself is overwritten and this one is still
        // waiting.
        run.s.card.waiting.push_back(blank);
        run.s.boxes.Answer(kErase, answer);
        run.Type("V1");
        run.Create();
        EXPECT_TRUE(run.s.boxes.Saw(kErase));
        // No: the access card came out and the next card was written.
        EXPECT_EQ(run.s.card.Count("GetCardInfo"), answer == IDNO ? 2 : 1);
        EXPECT_EQ(run.s.card.card.type, 0x01);
        EXPECT_EQ(run.s.card.card.id, "V1");
        EXPECT_EQ(run.s.card.waiting.size(), answer == IDNO ? 0u : 1u);
        run.ExpectClosedAndReset();
    }
}

TEST(CardRunTable, RunsThatWriteNoCard) {
    struct Case {
        const char* name;
        std::function<void(CardRun&)> setup;
        // Compared exactly and in order. The final full stop tells the read failure's box from the
        // write failure's.
        std::vector<std::string> boxes;
        bool disabled;  // the card was disabled after a failed registration block
    };
    const Case cases[] = {
        {"no card, Retry then Cancel",
         [](CardRun& r) {
             r.s.card.card.present = false;
             r.s.boxes.Answer("No card inserted", IDRETRY);
             r.s.boxes.Answer("No card inserted", IDCANCEL);
         },
         {"No card inserted", "No card inserted"}, false},
        {"read failure", [](CardRun& r) { r.s.card.Force("GetCardInfo", 231); }, {"Programming card failed."}, false},
        {"write failure", [](CardRun& r) { r.s.card.Force("SetCardInfo", 231); }, {"Programming card failed"}, false},
        {"registration block failure",
         [](CardRun& r) {
             r.Tick(CCheckInDlg::IDC_CHALLENGED);
             r.s.card.Force("SetRegInfo", 231);
         },
         {"Programming card failed"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardRun run;
        run.Type("V9");
        c.setup(run);
        // Drops boxes shown during the start and the setup, so the comparison sees this run's
        // boxes only. The queued answers are kept elsewhere and still apply.
        run.s.boxes.shown.clear();
        run.Create();
        EXPECT_EQ(run.s.boxes.shown, c.boxes);
        EXPECT_TRUE(run.NewAudit().empty());
        // Only the registration failure needs this: SetCardInfo has by then made the card a voter
        // card, so it has to be disabled, which leaves it with type 0.
        EXPECT_EQ(run.s.card.Count("DisableCard"), c.disabled ? 1 : 0);
        if (c.disabled) {
            EXPECT_EQ(run.s.card.card.type, 0);
        }
        // rfind with position 0 matches only at the start, so this is a prefix test on the case
        // name.
        if (std::string(c.name).rfind("no card", 0) == 0) {
            EXPECT_EQ(run.s.card.Count("LoadCard"), 2);
            // Retry makes a second LoadCard, and each load is polled 40 times; with one further
            // status call that gives 2 * 40 + 1 = 81.
            EXPECT_EQ(run.s.card.Count("CardStatus"), 2 * 40 + 1);
        }
        run.ExpectClosedAndReset();
        run.dialog.reset();
        EXPECT_TRUE(run.s.HistoryIds().empty());
    }
}

// An open primary whose voters choose their party on the ballot: the station
// builds it, offers its precincts and no party, and writes cards without one.
TEST(CardRunTable, AnOpenPrimaryWithThePartyOnTheBallotWritesCardsWithoutAParty) {
    CardRun run("open-primary-inballot");
    ASSERT_TRUE(run.dialog);
    // isVisibleTo asks whether the combo would show if the dialog did, so the answer holds even
    // when the dialog itself is not on screen.
    EXPECT_FALSE(run.dialog->Combo(CCheckInDlg::IDC_PARTY)->isVisibleTo(run.dialog.get()));
    QComboBox* level1 = run.dialog->Combo(CCheckInDlg::IDC_LEVEL1);
    level1->setCurrentIndex(level1->findText("Lakeview"));
    // Setting the index in code is followed by the handler by hand, and before Level2 is searched,
    // so that findText looks in the list as this choice leaves it.
    run.dialog->OnSelChangeLevel1();
    QComboBox* level2 = run.dialog->Combo(CCheckInDlg::IDC_LEVEL2);
    level2->setCurrentIndex(level2->findText("Precinct 702 - Lakeview South"));
    run.dialog->OnSelChangeLevel2();
    run.Type("V702");
    run.Create();
    const ScriptedCard& card = run.s.card.card;
    EXPECT_EQ(card.type, 0x01);
    EXPECT_EQ(card.level1, 1);
    EXPECT_EQ(card.level2, 702);
    EXPECT_EQ(card.party, -1);
}

TEST(CardRunTable, RunsThatNeverOpenTheReader) {
    {
        SCOPED_TRACE("a Level2 of Default");
        CardRun run("closed-primary");
        QComboBox* level1 = run.dialog->Combo(CCheckInDlg::IDC_LEVEL1);
        level1->setCurrentIndex(level1->findText("Absentee Board"));
        run.dialog->OnSelChangeLevel1();
        run.Type("V1");
        run.Create();
        // The refusal comes before the reader is opened, although a blank card is waiting in it.
        EXPECT_TRUE(run.s.card.calls.empty());
        EXPECT_EQ(run.s.boxes.shown.back(),
                  "\"Absentee Board\" has no precincts. Choose the voter's precinct. No card was written.");
    }
    {
        SCOPED_TRACE("the reader does not open");
        CardRun run;
        run.s.card.Force("OpenVekHandler", -200);
        run.Type("V1");
        run.Create();
        // A failed open is not followed by a close, and the typed id is kept. That is why
        // ExpectClosedAndReset is not used here.
        EXPECT_EQ(run.s.card.calls, std::vector<std::string>{"OpenVekHandler"});
        EXPECT_EQ(run.s.boxes.shown.back(), "Failed to open card reader");
        EXPECT_EQ(run.VoterId()->text(), "V1");
    }
}

TEST(CardRunTable, ThePollPausesAreScaledByTheLibrarysSetting) {
    Station s;
    SetCardRunPause({});  // the real pause
    auto elapsedMs = [](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        CardRunPause(milliseconds);
        return clock.elapsed();
    };
    // 1 %: a 3-second pause takes 30 ms; at 100 % a short one takes its length.
    s.SetDword("ReaderTimePercent", 1);
    const qint64 scaled = elapsedMs(3000);
    // 3000 ms at 1 % is 30 ms. The upper bound is half the unscaled length: it leaves room for a
    // slow machine but still fails if the setting is ignored.
    EXPECT_GE(scaled, 30);
    EXPECT_LT(scaled, 1500);
    s.SetDword("ReaderTimePercent", 100);
    EXPECT_GE(elapsedMs(40), 40);
    // Outside 1-100 the setting's own error, as the card library reads it.
    for (DWORD value : {0u, 250u}) {
        s.SetDword("ReaderTimePercent", value);
        try {
            CardRunPause(10);
            ADD_FAILURE() << value << " was taken";
        } catch (const CAPPException& e) {
            EXPECT_EQ(e.GetMessage(), "The setting ReaderTimePercent must be a number from 1 to 100") << value;
        }
    }
}

TEST(CardRunTable, ABadReaderTimePercentEndsTheRunWithItsError) {
    CardRun run;
    // Puts the real pause in place, since that is what reads the setting and throws on 0.
    SetCardRunPause({});
    run.s.SetDword("ReaderTimePercent", 0);
    run.s.card.card.present = false;  // the run pauses between polls
    run.Type("V9");
    run.s.boxes.shown.clear();
    run.Create();
    // The error thrown in the middle of polling reaches the worker as the run's only box, and the
    // run still closes the reader and resets the dialog, as checked at the end.
    EXPECT_EQ(run.s.boxes.shown,
              std::vector<std::string>{"The setting ReaderTimePercent must be a number from 1 to 100"});
    EXPECT_EQ(run.s.card.Count("SetCardInfo"), 0);
    EXPECT_TRUE(run.NewAudit().empty());
    run.ExpectClosedAndReset();
}
