// The card entry dialog: lists that narrow as the worker types, the Create
// Card button, and the card run on a scripted reader with Audit.txt.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <regex>

#include "PassforgeFixture.h"
#include "cardlib/Passlet.h"
#include "cardprog/PassletEntryDialog.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "election/util/BuildSettings.h"
#include "platform/qt/DialogTemplate.h"

namespace fs = std::filesystem;

namespace {

// The cast is unchecked, so the caller must name the type the control really has.
template <typename Control>
Control* Item(QDialog* dialog, int id) {
    return static_cast<Control*>(GetDlgItem(dialog, id));
}

// Returns the rows in the order shown, so comparisons also cover the list's sorting.
std::vector<std::string> Lines(QDialog* dialog, int id) {
    std::vector<std::string> lines;
    auto* list = Item<QListWidget>(dialog, id);
    for (int row = 0; row < list->count(); ++row)
        lines.push_back(list->item(row)->text().toStdString());
    return lines;
}


}  // namespace

using PassletEntry = PassforgeFixture;

TEST_F(PassletEntry, ListsNarrowToKeysStartingWithTheTypedText) {
    auto main = Started();
    // The dialog is never shown in this test; OnInitDialog alone fills the lists from the main
    // dialog's card data.
    CPassletEntryDialog entry(main.get());
    entry.OnInitDialog();
    auto* precinct = Item<QLineEdit>(&entry, CPassletEntryDialog::IDC_PRECINCT);
    // The key is set only when a single line is left. "12" is a complete key but also starts 123,
    // so two lines stay and none is chosen; "123" leaves one line and takes it; "1234" leaves none
    // and clears the key.
    const struct {
        const char* typed;
        std::vector<std::string> lines;
        const char* key;
    } cases[] = {
        {"", {"10 - Precinct Ten", "100 - Precinct Hundred", "12 - Precinct Twelve",
              "123 - Precinct 123", "9 - Precinct Nine"}, ""},
        {"1", {"10 - Precinct Ten", "100 - Precinct Hundred", "12 - Precinct Twelve",
               "123 - Precinct 123"}, ""},
        {"12", {"12 - Precinct Twelve", "123 - Precinct 123"}, ""},
        {"123", {"123 - Precinct 123"}, "123"},
        {"9", {"9 - Precinct Nine"}, "9"},
        {"1234", {}, ""},
        {"x", {}, ""},
    };
    for (const auto& c : cases) {
        // The edit signals its change before setText returns, so the lists can be read at once.
        precinct->setText(c.typed);
        EXPECT_EQ(Lines(&entry, CPassletEntryDialog::IDC_PRECINCT_LIST), c.lines) << c.typed;
        EXPECT_EQ(entry.PrecinctKey(), c.key) << c.typed;
    }

    // Party keys compare without case; the control sorts the party lines.
    auto* party = Item<QLineEdit>(&entry, CPassletEntryDialog::IDC_PARTY);
    party->setText("");
    EXPECT_EQ(Lines(&entry, CPassletEntryDialog::IDC_PARTY_LIST),
              (std::vector<std::string>{"DEM - Democratic", "GRN - Green", "REP - Republican"}));
    // The lower-case letter starts only DEM, which is then taken as the key.
    party->setText("d");
    EXPECT_EQ(entry.PartyKey(), "DEM");

    // Choosing a line takes its key and leaves the typed text.
    auto* create = Item<QPushButton>(&entry, CPassletEntryDialog::IDC_CREATE_CARD);
    // The party is still DEM from above, so what keeps the button disabled is the precinct: two
    // lines match and none is chosen.
    precinct->setText("12");
    EXPECT_FALSE(create->isEnabled());
    // Row 0 is precinct 12, and 123 is below it.
    Item<QListWidget>(&entry, CPassletEntryDialog::IDC_PRECINCT_LIST)->setCurrentRow(0);
    EXPECT_EQ(entry.PrecinctKey(), "12");
    EXPECT_EQ(precinct->text(), "12");
    EXPECT_TRUE(create->isEnabled());
    // No party starts with this text, so the party key is lost and the button goes off again: it
    // needs both keys.
    party->setText("x");
    EXPECT_FALSE(create->isEnabled());
}

