// The check-in dialog: settings, option switches and their audit trail, the
// level and party lists, and the challenged voter's registration data.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "StationFixture.h"
#include "checkin/AnsiEdit.h"
#include "checkin/VoterInfoDlg.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

using station::Sample;
using station::Station;
namespace fs = std::filesystem;

namespace {

// Keeps the list order, so comparisons with these items check the sorting of a box as well as its
// contents.
QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Picks an entry by its exact wording. The ASSERT leaves this helper alone, not the calling test:
// a text that is not offered is recorded as a failure and the test goes on with the selection
// unchanged.
void Select(CCheckInDlg& dialog, int comboId, const QString& text) {
    QComboBox* combo = dialog.Combo(comboId);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

// Finds the menu entry by the command number kept in the action's data, not by its caption. The
// tests run UpdateMenu first so that the check marks reflect the dialog's current options.
bool Checked(const CCheckInDlg& dialog, int commandId) {
    for (QAction* action : dialog.OptionsMenu()->actions())
        if (action->data().toInt() == commandId)
            return action->isChecked();
    ADD_FAILURE() << "no command " << commandId;
    return false;
}

}  // namespace

// Each row: the settings as the station finds them, and the words of the box
// that ends a refused start (naming the setting and why). A refused start
// leaves the settings file byte for byte as it was; one that goes through
// writes the options back when it ends, creating the missing ones.
TEST(CheckInSettings, StartTable) {
    const std::string product = "Software\\Quorvane\\Marvessa";
    // The store's file, and the same with one value's JSON replaced.
    auto storeFile = [] { return fs::path(RegistryRootFolder()) / "HKEY_LOCAL_MACHINE.json"; };
    // Edits the JSON file directly, past the registry calls, so a case can plant a value those
    // calls would not produce. The path is worked out at the time of the call, because the case
    // table is built before any Station exists.
    auto storeValue = [storeFile](const std::string& key, const std::string& name, const char* json) {
        nlohmann::ordered_json hive = nlohmann::ordered_json::parse(testsupport::ReadFileBytes(storeFile()));
        hive[key][name] = nlohmann::ordered_json::parse(json);
        testsupport::WriteFileBytes(storeFile(), hive.dump(2));
    };
    // The setup runs after the election is on the media and before the station starts, so it can
    // spoil settings that are otherwise complete.
    struct Case {
        const char* name;
        std::function<void(Station&)> setup;
        std::string error;  // empty: the station starts
    };
    const Case cases[] = {
        {"complete", [](Station&) {}, ""},
        {"COM5", [](Station& s) { s.SetString("CardComPort", "COM5"); }, "Invalid Card Com Port"},
        {"no SysDir", [](Station& s) { s.RemoveValue("SysDir"); },
         "Failed to query registry entry SysDir because it is missing"},
        {"no PrintReverse", [](Station& s) { s.RemoveValue("PrintReverse"); },
         "Failed to query registry entry PrintReverse because it is missing"},
        {"no Check History", [](Station& s) { s.RemoveValue("Check History", true); },
         "Failed to query registry entry Check History because it is missing"},
        {"PrintReverse \"abc\"", [](Station& s) { s.SetString("PrintReverse", "abc"); },
         "Failed to query registry entry PrintReverse because it is stored as a string, not as a DWORD"},
        {"DefDir as a DWORD", [](Station& s) { s.SetDword("DefDir", 7); },
         "Failed to query registry entry DefDir because it is stored as a DWORD, not as a string"},
        {"Allow Audira as text", [&product](Station&) {
             HKEY key = nullptr;
             ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, product + "\\Vurododazu Rollwright", KEY_ALL_ACCESS, &key),
                       ERROR_SUCCESS);
             // The length of 2 counts the digit and its closing zero byte, as a REG_SZ value is
             // stored with its terminator.
             RegSetValueEx(key, "Allow Audira", REG_SZ, reinterpret_cast<const std::uint8_t*>("1"), 2);
             RegCloseKey(key);
         },
         "Failed to query registry entry Allow Audira because it is stored as a string, not as a DWORD"},
        {"MainDir of 2000 characters", [](Station& s) { s.SetString("MainDir", std::string(2000, 'm')); },
         "Failed to query registry entry MainDir because it is longer than 1023 characters"},
        {"Allow Challenge 2^32", [&](Station&) {
             // 4294967296 is one more than the largest number a DWORD holds, 4294967295. The start
             // must refuse it as damaged; cutting it to 32 bits would silently read 0.
             storeValue(product + "\\Vurododazu Rollwright", "Allow Challenge", R"({"type": "REG_DWORD", "data": 4294967296})");
         },
         "damaged value"},
        {"no options key", [&](Station&) {
             nlohmann::ordered_json hive = nlohmann::ordered_json::parse(testsupport::ReadFileBytes(storeFile()));
             hive.erase(product + "\\Vurododazu Rollwright");
             testsupport::WriteFileBytes(storeFile(), hive.dump(2));
         },
         "Failed to open registry entry " + product + "\\Vurododazu Rollwright because it is missing"},
        {"damaged settings file", [&](Station&) {
             // Dropping the last ten bytes takes the closing brace of the outermost object with
             // it, so the file no longer parses as JSON at all.
             const std::string text = testsupport::ReadFileBytes(storeFile());
             testsupport::WriteFileBytes(storeFile(), text.substr(0, text.size() - 10));
         },
         "damaged file"},
        {"no Audira, no Magnify", [](Station& s) {
             // Unlike Check History, these two options may be missing: the start goes through,
             // both read as 0, and the options are created when the station ends.
             s.RemoveValue("Allow Audira", true);
             s.RemoveValue("Allow Magnify", true);
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh station for each row keeps the settings spoiled by one case away from the next.
        Station s;
        s.PutOnMedia(Sample("minimal"));
        c.setup(s);
        const std::string file = storeFile().string();
        std::string error = c.error;
        // The two short words in the table stand for messages that name the settings file by its
        // full path. That path is known once the row's station exists, so the full text is put
        // together here.
        if (error == "damaged value")
            error = "Failed to query registry entry Allow Challenge because it is damaged in the settings file " + file;
        if (error == "damaged file")
            error = "Failed to open registry entry " + product + " because the settings file " + file + " is damaged";
        // Taken after the setup has spoiled the settings and before the start, so a difference
        // found later can come only from the station itself.
        const std::string store = testsupport::ReadFileBytes(file);
        {
            // The inner scope destroys the dialog before the file and the audit log are looked at,
            // since ending the dialog is what writes the options back and closes the election.
            auto dialog = s.Start();
            EXPECT_EQ(dialog != nullptr, error.empty());
            if (!error.empty()) {
                EXPECT_EQ(s.boxes.shown, std::vector<std::string>{error});
            } else {
                EXPECT_EQ(dialog->m_bAllowAudira, 0u);
                EXPECT_EQ(dialog->m_bAllowMagnify, 0u);
                // isVisibleTo asks whether the control would show if the dialog did, so the answer
                // does not depend on the dialog being on the screen.
                EXPECT_FALSE(dialog->Control(CCheckInDlg::IDC_AUDIRA)->isVisibleTo(dialog.get()));
                EXPECT_TRUE(dialog->Control(CCheckInDlg::IDC_CHALLENGED)->isVisibleTo(dialog.get()));
            }
        }
        if (!error.empty()) {
            // Comparing inside EXPECT_TRUE keeps a failure from printing both copies of the whole
            // settings file.
            EXPECT_TRUE(testsupport::ReadFileBytes(file) == store) << "the settings file was written";
            // A failed start leaves no audit entry: settings come before the election.
            EXPECT_TRUE(s.AuditTexts().empty());
        } else {
            // The options are written back at the end, creating missing ones.
            EXPECT_EQ(s.Option("Allow Audira"), 0);
            EXPECT_EQ(s.Option("Allow Magnify"), 0);
            EXPECT_EQ(s.Option("Allow Challenge"), 1);
            EXPECT_EQ(s.AuditTexts().back(), "Election closed");
        }
    }
}

// Runs the option switches in pairs under two worker names, then reads the log and the stored
// options after the dialog is gone. One name fills the twelve columns of the audit entry, the
// other needs padding.
TEST(CheckInSettings, TogglesAuditWithTheWorkersNameAndEndTheLog) {
    for (const std::string user : {"ABCDEFGHIJKL", "ANNIE"}) {
        SCOPED_TRACE(user);
        Station s;
        s.PutOnMedia(Sample("minimal"));
        // Names are set flush right in twelve columns: "ANNIE" has 5 letters and gets 12 - 5 = 7
        // leading spaces, the twelve-letter name gets none. A longer name in the list would make
        // the unsigned subtraction wrap around.
        const std::string name = std::string(12 - user.size(), ' ') + user;
        {
            auto dialog = s.Start(user);
            ASSERT_TRUE(dialog);
            auto* voterId = static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID));
            dialog->OnAllowChallenge();
            EXPECT_FALSE(dialog->Control(CCheckInDlg::IDC_CHALLENGED)->isEnabled());
            dialog->OnAllowChallenge();
            // Turning the history check off puts the word "Disabled" into the voter id box and
            // locks it; the second call below empties and unlocks it again.
            dialog->OnVerifyHistory();
            EXPECT_EQ(voterId->text(), "Disabled");
            EXPECT_FALSE(voterId->isEnabled());
            dialog->UpdateMenu();
            EXPECT_FALSE(Checked(*dialog, CCheckInDlg::ID_VERIFY_HISTORY));
            EXPECT_TRUE(Checked(*dialog, CCheckInDlg::ID_ALLOW_CHALLENGE));
            dialog->OnVerifyHistory();
            EXPECT_EQ(voterId->text(), "");
            EXPECT_TRUE(voterId->isEnabled());
            // These two switches are expected to leave no audit entry: the last six entries
            // checked below go from the history check straight to the end of the program.
            dialog->OnAllowAudira();
            dialog->OnAllowMagnify();
            EXPECT_TRUE(dialog->Control(CCheckInDlg::IDC_AUDIRA)->isEnabled());
            dialog->UpdateMenu();
            EXPECT_TRUE(Checked(*dialog, CCheckInDlg::ID_ALLOW_MAGNIFY));
            // Every command of the menu and both command buttons are offered.
            for (QAction* action : dialog->OptionsMenu()->actions()) {
                EXPECT_TRUE(action->isSeparator() || action->isEnabled()) << action->text().toStdString();
            }
            EXPECT_TRUE(dialog->Control(CCheckInDlg::ID_REPORT)->isEnabled());
            EXPECT_TRUE(dialog->Control(CCheckInDlg::ID_TRANSFER)->isEnabled());
        }
        // Read after the dialog's scope has closed, because the last two entries are written while
        // the dialog is being destroyed.
        const auto audit = s.AuditTexts();
        const std::vector<std::string> tail(audit.end() - 6, audit.end());
        EXPECT_EQ(tail, (std::vector<std::string>{name + " disabled challenge voting", name + " enabled challenge voting",
                                                  name + " disabled voter history check for created cards",
                                                  name + " enabled voter history check for created cards",
                                                  "Terminating Vurododazu Rollwright application.", "Election closed"}));
        EXPECT_EQ(s.Option("Allow Audira"), 1);
        EXPECT_EQ(s.Option("Allow Magnify"), 1);
    }
}

