/*
 * Drives the terminal from a list of text lines, one command per timer tick. FromCommandLine loads
 * the lines, Start arms a single-shot timer, and Step takes the next command, arms the timer again
 * and hands the command to Run. Run acts on the active modal dialog or, for some commands, on the
 * main frame's view. Dialogs run their own event loops, so Step can be entered again while an
 * earlier Run has not returned; m_next and the timer must therefore be advanced before Run is
 * called. A command that finds nothing to act on does not stop the script.
 */
#include "DemoScript.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/LabelElement.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/writein/WriteInDlg.h"
#include "election/ui/ElectionDoc.h"
#include "terminal/BallotView.h"
#include "terminal/CastwellApp.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"
#include "terminal/pin/AdminPinDlg.h"
#include "terminal/FormView.h"
#include "terminal/splash/SplashWnd.h"

namespace {

// The value after the option, or def when the option is not given.
std::string OptionValue(const QStringList& arguments, const QString& option, const std::string& def) {
    const qsizetype at = arguments.indexOf(option);
    // An option standing last on the command line has no value and counts as not given.
    if (at < 0 || at + 1 >= arguments.size())
        return def;
    return arguments[at + 1].toStdString();
}

}  // namespace

std::unique_ptr<CDemoScript> CDemoScript::FromCommandLine(CCastwellApp& app, const QStringList& arguments) {
    const std::string path = OptionValue(arguments, QStringLiteral("--script"), "");
    // Null is returned here and for an unreadable file alike; main then runs the terminal without
    // a script.
    if (path.empty())
        return nullptr;
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "castwell-demo: cannot read the script %s\n", path.c_str());
        return nullptr;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return std::make_unique<CDemoScript>(app, std::move(lines), OptionValue(arguments, QStringLiteral("--shots"), "."),
                                         OptionValue(arguments, QStringLiteral("--reader-console"), ""));
}

CDemoScript::CDemoScript(CCastwellApp& app, std::vector<std::string> lines, std::string shots, std::string console)
    : m_app(app), m_lines(std::move(lines)), m_shots(std::move(shots)), m_console(std::move(console)) {
    // Single shot, because Step arms the timer itself with the delay that suits the command it
    // took.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CDemoScript::Step);
    QDir().mkpath(QString::fromStdString(m_shots));
}

void CDemoScript::Start() {
    // A zero timeout fires only once an event loop runs, so Start may be called before the
    // application's Run.
    m_timer.start(0);
}

void CDemoScript::Step() {
    // Blank lines and '#' lines are skipped within one call; the first real command ends the call.
    while (m_next < m_lines.size()) {
        // m_next moves on before the command runs, so a Step entered from a dialog's event loop
        // takes the following line and not this one again.
        std::istringstream line(m_lines[m_next++]);
        std::string command, argument;
        line >> command;
        // The argument is the rest of the line after the blanks, inner blanks included, so a
        // caption of several words stays whole.
        std::getline(line >> std::ws, argument);
        if (command.empty() || command[0] == '#')
            continue;
        std::printf("castwell script: %s %s\n", command.c_str(), argument.c_str());
        std::fflush(stdout);
        if (command == "wait") {
            // The pause takes the place of the usual 100 ms: after "wait 500" the next command
            // comes 500 ms later. Text that is no number counts as 0.
            m_timer.start(std::atoi(argument.c_str()));
            return;
        }
        // The next step is scheduled before the command runs: a command that
        // opens a dialog returns only when the dialog closes.
        m_timer.start(100);
        Run(command, argument);
        return;
    }
    std::printf("castwell script: done\n");
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

void CDemoScript::Run(const std::string& command, const std::string& argument) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (command == "shot") {
        Shot(argument, false);
    } else if (command == "shot-frame") {
        std::istringstream words(argument);
        int state = -1;
        std::string name;
        words >> state >> name;
        // The state is compared at the moment the command runs; a mismatch costs the picture but
        // the script goes on.
        if (state == m_app.GetViewState())
            Shot(name, true);
        else
            std::printf("castwell script: not in view state %d (but %d): no %s.png\n", state, m_app.GetViewState(),
                        name.c_str());
    } else if (command == "reader") {
        // Opened for appending and closed again for each command, so earlier lines in a console
        // file are kept.
        std::ofstream console(m_console, std::ios::app);
        console << argument << std::endl;
    } else if (command == "type") {
        if (auto* edit = dialog ? dialog->findChild<QLineEdit*>() : nullptr)
            edit->setText(QString::fromStdString(argument));
    } else if (command == "keys") {
        if (auto* pin = dynamic_cast<CAdminPinDlg*>(dialog))
            TouchKeys(*pin, argument);
        else
            std::printf("castwell script: no PIN dialog open for keys %s\n", argument.c_str());
    } else if (command == "press") {
        QWidget* where = dialog ? dialog : (m_app.GetMainFrame() ? m_app.GetMainFrame()->GetActiveView() : nullptr);
        for (QPushButton* button : where ? where->findChildren<QPushButton*>() : QList<QPushButton*>()) {
            // The '&' that marks a button's shortcut is removed before comparing, so "&Yes"
            // answers to "Yes". Hidden buttons are passed over, and the first match ends the
            // search.
            if (button->isVisible() && button->text().remove(u'&') == QString::fromStdString(argument)) {
                // The click is queued so that Run returns first; a handler that opens a dialog
                // then blocks the event loop's call and not this one.
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
                break;
            }
        }
    } else if (command == "touch") {
        Touch(argument);
    } else if (command == "fatal") {
        // The text is captured by value, because the queued call runs after Run has returned and
        // its argument may be gone.
        QMetaObject::invokeMethod(&m_app, [this, argument] { m_app.ReportFatalError(argument); }, Qt::QueuedConnection);
    } else if (command == "exit") {
        m_app.PostAppExit();
    } else {
        std::fprintf(stderr, "castwell script: unknown command %s\n", command.c_str());
    }
}

