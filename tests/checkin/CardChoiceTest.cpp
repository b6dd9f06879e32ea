// The card carries exactly the entries the worker sees: a Level1 typed into
// its box and left without Enter is the card's Level1, one typed and pressed
// on at once is checked by the worker first, and a choice that cannot take a
// card (a text naming no entry or several, a Level1 without precincts, a
// precinct without a party ballot) writes none and says why. The station
// runs on the reader simulator with its real dialog, shown and driven by
// touches and keys as the window system delivers them, and once on an X
// server of the test's own; the cards are read back through the card library.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <fstream>

#include "KeyInput.h"
#include "OwnXServer.h"
#include "StationFixture.h"
#include "TouchInput.h"
#include "XTestInput.h"

using readersim::CardKind;
using station::CardRead;
using station::Sample;

namespace {

// The shown, active station with a blank card in the simulated reader.
struct ShownStation : station::SimulatedStation {
    explicit ShownStation(const electiongen::Election& election) : SimulatedStation(election) {
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        reader->Insert(readersim::BlankCard(CardKind::MemoryCoded));
    }
    ~ShownStation() {
        if (dialog)
            dialog->hide();
    }

    QComboBox* Combo(int id) { return dialog->Combo(id); }
    void Touch(int id) {
        QWidget* control = dialog->Control(id);
        QWidget* target = id == CCheckInDlg::IDC_LEVEL1 ? Combo(id)->lineEdit() : control;
        testsupport::Touch(*target, target->rect().center());
    }
    // Keys as a keyboard types them, into the widget that has the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        testsupport::PressKey(*dialog, key, modifiers, text);
    }
    void Type(const QString& text) { testsupport::TypeKeys(*dialog, text); }
    // Touches a box and replaces its text by typing.
    void TypeInto(int id, const QString& text) {
        Touch(id);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(text);
    }
    void TypeVoterIdAndCreate(const QString& id) {
        Touch(CCheckInDlg::IDC_VOTER_ID);
        Type(id);
        Touch(CCheckInDlg::IDC_CREATE_CARD);
    }
    int Selected(int id) { return Combo(id)->currentData().toInt(); }
    void Choose(int id, const QString& text) {
        QComboBox* combo = Combo(id);
        combo->setCurrentIndex(combo->findText(text));
        ASSERT_EQ(combo->currentText(), text);
        emit combo->activated(combo->currentIndex());
    }
    void PressCreateCard() { static_cast<QPushButton*>(dialog->Control(CCheckInDlg::IDC_CREATE_CARD))->click(); }
};

const std::string kRecheck = "The lists now show the choices for \"South Marlow\". Check them, then press Create Card "
                             "again. No card was written.";

// The closed primary with a third precinct in South Marlow that no party's
// ballot serves.
electiongen::Election PrimaryWithAnUnservedPrecinct() {
    nlohmann::json description;
    std::ifstream(testsupport::SourcePath("tools/elections/closed-primary.json")) >> description;
    description["districts"][1]["precincts"].push_back({{"id", 603}, {"name", "Precinct 603 - Mill Pond"}});
    for (int ballot : {0, 1})
        description["ballots"][ballot]["precincts"] = {501, 502, 601};
    return electiongen::ElectionFromJson(description);
}

// The closed primary with a fourth district whose name differs from South
// Marlow's by case alone.
electiongen::Election PrimaryWithTwoSouthMarlows() {
    nlohmann::json description;
    std::ifstream(testsupport::SourcePath("tools/elections/closed-primary.json")) >> description;
    description["districts"].push_back(
        {{"id", 4}, {"name", "SOUTH MARLOW"}, {"precincts", {{{"id", 701}, {"name", "Precinct 701 - Quarry"}}}}});
    return electiongen::ElectionFromJson(description);
}

// Lets the window system deliver until condition holds; false after 10 s.
bool UntilDelivered(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

}  // namespace

