// castwell-demo: the voting terminal's demonstration build, never installed at
// a polling place. It is castwell (the same terminal library) with a
// demonstration script driver linked in:
//
//   castwell-demo [--script FILE [--shots FOLDER] [--reader-console FILE]]
//                 [-Embedding|-Automation]
//
// With a script (see DemoScript.h) the script presses buttons, types on the
// key grids, touches the ballot, feeds the reader simulator and saves
// pictures; without one it runs as castwell does.

#include <QApplication>

#include "DemoScript.h"
#include "platform/qt/FontSubstitutions.h"
#include "platform/qt/QtMessageBox.h"
#include "terminal/CastwellApp.h"

int main(int argc, char** argv) {
    InstallFontSubstitutions();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Castwell"));
    InstallQtMessageBoxPresenter();

    CCastwellApp app;
    // The script starts first: start-up may already stop at a message box.
    std::unique_ptr<CDemoScript> script = CDemoScript::FromCommandLine(app, QApplication::arguments());
    if (script)
        script->Start();
    return app.Run(QApplication::arguments());
}
