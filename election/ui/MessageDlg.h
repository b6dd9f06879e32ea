#pragma once
// The touch-screen message box: a captionless popup with a centred text and
// up to three large buttons, run modally with one of five button sets, or
// shown modelessly without buttons while work goes on.
//
// Modes: 0 OK; 1 OK/Cancel; 2 Abort/Retry/Ignore; 3 Yes/No/Cancel; 4 Yes/No;
// -1 (and any other) no button.

#include <QDialog>
#include <string>

class CMessageDlg : public QDialog {
public:
    enum { IDD = 500, IDC_TEXT = 2014, IDC_NO = 7 };

    explicit CMessageDlg(QWidget* parent = nullptr);

    // Sets the mode and, when text is not empty, the text; runs the dialog
    // modally and returns the result code of the button pressed (or of
    // Escape).
    int DoModalWithMode(const std::string& text, int mode);
    // Shows text without buttons, modelessly and without parent, painted on
    // the screen before it returns (the caller's work may block the event
    // loop). The caller destroys the window when the work is done.
    bool CreateModeless(const std::string& text);

    // Puts the text into its control, then shows and labels the buttons of
    // the mode.
    void DoDataExchange();
    void OnOK();      // button 1
    void OnNo();      // button 7
    void OnCancel();  // button 2 and Escape

    std::string m_strText;  // ANSI
    int m_nMode = 0;
    // The check-in station's caption of button 2: -1 keeps the mode's caption,
    // 1 gives "Shutdown", any other value "Shell".
    int m_nCancelCaption = -1;

protected:
    void reject() override;

private:
    bool m_modeless = false;
};
