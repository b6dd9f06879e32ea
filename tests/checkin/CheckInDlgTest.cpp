// The check-in dialog: settings, option switches and their audit trail, the
// level and party lists, and the challenged voter's registration data.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "StationFixture.h"
#include "checkin/AnsiEdit.h"
#include "checkin/VoterInfoDlg.h"
#include "platform/MessageBox.h"

using station::Sample;
using station::Station;

namespace {

QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void Select(CCheckInDlg& dialog, int comboId, const QString& text) {
    QComboBox* combo = dialog.Combo(comboId);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

bool Checked(const CCheckInDlg& dialog, int commandId) {
    for (QAction* action : dialog.OptionsMenu()->actions())
        if (action->data().toInt() == commandId)
            return action->isChecked();
    ADD_FAILURE() << "no command " << commandId;
    return false;
}

}  // namespace

TEST(CheckInSettings, StartTable) {
    struct Case {
        const char* name;
        std::function<void(Station&)> setup;
        const char* error;  // nullptr: the station starts
    };
    const Case cases[] = {
        {"complete", [](Station&) {}, nullptr},
        {"COM5", [](Station& s) { s.SetString("CardComPort", "COM5"); }, "Invalid Card Com Port"},
        {"no SysDir", [](Station& s) { s.RemoveValue("SysDir"); }, "Failed to query registry entry SysDir"},
        {"no PrintReverse", [](Station& s) { s.RemoveValue("PrintReverse"); },
         "Failed to query registry entry PrintReverse"},
        {"no Check History", [](Station& s) { s.RemoveValue("Check History", true); },
         "Failed to query registry entry Check History"},
        {"no Audira, no Magnify", [](Station& s) {
             s.RemoveValue("Allow Audira", true);
             s.RemoveValue("Allow Magnify", true);
         }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s;
        s.PutOnMedia(Sample("minimal"));
        c.setup(s);
        {
            auto dialog = s.Start();
            EXPECT_EQ(dialog != nullptr, c.error == nullptr);
            if (c.error) {
                EXPECT_EQ(s.boxes.shown, std::vector<std::string>{c.error});
            } else {
                EXPECT_EQ(dialog->m_bAllowAudira, 0u);
                EXPECT_EQ(dialog->m_bAllowMagnify, 0u);
                EXPECT_FALSE(dialog->Control(CCheckInDlg::IDC_AUDIRA)->isVisibleTo(dialog.get()));
                EXPECT_TRUE(dialog->Control(CCheckInDlg::IDC_CHALLENGED)->isVisibleTo(dialog.get()));
            }
        }
        // The options are written back at every end, creating missing ones.
        EXPECT_EQ(s.Option("Allow Audira"), 0);
        EXPECT_EQ(s.Option("Allow Magnify"), 0);
        EXPECT_EQ(s.Option("Allow Challenge"), 1);
        // A failed start leaves no audit entry: settings come before the election.
        if (c.error) {
            EXPECT_TRUE(s.AuditTexts().empty());
        } else {
            EXPECT_EQ(s.AuditTexts().back(), "Election closed");
        }
    }
}

TEST(CheckInSettings, TogglesAuditWithTheWorkersNameAndEndTheLog) {
    for (const std::string user : {"ABCDEFGHIJKL", "ANNIE"}) {
        SCOPED_TRACE(user);
        Station s;
        s.PutOnMedia(Sample("minimal"));
        const std::string name = std::string(12 - user.size(), ' ') + user;
        {
            auto dialog = s.Start(user);
            ASSERT_TRUE(dialog);
            auto* voterId = static_cast<QLineEdit*>(dialog->Control(CCheckInDlg::IDC_VOTER_ID));
            dialog->OnAllowChallenge();
            EXPECT_FALSE(dialog->Control(CCheckInDlg::IDC_CHALLENGED)->isEnabled());
            dialog->OnAllowChallenge();
            dialog->OnVerifyHistory();
            EXPECT_EQ(voterId->text(), "Disabled");
            EXPECT_FALSE(voterId->isEnabled());
            dialog->UpdateMenu();
            EXPECT_FALSE(Checked(*dialog, CCheckInDlg::ID_VERIFY_HISTORY));
            EXPECT_TRUE(Checked(*dialog, CCheckInDlg::ID_ALLOW_CHALLENGE));
            dialog->OnVerifyHistory();
            EXPECT_EQ(voterId->text(), "");
            EXPECT_TRUE(voterId->isEnabled());
            dialog->OnAllowAudira();
            dialog->OnAllowMagnify();
            EXPECT_TRUE(dialog->Control(CCheckInDlg::IDC_AUDIRA)->isEnabled());
            dialog->UpdateMenu();
            EXPECT_TRUE(Checked(*dialog, CCheckInDlg::ID_ALLOW_MAGNIFY));
            // Commands whose dialogs are not in this build are offered disabled.
            for (QAction* action : dialog->OptionsMenu()->actions()) {
                if (action->data().toInt() == CCheckInDlg::ID_AUDIT) {
                    EXPECT_FALSE(action->isEnabled());
                }
            }
        }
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
    std::filesystem::rename(hive, kept);
    std::filesystem::create_directory(hive);
    dialog.reset();
    std::filesystem::remove(hive);
    std::filesystem::rename(kept, hive);
    ASSERT_EQ(s.boxes.shown.size(), 1u);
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

    struct Step {
        QString level1, level2, party;  // what is picked ("" picks nothing)
        QStringList level2s, parties;
        QString partyAfter;
    };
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
        dialog->OnSelChangeLevel1();
        EXPECT_EQ(Items(level2), step.level2s);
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
    RegistrationRecord record;
    record.bytes.fill('#');  // whatever an earlier voter left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVoterInfoDlg dialog;
        for (int i = 0; i < 8; ++i)
            dialog.Edit(i)->setText(QString::fromStdString(c.typed[i]));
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
    QString refused = QString::fromUtf8("Zoë Ω");
    EXPECT_EQ(validator.validate(accepted, pos), QValidator::Acceptable);
    EXPECT_EQ(validator.validate(refused, pos), QValidator::Invalid);
    CVoterInfoDlg dialog;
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
        if ((dialog->m_bCheckHistory != 0) != step.historyOn)
            dialog->OnVerifyHistory();
        answer = step.answer;
        voterId->setText(step.idBefore);
        box->setChecked(step.tick);
        dialog->OnChallengedVoter();
        EXPECT_EQ(voterId->text(), step.idAfter);
        EXPECT_EQ(box->isChecked(), step.ticked);
        EXPECT_EQ(create->isEnabled(), !step.idAfter.isEmpty());
    }
    // Allow Challenge turned off unticks the box and resets the id.
    box->setChecked(true);
    voterId->setText("Challenge");
    dialog->OnAllowChallenge();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(voterId->text(), "Disabled");
}
