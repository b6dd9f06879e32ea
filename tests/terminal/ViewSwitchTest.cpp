// View switching, and the error screen with its details.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "TerminalFixture.h"
#include "election/util/APPException.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/ClosedPollView.h"
#include "terminal/ErrorView.h"
#include "terminal/MainFrame.h"

using namespace terminaltest;

namespace {

using ViewSwitchTest = TerminalTest;

// A screen whose handler selects another state, optionally from inside a
// modal dialog it runs, and then goes on using its own members.
class HandlerView : public CFormView {
public:
    explicit HandlerView(QWidget* parent) : CFormView(3000, 100, 50, {}) { setParent(parent); }

    // Switches state either directly or from a timer running in a nested dialog loop, then writes
    // to this view's members. If the switch destroyed the view at once, those writes would land in
    // freed memory.
    void OnButton(bool insideDialog) {
        CCastwellApp* app = CCastwellApp::Instance();
        if (insideDialog) {
            QDialog dialog;
            // Queued before exec(), which blocks, so it fires in the dialog's own event loop. The
            // dialog is the timer's context object, so the call is dropped if the dialog is gone.
            QTimer::singleShot(0, &dialog, [&] {
                app->ReportFatalError("Error recording vote: disk full");
                dialog.done(IDOK);
            });
            dialog.exec();
        } else {
            app->SetViewState(CCastwellApp::kClosed);
        }
        // Still alive (hidden) until the handler returns.
        m_after = std::string(4096, 'x');
        // Records, while the handler is still running, that the switch has already hidden this
        // view.
        m_handled = isHidden();
    }

    std::string m_after;
    bool m_handled = false;
};

}  // namespace

TEST_F(ViewSwitchTest, ManySwitchesLeaveOneViewOnceTheMainLoopRuns) {
    TestApp& app = Started();
    CMainFrame* frame = app.GetMainFrame();
    // Runs through states 0 to 8 with no return to the main loop, including 0 twice in a row, so
    // replaced views pile up in the frame.
    for (int state : {0, 0, 1, 5, 6, 0, 2, 8, 7, 3, 4, 1})
        app.SetViewState(state);
    EXPECT_EQ(app.GetViewState(), 1);
    EXPECT_GT(frame->GetViews().size(), 1u);
    int shown = 0;
    for (CFormView* view : frame->GetViews()) {
        shown += view->isVisible() ? 1 : 0;
        // The active view alone carries the first pane's id; each view waiting for removal must
        // have given it up.
        EXPECT_EQ(view->WindowId(), view == frame->GetActiveView() ? CFormView::kFirstPaneId : CFormView::kReplacedPaneId);
    }
    EXPECT_EQ(shown, 1);
    app.OnIdle(0);
    EXPECT_EQ(frame->GetViews().size(), 1u);
    int views = 0;
    // Counts the frame's real child widgets too, since a view dropped from the list but never
    // destroyed would still be found here.
    for (QObject* child : frame->children())
        views += dynamic_cast<CFormView*>(child) ? 1 : 0;
    EXPECT_EQ(views, 1);

    // The loop above used 0 to 8, so 9 and -1 are the nearest values outside that range.
    EXPECT_THROW(app.SetViewState(9), CAPPException);
    EXPECT_THROW(app.SetViewState(-1), CAPPException);
    EXPECT_THROW(frame->SetDocument(app.GetDocument()), CAPPException);  // a second document
}

TEST_F(ViewSwitchTest, AHandlerThatSwitchesKeepsItsViewUntilTheMainLoop) {
    for (bool insideDialog : {false, true}) {
        SCOPED_TRACE(insideDialog ? "inside a modal dialog" : "in the handler");
        TestApp& app = Started();
        app.SetViewFactory(CCastwellApp::kBallot, [](QWidget* parent) -> CFormView* { return new HandlerView(parent); });
        app.SetViewState(CCastwellApp::kBallot);
        // QPointer turns null when its object is destroyed, which lets the checks below see
        // whether the view is alive without touching freed memory.
        QPointer<HandlerView> view = dynamic_cast<HandlerView*>(app.GetMainFrame()->GetActiveView());
        ASSERT_TRUE(view);
        view->OnButton(insideDialog);
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->m_handled);
        EXPECT_EQ(app.GetViewState(), insideDialog ? CCastwellApp::kError : CCastwellApp::kClosed);
        // Forces pending deferred deletions through. The view has to survive this, so a
        // deleteLater() made in the handler would fail the next check; removal belongs to the idle
        // turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view);
        app.OnIdle(0);
        EXPECT_FALSE(view);
        EXPECT_EQ(app.GetMainFrame()->GetViews().size(), 1u);
    }
}

TEST_F(ViewSwitchTest, TheErrorScreenShowsDetailsAndExitTakesTheShutdownPath) {
    TestApp& app = Started();
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 768);
    app.ReportFatalError("Error clearing passlet.");
    auto* view = dynamic_cast<CErrorView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ControlText(CErrorView::IDC_MESSAGE), "Error, Please See a PollWorker");
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(testsupport::ArtifactPath("castwell-error.png").string())));

    // The dialog is given no text, yet must show the error reported above.
    CErrorDetailsDlg details(nullptr);
    EXPECT_EQ(details.m_strDetails, "Error clearing passlet.");
    auto* text = qobject_cast<QLabel*>(GetDlgItem(&details, CErrorDetailsDlg::IDC_DETAILS));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Error clearing passlet."));
    EXPECT_TRUE(details.grab().save(QString::fromStdString(testsupport::ArtifactPath("castwell-error-details.png").string())));
    // The dialog runs modally and closes with OK.
    QTimer::singleShot(0, [] {
        // Has to run inside DoModal's loop, because DoModal returns only once the dialog closes;
        // without this click the test would wait there.
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            qobject_cast<QPushButton*>(GetDlgItem(open, IDOK))->click();
    });
    EXPECT_EQ(details.DoModal(), IDOK);

    // Exit: Shutdown missing, so the computer is shut down.
    qobject_cast<QPushButton*>(view->Control(CErrorView::IDC_EXIT))->click();
    EXPECT_EQ(shutdowns, 0);  // posted: runs from the event loop
    // Delivers the posted exit request; the fixture's runner just counts it.
    QCoreApplication::processEvents();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(app.GetViewState(), CCastwellApp::kError);  // the error screen has no idle rule
    EXPECT_FALSE(app.OnIdle(0));
}