TEST(CheckInSettings, AFailedOptionsWriteStillClosesTheElection) {
    Station s;
    s.PutOnMedia(Sample("minimal"));
    auto dialog = s.Start();
    ASSERT_TRUE(dialog);
    // The settings store cannot be written any more.
    const auto hive = s.registry.path() / "HKEY_LOCAL_MACHINE.json";
    const auto kept = s.registry.path() / "kept.json";
    // A folder with the file's name takes its place, so the store cannot be opened for writing
    // there. The real file is kept beside it and put back once the dialog has ended.
    std::filesystem::rename(hive, kept);
    std::filesystem::create_directory(hive);
    dialog.reset();
    std::filesystem::remove(hive);
    std::filesystem::rename(kept, hive);
    ASSERT_EQ(s.boxes.shown.size(), 1u);
    // rfind with start position 0 matches at the beginning or not at all, so this checks how the
    // message starts and leaves the rest open.
    EXPECT_EQ(s.boxes.shown[0].rfind("Failed to", 0), 0u) << s.boxes.shown[0];
    const auto audit = s.AuditTexts();
    ASSERT_GE(audit.size(), 2u);
    EXPECT_EQ(audit[audit.size() - 2], "Terminating Vurododazu Rollwright application.");
    EXPECT_EQ(audit.back(), "Election closed");
}

