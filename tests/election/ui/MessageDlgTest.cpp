// The touch message dialog under the offscreen platform: the buttons and
// result of every mode, Escape, the empty-text rule, the modeless notice and
// the check-in station's Cancel caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <map>

#include "TestSupport.h"
#include "election/ui/MessageDlg.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"

namespace {

// The cast is unchecked, so id must name one of the dialog's push buttons. The text label shares
// GetDlgItem but has to be cast to QLabel instead.
QPushButton* Button(CMessageDlg& dlg, int id) {
    return static_cast<QPushButton*>(GetDlgItem(&dlg, id));
}

// Runs the dialog modally; action answers it once it is up. A dialog the
// action cannot end is ended with -99 so that a fault fails instead of hanging.
int Answer(CMessageDlg& dlg, int mode, const std::function<void(CMessageDlg&)>& action,
           const std::string& text = "Continue?") {
    // Queued before the modal call because that call blocks: the zero timer can only fire once the
    // dialog's own event loop runs. Capturing action by reference works for the same reason, as
    // this function does not return until the dialog has ended.
    QTimer::singleShot(0, &dlg, [&] { action(dlg); });
    QTimer guard;
    guard.setSingleShot(true);
    // No case in these tests expects -99, so a timed-out dialog shows up as a wrong result. The
    // guard is local, so returning stops it and the next Answer on the same dialog starts with a
    // fresh ten seconds.
    QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.done(-99); });
    guard.start(10000);
    return dlg.DoModalWithMode(text, mode);
}

// sendEvent delivers straight to the dialog and returns after it was handled, so the key needs no
// focus and callers can check the effect on the next line.
void PressEscape(CMessageDlg& dlg) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &press);
}

// Caption of each shown button by id.
std::map<int, std::string> ShownButtons(CMessageDlg& dlg) {
    std::map<int, std::string> shown;
    // isHidden reports the button's own state. isVisible would also be false whenever the dialog
    // itself is not on show.
    for (int id : {int(IDOK), int(CMessageDlg::IDC_NO), int(IDCANCEL)})
        if (!Button(dlg, id)->isHidden())
            shown[id] = Button(dlg, id)->text().toStdString();
    return shown;
}

TEST(MessageDlgTest, EveryModeShowsItsButtonsAndReturnsTheirResults) {
    const int kNo = CMessageDlg::IDC_NO;
    struct Case {
        int mode;
        std::map<int, std::string> buttons;
        std::map<int, int> results;  // button id -> result
        int escape;
    };
    // The three buttons keep their ids while caption and result change with the mode: in mode 2
    // the IDOK button reads ABORT and ends with IDABORT. Escape gives the result of the IDCANCEL
    // button there, IDIGNORE, and gives IDCANCEL in mode 4 although that button is hidden. The
    // unknown modes -1 and 9 show no button, so Escape is the one way out that is tried.
    const Case cases[] = {
        {0, {{IDOK, "OK"}}, {{IDOK, IDOK}}, IDCANCEL},
        {1, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}}, IDCANCEL},
        {2, {{IDOK, "ABORT"}, {kNo, "RETRY"}, {IDCANCEL, "IGNORE"}},
         {{IDOK, IDABORT}, {kNo, IDRETRY}, {IDCANCEL, IDIGNORE}}, IDIGNORE},
        {3, {{IDOK, "YES"}, {kNo, "NO"}, {IDCANCEL, "Cancel"}}, {{IDOK, IDYES}, {kNo, IDNO}, {IDCANCEL, IDCANCEL}},
         IDCANCEL},
        {4, {{IDOK, "YES"}, {kNo, "NO"}}, {{IDOK, IDYES}, {kNo, IDNO}}, IDCANCEL},
        {-1, {}, {}, IDCANCEL},
        {9, {}, {}, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        CMessageDlg dlg;
        std::map<int, std::string> shown;
        // The first run collects the captions and leaves by Escape. The runs below reuse the same
        // dialog, so each mode also has to work when the dialog is opened again.
        EXPECT_EQ(Answer(dlg, c.mode,
                         [&](CMessageDlg& d) {
                             shown = ShownButtons(d);
                             PressEscape(d);
                         }),
                  c.escape);
        EXPECT_EQ(shown, c.buttons);
        // The lambda copies id with an init-capture because C++17 does not let a structured
        // binding be captured by name.
        for (auto [id, result] : c.results)
            EXPECT_EQ(Answer(dlg, c.mode, [id = id](CMessageDlg& d) { Button(d, id)->click(); }), result)
                << "button " << id;
    }
}

TEST(MessageDlgTest, EnterAnswersWithTheFirstButton) {
    // The int casts give all pairs one type, which the braced list needs to deduce its element
    // type.
    for (auto [mode, result] : {std::pair{1, int(IDOK)}, std::pair{2, int(IDABORT)}, std::pair{3, int(IDYES)},
                                std::pair{4, int(IDYES)}}) {
        CMessageDlg dlg;
        EXPECT_EQ(Answer(dlg, mode,
                         [](CMessageDlg& d) {
                             QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                             QApplication::sendEvent(&d, &press);
                         }),
                  result)
            << "mode " << mode;
    }
}

