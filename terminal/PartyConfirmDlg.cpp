/*
 * Asks the voter to confirm a ballot by name. The caller sets m_strBallotName and calls DoModal,
 * which has OnInitDialog turn the name into plain text, build the sentence and put it in the
 * label. Each button closes the dialog with its own id, and DoModal passes on either IDOK or
 * IDCANCEL.
 */
#include "terminal/PartyConfirmDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/RtfReader.h"
#include "platform/Windows1252.h"
#include "terminal/IdleDriver.h"

namespace {

using Kind = CDialogTemplate::Kind;

CDialogTemplate Template141() {
    return CDialogTemplate(220, 96, "MS Sans Serif", 14,
                           {
                               {CPartyConfirmDlg::IDC_MESSAGE, Kind::CenteredText, "", 10, 10, 200, 50},
                               {IDOK, Kind::DefPushButton, "Proceed ", 22, 70, 76, 18},
                               {IDCANCEL, Kind::PushButton, "Reselect Party", 122, 70, 76, 18},
                           },
                           false);
}

}  // namespace

CPartyConfirmDlg::CPartyConfirmDlg(QWidget* parent) : QDialog(parent) {
    Template141().Build(this);
    for (int id : {IDOK, IDCANCEL}) {
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(this, id)))
            QObject::connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
    }
}

std::string CPartyConfirmDlg::PlainText(const std::string& text) {
    // Searching backwards from position 0 tests only the start of the text. Anything that does not
    // begin as rich text, an empty string included, comes back unchanged.
    if (text.rfind("{\\rtf", 0) != 0)
        return text;
    QTextDocument document;
    // Rich text that cannot be read is shown as it stands instead of leaving the name out.
    if (!CRtfReader().Read(text, document))
        return text;
    std::string plain;
    // Line and paragraph breaks become spaces, because the name stands inside a running sentence:
    // "Green" and "Party" on two lines give "Green Party". Trimming first keeps breaks at the ends
    // from adding spaces.
    for (QChar c : document.toPlainText().trimmed())
        plain += c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == '\n' ? ' '
                                                                                       : UnicodeToWindows1252(c.unicode());
    return plain;
}

std::string CPartyConfirmDlg::FormatMessage(const std::string& ballotName) {
    // The name is data: it is put in place, never read as a format.
    return "You have selected the " + ballotName +
           " ballot.  If this is OK press the Proceed button. If you would like to make another selection, press the "
           "Reselect Party button";
}

void CPartyConfirmDlg::OnInitDialog() {
    m_strMessage = FormatMessage(PlainText(m_strBallotName));
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(this, IDC_MESSAGE))) {
        text->setWordWrap(true);
        text->setText(AnsiToQString(m_strMessage));
    }
}

int CPartyConfirmDlg::DoModal() {
    OnInitDialog();
    CDialogTemplate::CenterOnScreen(this);
    CModalScope modal;
    const int result = exec();
    return result == IDOK ? IDOK : IDCANCEL;
}
