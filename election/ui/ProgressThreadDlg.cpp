/*
 * Runs a derived class's work on its own thread while a modal dialog shows the status and takes
 * the abort. The first show event fills the labels and starts WorkerMain, which calls Run and
 * turns its outcome into IDOK or IDCANCEL. That result is queued to the GUI thread, which stores
 * it and closes the dialog, and DoModal returns it. Abort only sets a flag and an event, so Run
 * has to notice one of them and return before the dialog can end.
 */
#include "election/ui/ProgressThreadDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/GuiThreadCall.h"


CProgressThreadDlg::CProgressThreadDlg(std::string caption, int dialogId, const CDialogTemplate& layout,
                                       QWidget* parent)
    : QDialog(parent), m_caption(std::move(caption)), m_dialogId(dialogId) {
    layout.Build(this);
    setWindowTitle(AnsiToQString(m_caption));
    setModal(true);
    m_captionLabel = qobject_cast<QLabel*>(GetDlgItem(this, IDC_CAPTION));
    m_status1Label = qobject_cast<QLabel*>(GetDlgItem(this, IDC_STATUS1));
    m_status2Label = qobject_cast<QLabel*>(GetDlgItem(this, IDC_STATUS2));
    m_abortButton = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_ABORT));
    // qobject_cast also gives null for a control of the wrong type, so this check covers both a
    // missing and a mistyped control.
    if (!m_captionLabel || !m_status1Label || !m_status2Label || !m_abortButton)
        ThrowInternalError();  // a template without the controls every progress dialog has
    m_abortButton->setAutoDefault(false);
    connect(m_abortButton, &QPushButton::clicked, this, [this] { OnAbort(); });
}

CProgressThreadDlg::~CProgressThreadDlg() {
    JoinWorker();
}

void CProgressThreadDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

QWidget* CProgressThreadDlg::Control(int id) const {
    if (QWidget* control = GetDlgItem(const_cast<CProgressThreadDlg*>(this), id))
        return control;
    // Finds the controls placed by AddControl, which carry their id in decimal as object name: id
    // 2032 is found as "2032".
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CProgressThreadDlg::AddControl(QWidget* control, int id, const CDialogTemplate& layout, const QRect& units) {
    control->setObjectName(QString::number(id));
    control->setGeometry(layout.MapDialogRect(units));
}

// exec yields Qt's Accepted or Rejected, so its value is dropped in favour of the stored IDOK or
// IDCANCEL.
int CProgressThreadDlg::DoModal() {
    exec();
    return m_result;
}

void CProgressThreadDlg::DoDataExchange() {
    m_captionLabel->setText(AnsiToQString(m_caption));
    m_status1Label->setText(AnsiToQString(m_status1));
    m_status2Label->setText(AnsiToQString(m_status2));
}

void CProgressThreadDlg::RefreshStatus() {
    // The strings are read only while the worker waits here.
    CallOnGuiThread([this] { DoDataExchange(); });
}

void CProgressThreadDlg::OnAbort() {
    m_abortButton->setEnabled(false);
    // The flag is set before the event, so a worker woken by the event already sees IsAborted
    // return true.
    m_abort = true;
    m_abortEvent.Set();
}

// Leaves the Abort button alone, unlike OnAbort, because it runs on the worker thread, where
// widgets must not be touched.
void CProgressThreadDlg::EndWithCancel() {
    m_abort = true;
    m_abortEvent.Set();
}

void CProgressThreadDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps a second show event from starting
    // another worker.
    if (!m_started) {
        m_started = true;
        DoDataExchange();
        StartWorker();
    }
}

void CProgressThreadDlg::closeEvent(QCloseEvent* event) {
    // The close box acts as Abort; the dialog stays until the work returns.
    event->ignore();
    OnAbort();
}

void CProgressThreadDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OnAbort();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CProgressThreadDlg::reject() {
    // Only the worker's posted result ends the dialog.
    OnAbort();
}

void CProgressThreadDlg::StartWorker() {
    m_abort = false;
    m_abortEvent.Reset();
    m_worker = std::thread([this] { WorkerMain(); });
}

void CProgressThreadDlg::WorkerMain() {
    // The lowest priority: the dialog and the rest of the program stay quick.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    int result;
    try {
        Run();
        // An abort counts even if Run has completed its work: a flag set just before it returns
        // still gives IDCANCEL.
        result = m_abort ? IDCANCEL : IDOK;
    } catch (const CException& e) {
        char text[1024] = {};
        e.GetErrorMessage(text, sizeof text);
        PlatformMessageBox(text, "Error", MB_SETFOREGROUND | MB_ICONWARNING);
        result = IDCANCEL;
    } catch (...) {
        PlatformMessageBox("Exception", "Error", MB_SETFOREGROUND | MB_ICONWARNING);
        result = IDCANCEL;
    }
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            m_result = result;
            QDialog::done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
        },
        Qt::QueuedConnection);
}
