/*
 * Shows a message box whose three buttons are created once and then relabelled, shown or hidden
 * for each use. The mode picks a row of a table, and one index, 0 to 2, links a button's id,
 * caption and result. Both ways of opening store the mode and text before they call
 * DoDataExchange, so the controls match the members when the window appears. A click or Escape
 * looks up the same row and passes its result to done, which makes exec return it.
 */
#include "election/ui/MessageDlg.h"

#include <QLabel>
#include <QPushButton>

#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/ShowWindow.h"

namespace {

const CDialogTemplate& MessageTemplate() {
    using Kind = CDialogTemplate::Kind;
    static const CDialogTemplate dialog(201, 97, "MS Sans Serif", 14,
                                        {
                                            {IDOK, Kind::DefPushButton, "OK", 7, 70, 50, 14},
                                            {CMessageDlg::IDC_NO, Kind::DefPushButton, "NO", 75, 70, 50, 14},
                                            {IDCANCEL, Kind::PushButton, "Cancel", 143, 70, 50, 14},
                                            {CMessageDlg::IDC_TEXT, Kind::CenteredText, "", 15, 15, 172, 49},
                                        },
                                        /*hasCaption=*/false);
    return dialog;
}

// Per mode: the caption of buttons 1, 7 and 2 (nullptr: hidden) and the
// result of each.
struct ModeButtons {
    const char* caption[3];
    int result[3];
};

// Returns the row of a mode, or nullptr outside 0 to 4, which the callers take as no buttons. Mode
// 2, for example, labels button 7 RETRY, and pressing it yields IDRETRY. Modes 0 and 4 keep
// IDCANCEL as third result although that button is hidden, because Escape still uses it.
const ModeButtons* ButtonsOf(int mode) {
    static const ModeButtons modes[] = {
        {{"OK", nullptr, nullptr}, {IDOK, 0, IDCANCEL}},
        {{"OK", nullptr, "Cancel"}, {IDOK, 0, IDCANCEL}},
        {{"ABORT", "RETRY", "IGNORE"}, {IDABORT, IDRETRY, IDIGNORE}},
        {{"YES", "NO", "Cancel"}, {IDYES, IDNO, IDCANCEL}},
        {{"YES", "NO", nullptr}, {IDYES, IDNO, IDCANCEL}},
    };
    return mode >= 0 && mode < 5 ? &modes[mode] : nullptr;
}

const int kButtonIds[3] = {IDOK, CMessageDlg::IDC_NO, IDCANCEL};
const char* const kResourceCaptions[3] = {"OK", "NO", "Cancel"};

}  // namespace

CMessageDlg::CMessageDlg(QWidget* parent) : QDialog(parent) {
    MessageTemplate().Build(this);
    // Buttons 1 and 7 are both drawn as default buttons; Enter answers with
    // button 1, the dialog's default command.
    static_cast<QPushButton*>(GetDlgItem(this, IDOK))->setDefault(true);
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_NO)), &QPushButton::clicked, this, [this] { OnNo(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            [this] { OnCancel(); });
}

void CMessageDlg::DoDataExchange() {
    static_cast<QLabel*>(GetDlgItem(this, IDC_TEXT))->setText(AnsiToQString(m_strText));
    const ModeButtons* buttons = ButtonsOf(m_nMode);
    for (int i = 0; i < 3; ++i) {
        auto* button = static_cast<QPushButton*>(GetDlgItem(this, kButtonIds[i]));
        button->hide();
        // The caption is reset first so that a hidden button keeps no text from an earlier mode.
        button->setText(QString::fromLatin1(kResourceCaptions[i]));
        if (buttons && buttons->caption[i]) {
            button->setText(QString::fromLatin1(buttons->caption[i]));
            button->show();
        }
    }
    if (m_nCancelCaption != -1)
        static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL))
            ->setText(m_nCancelCaption == 1 ? QStringLiteral("Shutdown") : QStringLiteral("Shell"));
}

int CMessageDlg::DoModalWithMode(const std::string& text, int mode) {
    m_nMode = mode;
    if (!text.empty())
        m_strText = text;
    m_modeless = false;
    DoDataExchange();
    CDialogTemplate::CenterOnScreen(this);
    return exec();
}

bool CMessageDlg::CreateModeless(const std::string& text) {
    m_nMode = -1;
    m_strText = text;
    m_modeless = true;
    // setParent without flags would reset the window flags, so they are passed on. It also hides
    // the widget, so it must come before the window is shown.
    if (parentWidget())
        setParent(nullptr, windowFlags());
    setModal(false);
    DoDataExchange();
    CDialogTemplate::CenterOnScreen(this);
    ShowPaintedNow(*this);
    return isVisible();
}

void CMessageDlg::OnOK() {
    if (const ModeButtons* buttons = ButtonsOf(m_nMode))
        done(buttons->result[0]);
}

void CMessageDlg::OnNo() {
    if (const ModeButtons* buttons = ButtonsOf(m_nMode))
        done(buttons->result[1]);
}

void CMessageDlg::OnCancel() {
    // The modeless notice has no button, and the user cannot close it.
    if (m_modeless)
        return;
    const ModeButtons* buttons = ButtonsOf(m_nMode);
    // Without a row the answer is IDCANCEL, so Escape can still end a modal box that has no
    // buttons.
    done(buttons ? buttons->result[2] : IDCANCEL);
}

// Qt calls this for Escape and for a close request; the base version would end the dialog with 0
// instead of the mode's result.
void CMessageDlg::reject() {
    OnCancel();
}
