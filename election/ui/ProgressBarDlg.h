#pragma once
// The progress dialog with a bar (dialog 505), the average and the time left.

#include "election/ui/ProgressThreadDlg.h"

class QProgressBar;

class CProgressBarDlg : public CProgressThreadDlg {
public:
    explicit CProgressBarDlg(std::string caption, QWidget* parent = nullptr);

    // Called by the worker; the bar shows the change before the call returns.
    void SetProgressRange(int upper);
    void SetProgressPos(int position);

    // Written by the worker, shown on RefreshStatus beside "Avg:" and "ETA:".
    std::string m_average;
    std::string m_eta;

protected:
    void DoDataExchange() override;

private:
    QProgressBar* m_bar;
    QLabel* m_averageLabel;
    QLabel* m_etaLabel;
};