TEST_F(PassletEntry, OnePartyIsPreselectedAndNoPartyNeverEnablesCreateCard) {
    {
        // The inner block destroys this main dialog before the second one opens the reader.
        auto main = Started("no-header.txt");
        CPassletEntryDialog entry(main.get());
        entry.OnInitDialog();
        EXPECT_EQ(entry.PartyKey(), "ONE");
        EXPECT_EQ(entry.PrecinctKey(), "P");  // the only precinct is the only line
        // With one party there is nothing to choose, so both party controls are locked on it.
        EXPECT_FALSE(Item<QLineEdit>(&entry, CPassletEntryDialog::IDC_PARTY)->isEnabled());
        EXPECT_FALSE(Item<QListWidget>(&entry, CPassletEntryDialog::IDC_PARTY_LIST)->isEnabled());
        EXPECT_EQ(Item<QLineEdit>(&entry, CPassletEntryDialog::IDC_PARTY)->text(), "ONE");
        // Both keys were found on opening, so the card can be made without any typing.
        EXPECT_TRUE(Item<QPushButton>(&entry, CPassletEntryDialog::IDC_CREATE_CARD)->isEnabled());
    }
    auto main = Started("no-parties.txt");
    CPassletEntryDialog entry(main.get());
    entry.OnInitDialog();
    Item<QLineEdit>(&entry, CPassletEntryDialog::IDC_PRECINCT)->setText("P");
    // Even the empty text, which matches every key, finds no line in an empty party list, so the
    // button stays disabled although the precinct is known.
    Item<QLineEdit>(&entry, CPassletEntryDialog::IDC_PARTY)->setText("");
    EXPECT_EQ(entry.PrecinctKey(), "P");
    EXPECT_FALSE(Item<QPushButton>(&entry, CPassletEntryDialog::IDC_CREATE_CARD)->isEnabled());
}

