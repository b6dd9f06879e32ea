// castwell: the voting terminal.
//
//   castwell [-Embedding|-Automation]    (either switch: no splash window)
//
// Settings come from the settings store (MARVESSA_REGISTRY); "ZTK.err",
// "hand.bmp" and "ExitView.bmp" are in the current folder. With
// CASTWELL_SCRIPT set, a demonstration script drives the run (see
// DemoScript.h); without it nothing but the touch screen and the card reader
// does.

#include <QApplication>
#include <cstdlib>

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
    std::unique_ptr<CDemoScript> script = CDemoScript::FromEnvironment(app);
    if (script)
        script->Start();
    if (!app.InitInstance(CCastwellApp::ShowSplashFromCommandLine(QApplication::arguments())))
        return 0;
    QApplication::exec();
    return app.ExitInstance();
}