TEST(CheckInCombos, GeneralElectionHidesTheParty) {
    Station s;
    s.PutOnMedia(Sample("general"));
    auto dialog = s.Start();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->Combo(CCheckInDlg::IDC_PARTY)->isVisibleTo(dialog.get()));
    EXPECT_EQ(static_cast<QLabel*>(dialog->Control(CCheckInDlg::IDC_PARTY_CAPTION))->text(), "");
    QComboBox* level1 = dialog->Combo(CCheckInDlg::IDC_LEVEL1);
    EXPECT_EQ(level1->count(), 2);
    EXPECT_TRUE(level1->isEnabled());
    QStringList names = Items(level1);
    // The names are compared with a sorted copy of themselves, which checks the order without
    // fixing the sample's names here.
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(dialog->Combo(CCheckInDlg::IDC_LEVEL2)->isVisibleTo(dialog.get()));
    // Level 3 is never part of a download: "Default", hidden.
    EXPECT_EQ(Items(dialog->Combo(CCheckInDlg::IDC_LEVEL3)), QStringList{"Default"});
    EXPECT_FALSE(dialog->Combo(CCheckInDlg::IDC_LEVEL3)->isVisibleTo(dialog.get()));
}

TEST(CheckInCombos, ClosedPrimaryOffersTheLevelsParties) {
    Station s;
    s.PutOnMedia(Sample("closed-primary"));
    auto dialog = s.Start();
    ASSERT_TRUE(dialog);
    QComboBox* party = dialog->Combo(CCheckInDlg::IDC_PARTY);
    QComboBox* level2 = dialog->Combo(CCheckInDlg::IDC_LEVEL2);
    EXPECT_EQ(static_cast<QLabel*>(dialog->Control(CCheckInDlg::IDC_PARTY_CAPTION))->text(), "Party");
    EXPECT_EQ(Items(dialog->Combo(CCheckInDlg::IDC_LEVEL1)), (QStringList{"Absentee Board", "North Marlow", "South Marlow"}));

    // The rows run in order on one dialog, so the party chosen in one row is the starting point of
    // the next. partyAfter is compared in rows that pick no party themselves.
    struct Step {
        QString level1, level2, party;  // what is picked ("" picks nothing)
        QStringList level2s, parties;
        QString partyAfter;
    };
    // Republican, picked in North Marlow, is still chosen in South Marlow, which offers it too.
    // Green, picked next, is not offered in South Marlow, so the choice there falls to Democratic,
    // the first in the list.
    const Step steps[] = {
        {"Absentee Board", "", "", {"Default"}, {}, ""},
        {"North Marlow", "Precinct 502 - Birch Hill", "Republican",
         {"Precinct 501 - Northgate", "Precinct 502 - Birch Hill"}, {"Democratic", "Green", "Republican"}, "Republican"},
        // The party chosen before stays chosen where it is offered ...
        {"South Marlow", "", "", {"Precinct 601 - Riverside"}, {"Democratic", "Republican"}, "Republican"},
        {"North Marlow", "", "Green", {"Precinct 501 - Northgate", "Precinct 502 - Birch Hill"},
         {"Democratic", "Green", "Republican"}, "Green"},
        // ... and the first party is taken where it is not.
        {"South Marlow", "", "", {"Precinct 601 - Riverside"}, {"Democratic", "Republican"}, "Democratic"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.level1.toStdString());
        Select(*dialog, CCheckInDlg::IDC_LEVEL1, step.level1);
        // The selection is set from code, so the handler is called by hand to refill the lower
        // level and the parties before they are checked.
        dialog->OnSelChangeLevel1();
        EXPECT_EQ(Items(level2), step.level2s);
        // A single entry leaves nothing to choose, so the box is shown from two entries up: hidden
        // for "Default" or Precinct 601 alone, shown for the two precincts of North Marlow.
        EXPECT_EQ(level2->isVisibleTo(dialog.get()), step.level2s.size() > 1);
        if (!step.level2.isEmpty()) {
            Select(*dialog, CCheckInDlg::IDC_LEVEL2, step.level2);
            dialog->OnSelChangeLevel2();
        }
        if (!step.party.isEmpty()) {
            Select(*dialog, CCheckInDlg::IDC_PARTY, step.party);
        } else {
            EXPECT_EQ(party->currentText(), step.partyAfter);
        }
        EXPECT_EQ(Items(party), step.parties);
    }
}

