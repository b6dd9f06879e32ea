#pragma once
// Stand-ins for tests of the terminal's card rules and view switching, which
// need no real voter screen or PIN dialog: a screen that names its view state
// (with the buttons that lead on from it) and a plain PIN dialog. A test puts
// them in place of the real ones through CCastwellApp::SetViewFactory and
// SetPinDialogRunner.

#include <QDialog>
#include <string>

#include "terminal/FormView.h"

class QLineEdit;
class QLabel;

class CStandInView : public CFormView {
public:
    enum { IDC_TITLE = 1001, IDC_FIRST_BUTTON = 1100 };

    CStandInView(int state, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    int State() const { return m_state; }

private:
    int m_state;
};

// Asks for the administrator card's PIN: IDOK when the PIN typed matches,
// IDCANCEL on Cancel or Escape.
class CStandInPinDlg : public QDialog {
public:
    enum { IDC_PIN = 1000, IDC_PROMPT = 1001 };

    CStandInPinDlg(QWidget* parent, std::string pin);
    int DoModal();
    void OnOK();

private:
    std::string m_pin;
    QLineEdit* m_edit = nullptr;
    QLabel* m_prompt = nullptr;
};

int RunStandInPinDialog(QWidget* parent, const std::string& pin);
