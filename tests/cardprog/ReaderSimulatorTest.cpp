// The tool end to end on the card library and the reader simulator: a dropped
// registration file opens the entry dialog with its precinct and party, and
// "Create Card" writes the voter's card that the library then reads back.

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>

#include "PassforgeFixture.h"
#include "ReaderSimulator.h"
#include "cardlib/Passlet.h"
#include "cardprog/PassletEntryDialog.h"
#include "election/util/BuildSettings.h"
#include "election/util/RegistryKey.h"
#include "platform/qt/DialogTemplate.h"

namespace fs = std::filesystem;
using readersim::CardKind;

namespace {

const char kErase[] = "This access card is not a voter or challenge card.\nOkay to erase?";

struct CardRead {
    std::int32_t status = -1, type = 0, reserved = 0, party = 0, level1 = 0, level2 = 0, level3 = 0;
    std::string pin, id;
    std::uint8_t byAccLevel = 0xFF;
};

readersim::CardRecordValues AccessCard() {
    readersim::CardRecordValues record;
    record.type = 4;
    record.id = "ADMIN1";
    record.pin = "1234";
    return record;
}

}  // namespace

class PassforgeOnTheReaderSimulator : public PassforgeFixture {
protected:
    void SetUp() override {
        PassforgeFixture::SetUp();
        SetCardCalls(nullptr);  // the card library itself
        SetReaderTimePercent(5);
        // The tool's setting names COM1; the library maps it to the simulator.
        CRegistryKey(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa").SetString("COM1", sim.DevicePath());
    }

    // The card in the reader, read through the tool's own open reader.
    CardRead ReadBack(CPassforgeDlg& tool, const readersim::SimCard& card) {
        sim.With([&card](readersim::ReaderModel& m) { m.Insert(card); });
        CardRead read;
        char pin[4] = {}, id[12] = {};
        read.status = GetCardInfo(tool.ReaderSlot(), CardAccessCode(), &read.type, pin, &read.byAccLevel, id,
                                  &read.reserved, &read.party, &read.level1, &read.level2, &read.level3, nullptr);
        read.pin.assign(pin, sizeof pin);
        read.id.assign(id, sizeof id);
        return read;
    }

    readersim::SimCard CardInReader() {
        return sim.With([](readersim::ReaderModel& m) { return m.card; });
    }

    readersim::PtyReader sim{readersim::Kind::BinaryMotor};
};

TEST_F(PassforgeOnTheReaderSimulator, ADroppedRequestBecomesTheVotersCard) {
    const struct {
        const char* name;
        bool visuallyImpaired;
        std::int32_t type;
    } cases[] = {
        {"voter", false, 1},
        {"visually impaired voter", true, 33},
    };
    auto tool = Started();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.With([](readersim::ReaderModel& m) { m.Insert(readersim::BlankCard(CardKind::MemoryCoded)); });
        testsupport::WriteFileBytes(RegistrationPath(), "123          REP\n");
        modals.Expect([&](QDialog* shown) {
            auto* entry = static_cast<CPassletEntryDialog*>(shown);
            EXPECT_EQ(static_cast<QLineEdit*>(GetDlgItem(entry, CPassletEntryDialog::IDC_PRECINCT))->text(), "123");
            EXPECT_EQ(entry->PrecinctKey(), "123");
            EXPECT_EQ(entry->PartyKey(), "REP");
            static_cast<QCheckBox*>(GetDlgItem(entry, CPassletEntryDialog::IDC_VISUALLY_IMPAIRED))
                ->setChecked(c.visuallyImpaired);
            entry->OnCreateCard();
        });
        tool->OnTimer();
        EXPECT_FALSE(fs::exists(RegistrationPath()));
        EXPECT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));

        const CardRead card = ReadBack(*tool, CardInReader());
        EXPECT_EQ(card.status, 0);
        EXPECT_EQ(card.type, c.type);
        EXPECT_EQ(card.pin, PASSLET_VOTER_CARD_PIN);
        EXPECT_EQ(card.id, std::string("Disabled\0\0\0\0", 12));
        EXPECT_EQ(card.byAccLevel, 0);
        EXPECT_EQ(card.party, 2);
        EXPECT_EQ(card.level1, 1005);
        EXPECT_EQ(card.level2, 2005);
        EXPECT_EQ(card.level3, -1);
        sim.With([](readersim::ReaderModel& m) { m.cardPresent = false; });
    }
    EXPECT_TRUE(messages.empty());
    const std::string audit = testsupport::ReadFileBytes(AuditPath());
    EXPECT_EQ(std::count(audit.begin(), audit.end(), '\n'), 2) << audit;
}

