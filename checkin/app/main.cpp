// rollwright: the check-in station.

#include <QApplication>
#include <string>
#include <vector>

#include "checkin/RollwrightApp.h"
#include "election/util/ProgramVariant.h"
#include "platform/qt/FontSubstitutions.h"
#include "platform/qt/QtMessageBox.h"

int main(int argc, char** argv) {
    // Set before anything else runs, because shared code asks for the variant: CAffiliationRecSet,
    // for one, binds its sixth field, the colour, only for the check-in station.
    SetProgramVariant(ProgramVariant::CheckIn);
    InstallFontSubstitutions();
    QApplication application(argc, argv);
    InstallQtMessageBoxPresenter();
    std::vector<std::string> args(argv + 1, argv + argc);
    CRollwrightApp app;
    return app.InitInstance(args);
}