TEST(CheckInRegistration, CopyTable) {
    struct Case {
        const char* name;
        std::array<std::string, 8> typed;
        std::array<std::string, 8> stored;
    };
    // The edit accepts this street in full, but the record keeps its first 64 characters.
    const std::string street100(100, 'S');
    const Case cases[] = {
        {"short fields", {"Doe", "Jane", "Q", "1970", "1 Main St", "Akron", "OH", "44301"},
         {"Doe", "Jane", "Q", "1970", "1 Main St", "Akron", "OH", "44301"}},
        {"full fields and a long street",
         {std::string(32, 'L'), std::string(32, 'F'), "M", "1999", street100, std::string(32, 'C'), "NY", "10001"},
         {std::string(32, 'L'), std::string(32, 'F'), "M", "1999", street100.substr(0, 64), std::string(32, 'C'), "NY",
          "10001"}},
        {"empty after a full voter", {"", "", "", "", "", "", "", ""}, {"", "", "", "", "", "", "", ""}},
    };
    // One record serves all the cases, so the empty voter in the last row is written over the full
    // fields of the row before, where leftovers would show.
    RegistrationRecord record;
    record.bytes.fill('#');  // whatever an earlier voter left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVoterInfoDlg dialog;
        for (int i = 0; i < 8; ++i)
            dialog.Edit(i)->setText(QString::fromStdString(c.typed[i]));
        // UpdateData(true) takes the typed text out of the edits and must come before CopyTo,
        // which fills the record from it.
        dialog.UpdateData(true);
        dialog.CopyTo(record);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(record.FieldText(i), c.stored[i]) << "field " << i;
            // Nothing of an earlier voter after the text: zero bytes to the field's end.
            for (int b = static_cast<int>(c.stored[i].size()); b < RegistrationRecord::kWidths[i]; ++b)
                EXPECT_EQ(record.Field(i)[b], '\0') << "field " << i << " byte " << b;
        }
    }
}