TEST_F(PassletEntry, CardRuns) {
    const std::string complete = "Processing Complete. Remove the Passlet";
    // Boxes without a queued answer get No or Cancel. In the "access card, No" case the card is
    // therefore not erased but ejected and taken, and the next look at the empty reader brings up
    // "No card inserted".
    const struct {
        const char* name;
        std::int32_t cardType;  // of the card put in; -1: no card at first
        bool visuallyImpaired;
        std::function<void(PassforgeFixture&)> arrange;
        // A voter card gets type 1, and 33, that is 32 more, when the visually impaired box is
        // ticked.
        std::int32_t typeWritten;  // 0: nothing written
        std::vector<std::string> messages;
        bool accepted;
        // Counts attempts and not successes: the refused write still makes one call although
        // nothing is written.
        int writes = 1;  // SetCardInfo calls
    } cases[] = {
        {"blank card", 0, false, {}, 1, {}, true},
        {"visually impaired voter", 0, true, {}, 33, {}, true},
        {"voter card rewritten", 0x11, false, {}, 1, {}, true},
        {"access card, No, then no card",
         4, false, [](PassforgeFixture&) {},
         0, {"This access card is not a voter or challenge card.\nOkay to erase?", "No card inserted"},
         true, 0},
        {"access card, Yes", 4, false,
         [](PassforgeFixture& f) { f.Answer(IDYES); }, 1,
         {"This access card is not a voter or challenge card.\nOkay to erase?"}, true},
        {"no card, Retry with a card", -1, false,
         [](PassforgeFixture& f) {
             // The card goes in while the box is open, so the Retry that follows finds a blank
             // card in the reader.
             f.answers.push_back([&f](const std::string&) {
                 f.cards.card.present = true;
                 f.cards.card.type = 0;
                 return int(IDRETRY);
             });
         },
         1, {"No card inserted"}, true},
        {"no card, Cancel", -1, false, {}, 0, {"No card inserted"}, true, 0},
        {"unreadable card", 0, false,
         [](PassforgeFixture& f) { f.cards.Force("GetCardInfo", PASSLET_UNEXPECTED_REPLY); }, 0,
         {"Programming card failed."}, true, 0},
        {"write refused", 0, false,
         [](PassforgeFixture& f) { f.cards.Force("SetCardInfo", PASSLET_CARD_REFUSED); }, 0,
         {"Programming card failed"}, true},
        {"Audit.txt cannot be opened", 0, false,
         [](PassforgeFixture& f) { fs::create_directory(f.AuditPath()); }, 0,
         {"Access to " + (m_files / "Audit.txt").string() + " was denied."}, false, 0},
        {"a ReaderTimePercent outside 1-100, no card at first", -1, false,
         [](PassforgeFixture&) { SetReaderTimePercent(0); }, 0,
         {"The setting ReaderTimePercent must be a number from 1 to 100"}, false, 0},
    };
    for (const auto& c : cases) {
        auto main = Started();
        // Comes after the start, so the start's own calls are not counted, and forced results and
        // eject lines from the previous case are dropped.
        cards = {};
        // Also removes the empty directory one case puts in this place; if nothing is there,
        // remove just returns false.
        fs::remove(AuditPath());
        // One case sets the percentage to 0, which would make later runs fail.
        SetReaderTimePercent(1);
        answers.clear();
        cards.card.present = c.cardType >= 0;
        cards.card.type = c.cardType;
        // Calling an empty std::function throws, and several cases have nothing to arrange.
        if (c.arrange)
            c.arrange(*this);
        messages.clear();

        CPassletEntryDialog entry(main.get());
        bool ran = false;
        modals.Expect([&](QDialog*) {
            Item<QCheckBox>(&entry, CPassletEntryDialog::IDC_VISUALLY_IMPAIRED)
                ->setChecked(c.visuallyImpaired);
            // Carries out the whole card run, message boxes included, before it returns.
            entry.OnCreateCard();
            ran = cards.Count("LoadCard") > 0;
            // Some runs end with the dialog still open, as when Audit.txt cannot be opened. Run
            // would then never return unless the dialog is rejected here.
            if (entry.isVisible())
                entry.reject();
        });
        const int result = entry.Run("123", "", "REP", false);

        EXPECT_TRUE(ran) << c.name;
        // Accepted means that the run was finished, not that a card was made: the case where the
        // worker cancels for lack of a card expects it too.
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.name;
        std::vector<std::string> shown;
        for (const Message& message : messages)
            shown.push_back(message.text);
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_FALSE(cards.card.present) << c.name << ": the card is left in the reader";
        EXPECT_EQ(VisibleCardWaitBox(), nullptr) << c.name;
        const bool written = c.typeWritten != 0;
        EXPECT_EQ(cards.Count("SetCardInfo"), c.writes) << c.name;
        // Completion is shown only for a card written and recorded.
        const bool completed = std::count(cards.ejectStatuses.begin(), cards.ejectStatuses.end(),
                                          complete) == 1;
        EXPECT_EQ(completed, written) << c.name;
        if (written) {
            EXPECT_EQ(cards.card.type, c.typeWritten) << c.name;
            EXPECT_EQ(cards.card.pin, PASSLET_VOTER_CARD_PIN) << c.name;
            EXPECT_EQ(cards.card.id, "Disabled") << c.name;
            EXPECT_EQ(cards.card.byAccLevel, 0) << c.name;
            // Party and levels come from the records for REP and 123 that Run was given.
            EXPECT_EQ(cards.card.party, 2) << c.name;
            EXPECT_EQ(cards.card.level1, 1005) << c.name;
            EXPECT_EQ(cards.card.level2, 2005) << c.name;
            EXPECT_EQ(cards.card.level3, -1) << c.name;
            // The election number of the sample file.
            EXPECT_EQ(cards.lastReserved, 42) << c.name;
            EXPECT_EQ(cards.lastCode, CardAccessCode()) << c.name;
            const std::string audit = testsupport::ReadFileBytes(AuditPath());
            // The pattern must match the whole file, so there is exactly one line; this relies on
            // the file having been removed at the top of the loop.
            EXPECT_TRUE(std::regex_match(
                audit, std::regex("\\d\\d:\\d\\d:\\d\\d \\d{4}/\\d\\d/\\d\\d, \"District 2\", "
                                  "\"South\", 8, \"123\", \"Precinct 123\", 35, \"REP\", "
                                  "\"Republican\", 102\n")))
                << c.name << ": " << audit;
        } else {
            // The file may be missing, be a directory, or have been opened and left empty; only a
            // regular file with content counts as a recorded card. The first test keeps a
            // directory from being read.
            EXPECT_FALSE(fs::is_regular_file(AuditPath()) &&
                         !testsupport::ReadFileBytes(AuditPath()).empty())
                << c.name;
        }
    }
}

