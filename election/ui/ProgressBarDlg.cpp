#include "election/ui/ProgressBarDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/Windows1252.h"
#include "platform/qt/GuiThreadCall.h"

CProgressBarDlg::CProgressBarDlg(std::string caption, QWidget* parent)
    : CProgressThreadDlg(std::move(caption), 505, parent) {
    SetDialogSize(234, 72);
    Place(Control(IDC_CAPTION), IDC_CAPTION, 7, 4, 220, 10);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    Place(m_bar, IDC_PROGRESS, 7, 16, 220, 10);
    Place(Control(IDC_STATUS1), IDC_STATUS1, 7, 30, 105, 9);
    auto* status2 = static_cast<QLabel*>(Control(IDC_STATUS2));
    status2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(status2, IDC_STATUS2, 122, 30, 105, 9);
    Place(new QLabel(QStringLiteral("ETA:"), this), -1, 7, 53, 18, 9);
    m_etaLabel = new QLabel(this);
    Place(m_etaLabel, IDC_ETA, 26, 53, 50, 9);
    Place(new QLabel(QStringLiteral("Avg:"), this), -1, 82, 53, 18, 9);
    m_averageLabel = new QLabel(this);
    Place(m_averageLabel, IDC_AVERAGE, 101, 53, 50, 9);
    auto* abort = static_cast<QPushButton*>(Control(IDC_ABORT));
    abort->setDefault(true);
    Place(abort, IDC_ABORT, 177, 51, 50, 14);
}

void CProgressBarDlg::SetProgressRange(int upper) {
    CallOnGuiThread([this, upper] { m_bar->setRange(0, upper); });
}

void CProgressBarDlg::SetProgressPos(int position) {
    CallOnGuiThread([this, position] { m_bar->setValue(position); });
}

void CProgressBarDlg::DoDataExchange() {
    CProgressThreadDlg::DoDataExchange();
    m_averageLabel->setText(QString::fromStdU16String(Windows1252ToUtf16(m_average)));
    m_etaLabel->setText(QString::fromStdU16String(Windows1252ToUtf16(m_eta)));
}
