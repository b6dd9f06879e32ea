#pragma once
// The error screen (view state 6): "Error, Please See a PollWorker", a
// Details button that shows the last error, and an Exit button that takes
// the shutdown path. It has no idle rule: only Exit leaves it.

#include <QDialog>

#include "terminal/FormView.h"

class CErrorView : public CFormView {
public:
    enum { IDD = 134, IDC_MESSAGE = 1016, IDC_DETAILS = 1013, IDC_EXIT = 2 };

    explicit CErrorView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnDetails();
    void OnExit();

    std::string m_strMessage;
    std::string m_strError;
};

// The last error's text in a small dialog with OK.
class CErrorDetailsDlg : public QDialog {
public:
    enum { IDD = 137, IDC_DETAILS = 1013 };

    explicit CErrorDetailsDlg(QWidget* parent = nullptr);

    // Takes the application's last error and shows it.
    void OnInitDialog();
    // Runs the dialog modally; the idle driver keeps out meanwhile.
    int DoModal();

    std::string m_strDetails;
};
