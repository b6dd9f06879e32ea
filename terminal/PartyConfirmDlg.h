#pragma once
// Dialog 141: asks the voter to confirm the party ballot chosen on the party
// screen. IDOK "Proceed " goes on with it; IDCANCEL "Reselect Party" (and
// Escape) goes back to the choice.

#include <QDialog>
#include <string>

class CPartyConfirmDlg : public QDialog {
public:
    enum { IDD = 141, IDC_MESSAGE = 1020 };

    explicit CPartyConfirmDlg(QWidget* parent = nullptr);

    // A party's text as the message shows it: rich text as its plain words.
    static std::string PlainText(const std::string& text);
    // The confirmation text for a ballot name.
    static std::string FormatMessage(const std::string& ballotName);

    // Shows the message for m_strBallotName (its plain words when it is rich text).
    void OnInitDialog();
    // IDOK or IDCANCEL; no idle turn runs while it is open.
    int DoModal();

    std::string m_strBallotName;
    std::string m_strMessage;
};
