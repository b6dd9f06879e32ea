#pragma once
// Dialog 503: the connection a transfer is about to use, shown to the
// official before anything is dialled or sent. "Change" edits it (dialog 506);
// for the election download the changes are saved to the settings, for the
// results upload they hold for this upload only.

#include <QDialog>
#include <string>

#include "reporting/transfer/TransferParams.h"

class QLabel;

class CTransferConfirmDlg : public QDialog {
public:
    enum : int {
        IDD = 503,
        IDC_OPERATION = 2048,
        IDC_TYPE = 2024,
        IDC_HOST = 2022,
        IDC_PHONE = 2026,
        IDC_CHANGE = 2035,
    };

    // params stays the caller's and receives the confirmed values.
    CTransferConfirmDlg(CTransferParams& params, std::string operation, QWidget* parent = nullptr);

    // LoadTransferParams, then shows the values. A failure is reported in the
    // platform's error box and the dialog ends with Cancel; false then.
    bool OnInitDialog();
    // Runs the modal dialog: IDOK or IDCANCEL.
    int DoModal();

    // "Change": edits a copy; on OK takes it over, saves it when the values
    // come from the settings, and shows it. A failed save is reported.
    void OnChange();

    void LoadTransferParams() { ::LoadTransferParams(m_params); }
    const CTransferParams& Params() const { return m_params; }

protected:
    // Runs dialog 506 on params; IDOK or IDCANCEL. Tests replace it.
    virtual int RunEditDialog(CTransferParams& params);
    void ShowValues();

private:
    CTransferParams& m_params;
    std::string m_operation;
};
