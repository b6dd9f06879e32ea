/*
 * Builds a one-line message box from a template and, on request, sets its text, centres it and
 * paints it at once.
 */
#include "cardprog/WaitBox.h"

#include <QLabel>

#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/ShowWindow.h"

namespace {

const CDialogTemplate& WaitBoxTemplate() {
    using Kind = CDialogTemplate::Kind;
    static const CDialogTemplate dialog(
        186, 40, "MS Sans Serif", 8,
        {{CWaitBox::IDC_TEXT, Kind::CenteredText, "", 7, 15, 172, 10}}, true, "Passforge");
    return dialog;
}

}  // namespace

CWaitBox::CWaitBox() {
    WaitBoxTemplate().Build(this);
    m_text = static_cast<QLabel*>(GetDlgItem(this, IDC_TEXT));
    m_text->setAlignment(Qt::AlignCenter);
    setModal(false);
}

CWaitBox::~CWaitBox() {
    hide();
}

void CWaitBox::ShowText(const std::string& text, QWidget* parent) {
    m_text->setText(AnsiToQString(text));
    // Passing the current flags keeps the box a window of its own; setParent without flags would
    // turn it into a child widget embedded in the parent.
    if (parent)
        setParent(parent, windowFlags());
    CDialogTemplate::CenterOnScreen(this);
    ShowPaintedNow(*this);
}
