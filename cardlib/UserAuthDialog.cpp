/*
 * Asks for a PIN and compares it with the one on the inserted card. DoModal starts a timer whose
 * first tick opens the reader and whose later ticks poll for a card, switching the PIN edit, the
 * Accept button and the status bar to match. accept then reads the card and ends the dialog either
 * way, accepted on a match and rejected otherwise. The optional on-screen keyboard types into the
 * same edit. m_readerOpen and m_cardPresent carry the state between ticks, and the destructor
 * closes the reader.
 */
#include "cardlib/UserAuthDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <cstring>

#include "ballot/keys/KeyGrid.h"
#include "ballot/style/KeyboardStyle.h"
#include "ballot/style/StyleArrays.h"
#include "platform/qt/AnsiText.h"
#include "cardlib/LibrarySettings.h"
#include "cardlib/Passlet.h"
#include "cardlib/ReaderState.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileTrace.h"
#include "platform/qt/DialogTemplate.h"

namespace {

constexpr const char kPinFailure[] = "PIN Failure";
// Limits both what the edit takes and what accept passes on.
constexpr int kPinChars = 15;
constexpr int kIconId = 1028;

// The keyboard variant adds a Clear button and a frame for the keys, and grows from 60 to 166
// units in height.
CDialogTemplate PinTemplate(bool keyboard) {
    using Kind = CDialogTemplate::Kind;
    std::vector<CDialogTemplate::Item> items = {
        {kIconId, Kind::Text, "", 7, 7, 21, 20},
        {-1, Kind::Text,
         "Please enter your Polaren personal identification number (PIN) in the space provided below.", 35, 7, 150, 26},
        {-1, Kind::Text, "PIN:", 35, 40, 20, 8},
        {CUserAuthDialog::IDC_PIN, Kind::Edit, "", 58, 38, 80, 12},
        {1, Kind::DefPushButton, "&Accept", 193, 7, 50, 14},
        {2, Kind::PushButton, "Cancel", 193, 24, 50, 14},
    };
    if (!keyboard)
        return CDialogTemplate(250, 60, "MS Sans Serif", 8, items, true, "Polaren\nUser Authentication");
    items.push_back({CUserAuthDialog::IDC_CLEAR, Kind::PushButton, "Clear", 193, 41, 50, 14});
    items.push_back({CUserAuthDialog::IDC_KEYBOARD, Kind::GroupBox, "KEYBOARD", 7, 60, 236, 100});
    return CDialogTemplate(250, 166, "MS Sans Serif", 8, items, true, "Polaren\nUser Authentication");
}

}  // namespace

QString CUserAuthDialog::PromptText(Prompt prompt) {
    switch (prompt) {
    case IDS_NO_CARD: return "Please insert an OPX access card into the card reader.";
    case IDS_PRESS_ACCEPT: return "Please press the Accept button to validate system access.";
    case IDS_INITIALIZING: return "Initializing the access system.";
    case IDS_ENTER_PIN: return "Please enter the personal identification number (PIN) for the card.";
    }
    return {};
}

CUserAuthDialog::CUserAuthDialog(QWidget* parent, int port) : CTouchSurface(parent), m_port(port) {
    // A port of -1 means that the port and the keyboard choice come from the settings. A port
    // given by the caller leaves the keyboard choice at its initial value. If the settings name no
    // port either, the user is told and the object is still built, but DoModal then throws.
    if (m_port == -1) {
        const CLibrarySettings settings = CLibrarySettings::Read();
        m_keyboard = settings.noKB;
        m_port = settings.port;
        if (m_port == -1)
            ShowNoReaderConfigured(settings.portFault);
    }
    // If the setting can't be read, the failure is traced and the percentage already in force
    // stays.
    try {
        passlet::SetTimePercent(ReaderTimePercent());
    } catch (const CException& e) {
        TraceNoThrow("Passlet: %s\n", e.GetMessage().c_str());
    }
    // Has to follow the settings, since m_keyboard decides which template is built.
    BuildTemplate();
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CUserAuthDialog::OnTimer);
}

CUserAuthDialog::~CUserAuthDialog() {
    // The reader is closed only if this dialog's own open succeeded.
    m_timer.stop();
    // Closing the reader ejects the card.
    if (m_readerOpen)
        CloseVekHandler(&m_slot);
}

