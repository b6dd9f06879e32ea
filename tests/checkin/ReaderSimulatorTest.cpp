// The station end to end on the card library and the reader simulator: the
// worker logs in with an access card and the PIN typed into the library's own
// dialog, the station opens a version-5 election from a plain-folder medium,
// writes a voter's card and a challenged voter's card, and loads a terminal's
// results from a second medium. The cards are then read back through the
// library, and the voter history is looked up in the election database.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstring>

#include "ReaderSimulator.h"
#include "StationFixture.h"
#include "cardlib/Passlet.h"
#include "cardlib/client/CardCalls.h"
#include "election/util/BuildSettings.h"
#include "checkin/LoadResultsDlg.h"
#include "checkin/RollwrightApp.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"

using readersim::CardKind;
using station::CardRead;
using station::Sample;
using station::Station;

namespace {

constexpr int kPinEditId = 5048;  // the library's PIN dialog
const std::array<std::string, 8> kRegistration = {"Doe", "Jane", "Q", "1970", "12 Elm Street", "Cedar Falls",
                                                  "OH", "45001"};

readersim::CardRecordValues AccessCard() {
    readersim::CardRecordValues record;
    record.type = 4;
    record.id = "POLLWORKER01";
    record.pin = "1234";
    record.byAccLevel = '1';
    return record;
}

}  // namespace

TEST(StationOnTheReaderSimulator, LogsInWritesVotersCardsAndLoadsResults) {
    Station s;
    const electiongen::Election election = Sample("minimal");
    s.PutOnMedia(election, 5);
    station::SimulatedReader reader(s, readersim::Kind::HexMotor);  // the reader of make demo-checkin
    readersim::PtyReader& sim = reader.sim;
    sim.With([](readersim::ReaderModel& m) { m.Insert(readersim::WrittenCard(CardKind::MemoryCoded, AccessCard())); });

    int level1 = 0, level2 = 0;
    std::vector<readersim::SimCard> written;  // the voter's, then the challenged voter's
    bool pinTyped = false, dialogSeen = false;
    QStringList loaded;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The library's PIN dialog: type the PIN once the card is seen.
        if (auto* pin = qobject_cast<QLineEdit*>(GetDlgItem(modal, kPinEditId))) {
            if (!pinTyped && pin->isEnabled()) {
                pinTyped = true;
                pin->insert("1234");
                qobject_cast<QPushButton*>(GetDlgItem(modal, IDOK))->click();
            }
            return;
        }
        auto* dialog = dynamic_cast<CCheckInDlg*>(modal);
        if (!dialog || !dialog->isVisible())
            return;
        driver.stop();
        dialogSeen = true;
        EXPECT_EQ(dialog->GetUserName(), "POLLWORKER01");
        ASSERT_TRUE(dialog->GetDocument() && dialog->GetDocument()->IsElectionOpen());
        level1 = dialog->Combo(CCheckInDlg::IDC_LEVEL1)->currentData().toInt();
        level2 = dialog->Combo(CCheckInDlg::IDC_LEVEL2)->currentData().toInt();

        // A voter's card on a blank coded memory card.
        sim.With([](readersim::ReaderModel& m) { m.Insert(readersim::BlankCard(CardKind::MemoryCoded)); });
        static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID))->setText("V0042");
        dialog->RunCommand([dialog] { dialog->OnCreateCard(); });
        written.push_back(sim.With([](readersim::ReaderModel& m) { return m.card; }));
        EXPECT_FALSE(sim.With([](readersim::ReaderModel& m) { return m.cardPresent; }));

        // A challenged voter's card on a blank file-system card.
        sim.With([](readersim::ReaderModel& m) { m.Insert(readersim::BlankCard(CardKind::FileSystem)); });
        dialog->m_runVoterInfo = [](CVoterInfoDlg& info) {
            for (int i = 0; i < 8; ++i)
                info.Edit(i)->setText(QString::fromStdString(kRegistration[i]));
            info.accept();
            return IDOK;
        };
        static_cast<QCheckBox*>(dialog->Control(CCheckInDlg::IDC_CHALLENGED))->setChecked(true);
        dialog->RunCommand([dialog] { dialog->OnChallengedVoter(); });
        dialog->RunCommand([dialog] { dialog->OnCreateCard(); });
        written.push_back(sim.With([](readersim::ReaderModel& m) { return m.card; }));

        // A terminal's medium in place of the election's.
        s.EmptyMedia();
        station::WriteTerminalResults(s.media.path(), station::TerminalHeader(election), 3);
        CLoadResultsDlg load(dialog->GetDocument());
        load.OnLoad();
        for (int i = 0; i < load.List()->count(); ++i)
            loaded << load.List()->item(i)->text();
        dialog->accept();
    });
    driver.start();

    CRollwrightApp app;
    EXPECT_EQ(app.InitInstance({"-Embedding"}), 0);
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(s.boxes.shown.empty()) << ::testing::PrintToString(s.boxes.shown);

    ASSERT_EQ(written.size(), 2u);
    const CardRead voter = reader.ReadBack(written[0]);
    EXPECT_EQ(voter.status, 0);
    EXPECT_EQ(voter.type, CCheckInDlg::kTypeVoter);
    EXPECT_EQ(voter.id, std::string("V0042\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(voter.pin, PASSLET_VOTER_CARD_PIN);
    EXPECT_EQ(voter.byAccLevel, 0);
    EXPECT_EQ(voter.party, -1);
    EXPECT_EQ(voter.level1, level1);
    EXPECT_EQ(voter.level2, 101);  // the sample's only precinct
    EXPECT_EQ(level2, 101);
    EXPECT_EQ(voter.level3, -1);

    const CardRead challenged = reader.ReadBack(written[1]);
    EXPECT_EQ(challenged.status, 0);
    EXPECT_EQ(challenged.type, CCheckInDlg::kTypeVoter | CCheckInDlg::kTypeChallenged);
    EXPECT_EQ(challenged.id, std::string("Challenge\0\0\0", 12));
    EXPECT_EQ(challenged.pin, PASSLET_VOTER_CARD_PIN);
    EXPECT_EQ(challenged.level2, 101);
    EXPECT_EQ(challenged.registration, kRegistration);

    // The voter's row in [Voter History]; the challenged voter has none.
    EXPECT_EQ(s.HistoryIds(), std::vector<std::string>{"V0042/0"});
    const auto audit = s.AuditTexts();
    for (const char* id : {"V0042", "Challenge"}) {
        const std::string text = std::string("Card Created: ID-") + id + ", Party--1, Level1-" + std::to_string(level1) +
                                 ", Level2-101, Level3--1";
        EXPECT_NE(std::find(audit.begin(), audit.end(), text), audit.end()) << text;
    }
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded[0].startsWith("Machine: 1 Version: ") && loaded[0].contains("#Ballots 3 ("))
        << loaded[0].toStdString();
}
