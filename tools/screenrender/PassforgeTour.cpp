/*
 * Takes three pictures of the card programming tool: the main dialog, then the card entry and
 * setup dialogs opened from it. The data file and settings are written first, because the dialog
 * is created on top of them. The two modal dialogs are filled, pictured and rejected inside their
 * own event loops through CModalWatch. The card reader and XDG_DATA_HOME are process-wide, so both
 * the normal path and the throwing path undo them.
 */
#include "PassforgeTour.h"

#include <QLineEdit>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "CardDataWriter.h"
#include "CardInHand.h"
#include "ModalWatch.h"
#include "ScreenCapture.h"
#include "TourSettings.h"
#include "cardprog/PassforgeDlg.h"
#include "cardprog/PassforgeSetupDlg.h"
#include "cardprog/PassletEntryDialog.h"
#include "cardprog/data/PassforgeSettings.h"
#include "platform/qt/DialogTemplate.h"

namespace fs = std::filesystem;

namespace screenrender {
namespace {

const char kProgram[] = "passforge";

void Install(const electiongen::Election& election, const fs::path& work) {
    fs::create_directories(work / "files");
    // Set before the settings key is created and saved below, so that both land under the work
    // folder.
    UseSettingsRoot(work / "registry");
    // The tool's private folder for its default files.
    setenv("XDG_DATA_HOME", (work / "home").c_str(), 1);
    electiongen::WriteCardDataFile((work / "files" / "OrvelPassletData.txt").string(), election);
    CPassforgeSettings::CreateKeyIfMissing();
    CPassforgeSettings settings;
    settings.m_dataFile = (work / "files" / "OrvelPassletData.txt").string();
    settings.m_vrDataFile = (work / "files" / "VoterData.txt").string();
    settings.m_comPort = "COM1";
    settings.Save();
}

}  // namespace

void TourPassforge(const electiongen::Election& election, const fs::path& work, CScreenCapture& capture) {
    Install(election, work);
    CCardInHand reader;
    SetCardCalls(&reader);
    CModalWatch modals;
    auto shoot = [&](const std::string& screen) { capture.Take({kProgram, screen, {}, false}); };
    auto dialog = std::make_unique<CPassforgeDlg>();
    try {
        if (!dialog->OnInitDialog())
            throw std::runtime_error("the card programming tool did not start");
        dialog->show();
        CModalWatch::Settle();
        shoot("main");
        modals.ExpectDialog<CPassletEntryDialog>(
            "the card entry dialog",
            [&](CPassletEntryDialog& entry) {
                // The cast is unchecked: the control with this id must be a QLineEdit. The change
                // handler is then called directly, after the text is in place.
                auto* precinct = static_cast<QLineEdit*>(GetDlgItem(&entry, CPassletEntryDialog::IDC_PRECINCT));
                precinct->setText(QStringLiteral("1"));
                entry.OnChangePrecinct();
                CModalWatch::Settle();
                shoot("entry");
                entry.reject();
            },
            [&] { dialog->OnManual(); });
        modals.ExpectDialog<CPassforgeSetupDlg>(
            "the setup dialog",
            [&](CPassforgeSetupDlg& setup) {
                CModalWatch::Settle();
                shoot("setup");
                setup.reject();
            },
            [&] { dialog->OnSetup(); });
    } catch (...) {
        // The dialog goes first, while the card calls still have a reader. The reader is a local,
        // so its pointer must be withdrawn before this function is left.
        dialog.reset();
        SetCardCalls(nullptr);
        unsetenv("XDG_DATA_HOME");
        throw;
    }
    dialog->close();
    dialog.reset();
    SetCardCalls(nullptr);
    unsetenv("XDG_DATA_HOME");
    CModalWatch::Settle();
}

}  // namespace screenrender
