// castwell: the voting terminal.
//
//   castwell [-Embedding|-Automation]    (either switch: no splash window)
//
// Settings come from the settings store (MARVESSA_REGISTRY); "ZTK.err",
// "hand.bmp" and "ExitView.bmp" are in the current folder. Nothing but the
// touch screen and the card reader drives it.

#include <QApplication>

#include "platform/qt/FontSubstitutions.h"
#include "platform/qt/QtMessageBox.h"
#include "terminal/CastwellApp.h"

int main(int argc, char** argv) {
    InstallFontSubstitutions();
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Castwell"));
    InstallQtMessageBoxPresenter();

    CCastwellApp app;
    return app.Run(QApplication::arguments());
}
