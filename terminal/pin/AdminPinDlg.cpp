/*
 * Takes a PIN from key press to verdict. DoModal builds the key grid and then enters the event
 * loop; a press goes to the grid, the caption it returns is appended to m_entry, and OnOK compares
 * the entry with the expected PIN. The members hold the state and UpdateData copies it to the
 * widgets. The mouse, OK, Clear and paint handlers do their work inside Guarded, which turns an
 * exception into a message box.
 */
#include "terminal/pin/AdminPinDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "ballot/keys/KeyDialogStyles.h"
#include "ballot/keys/KeyGrid.h"
#include "election/util/APPException.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

using Item = CDialogTemplate::Item;
using Kind = CDialogTemplate::Kind;

const CDialogTemplate& Template133() {
    static const CDialogTemplate dialog(
        261, 161, "MS Sans Serif", 14,
        {
            Item{CAdminPinDlg::kPrompt, Kind::Text, "", 7, 9, 160, 10},
            Item{CAdminPinDlg::kEntry, Kind::Edit, "", 172, 7, 50, 14},
            Item{CAdminPinDlg::kKeyboardArea, Kind::GroupBox, "KEYBOARD", 7, 26, 247, 108},
            Item{IDOK, Kind::PushButton, "OK", 7, 140, 50, 14},
            Item{CAdminPinDlg::kClear, Kind::PushButton, "Clear", 105, 140, 50, 14},
            Item{IDCANCEL, Kind::PushButton, "Cancel", 204, 140, 50, 14},
        },
        false);
    return dialog;
}

// The keyboard style of the PIN dialog: four rows of nine keys.
constexpr std::uint16_t kRows = 4;
constexpr std::uint16_t kColumns = 9;

// A failure's text as the platform hands it over: at most 255 characters.
std::string MessageOf(const CException& e) {
    // Zeroed, so the text is empty rather than garbage if GetErrorMessage writes nothing.
    char buffer[256] = {};
    e.GetErrorMessage(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

CAdminPinDlg::CAdminPinDlg(QWidget* parent, const std::string& expectedPin)
    : CKeyGridDialog(parent), m_expectedPin(expectedPin) {
    Template133().Build(this);
    // The group box only marks a place: it stays hidden, and OnInitDialog takes its geometry as
    // the key grid's rectangle.
    GetDlgItem(this, kKeyboardArea)->hide();
    m_promptLabel = static_cast<QLabel*>(GetDlgItem(this, kPrompt));
    m_promptLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_promptLabel->setTextFormat(Qt::PlainText);
    m_entryEdit = static_cast<QLineEdit*>(GetDlgItem(this, kEntry));
    m_entryEdit->setEchoMode(QLineEdit::Password);
    m_entryEdit->setMaxLength(static_cast<int>(kMaxEntry));
    m_entryEdit->setReadOnly(true);
    m_entryEdit->setFocusPolicy(Qt::NoFocus);
    for (int id : {static_cast<int>(IDOK), static_cast<int>(kClear), static_cast<int>(IDCANCEL)}) {
        auto* button = static_cast<QPushButton*>(GetDlgItem(this, id));
        button->setAutoDefault(false);  // Enter presses no button
    }
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, kClear)), &QPushButton::clicked, this, [this] { OnClear(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this, &CAdminPinDlg::reject);
    // The grid is made from these styles; m_styles is declared before m_keyGrid, so it outlives
    // the grid on destruction.
    m_styles = std::make_unique<CKeyDialogStyles>(kRows, kColumns);
}

CAdminPinDlg::~CAdminPinDlg() = default;

// Returns false once the failure has been shown, so a caller can remember it, as paintEvent does;
// the other handlers ignore the result.
template <class Work>
bool CAdminPinDlg::Guarded(const char* prefix, const char* unknown, Work work) {
    try {
        work();
        return true;
    } catch (const CException& e) {
        m_errorText = prefix + MessageOf(e);
    } catch (...) {
        m_errorText = unknown;
    }
    PlatformMessageBox(m_errorText, "Castwell", MB_OK);
    return false;
}

int CAdminPinDlg::DoModal() {
    // Comes before exec() so that the grid exists at the first paint. A failure in it is shown,
    // and the dialog is run all the same.
    OnInitDialog();
    return exec();
}

// The base class's reject would make exec() return 0, which is not IDCANCEL (2).
void CAdminPinDlg::reject() { done(IDCANCEL); }

void CAdminPinDlg::OnInitDialog() {
    Guarded("Error initializing PIN dialog: ", "Unknown error initializing PIN dialog.", [this] {
        CoverParent();
        // The old grid goes first. If making the new one fails, the dialog has none, and
        // RequireKeyGrid turns the next paint or press into an error instead of a null access.
        m_keyGrid.reset();
        // The wide-key captions are not used by the letters-and-digits keys.
        m_keyGrid = std::make_unique<CKeyGrid>(RECT::FromQRect(GetDlgItem(this, kKeyboardArea)->geometry()),
                                               CKeyGrid::kLettersAndDigits, m_styles->Keyboard(), -1, -1, "Space",
                                               "Backspace");
        UpdateData();
    });
}

CKeyGrid& CAdminPinDlg::RequireKeyGrid() const {
    if (!m_keyGrid) ThrowInternalError();
    return *m_keyGrid;
}

// One way only: nothing is read back from the widgets, so call this after each change of m_entry
// or m_prompt.
void CAdminPinDlg::UpdateData() {
    m_entryEdit->setText(AnsiToQString(m_entry));
    m_promptLabel->setText(AnsiToQString(m_prompt));
}

void CAdminPinDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_paintFailed) return;
    m_paintFailed = !Guarded("Error painting PIN dialog: ", "Unknown error painting PIN dialog.", [this] {
        CKeyGrid& grid = RequireKeyGrid();
        QPainter painter(this);
        grid.Draw(painter, RECT::FromQRect(rect()));
    });
}

