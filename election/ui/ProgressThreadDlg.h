#pragma once
// Long work behind a small modal dialog: the work runs on a worker thread
// while the GUI thread keeps the dialog alive and lets the operator abort.
// The worker never touches a widget: it changes the status strings and asks
// the GUI thread to show them (RefreshStatus), and when its work ends it
// posts the dialog's end, OK when the work finished, Cancel when it was
// aborted or failed.

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>

#include "platform/Event.h"

class CDialogTemplate;
class QLabel;
class QPushButton;

class CProgressThreadDlg : public QDialog {
public:
    // Control ids of the progress dialogs.
    enum : int {
        IDC_STATUS1 = 2009,
        IDC_STATUS2 = 2011,
        IDC_CAPTION = 2013,
        IDC_ABORT = 2015,
        IDC_ETA = 2017,
        IDC_PROGRESS = 2032,
        IDC_AVERAGE = 2033,
        IDC_ANIMATION = 2034,
    };

    // Builds the dialog from its template, which holds the caption text,
    // the two status lines and the Abort button.
    CProgressThreadDlg(std::string caption, int dialogId, const CDialogTemplate& layout, QWidget* parent = nullptr);
    // Waits for the worker, which has posted its result by then.
    ~CProgressThreadDlg() override;

    // Runs the dialog modally; IDOK or IDCANCEL.
    virtual int DoModal();
    int RunDialog() { return DoModal(); }

    // Called by the worker after it changed a status line or the caption:
    // the dialog shows the current texts before the call returns.
    void RefreshStatus();

    // The operator's abort: Abort button, Escape and the close command.
    void OnAbort();
    bool IsAborted() const { return m_abort.load(); }
    // Signalled on abort; input and output waits wait on it too.
    const CEvent& AbortEvent() const { return m_abortEvent; }

    int DialogId() const { return m_dialogId; }
    // The control with the given id, or nullptr.
    QWidget* Control(int id) const;

    // Written by the worker, shown on RefreshStatus.
    std::string m_caption;
    std::string m_status1;
    std::string m_status2;

protected:
    // The work, on the worker thread.
    virtual void Run() = 0;

    // Waits for the worker to return. A derived class whose Run uses its own
    // members calls it in its destructor, before those members go.
    void JoinWorker();

    // For the worker: end the dialog with Cancel once Run returns, as an
    // aborted run does, after the work has reported its own failure.
    void EndWithCancel();

    // Moves the texts into their controls (the GUI thread).
    virtual void DoDataExchange();

    // Adds a control the template cannot describe, at a rectangle in the
    // template's dialog units.
    void AddControl(QWidget* control, int id, const CDialogTemplate& layout, const QRect& units);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void StartWorker();
    void WorkerMain();

    int m_dialogId;
    std::atomic<bool> m_abort{false};
    CEvent m_abortEvent;
    std::thread m_worker;
    bool m_started = false;
    int m_result = 0;
    QLabel* m_captionLabel;
    QLabel* m_status1Label;
    QLabel* m_status2Label;
    QPushButton* m_abortButton;
};