void CUserAuthDialog::BuildTemplate() {
    PinTemplate(m_keyboard).Build(this);
    setWindowTitle("Polaren\nUser Authentication");
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(this, kIconId)))
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    m_pinEdit = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_PIN));
    m_pinEdit->setEchoMode(QLineEdit::Password);
    m_pinEdit->setMaxLength(kPinChars);
    m_accept = qobject_cast<QPushButton*>(GetDlgItem(this, 1));
    m_accept->setEnabled(false);
    connect(m_accept, &QPushButton::clicked, this, &CUserAuthDialog::accept);
    connect(qobject_cast<QPushButton*>(GetDlgItem(this, 2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pinEdit, &QLineEdit::textChanged, this, &CUserAuthDialog::OnPinChanged);
    // Without the keyboard m_clear isn't set here, which is why OnTimer tests it before use.
    if (m_keyboard) {
        m_clear = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_CLEAR));
        connect(m_clear, &QPushButton::clicked, m_pinEdit, &QLineEdit::clear);
        // The frame only marks the place: BuildKeyGrid takes its rectangle and the keys are
        // painted there.
        GetDlgItem(this, IDC_KEYBOARD)->hide();
    }
    // A one-pane status bar along the bottom edge.
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    const int barHeight = m_statusBar->sizeHint().height();
    // The window grows by the bar's height first, so the bar sits below the template's controls
    // and height() in the next line already includes it.
    setFixedSize(width(), height() + barHeight);
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void CUserAuthDialog::BuildKeyGrid() {
    // The grid holds a plain pointer to the keyboard style, so it is dropped before the styles are
    // replaced.
    m_keyGrid.reset();
    m_colors = std::make_unique<CColorStyleArray>();
    m_bevels = std::make_unique<CBevelStyleArray>();
    m_grids = std::make_unique<CGridStyleArray>();
    m_fonts = std::make_unique<CFontStyleArray>();
    m_texts = std::make_unique<CTextStyleArray>();
    CColorStyle* white = m_colors->GetAt(m_colors->AddStyle(0xFFFFFF));
    CColorStyle* black = m_colors->GetAt(m_colors->AddStyle(0x000000));
    CColorStyle* grey = m_colors->GetAt(m_colors->AddStyle(0x808080));
    CColorStyle* silver = m_colors->GetAt(m_colors->AddStyle(0xC0C0C0));
    CColorStyle* white2 = m_colors->GetAt(m_colors->AddStyle(0xFFFFFF));
    CColorStyle* red = m_colors->GetAt(m_colors->AddStyle(0x0000FF));
    auto bevel = [&](std::int16_t flags, std::int16_t width, std::int32_t cornerLines) {
        return m_bevels->GetAt(m_bevels->AddStyle(black, grey, silver, white2, silver, flags, 15, width, width, 0, cornerLines));
    };
    CBevelStyle* bevels[] = {bevel(0x4E, 8, 1), bevel(6, 3, 0), bevel(5, 3, 0)};
    // Each grid style takes the bevel of the same index. The first goes to the keyboard style
    // itself, the other two to its black and white text styles.
    CGridStyle* grids[3];
    for (int i = 0; i < 3; ++i)
        grids[i] = m_grids->GetAt(m_grids->AddStyle(silver, silver, bevels[i], CGridStyle::kBevelled, 15, 0xFFFF,
                                                    0xFFFF, 0, 1, 0, {}, {}));
    CFontStyle* font1 = m_fonts->GetAt(m_fonts->AddStyle(black, "Arial", 14, 0, 100, false, false, false, false, 0));
    CFontStyle* font2 = m_fonts->GetAt(m_fonts->AddStyle(white, "Arial", 14, 0, 100, false, false, false, false, 0));
    m_fonts->CreateFonts(*this, QRect(0, 0, 100, 100));
    CTextStyle* text1 = m_texts->GetAt(m_texts->AddStyle(grids[1], font1, 5, 0, 1, 0));
    CTextStyle* text2 = m_texts->GetAt(m_texts->AddStyle(grids[2], font2, 5, 0, 1, 0));
    m_keyboardStyle = std::make_unique<CKeyboardStyle>(grids[0], text1, text2, red, 0, 4, 9);
    // Letters and digits, the 36 keys filling the style's 4 rows of 9.
    const QRect area = GetDlgItem(this, IDC_KEYBOARD)->geometry();
    m_keyGrid = std::make_unique<CKeyGrid>(RECT::FromQRect(area), CKeyGrid::kLettersAndDigits, m_keyboardStyle.get(),
                                           -1, -1, "Space", "Backspace");
}

// Runs the dialog and returns the result of exec. A port must be known by now. The key grid is
// built anew on each call, and the timer runs only while the dialog is up.
int CUserAuthDialog::DoModal() {
    if (m_port == -1)
        ThrowInternalError();
    if (m_keyboard)
        BuildKeyGrid();
    m_pinEdit->setEnabled(m_readerOpen);
    // The reader is opened by the first tick, not here, so the dialog is already on screen. At 50
    // percent a tick comes every 500 ms.
    m_timer.start(static_cast<int>(passlet::Scaled(1000)));
    const int result = exec();
    m_timer.stop();
    return result;
}

// Does nothing here. accept calls it with the typed text before the card is read.
void CUserAuthDialog::OnPinEntered(const std::string& /*pin*/) {}

QString CUserAuthDialog::StatusText() const {
    return m_statusBar->currentMessage();
}

void CUserAuthDialog::ShowPrompt(Prompt prompt) {
    m_statusBar->showMessage(PromptText(prompt));
}

