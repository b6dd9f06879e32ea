/*
 * Turns everything the dialogs reach outside themselves (settings, reader, message boxes, modal
 * windows) into members a test can script beforehand and read afterwards. SetUp installs the hooks
 * and TearDown takes them out, so they last for one test. A modal dialog blocks its caller but
 * runs an event loop, and the script's timer fires inside that loop to act on it. A test therefore
 * queues its answers and dialog actions first and makes the opening call last.
 */
#pragma once
// A started card programming tool for widget tests: a fresh settings store
// and private folder, the sample card data file, a scripted reader whose
// ejected card the worker takes at once, scripted message boxes and modal
// dialogs, and the library's pauses at 1 %.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedCardCalls.h"
#include "TestSupport.h"
#include "cardprog/PassforgeDlg.h"
#include "cardprog/data/PassforgeSettings.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

// The card-wait box on screen, or nullptr.
inline CCardWaitDlg* VisibleCardWaitBox() {
    // The list includes hidden widgets, so a box that was closed but not yet destroyed has to be
    // ruled out by the visibility test.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = dynamic_cast<CCardWaitDlg*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Plays the worker at the reader and keeps the values the tests check later. Assigning a new
// object to it clears all records while the address given to SetCardCalls stays valid.
class CTakenCardCalls : public ScriptedCardCalls {
public:
    // The card-wait box's line at each eject.
    std::vector<std::string> ejectStatuses;

    std::int32_t EjectCard(std::int32_t* slot) override {
        CCardWaitDlg* box = VisibleCardWaitBox();
        // Read before the card goes, so it is the line the worker sees at that moment.
        ejectStatuses.push_back(box ? box->m_strStatus : "(no box)");
        const std::int32_t status = ScriptedCardCalls::EjectCard(slot);
        // The reader is emptied whatever status the base call returned, so a test that needs
        // another card must set present again.
        card.present = false;
        return status;
    }
    std::int32_t SetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t type,
                             const char* pin, std::uint8_t byAccLevel, const char* id,
                             std::int32_t reserved, std::int32_t party, std::int32_t level1,
                             std::int32_t level2, std::int32_t level3) override {
        // Stored before the base call, so they are known even when the script makes the write
        // fail.
        lastCode = code;
        lastReserved = reserved;
        return ScriptedCardCalls::SetCardInfo(slot, code, type, pin, byAccLevel, id, reserved,
                                              party, level1, level2, level3);
    }
    std::int32_t lastCode = 0;
    std::int32_t lastReserved = 0;
};

// Answers each modal dialog that opens with the next action, in order; a
// dialog nobody expected is recorded and cancelled.
class CModalScript {
public:
    // The timer can fire only while an event loop runs, which during a blocked call is the modal
    // dialog's own.
    CModalScript() {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    void Expect(std::function<void(QDialog*)> action) { m_actions.push_back(std::move(action)); }
    std::vector<std::string> shown;  // window titles, in order

private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog stays active over many ticks; remembering it gives each opening one action.
        if (!dialog || dialog == m_current)
            return;
        // Set before the action runs, because an action may itself run an event loop and so enter
        // Poll again for the same dialog.
        m_current = dialog;
        shown.push_back(dialog->windowTitle().toStdString());
        // A later dialog may be created at the same address and must not be taken for this one.
        QObject::connect(dialog, &QObject::destroyed, [this, dialog] {
            if (m_current == dialog)
                m_current = nullptr;
        });
        // Covers a dialog object that is closed and shown again, which counts as a new opening.
        QObject::connect(dialog, &QDialog::finished, [this, dialog] {
            if (m_current == dialog)
                m_current = nullptr;
        });
        if (m_actions.empty()) {
            dialog->reject();
            return;
        }
        // Taken out of the queue before it runs, so a dialog opened from within the action gets
        // the next entry and not this one again.
        auto action = std::move(m_actions.front());
        m_actions.pop_front();
        action(dialog);
    }
    QTimer m_timer;
    QDialog* m_current = nullptr;
    std::deque<std::function<void(QDialog*)>> m_actions;
};