void CDemoScript::TouchKeys(CAdminPinDlg& dialog, const std::string& keys) {
    CKeyGrid* grid = dialog.GetKeyGrid();
    if (!grid)
        return;
    for (char key : keys) {
        for (const auto& k : grid->Keys()) {
            // Each character is one key, so a key whose caption is longer than one character
            // cannot be reached from here.
            if (k->text != std::string(1, key))
                continue;
            const QPoint centre = k->rect.ToQRect().center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // The event's last button argument is what is still held after it: the left button
                // on press, none on release. Key rectangles are in the dialog's coordinates, so
                // the dialog itself receives the events.
                QMouseEvent event(type, centre, dialog.mapToGlobal(centre), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&dialog, &event);
            }
        }
    }
}

namespace {

QPoint Centre(const RECT& r) {
    // For left 100, right 200, top 40, bottom 80 this gives (150, 60).
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A finger on the screen: press and release at point, as queued events.
void PostTouch(QWidget* widget, QPoint point) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // postEvent takes ownership of the event, which must therefore come from new and must not
        // be deleted here. Queuing lets the script step finish before the widget reacts.
        QCoreApplication::postEvent(widget, new QMouseEvent(type, QPointF(point), QPointF(widget->mapToGlobal(point)),
                                                            Qt::LeftButton, held, Qt::NoModifier));
    }
}

}  // namespace

void CDemoScript::Touch(const std::string& argument) {
    std::istringstream words(argument);
    std::string target;
    words >> target;
    QWidget* dialog = QApplication::activeModalWidget();
    QWidget* view = m_app.GetMainFrame() ? m_app.GetMainFrame()->GetActiveView() : nullptr;
    CBallot* ballot = m_app.GetDocument() ? m_app.GetDocument()->GetBallot() : nullptr;
    auto* instructions = dynamic_cast<CVoterInstrView*>(view);
    auto* ballotView = dynamic_cast<CBallotView*>(view);
    auto* writeIn = dynamic_cast<CWriteInDlg*>(dialog);
    auto* record = dynamic_cast<CRecordVoteDlg*>(dialog);

    // Each branch tests the target word together with the window and element it needs, so a right
    // word on the wrong screen falls through to the last branch, which only prints a message.
    if (target == "start" && instructions && instructions->GetStartButton()) {
        PostTouch(instructions, Centre(instructions->GetStartButton()->rect));
    } else if (target == "next" && ballotView && ballot && ballot->navBar && ballot->navBar->nextButton) {
        PostTouch(ballotView, Centre(ballot->navBar->nextButton->rect));
    } else if (target == "choice" && ballotView && ballot) {
        // An index left out of the line keeps its -1 and is not mistaken for item 0.
        int group = -1, issue = -1, consideration = -1;
        words >> group >> issue >> consideration;
        CIssue* shownIssue = ballot->GetIssue(group, issue);
        CConsideration* choice = ballot->GetConsideration(group, issue, consideration);
        if (!shownIssue || !choice) {
            std::printf("castwell script: no choice %d %d %d\n", group, issue, consideration);
            return;
        }
        // The page is turned before the touch is posted, since the choice's rectangle is a place
        // on its own page.
        ballot->TurnPage(shownIssue->page);
        ballotView->update();
        PostTouch(ballotView, Centre(choice->rect));
    } else if (target == "key" && writeIn && writeIn->GetKeyGrid()) {
        std::string caption;
        words >> caption;
        for (const auto& key : writeIn->GetKeyGrid()->Keys()) {
            if (key->text == caption) {
                PostTouch(writeIn, Centre(key->rect));
                return;
            }
        }
        std::printf("castwell script: no key %s\n", caption.c_str());
    } else if (target == "done" && writeIn && writeIn->GetButton()) {
        PostTouch(writeIn, Centre(writeIn->GetButton()->rect));
    } else if (record && target == "record" && record->GetRecordButton()) {
        PostTouch(record, Centre(record->GetRecordButton()->rect));
    } else if (record && target == "review" && record->GetReviewButton()) {
        PostTouch(record, Centre(record->GetReviewButton()->rect));
    } else if (record && target == "corner") {
        // Half the corner size in from the left and top edges is the middle of the corner square.
        PostTouch(record, QPoint(CRecordVoteDlg::kCornerSize / 2, CRecordVoteDlg::kCornerSize / 2));
    } else if (record && target == "cancel" && record->GetCancelButton()) {
        PostTouch(record, Centre(record->GetCancelButton()->rect));
    } else {
        std::printf("castwell script: nothing to touch for %s\n", argument.c_str());
    }
}

void CDemoScript::Shot(const std::string& name, bool frameOnly) {
    QWidget* target = frameOnly ? m_app.GetMainFrame() : QApplication::activeModalWidget();
    // The splash window stands in only for a plain shot without a dialog; a frame shot takes the
    // main frame or nothing.
    if (!target && !frameOnly)
        target = CSplashWnd::Current();
    if (!target) {
        std::printf("castwell script: no dialog or splash open: no %s.png\n", name.c_str());
        return;
    }
    const QString file = QString::fromStdString(m_shots + "/" + name + ".png");
    // The ".png" ending of the name selects the picture format. A failed save is reported and the
    // script continues.
    if (!target || !target->grab().save(file))
        std::fprintf(stderr, "castwell script: cannot save %s\n", file.toLocal8Bit().constData());
}