TEST(StationCardChoice, ALevel1TypedAndLeftWithoutEnterIsTheCardsLevel1) {
    ShownStation run(Sample("closed-primary"));
    run.Choose(CCheckInDlg::IDC_LEVEL1, "North Marlow");
    ASSERT_EQ(run.Selected(CCheckInDlg::IDC_LEVEL2), 501);

    // A new worker types the other district over it and moves on.
    run.TypeInto(CCheckInDlg::IDC_LEVEL1, "south marlow");
    run.TypeVoterIdAndCreate("V1");
    EXPECT_TRUE(run.s.boxes.shown.empty()) << ::testing::PrintToString(run.s.boxes.shown);

    // What the dialog shows is what the card carries.
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL1)->currentText(), "South Marlow");
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL2)->currentText(), "Precinct 601 - Riverside");
    const int party = run.Selected(CCheckInDlg::IDC_PARTY);
    const CardRead card = run.CardInReader();
    EXPECT_EQ(card.status, 0);
    EXPECT_EQ(card.type, CCheckInDlg::kTypeVoter);
    EXPECT_EQ(card.id, std::string("V1\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(card.level1, 2);
    EXPECT_EQ(card.level2, 601);
    EXPECT_EQ(card.level3, -1);
    EXPECT_EQ(card.party, party);
    EXPECT_NE(party, -1);
}

namespace {

// Create Card pressed while a typed Level1 is still in its box: the boxes
// show North Marlow, Birch Hill and Republican, the worker types the voter id,
// types South Marlow over the Level1 and presses at once. The lists follow
// the text, nothing is written, and the worker checks them before the same
// press writes what they now show.
void PressRightAfterTypingALevel1(ShownStation& run, const std::function<void()>& typeIdAndLevel1,
                                  const std::function<void()>& press) {
    run.Choose(CCheckInDlg::IDC_LEVEL1, "North Marlow");
    run.Choose(CCheckInDlg::IDC_LEVEL2, "Precinct 502 - Birch Hill");
    run.Choose(CCheckInDlg::IDC_PARTY, "Republican");
    typeIdAndLevel1();
    press();
    EXPECT_EQ(run.s.boxes.shown, std::vector<std::string>{kRecheck});
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL1)->currentText(), "South Marlow");
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL2)->currentText(), "Precinct 601 - Riverside");
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_PARTY)->currentText(), "Republican");
    EXPECT_TRUE(run.reader->CardPresent());
    if (run.CardInReader().type != 0) {
        ADD_FAILURE() << "a card was written at the first press";
        return;
    }

    // The worker has looked: the same press writes what the boxes show.
    run.reader->Insert(readersim::BlankCard(CardKind::MemoryCoded));
    press();
    EXPECT_EQ(run.s.boxes.shown.size(), 1u) << ::testing::PrintToString(run.s.boxes.shown);
    const CardRead card = run.CardInReader();
    EXPECT_EQ(card.type, CCheckInDlg::kTypeVoter);
    EXPECT_EQ(card.id, std::string("V0998\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(card.level1, 2);
    EXPECT_EQ(card.level2, 601);
    EXPECT_EQ(card.party, 2);
    run.dialog.reset();
    EXPECT_EQ(run.s.HistoryIds(), std::vector<std::string>{"V0998/0"});
}

}  // namespace

// Each way a worker presses Create Card: the focus moving to the button as a
// mouse press moves it, Return in the box, and a click that moves no focus.
TEST(StationCardChoice, ALevel1TypedJustBeforeCreateCardIsCheckedFirst) {
    struct Press {
        const char* name;
        std::function<void(ShownStation&)> press;
    };
    const Press presses[] = {
        {"a mouse press and release through the window system",
         [](ShownStation& run) { run.Touch(CCheckInDlg::IDC_CREATE_CARD); }},
        {"a click of Qt's test events on the button",
         [](ShownStation& run) { QTest::mouseClick(run.dialog->Control(CCheckInDlg::IDC_CREATE_CARD), Qt::LeftButton); }},
        {"Return typed into the box", [](ShownStation& run) { run.Key(Qt::Key_Return, Qt::NoModifier, "\r"); }},
        {"a click that moves no focus", [](ShownStation& run) { run.PressCreateCard(); }},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        ShownStation run(Sample("closed-primary"));
        PressRightAfterTypingALevel1(
            run,
            [&] {
                run.Touch(CCheckInDlg::IDC_VOTER_ID);
                run.Type("V0998");
                run.TypeInto(CCheckInDlg::IDC_LEVEL1, "South Marlow");
            },
            [&] { p.press(run); });
    }
}