TEST(MessageDlgTest, AnEmptyTextKeepsTheCallersText) {
    CMessageDlg dlg;
    // The label is read while the dialog is up, then OnOK ends it. The result of the run does not
    // matter here, so it is dropped.
    auto shownText = [&](const std::string& text) {
        std::string shown;
        Answer(
            dlg, 1,
            [&](CMessageDlg& d) {
                shown = static_cast<QLabel*>(GetDlgItem(&d, CMessageDlg::IDC_TEXT))->text().toStdString();
                d.OnOK();
            },
            text);
        return shown;
    };
    dlg.m_strText = "Set by the caller";
    EXPECT_EQ(shownText(""), "Set by the caller");
    EXPECT_EQ(shownText("Replaced"), "Replaced");
    // A text passed in replaces the stored one for good: the third run, again with an empty text,
    // shows "Replaced" and not the caller's first text.
    EXPECT_EQ(shownText(""), "Replaced");
}

TEST(MessageDlgTest, TheModelessNoticeHasNoButtonAndCannotBeClosedByTheUser) {
    QWidget owner;
    auto* dlg = new CMessageDlg(&owner);
    ASSERT_TRUE(dlg->CreateModeless("Building the election..."));
    EXPECT_EQ(dlg->parentWidget(), nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_TRUE(ShownButtons(*dlg).empty());
    EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(dlg, CMessageDlg::IDC_TEXT))->text(), "Building the election...");
    PressEscape(*dlg);
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    // The dialog has dropped its owner as parent, as checked above, so the owner's destructor
    // would not delete it.
    delete dlg;
}

// The notice goes up before work that blocks the event loop: it is on the
// screen, painted, when CreateModeless returns, not only once the loop runs
// again.
TEST(MessageDlgTest, TheModelessNoticeIsPaintedOnTheScreenWhenCreateModelessReturns) {
    CMessageDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless("Please remove administrator card"));
    // No event loop runs between CreateModeless and this grab, so a paint that was merely queued
    // would be missing from the screen. geometry leaves out the window frame, as grab does, so
    // both pictures cover the same area.
    const QRect area = dlg.geometry();
    const QImage onScreen = dlg.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    ASSERT_FALSE(onScreen.isNull()) << "the notice is not on the screen";
    EXPECT_TRUE(onScreen.convertToFormat(QImage::Format_RGB32) ==
                dlg.grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the screen does not show the notice";
}

TEST(MessageDlgTest, TheCheckInStationRelabelsTheCancelButton) {
    struct Case {
        int caption, mode;
        std::map<int, std::string> buttons;
    };
    // Caption 1 gives "Shutdown", 0 and 2 give "Shell", and -1 keeps "Cancel". Mode 2 is left out,
    // so Escape ends every row with IDCANCEL and one expected result serves them all.
    const Case cases[] = {
        {1, 1, {{IDOK, "OK"}, {IDCANCEL, "Shutdown"}}},
        {0, 1, {{IDOK, "OK"}, {IDCANCEL, "Shell"}}},
        {2, 3, {{IDOK, "YES"}, {CMessageDlg::IDC_NO, "NO"}, {IDCANCEL, "Shell"}}},
        {1, 4, {{IDOK, "YES"}, {CMessageDlg::IDC_NO, "NO"}}},  // shown and hidden by mode as before
        {-1, 1, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
    };
    for (const Case& c : cases) {
        CMessageDlg dlg;
        dlg.m_nCancelCaption = c.caption;
        std::map<int, std::string> shown;
        EXPECT_EQ(Answer(dlg, c.mode,
                         [&](CMessageDlg& d) {
                             shown = ShownButtons(d);
                             PressEscape(d);
                         }),
                  IDCANCEL);
        EXPECT_EQ(shown, c.buttons) << c.caption << " " << c.mode;
    }
}

TEST(MessageDlgTest, RendersAsAPicture) {
    CMessageDlg dlg;
    dlg.m_nMode = 3;
    dlg.m_strText = "Database does not match DLD.  Rebuild?";
    // Mode and text are set by hand here, without DoModalWithMode or CreateModeless, so the
    // exchange is run explicitly before the dialog is shown.
    dlg.DoDataExchange();
    dlg.show();
    QImage image = dlg.grab().toImage();
    dlg.hide();
    // grab returns device pixels, so this holds at a device pixel ratio of 1. The picture is saved
    // for a person to look at and is not compared with a reference.
    EXPECT_EQ(image.size(), dlg.size());
    EXPECT_TRUE(image.save(QString::fromStdString(testsupport::ArtifactPath("message-dialog.png").string())));
}

}  // namespace