TEST_F(PassletEntry, FortyEmptyPollsBeforeNoCardInserted) {
    auto main = Started();
    CPassletEntryDialog entry(main.get());
    // No answer is queued, so the "No card inserted" box gets Cancel after one round of polls; a
    // Retry would add to the counts below.
    modals.Expect([&](QDialog*) {
        entry.OnCreateCard();
        entry.reject();
    });
    entry.Run("9", "", "DEM", false);
    EXPECT_EQ(cards.Count("LoadCard"), 1);
    // 40 polls, plus the closing steps' look for a card left in.
    EXPECT_EQ(cards.Count("CardStatus"), 41);
    EXPECT_TRUE(Shown("No card inserted"));
}

TEST_F(PassletEntry, ManualEntryMakesCardAfterCardAndAppendsALineForEach) {
    auto main = Started();
    fs::path audit = AuditPath();
    // Existing text shows that the tool appends to the file and does not start it anew.
    testsupport::WriteFileBytes(audit, "kept\n");
    modals.Expect([&](QDialog* shown) {
        auto* entry = static_cast<CPassletEntryDialog*>(shown);
        for (const char* precinct : {"9", "10"}) {
            // The eject of the previous card emptied the reader.
            cards.card.present = true;
            Item<QLineEdit>(entry, CPassletEntryDialog::IDC_PRECINCT)->setText(precinct);
            // Only GRN starts with this letter, so the party key is set without choosing a line.
            Item<QLineEdit>(entry, CPassletEntryDialog::IDC_PARTY)->setText("g");
            // "10" also starts 100, so a line must be chosen, while "9" leaves a single one.
            if (std::string(precinct) == "10")
                Item<QListWidget>(entry, CPassletEntryDialog::IDC_PRECINCT_LIST)->setCurrentRow(0);
            entry->OnCreateCard();
            // Ready for the next voter: both edits and keys empty.
            EXPECT_TRUE(entry->isVisible());
            EXPECT_EQ(Item<QLineEdit>(entry, CPassletEntryDialog::IDC_PRECINCT)->text(), "");
            EXPECT_EQ(entry->PrecinctKey(), "");
            EXPECT_EQ(entry->PartyKey(), "");
        }
        entry->reject();
    });
    // Blocks until the action has made both cards and rejected the dialog.
    main->OnManual();
    EXPECT_EQ(cards.Count("SetCardInfo"), 2);
    const std::string text = testsupport::ReadFileBytes(audit);
    EXPECT_EQ(text.substr(0, 5), "kept\n");
    EXPECT_NE(text.find("\"9\", \"Precinct Nine\", 32, \"GRN\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"10\", \"Precinct Ten\", 31, \"GRN\""), std::string::npos) << text;
    // The line that was there before and one for each of the two cards.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(main->StatusText(), "Waiting for file " + RegistrationPath());
}
