/*
 * Adds a bar, an average and a remaining time to the threaded progress dialog. The base
 * constructor builds the labels and the Abort button from the template, and the bar is then placed
 * by hand. The worker moves the bar through calls that run on the GUI thread, while the two texts
 * are plain strings that appear at the next RefreshStatus.
 */
#include "election/ui/ProgressBarDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/GuiThreadCall.h"

namespace {

// Dialog 505; -1 marks the static labels.
CDialogTemplate BarTemplate() {
    using Kind = CDialogTemplate::Kind;
    return CDialogTemplate(234, 72, "Arial", 14,
                           {{CProgressThreadDlg::IDC_CAPTION, Kind::Text, "", 7, 4, 220, 10},
                            {CProgressThreadDlg::IDC_STATUS1, Kind::Text, "", 7, 30, 105, 9},
                            {CProgressThreadDlg::IDC_STATUS2, Kind::Text, "", 122, 30, 105, 9},
                            {-1, Kind::Text, "ETA:", 7, 53, 18, 9},
                            {CProgressThreadDlg::IDC_ETA, Kind::Text, "", 26, 53, 50, 9},
                            {-1, Kind::Text, "Avg:", 82, 53, 18, 9},
                            {CProgressThreadDlg::IDC_AVERAGE, Kind::Text, "", 101, 53, 50, 9},
                            {CProgressThreadDlg::IDC_ABORT, Kind::DefPushButton, "Abort", 177, 51, 50, 14}});
}

}  // namespace

CProgressBarDlg::CProgressBarDlg(std::string caption, QWidget* parent)
    : CProgressThreadDlg(std::move(caption), 505, BarTemplate(), parent) {
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    // The template is built again just to convert dialog units. The bar spans units 16 to 26
    // vertically, between the caption, which ends at 14, and the status lines at 30.
    AddControl(m_bar, IDC_PROGRESS, BarTemplate(), QRect(7, 16, 220, 10));
    static_cast<QLabel*>(Control(IDC_STATUS2))->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_etaLabel = static_cast<QLabel*>(Control(IDC_ETA));
    m_averageLabel = static_cast<QLabel*>(Control(IDC_AVERAGE));
    static_cast<QPushButton*>(Control(IDC_ABORT))->setDefault(true);
}

// An upper limit of 0 makes Qt show a busy indicator instead of a position.
void CProgressBarDlg::SetProgressRange(int upper) {
    CallOnGuiThread([this, upper] { m_bar->setRange(0, upper); });
}

void CProgressBarDlg::SetProgressPos(int position) {
    CallOnGuiThread([this, position] { m_bar->setValue(position); });
}

void CProgressBarDlg::DoDataExchange() {
    CProgressThreadDlg::DoDataExchange();
    m_averageLabel->setText(AnsiToQString(m_average));
    m_etaLabel->setText(AnsiToQString(m_eta));
}