class PassforgeFixture : public ::testing::Test {
public:  // the tests' tables of cases reach into the fixture
    struct Message {
        std::string text;
        unsigned style;
    };

    void SetUp() override {
        setenv("XDG_DATA_HOME", m_home.path().c_str(), 1);
        SetReaderTimePercent(1);
        SetCardCalls(&cards);
        // The presenter captures this fixture, so it must not outlive the test; TearDown replaces
        // it.
        SetMessageBoxPresenter([this](const std::string& text, const std::string&, unsigned style) {
            messages.push_back({text, style});
            if (!answers.empty()) {
                // Removed from the queue before the call, since an answer may do work of its own,
                // such as putting a card into the reader.
                auto answer = std::move(answers.front());
                answers.pop_front();
                return answer(text);
            }
            // With no answer queued, each box gets the button that goes no further: a yes/no
            // question gets No, and OK/Cancel or Retry/Cancel gets Cancel. Only a plain OK box is
            // confirmed.
            switch (style & 0xF) {
            case MB_OK:
                return int(IDOK);
            case MB_YESNO:
                return int(IDNO);
            default:
                return int(IDCANCEL);
            }
        });
    }

    void TearDown() override {
        // The hooks point at members of this object and must go before it is destroyed. Dialogs a
        // test held as locals are already gone by now.
        SetCardCalls(nullptr);
        SetMessageBoxPresenter({});
        unsetenv("XDG_DATA_HOME");
    }

    // The card library's ReaderTimePercent setting.
    static void SetReaderTimePercent(DWORD percent) {
        // The value is stored as given, with no range check, so a test can also set one the
        // library refuses, such as 0.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS,
                                 &key),
                  ERROR_SUCCESS);
        RegSetValueEx(key, "ReaderTimePercent", REG_DWORD,
                      reinterpret_cast<const std::uint8_t*>(&percent), sizeof percent);
        RegCloseKey(key);
    }

    // The next message box answers with this button.
    void Answer(int button) {
        // Answers are used in the order they were queued, one for each box.
        answers.push_back([button](const std::string&) { return button; });
    }

    std::string Fixture(const std::string& name) const {
        return testsupport::SourcePath("tools/carddata/" + name).string();
    }

    // Settings naming a copy of the fixture and a registration file in the
    // test's folder.
    void WriteSettings(const std::string& fixture, const std::string& port = "COM1") {
        // Overwriting is needed because tests call this again to swap the data file under the same
        // name.
        std::filesystem::copy_file(Fixture(fixture), m_files / "OrvelPassletData.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        // A test may have reset the store to an empty object, so the key cannot be taken for
        // granted.
        CPassforgeSettings::CreateKeyIfMissing();
        CPassforgeSettings settings;
        settings.m_dataFile = (m_files / "OrvelPassletData.txt").string();
        settings.m_vrDataFile = RegistrationPath();
        settings.m_comPort = port;
        settings.Save();
    }

    std::string RegistrationPath() const { return (m_files / "VoterData.txt").string(); }
    std::filesystem::path AuditPath() const { return m_files / "Audit.txt"; }

    std::unique_ptr<CPassforgeDlg> Started(const std::string& fixture = "sample.txt") {
        // Settings must be in place first, or the start would show the setup dialog.
        WriteSettings(fixture);
        auto dialog = std::make_unique<CPassforgeDlg>();
        // An ASSERT macro cannot be used in a function that returns a value, so a failed start is
        // recorded and the dialog is still returned.
        EXPECT_TRUE(dialog->OnInitDialog());
        // From here on the list holds only what the test itself causes.
        messages.clear();
        return dialog;
    }

    bool Shown(const std::string& text) const {
        for (const Message& message : messages) {
            if (message.text == text)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the modal script's timer stops first and the
    // settings root goes last.
    testsupport::ScopedRegistryRoot m_registry;
    testsupport::TempDir m_home;
    testsupport::TempDir m_files;
    CTakenCardCalls cards;
    std::vector<Message> messages;
    std::deque<std::function<int(const std::string&)>> answers;
    CModalScript modals;
};