void CUserAuthDialog::OnTimer() {
    // This uses the card state found by the previous tick; the branches below then update it.
    m_pinEdit->setEnabled(m_cardPresent);
    if (!m_readerOpen) {
        m_pinEdit->clear();
        ShowPrompt(IDS_INITIALIZING);
        m_cardPresent = false;
        // The open can wait on a question to the user, and a tick arriving meanwhile would try to
        // open the reader again.
        m_timer.stop();
        // The open asks Retry or Cancel itself when the port is held.
        if (OpenVekHandler(&m_slot, m_port) != 0) {
            // m_readerOpen is still false here, so the destructor won't close a reader that never
            // opened.
            reject();
            return;
        }
        m_readerOpen = true;
        // Restarts with the interval set in DoModal; the first card poll comes one tick later.
        m_timer.start();
    } else if (CardStatus(&m_slot) == PASSLET_NO_CARD) {
        m_pinEdit->clear();
        ShowPrompt(IDS_NO_CARD);
        m_cardPresent = false;
    } else {
        m_cardPresent = true;
        const bool typed = !m_pinEdit->text().isEmpty();
        if (typed) {
            ShowPrompt(IDS_PRESS_ACCEPT);
        } else {
            ShowPrompt(IDS_ENTER_PIN);
            // Enables the edit in the same tick that finds the card, because the line at the top
            // still went by the old state and a disabled edit can't take the focus.
            m_pinEdit->setEnabled(true);
            m_pinEdit->setFocus();
        }
        if (m_clear)
            m_clear->setEnabled(typed);
    }
    m_accept->setEnabled(m_cardPresent && !m_pinEdit->text().isEmpty());
}

void CUserAuthDialog::OnPinChanged() {
    // The edit takes upper case only.
    const QString text = m_pinEdit->text();
    const QString upper = text.toUpper();
    if (upper != text) {
        const int cursor = m_pinEdit->cursorPosition();
        // setText raises textChanged again, and that nested call sets the Accept button, so this
        // one returns. The cursor is put back because setText moves it to the end: typing "b"
        // inside "AC" leaves it after the B in "ABC".
        m_pinEdit->setText(upper);
        m_pinEdit->setCursorPosition(cursor);
        return;
    }
    m_accept->setEnabled(!text.isEmpty());
}

void CUserAuthDialog::accept() {
    if (!m_readerOpen)
        return;  // Accept is never enabled before the reader opens
    const std::string typed = WidgetTextToAnsi(m_pinEdit->text().left(kPinChars));
    OnPinEntered(typed);
    std::int32_t type = 0, party = 0, level1 = 0, level2 = 0, level3 = 0;
    char pin[4] = {}, id[12] = {};
    std::uint8_t byAccLevel = 0;
    std::int32_t code = 0;
    // Without an access code the card can't be read, so the dialog ends as rejected before the
    // reader is asked.
    try {
        code = CardAccessCode();
    } catch (const CException& e) {
        TraceNoThrow("Passlet: %s\n", e.GetMessage().c_str());
        QDialog::reject();
        return;
    }
    if (GetCardInfo(&m_slot, code, &type, pin, &byAccLevel, id, nullptr, &party, &level1, &level2, &level3, nullptr) ==
        0) {
        // The PIN may fill all 4 characters with no NUL after it, as "8391" does, so its length is
        // bounded by the array. When the read fails, the card's PIN, id and type keep their
        // earlier values.
        m_cardPin.assign(pin, strnlen(pin, sizeof pin));
        std::memcpy(m_cardId, id, sizeof m_cardId);
        m_cardType = type;
    }
    // A card PIN equal to kPinFailure never matches, even if the same text was typed. A wrong PIN
    // closes the dialog rather than asking again.
    if (typed == m_cardPin && m_cardPin != kPinFailure)
        QDialog::accept();
    else
        QDialog::reject();
}

void CUserAuthDialog::InvalidateRect(const QRect& rect, bool /*erase*/) {
    // update only queues a repaint; the drawing happens later in paintEvent.
    update(rect);
}

void CUserAuthDialog::paintEvent(QPaintEvent* event) {
    // The dialog paints itself first so that the keys end up on top.
    QDialog::paintEvent(event);
    if (!m_keyGrid)
        return;
    QPainter painter(this);
    m_keyGrid->Draw(painter, RECT::FromQRect(event->rect()));
}

void CUserAuthDialog::OnLButtonDown(QPoint point) {
    // Keys are dead until a tick has found a card.
    if (!m_keyGrid || !m_cardPresent)
        return;
    const std::string caption = m_keyGrid->OnLButtonDown(this, point);
    if (caption.empty())
        return;
    m_pinEdit->setFocus();
    // The caption goes in at the cursor and passes through the edit's length limit and
    // OnPinChanged, just like typed text.
    m_pinEdit->insert(QString::fromLatin1(caption.c_str()));
}

void CUserAuthDialog::OnLButtonUp(QPoint /*point*/) {
    // Unlike the press, the release is passed on even when the card is gone, so a key pressed
    // before the card was pulled still gets its release.
    if (m_keyGrid)
        m_keyGrid->OnLButtonUp(this);
}
