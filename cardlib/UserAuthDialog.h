#pragma once
// The PIN dialog: waits for an access card in the reader named by the
// CardComPort setting, lets the holder type the PIN (with the NoKB setting,
// also on an on-screen key grid), reads the card and compares the PIN.
//
// Template 1526 (no key grid) or 1531 (NoKB present: key grid in the hidden
// group box 1001, and a Clear button). Every second a tick opens the reader
// when none is open (the dialog ends with Cancel when that fails), asks for
// the card's status and tells the holder what to do in the status bar;
// Accept is enabled only while a card is in and a PIN typed. Accept reads
// the card: the dialog ends with OK when the typed PIN equals the card's,
// else with Cancel. No PIN, typed or read, is traced or logged.

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "ballot/BallotWindow.h"
#include "platform/qt/TouchSurface.h"

class CBevelStyleArray;
class CColorStyleArray;
class CFontStyleArray;
class CGridStyleArray;
class CKeyGrid;
class CKeyboardStyle;
class CTextStyleArray;
class QLineEdit;
class QPushButton;
class QStatusBar;

class CUserAuthDialog : public CTouchSurface<QDialog>, public CBallotWindow {
public:
    enum {
        IDD_PIN = 1526,
        IDD_PIN_KEYBOARD = 1531,
        IDC_CLEAR = 3,
        IDC_KEYBOARD = 1001,
        IDC_PIN = 5048,
    };
    enum Prompt {
        IDS_NO_CARD = 43,
        IDS_PRESS_ACCEPT = 46,
        IDS_INITIALIZING = 47,
        IDS_ENTER_PIN = 1013,
    };

    // port -1 reads CardComPort and NoKB; a port that names no reader shows
    // message 34 and stays -1.
    CUserAuthDialog(QWidget* parent, int port);
    ~CUserAuthDialog() override;

    // Runs the dialog modally: QDialog::Accepted for a verified holder.
    // Without a port the internal error is thrown.
    int DoModal();

    // Called with the typed PIN before the card is read.
    virtual void OnPinEntered(const std::string& pin);

    std::int32_t CardType() const { return m_cardType; }
    // The card's ID, 12 bytes, NUL-padded.
    std::string CardId() const { return std::string(m_cardId, sizeof m_cardId); }

    int TemplateId() const { return m_keyboard ? IDD_PIN_KEYBOARD : IDD_PIN; }
    QString StatusText() const;
    CKeyGrid* KeyGrid() const { return m_keyGrid.get(); }
    QLineEdit* PinEdit() const { return m_pinEdit; }

    static QString PromptText(Prompt prompt);

    // CBallotWindow
    void InvalidateRect(const QRect& rect, bool erase) override;
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override { return rect(); }

    void accept() override;

    // A touch on the key grid, while a card is in, types the key's character
    // into the PIN field; its release shows the key up again.
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildTemplate();
    void BuildKeyGrid();
    void OnTimer();
    void OnPinChanged();
    void ShowPrompt(Prompt prompt);

    int m_port = -1;
    bool m_keyboard = false;
    std::int32_t m_slot = 0;  // the reader handle slot
    bool m_readerOpen = false;
    bool m_cardPresent = false;
    QTimer m_timer;

    QLineEdit* m_pinEdit = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_clear = nullptr;
    QStatusBar* m_statusBar = nullptr;

    std::int32_t m_cardType = 0;
    char m_cardId[12] = {};
    std::string m_cardPin = "PIN Failure";

    std::unique_ptr<CColorStyleArray> m_colors;
    std::unique_ptr<CBevelStyleArray> m_bevels;
    std::unique_ptr<CGridStyleArray> m_grids;
    std::unique_ptr<CFontStyleArray> m_fonts;
    std::unique_ptr<CTextStyleArray> m_texts;
    std::unique_ptr<CKeyboardStyle> m_keyboardStyle;
    std::unique_ptr<CKeyGrid> m_keyGrid;
};
