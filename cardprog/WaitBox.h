#pragma once
// The tool's "please wait" box (dialog 134): one centred line, shown
// modelessly and painted at once while the tool is busy. Destroying the
// object destroys the window.

#include <QDialog>
#include <string>

class QLabel;

class CWaitBox : public QDialog {
public:
    enum { IDD = 134, IDC_TEXT = 1034 };

    CWaitBox();
    ~CWaitBox() override;

    // Sets the text, shows the box over parent (may be none) and paints it.
    void ShowText(const std::string& text, QWidget* parent);

private:
    QLabel* m_text;
};
