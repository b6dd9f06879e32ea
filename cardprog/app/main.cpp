// Passforge, the card programming tool: one modal main dialog; the program
// ends when it closes (status 1 when the worker gave up at start).

#include <QApplication>

#include "cardprog/PassforgeApp.h"
#include "platform/qt/FontSubstitutions.h"
#include "platform/qt/QtMessageBox.h"

int main(int argc, char** argv) {
    InstallFontSubstitutions();
    QApplication application(argc, argv);
    InstallQtMessageBoxPresenter();
    CPassforgeApp theApp;
    return theApp.InitInstance();
}