// The same on an X server, with the mouse and the keyboard working through
// it: the focus moves as the server moves it.
TEST(StationCardChoice, ALevel1TypedJustBeforeCreateCardIsCheckedFirstOnAnXServer) {
    if (!xvfbtest::OnOwnXServer())
        return;
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn ? "Return typed into the box" : "a mouse click on Create Card");
        ShownStation run(Sample("closed-primary"));
        ASSERT_TRUE(UntilDelivered([&] { return run.dialog->isActiveWindow(); })) << "the station never came to the front";
        xvfbtest::XTestInput x(qEnvironmentVariable("DISPLAY").toStdString());
        auto* createCard = static_cast<QPushButton*>(run.dialog->Control(CCheckInDlg::IDC_CREATE_CARD));
        int presses = 0;
        QObject::connect(createCard, &QPushButton::clicked, run.dialog.get(), [&] { ++presses; });
        const auto clickAndType = [&](QLineEdit* edit, const std::string& text) {
            const QPoint at = edit->mapToGlobal(edit->rect().center());
            x.Press(at);
            x.Release(at);
            x.Keys({"Control_L", "a"});
            x.Type(text);
            EXPECT_TRUE(UntilDelivered([&] { return edit->text().toStdString() == text; })) << text;
        };
        PressRightAfterTypingALevel1(
            run,
            [&] {
                clickAndType(static_cast<QLineEdit*>(run.dialog->Control(CCheckInDlg::IDC_VOTER_ID)), "V0998");
                clickAndType(run.Combo(CCheckInDlg::IDC_LEVEL1)->lineEdit(), "South Marlow");
            },
            [&] {
                const int before = presses;
                if (byReturn) {
                    x.Keys({"Return"});
                } else {
                    const QPoint at = createCard->mapToGlobal(createCard->rect().center());
                    x.Press(at);
                    x.Release(at);
                }
                EXPECT_TRUE(UntilDelivered([&] { return presses > before; })) << "Create Card was never pressed";
            });
    }
}

// Return before the voter id is typed presses nothing: the lists follow the
// typed name while the worker looks on.
TEST(StationCardChoice, ReturnWhileCreateCardCannotBePressedTakesTheTypedName) {
    ShownStation run(Sample("closed-primary"));
    ASSERT_FALSE(run.dialog->Control(CCheckInDlg::IDC_CREATE_CARD)->isEnabled());
    run.TypeInto(CCheckInDlg::IDC_LEVEL1, "south marlow");
    run.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(run.s.boxes.shown.empty()) << ::testing::PrintToString(run.s.boxes.shown);
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL1)->currentText(), "South Marlow");
    EXPECT_EQ(run.Selected(CCheckInDlg::IDC_LEVEL2), 601);
    EXPECT_EQ(run.CardInReader().type, 0);
}

// Two Level1 names that differ only in case: the entry whose name the box
// shows exactly is the card's, and a text that names both by case alone is
// the worker's to choose from the list.
TEST(StationCardChoice, Level1NamesThatDifferOnlyInCase) {
    struct Case {
        const char* name;
        std::function<void(ShownStation&)> choose;
        std::string message;  // "" when the card is written
        int level1 = -1, level2 = -1;
    };
    const std::string ambiguous =
        "\"south marlow\" matches more than one entry in the list. Choose one from the list. No card was written.";
    const Case cases[] = {
        {"the second chosen from the list",
         [](ShownStation& run) { run.Choose(CCheckInDlg::IDC_LEVEL1, "SOUTH MARLOW"); }, "", 4, 701},
        {"the second typed", [](ShownStation& run) { run.TypeInto(CCheckInDlg::IDC_LEVEL1, "SOUTH MARLOW"); }, "", 4,
         701},
        {"the first typed", [](ShownStation& run) { run.TypeInto(CCheckInDlg::IDC_LEVEL1, "South Marlow"); }, "", 2,
         601},
        {"neither's case typed", [](ShownStation& run) { run.TypeInto(CCheckInDlg::IDC_LEVEL1, "south marlow"); },
         ambiguous},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownStation run(PrimaryWithTwoSouthMarlows());
        c.choose(run);
        run.TypeVoterIdAndCreate("V4");
        if (c.message.empty()) {
            EXPECT_TRUE(run.s.boxes.shown.empty()) << ::testing::PrintToString(run.s.boxes.shown);
            const CardRead card = run.CardInReader();
            EXPECT_EQ(card.type, CCheckInDlg::kTypeVoter);
            EXPECT_EQ(card.level1, c.level1);
            EXPECT_EQ(card.level2, c.level2);
        } else {
            EXPECT_EQ(run.s.boxes.shown, std::vector<std::string>{c.message});
            // The worker's text stays for them to correct; nothing was chosen for them.
            EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL1)->currentText().toStdString(), "south marlow");
            EXPECT_EQ(run.Selected(CCheckInDlg::IDC_LEVEL2), 501);
            EXPECT_EQ(run.CardInReader().type, 0);
        }
    }
}

