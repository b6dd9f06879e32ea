#pragma once
// The card-wait box (dialog 130): a small bordered popup, centred on the
// screen, with one centred status line (id 1007). A card run blocks the
// window thread while it talks to the reader, so the box is modeless and
// created visible by its constructor; each status change is painted at once.
// While a message of the run (or any other modal window) is shown, the box
// steps aside, so the message is not read against a step it ended; it comes
// back when the message closes. The destructor destroys the window.

#include <QDialog>
#include <QPointer>
#include <string>

class QLabel;

class CCardWaitDlg : public QDialog {
public:
    enum { IDD = 130, IDC_STATUS = 1007 };

    explicit CCardWaitDlg(QWidget* parent = nullptr);
    ~CCardWaitDlg() override;

    // The status line (ANSI text).
    std::string m_strStatus;

    // Transfers m_strStatus to the control and paints it before returning.
    void UpdateData();
    // Sets m_strStatus and transfers it.
    void SetStatus(const std::string& status);

    // Lets the windowing system paint while a card run holds the window thread:
    // paint, expose and timer events run, input does not, so no second command
    // starts while the run is in progress.
    static void PumpPaintEvents();

protected:
    // Watches the application's windows for a modal one being shown or hidden.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_status;
    QPointer<QWidget> m_message;  // the modal window the box stepped aside for
};