void CAdminPinDlg::OnLButtonDown(QPoint point) {
    Guarded("Error processing left button down messages: ", "Unknown error processing left button down messages.",
            [this, point] {
                const std::string caption = RequireKeyGrid().OnLButtonDown(this, point);
                // An empty caption adds nothing to the entry. The size is tested before the
                // append, so the limit of 4 holds as long as a caption is one character: with
                // "AB12" entered, a further "3" leaves "AB12".
                if (caption.empty() || m_entry.size() >= kMaxEntry) return;
                m_entry += caption;
                UpdateData();
            });
}

void CAdminPinDlg::OnLButtonUp(QPoint /*point*/) {
    Guarded("Error processing left button up messages: ", "Unknown error processing left button up messages.",
            [this] { RequireKeyGrid().OnLButtonUp(this); });
}

void CAdminPinDlg::OnOK() {
    Guarded("Error validating PIN: ", "Unknown error validating PIN.", [this] {
        // Tested before the count of tries, so the right PIN is still accepted after three wrong
        // ones.
        if (!m_entry.empty() && m_entry == m_expectedPin) {
            done(IDOK);
            return;
        }
        // m_tries counts the wrong entries already answered with the prompt. The first three find
        // 0, 1 and 2 and raise it to 3; the fourth finds 3 and ends the dialog.
        if (m_tries == kWrongEntriesShown) {
            done(IDCANCEL);
            return;
        }
        ++m_tries;
        m_prompt = kIncorrectPrompt;
        m_entry.clear();
        UpdateData();
    });
}

void CAdminPinDlg::OnClear() {
    Guarded("Error clearing PIN: ", "Unknown error clearing PIN.", [this] {
        // The prompt and m_tries stay as they are, so after a wrong entry the "Incorrect PIN" text
        // remains.
        m_entry.clear();
        UpdateData();
    });
}