TEST_F(PassforgeOnTheReaderSimulator, CardsThatAreNotWritten) {
    const std::string auditDenied = "Access to " + AuditPath().string() + " was denied.";
    const struct {
        const char* name;
        std::function<readersim::SimCard()> card;
        std::function<void(PassforgeOnTheReaderSimulator&)> arrange;
        std::vector<std::string> messages;
        bool written;
        std::int32_t typeAfter;  // read back from the card afterwards
        // The registration file stays for the next poll unless its card was
        // written or the worker cancelled the entry dialog.
        bool requestKept;
    } cases[] = {
        // No: the access card comes out, no other card goes in.
        {"an access card, No", [] { return readersim::WrittenCard(CardKind::MemoryCoded, AccessCard()); },
         [](auto& f) { f.Answer(IDNO); }, {kErase, "No card inserted"}, false, 4, true},
        {"an access card, Yes", [] { return readersim::WrittenCard(CardKind::MemoryCoded, AccessCard()); },
         [](auto& f) { f.Answer(IDYES); }, {kErase}, true, 1, false},
        // The card stops answering at its first write.
        {"a refused write",
         [] {
             readersim::CardRecordValues voter;
             voter.id = "Disabled";
             readersim::SimCard card = readersim::WrittenCard(CardKind::MemoryPlain, voter);
             card.writesBeforeSilence = 0;
             return card;
         },
         {}, {"Programming card failed"}, false, 1, true},
        // The entry dialog stays open after the error; the worker cancels it.
        {"Audit.txt cannot be opened", [] { return readersim::BlankCard(CardKind::MemoryCoded); },
         [](auto& f) { fs::create_directory(f.AuditPath()); }, {auditDenied}, false, 0, false},
    };
    auto tool = Started();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(AuditPath());
        answers.clear();
        messages.clear();
        const readersim::SimCard before = c.card();
        sim.With([&before](readersim::ReaderModel& m) { m.Insert(before); });
        if (c.arrange)
            c.arrange(*this);
        modals.Expect([](QDialog* shown) {
            auto* entry = static_cast<CPassletEntryDialog*>(shown);
            entry->OnCreateCard();
            if (entry->isVisible())
                entry->reject();
        });
        testsupport::WriteFileBytes(RegistrationPath(), "123          REP\n");
        tool->OnTimer();
        EXPECT_EQ(fs::exists(RegistrationPath()), c.requestKept);

        std::vector<std::string> shown;
        for (const Message& message : messages)
            shown.push_back(message.text);
        EXPECT_EQ(shown, c.messages);
        // An audit line exactly for a card written.
        EXPECT_EQ(fs::is_regular_file(AuditPath()) && !testsupport::ReadFileBytes(AuditPath()).empty(), c.written);
        sim.With([](readersim::ReaderModel& m) { m.card.writesBeforeSilence = -1; });
        const CardRead card = ReadBack(*tool, CardInReader());
        EXPECT_EQ(card.status, 0);
        EXPECT_EQ(card.type, c.typeAfter);
        EXPECT_EQ(card.level1 == 1005 && card.pin == PASSLET_VOTER_CARD_PIN, c.written);
        sim.With([](readersim::ReaderModel& m) { m.cardPresent = false; });
    }
}