TEST(CheckInRegistration, EditsTakeOnlyWindows1252) {
    CWindows1252Validator validator;
    int pos = 0;
    QString accepted = QString::fromUtf8("Zoë Ñúñez-O'Brien €");
    // The Greek capital omega has no place in Windows-1252, while the accented letters and the
    // euro sign above do. Invalid, unlike Intermediate, makes a line edit refuse the keystroke.
    QString refused = QString::fromUtf8("Zoë Ω");
    EXPECT_EQ(validator.validate(accepted, pos), QValidator::Acceptable);
    EXPECT_EQ(validator.validate(refused, pos), QValidator::Invalid);
    CVoterInfoDlg dialog;
    // The street edit takes twice the 64 characters that the record keeps, so a long street is cut
    // when it is copied, not while it is typed.
    EXPECT_EQ(dialog.Edit(4)->maxLength(), 128);
    EXPECT_EQ(dialog.Edit(6)->maxLength(), 2);
}

TEST(CheckInRegistration, TickingAndUntickingTheBox) {
    Station s;
    s.PutOnMedia(Sample("minimal"));
    auto dialog = s.Start();
    ASSERT_TRUE(dialog);
    auto* box = static_cast<QCheckBox*>(dialog->Control(CCheckInDlg::IDC_CHALLENGED));
    auto* voterId = static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID));
    QWidget* create = dialog->Control(CCheckInDlg::IDC_CREATE_CARD);
    int answer = IDOK;
    // Replaces the modal run of the voter's dialog, which would otherwise wait for a person. The
    // answer is captured by reference, so each step below can change what the next run returns.
    dialog->m_runVoterInfo = [&answer](CVoterInfoDlg& info) {
        info.Edit(0)->setText("Doe");
        info.accept();
        return answer;
    };
    struct Step {
        const char* name;
        bool historyOn;
        int answer;
        QString idBefore;
        bool tick;
        QString idAfter;
        bool ticked;
    };
    const Step steps[] = {
        {"OK sets the id", true, IDOK, "V7", true, "Challenge", true},
        {"unticking empties the id", true, IDOK, "Challenge", false, "", false},
        {"Cancel keeps the typed id", true, IDCANCEL, "V8", true, "V8", false},
        {"unticking with history off", false, IDOK, "Disabled", true, "Challenge", true},
        {"... gives Disabled", false, IDOK, "Challenge", false, "Disabled", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // OnVerifyHistory is a switch, so it is called only when the state differs from the one
        // wanted. It also rewrites the voter id, which is why the step's id is set afterwards.
        if ((dialog->m_bCheckHistory != 0) != step.historyOn)
            dialog->OnVerifyHistory();
        answer = step.answer;
        voterId->setText(step.idBefore);
        // setChecked does not send the clicked signal, so the handler that a worker's click would
        // reach is called by hand on the next line.
        box->setChecked(step.tick);
        dialog->OnChallengedVoter();
        EXPECT_EQ(voterId->text(), step.idAfter);
        EXPECT_EQ(box->isChecked(), step.ticked);
        // Any text in the id box allows a card to be created, the words "Challenge" and "Disabled"
        // included; an empty box does not.
        EXPECT_EQ(create->isEnabled(), !step.idAfter.isEmpty());
    }
    // Allow Challenge turned off unticks the box and resets the id.
    box->setChecked(true);
    // The history check is still off from the last step, so the id goes back to "Disabled" here
    // and not to an empty box.
    voterId->setText("Challenge");
    dialog->OnAllowChallenge();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(voterId->text(), "Disabled");
}
