/*
 * Runs the progress dialogs with work supplied by each test and checks what the GUI shows while a
 * worker thread does that work. Worker and GUI thread take turns through a pair of step counters:
 * the worker announces a step and blocks, a timer on the GUI thread runs the checks for it and
 * then lets the worker go on. The timer needs the event loop that DoModal runs, so the checks
 * happen inside that call and it has to be set up before. For work that throws, a substitute
 * message box presenter records what the user would have been told.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "election/ui/AnimateProgressDlg.h"
#include "election/ui/ProgressBarDlg.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"

using namespace std::chrono_literals;

namespace {

// A progress dialog whose work is given by the test.
template <class Base>
class ScriptedDlg : public Base {
public:
    explicit ScriptedDlg(std::function<void(ScriptedDlg&)> work) : Base("Testing"), m_work(std::move(work)) {}
    // The worker runs this class's Run and uses m_work, so it must have finished before either
    // goes away. Joining in the base destructor would be too late, as m_work is destroyed by then.
    ~ScriptedDlg() override { this->JoinWorker(); }

protected:
    void Run() override { m_work(*this); }

private:
    std::function<void(ScriptedDlg&)> m_work;
};

// Hands control back and forth between the worker and the GUI thread.
struct Baton {
    std::atomic<int> worker{0};  // the last step the worker reached
    std::atomic<int> gui{0};     // the last step the GUI thread let through
    // Blocks until the GUI thread has let this step through, so a step without a running
    // DriveFromGui would wait for ever. The atomics also order the plain data: whatever the worker
    // wrote before the call can be read in onStep without a lock.
    void WorkerReached(int step) {
        worker = step;
        while (gui < step)
            std::this_thread::sleep_for(1ms);
    }
};

// Calls onStep(n) on the GUI thread once for each step the worker reaches,
// then lets the worker go on.
void DriveFromGui(QObject* owner, Baton& baton, std::function<void(int)> onStep) {
    // The timer is a child of owner and ends with it. The baton is held by reference, so it must
    // outlive owner; the tests declare it before the dialog.
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [&baton, onStep] {
        const int reached = baton.worker;
        if (reached > baton.gui) {
            onStep(reached);
            // Stored only after onStep has returned. Stored earlier, the worker could go on and
            // change the dialog in the middle of the checks.
            baton.gui = reached;
        }
    });
    timer->start(2);
}

QString Text(CProgressThreadDlg& dlg, int id) {
    return static_cast<QLabel*>(dlg.Control(id))->text();
}

struct CapturedBox {
    std::string text, caption;
    unsigned style = 0;
    int count = 0;
};

class BoxCapture {
public:
    // The presenter keeps a pointer to this object, so the object has to stay in place until its
    // destructor has removed the presenter.
    BoxCapture() {
        SetMessageBoxPresenter([this](const std::string& t, const std::string& c, unsigned s) {
            box.text = t;
            box.caption = c;
            box.style = s;
            ++box.count;
            return IDOK;
        });
    }
    ~BoxCapture() { SetMessageBoxPresenter({}); }
    CapturedBox box;
};

}  // namespace

TEST(ProgressDialogs, StatusAndProgressShowOnlyWhenTheWorkerRefreshes) {
    Baton baton;
    using Dlg = ScriptedDlg<CProgressBarDlg>;
    Dlg dlg([&](Dlg& d) {
        d.m_status1 = "Reading download";
        d.m_status2 = "Step 2 of 11";
        d.m_average = "1.5 s";
        d.m_eta = "0:42";
        // Step 1 stops after the fields are filled but before RefreshStatus, so the GUI must still
        // show empty labels and a bar at 0.
        baton.WorkerReached(1);
        d.RefreshStatus();
        d.SetProgressRange(10);
        d.SetProgressPos(4);
        // Holds the work open for the second check. Without it Run could return and end the dialog
        // before the labels and the 4 of 10 on the bar were looked at.
        baton.WorkerReached(2);
    });
    DriveFromGui(&dlg, baton, [&](int step) {
        auto* bar = static_cast<QProgressBar*>(dlg.Control(CProgressThreadDlg::IDC_PROGRESS));
        if (step == 1) {
            EXPECT_EQ(Text(dlg, CProgressThreadDlg::IDC_CAPTION), "Testing");
            EXPECT_EQ(Text(dlg, CProgressThreadDlg::IDC_STATUS1), "");  // not refreshed yet
            EXPECT_EQ(bar->value(), 0);
        } else {
            EXPECT_EQ(Text(dlg, CProgressThreadDlg::IDC_STATUS1), "Reading download");
            EXPECT_EQ(Text(dlg, CProgressThreadDlg::IDC_STATUS2), "Step 2 of 11");
            EXPECT_EQ(Text(dlg, CProgressThreadDlg::IDC_AVERAGE), "1.5 s");
            EXPECT_EQ(Text(dlg, CProgressThreadDlg::IDC_ETA), "0:42");
            EXPECT_EQ(bar->maximum(), 10);
            EXPECT_EQ(bar->value(), 4);
            EXPECT_TRUE(dlg.grab().save(QString::fromStdString(testsupport::ArtifactPath("progress-bar-dialog.png").string())));
        }
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.IsAborted());
}

TEST(ProgressDialogs, AbortEscapeAndCloseBoxAllAbortAndTheDialogWaitsForTheWork) {
    enum Way { kAbortButton, kEscape, kCloseBox };
    for (Way way : {kAbortButton, kEscape, kCloseBox}) {
        SCOPED_TRACE(way);
        Baton baton;
        bool sawAbortEvent = false;
        using Dlg = ScriptedDlg<CAnimateProgressDlg>;
        Dlg dlg([&](Dlg& d) {
            baton.WorkerReached(1);
            // The GUI aborts while the worker is still held at step 1, so the event is already set
            // when this wait begins and must have stayed set. The limit turns a missing event into
            // a failed check instead of a hang.
            sawAbortEvent = d.AbortEvent().Wait(5000ms);
            baton.WorkerReached(2);  // the work still completes after the abort
        });
        DriveFromGui(&dlg, baton, [&](int step) {
            auto* abort = static_cast<QPushButton*>(dlg.Control(CProgressThreadDlg::IDC_ABORT));
            if (step == 1) {
                EXPECT_TRUE(dlg.IsAnimating());
                EXPECT_TRUE(abort->isEnabled());
                if (way == kAbortButton) {
                    abort->click();
                } else if (way == kEscape) {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&dlg, &escape);
                } else {
                    dlg.close();
                }
                // Checked directly after the click, key or close returns: the abort must be
                // recorded and the button disabled at once, not when the worker ends.
                EXPECT_TRUE(dlg.IsAborted());
                EXPECT_FALSE(abort->isEnabled());
            } else {
                EXPECT_TRUE(dlg.isVisible());  // still up until Run returns
                if (way == kAbortButton) {
                    EXPECT_TRUE(dlg.grab().save(
                        QString::fromStdString(testsupport::ArtifactPath("progress-animate-dialog.png").string())));
                }
            }
        });
        // Run returned normally, yet an aborted dialog still ends with IDCANCEL.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(sawAbortEvent);
    }
}

TEST(ProgressDialogs, AFailedRunIsShownCaptionedErrorAndEndsWithCancel) {
    struct Case {
        // The first case throws one of the application's own exceptions, whose text is shown. The
        // thrown int carries no text, so the general "Exception" stands in.
        std::function<void()> fail;
        const char* text;
    } cases[] = {
        {[] { ThrowInternalError(); }, "Internal Error"},
        {[] { throw 42; }, "Exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared before the dialog so that it is destroyed after it and the presenter stays
        // installed for the dialog's whole life.
        BoxCapture capture;
        using Dlg = ScriptedDlg<CAnimateProgressDlg>;
        Dlg dlg([&](Dlg&) { c.fail(); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(capture.box.count, 1);
        EXPECT_EQ(capture.box.text, c.text);
        EXPECT_EQ(capture.box.caption, "Error");
        EXPECT_EQ(capture.box.style, unsigned(MB_SETFOREGROUND | MB_ICONWARNING));
        // A failure and an abort both end with IDCANCEL; IsAborted is what tells them apart.
        EXPECT_FALSE(dlg.IsAborted());
    }
}
