/*
 * Shows the current step of a card run in a small window that stays up without an event loop of
 * its own. SetStatus stores the text, paints it and pumps pending events. An event filter on the
 * application hides the box while a modal window is open and shows it again when that window
 * hides.
 */
#include "checkin/cardwait/CardWaitDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>

#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/ShowWindow.h"

namespace {

// Dialog 130: no caption, a bordered popup with one centred text.
const CDialogTemplate& CardWaitTemplate() {
    using Kind = CDialogTemplate::Kind;
    static const CDialogTemplate dialog(
        186, 38, "MS Sans Serif", 8,
        {{CCardWaitDlg::IDC_STATUS, Kind::CenteredText, "", 7, 14, 172, 12}}, false);
    return dialog;
}

}  // namespace

CCardWaitDlg::CCardWaitDlg(QWidget* parent) : QDialog(parent) {
    CardWaitTemplate().Build(this);
    m_status = static_cast<QLabel*>(GetDlgItem(this, IDC_STATUS));
    m_status->setAlignment(Qt::AlignCenter);
    setModal(false);
    CDialogTemplate::CenterOnScreen(this);
    // Installed on the application object, so the filter sees events of other windows too; the
    // destructor takes it off again.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    ShowPaintedNow(*this);
}

CCardWaitDlg::~CCardWaitDlg() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    hide();
}

bool CCardWaitDlg::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program passes here while the box is up: only a
    // window's showing or hiding is looked at further.
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || window == this || !window->isWindow() || !window->isModal())
        return false;
    // Only the first modal window is remembered. A second one opened over it finds the box already
    // hidden, and closing it does not bring the box back early.
    if (event->type() == QEvent::Show && isVisible() && !m_message) {
        m_message = window;
        hide();
    } else if (event->type() == QEvent::Hide && window == m_message) {
        m_message = nullptr;
        show();
    }
    // False in each case, so the watched window still gets its event.
    return false;
}

void CCardWaitDlg::UpdateData() {
    m_status->setText(AnsiToQString(m_strStatus));
    m_status->repaint();
    PumpPaintEvents();
}

void CCardWaitDlg::SetStatus(const std::string& status) {
    m_strStatus = status;
    UpdateData();
}

void CCardWaitDlg::PumpPaintEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
