#include "election/ui/ProgressThreadDlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/Windows1252.h"
#include "platform/qt/GuiThreadCall.h"

namespace {

QString FromAnsi(const std::string& text) {
    return QString::fromStdU16String(Windows1252ToUtf16(text));
}

// The dialog font's base units, as the windowing system derives them.
QSize BaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = (metrics.horizontalAdvance(sample) / 26 + 1) / 2;
    return {width, metrics.height()};
}

}  // namespace

CProgressThreadDlg::CProgressThreadDlg(std::string caption, int dialogId, QWidget* parent)
    : QDialog(parent), m_caption(std::move(caption)), m_dialogId(dialogId) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(14);
    setFont(font);
    setWindowTitle(FromAnsi(m_caption));
    setModal(true);
    m_captionLabel = new QLabel(this);
    m_status1Label = new QLabel(this);
    m_status2Label = new QLabel(this);
    m_abortButton = new QPushButton(QStringLiteral("Abort"), this);
    m_captionLabel->setObjectName(QString::number(IDC_CAPTION));
    m_status1Label->setObjectName(QString::number(IDC_STATUS1));
    m_status2Label->setObjectName(QString::number(IDC_STATUS2));
    m_abortButton->setObjectName(QString::number(IDC_ABORT));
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
    return findChild<QWidget*>(QString::number(id));
}

void CProgressThreadDlg::Place(QWidget* control, int id, int x, int y, int width, int height) {
    const QSize units = BaseUnits(font());
    if (id >= 0)
        control->setObjectName(QString::number(id));
    control->setGeometry(x * units.width() / 4, y * units.height() / 8, width * units.width() / 4,
                         height * units.height() / 8);
}

void CProgressThreadDlg::SetDialogSize(int width, int height) {
    const QSize units = BaseUnits(font());
    setFixedSize(width * units.width() / 4, height * units.height() / 8);
}

int CProgressThreadDlg::DoModal() {
    exec();
    return m_result;
}

void CProgressThreadDlg::DoDataExchange() {
    m_captionLabel->setText(FromAnsi(m_caption));
    m_status1Label->setText(FromAnsi(m_status1));
    m_status2Label->setText(FromAnsi(m_status2));
}

void CProgressThreadDlg::RefreshStatus() {
    // The strings are read only while the worker waits here.
    CallOnGuiThread([this] { DoDataExchange(); });
}

void CProgressThreadDlg::OnAbort() {
    m_abortButton->setEnabled(false);
    m_abort = true;
    m_abortEvent.Set();
}

void CProgressThreadDlg::EndWithCancel() {
    m_abort = true;
    m_abortEvent.Set();
}

void CProgressThreadDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
