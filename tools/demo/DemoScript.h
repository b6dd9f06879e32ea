#pragma once
// The demonstration script of castwell-demo, the terminal's demonstration
// build (never installed at a polling place). It is read from the file named
// by --script and saves pictures into the folder named by --shots (default:
// the current folder); the reader simulator's console is the file or pipe
// named by --reader-console. One command a line, run in order from the event
// loop, also while a dialog or message box is open; '#' starts a comment:
//
//   wait <ms>           pause
//   shot <name>         save the open dialog or box (else the splash window
//                       while one is shown) as <name>.png in the shots folder
//   shot-frame <state> <name>
//                       save the terminal's window when it is in that view state
//   reader <line>       write the line to the reader simulator's console
//   type <text>         put the text into the open dialog's edit field
//   keys <text>         touch these keys of the open PIN dialog's key grid
//   press <caption>     press the button with this caption in the open dialog
//                       or box, else on the shown screen
//   touch <target>      touch a touch-screen element and lift the finger there:
//                       start (instruction screen), next (the ballot's Next
//                       button), choice <group> <issue> <consideration> (the
//                       ballot shown turns to its page first), key <caption>
//                       and done (write-in dialog), record, review, corner
//                       and cancel (record-vote dialog)
//   fatal <text>        report a voter-side fatal error
//   exit                take the shutdown path
//
// After the last command the program ends by itself.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class CAdminPinDlg;
class CCastwellApp;

class CDemoScript : public QObject {
public:
    // The script the command line names (--script FILE, --shots FOLDER,
    // --reader-console FILE), or null when it names none.
    static std::unique_ptr<CDemoScript> FromCommandLine(CCastwellApp& app, const QStringList& arguments);

    CDemoScript(CCastwellApp& app, std::vector<std::string> lines, std::string shots, std::string console);
    void Start();

private:
    void Step();
    void Run(const std::string& command, const std::string& argument);
    void Shot(const std::string& name, bool frameOnly);
    void TouchKeys(CAdminPinDlg& dialog, const std::string& keys);
    void Touch(const std::string& target);

    CCastwellApp& m_app;
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
    std::string m_shots;
    std::string m_console;
    QTimer m_timer;
};
