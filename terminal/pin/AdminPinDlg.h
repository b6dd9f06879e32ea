#pragma once
// The dialog in which the holder of an administrator card types the card's
// PIN on an on-screen key grid (A to Z, 0 to 9). It ends with IDOK when the
// entry equals the card's PIN and with IDCANCEL on Cancel or after the
// fourth wrong entry; three wrong entries each show "Incorrect PIN, Please
// Re-enter." with the entry emptied. Clear empties the entry without
// counting a try.
//
// Only the key grid types: the masked field takes no keyboard input and
// never the focus, and a fifth key is ignored. The entry is compared byte
// for byte, so a PIN with lower-case letters can never be entered, and an
// empty entry never matches (a card with an empty PIN does not open with OK
// alone).
//
// A handler never lets a failure escape: it shows its prefix and the error's
// text (or its "Unknown error ..." text) in a message box and the dialog
// stays open. Nothing is logged. A painting failure is shown once.

#include <cstdint>
#include <memory>
#include <string>

#include "ballot/keys/KeyGridDialog.h"

class CKeyDialogStyles;
class CKeyGrid;
class QLabel;
class QLineEdit;

class CAdminPinDlg : public CKeyGridDialog {
public:
    static constexpr int kTemplateId = 133;
    static constexpr std::size_t kMaxEntry = 4;
    static constexpr std::uint8_t kWrongEntriesShown = 3;
    static constexpr const char* kEnterPrompt = "Enter Your Personal ID Number";
    static constexpr const char* kIncorrectPrompt = "Incorrect PIN, Please Re-enter.";

    // Control ids of template 133 (IDOK and IDCANCEL are 1 and 2).
    enum : int { kClear = 3, kKeyboardArea = 1001, kEntry = 1003, kPrompt = 1004 };

    CAdminPinDlg(QWidget* parent, const std::string& expectedPin);
    ~CAdminPinDlg() override;

    // Opens the dialog and runs it: IDOK (PIN confirmed) or IDCANCEL.
    int DoModal();

    // Covers the parent's window, keeping the template's layout in the
    // middle, and makes the key grid over group box 1001 (a grid from an
    // earlier opening is replaced).
    void OnInitDialog();
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;
    void OnOK();
    void OnClear();
    // Cancel, Escape and closing the window: IDCANCEL.
    void reject() override;

    const std::string& Entry() const { return m_entry; }
    const std::string& Prompt() const { return m_prompt; }
    int Tries() const { return m_tries; }
    // The text of the last error shown, "" when none.
    const std::string& ErrorText() const { return m_errorText; }
    CKeyGrid* GetKeyGrid() const { return m_keyGrid.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the entry (masked) and the prompt.
    void UpdateData();
    CKeyGrid& RequireKeyGrid() const;
    // Runs work; a failure is shown as prefix and its text, or as unknown.
    template <class Work>
    bool Guarded(const char* prefix, const char* unknown, Work work);

    std::string m_entry;
    std::string m_prompt = kEnterPrompt;
    std::string m_expectedPin;
    std::uint8_t m_tries = 0;
    std::string m_errorText;
    // A failed paint is shown once: every later paint would fail alike and
    // bury the dialog under boxes.
    bool m_paintFailed = false;
    std::unique_ptr<CKeyDialogStyles> m_styles;
    std::unique_ptr<CKeyGrid> m_keyGrid;
    QLineEdit* m_entryEdit = nullptr;
    QLabel* m_promptLabel = nullptr;
};