TEST(StationCardChoice, ChoicesThatCannotTakeACardWriteNone) {
    struct Case {
        const char* name;
        electiongen::Election election;
        std::function<void(ShownStation&)> choose;
        std::string message;
    };
    const Case cases[] = {
        {"a typed text that names no entry", Sample("closed-primary"),
         [](ShownStation& run) { run.TypeInto(CCheckInDlg::IDC_LEVEL1, "Southe Marlow"); },
         "\"Southe Marlow\" is not in the list. Choose an entry from the list. No card was written."},
        {"a Level1 without precincts", Sample("closed-primary"),
         [](ShownStation& run) { run.Choose(CCheckInDlg::IDC_LEVEL1, "Absentee Board"); },
         "\"Absentee Board\" has no precincts. Choose the voter's precinct. No card was written."},
        {"a precinct without a party ballot", PrimaryWithAnUnservedPrecinct(),
         [](ShownStation& run) {
             run.Choose(CCheckInDlg::IDC_LEVEL1, "South Marlow");
             run.Choose(CCheckInDlg::IDC_LEVEL2, "Precinct 603 - Mill Pond");
             EXPECT_EQ(run.Combo(CCheckInDlg::IDC_PARTY)->count(), 0);
         },
         "There is no party ballot for \"Precinct 603 - Mill Pond\". Choose the voter's precinct again. No card "
         "was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownStation run(c.election);
        c.choose(run);
        run.TypeVoterIdAndCreate("V2");
        EXPECT_EQ(run.s.boxes.shown, std::vector<std::string>{c.message});
        // The reader was never opened: the card is blank and still in it.
        EXPECT_TRUE(run.reader->CardPresent());
        EXPECT_EQ(run.CardInReader().type, 0);
        EXPECT_EQ(static_cast<QLineEdit*>(run.dialog->Control(CCheckInDlg::IDC_VOTER_ID))->text(), "V2");
        run.dialog.reset();
        EXPECT_TRUE(run.s.HistoryIds().empty());
        const auto audit = run.s.AuditTexts();
        EXPECT_EQ(std::count_if(audit.begin(), audit.end(),
                                [](const std::string& text) { return text.rfind("Card Created", 0) == 0; }),
                  0);
    }
}

// The day's first card: the station opens on the first Level1 in name order
// that can take one, not on "Absentee Board".
TEST(StationCardChoice, TheStationOpensOnAnEntryThatCanTakeACard) {
    ShownStation run(Sample("closed-primary"));
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL1)->currentText(), "North Marlow");
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_LEVEL2)->currentText(), "Precinct 501 - Northgate");
    EXPECT_EQ(run.Combo(CCheckInDlg::IDC_PARTY)->currentText(), "Democratic");
    run.TypeVoterIdAndCreate("V3");
    EXPECT_TRUE(run.s.boxes.shown.empty()) << ::testing::PrintToString(run.s.boxes.shown);
    const CardRead card = run.CardInReader();
    EXPECT_EQ(card.level1, 1);
    EXPECT_EQ(card.level2, 501);
    EXPECT_EQ(card.party, 1);
}
