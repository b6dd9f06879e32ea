#pragma once
// The setup dialog (dialog 132, "Passforge Setup"): the reader port and the
// paths of the card data file and the registration file. OK saves the three
// values and ends with IDOK; Cancel saves nothing.

#include <QDialog>

#include "cardprog/data/PassforgeSettings.h"

class QComboBox;
class QLineEdit;

class CPassforgeSetupDlg : public QDialog {
public:
    enum {
        IDD = 132,
        IDC_COM_PORT = 1029,
        IDC_DATA_FILE = 1030,
        IDC_VR_DATA_FILE = 1031,
        IDC_BROWSE_DATA_FILE = 1032,
        IDC_BROWSE_VR_DATA_FILE = 1033,
    };

    explicit CPassforgeSetupDlg(QWidget* parent = nullptr);

    // Reads the stored values into the controls (a missing one shows its
    // default, so setup can repair it) and runs the dialog. A key that does
    // not open: CAPPException "Failed to open registry key because <cause>".
    int DoModal();

    void OnBrowse(int editId);
    void OnOK();

private:
    QComboBox* m_port;
    QLineEdit* m_dataFile;
    QLineEdit* m_vrDataFile;
};
