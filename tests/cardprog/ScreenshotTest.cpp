// Pictures of the tool's windows for a person to look at, in
// build/artifacts/cardprog/.

#include <QLineEdit>

#include "PassforgeFixture.h"
#include "cardprog/PassforgeSetupDlg.h"
#include "cardprog/PassletEntryDialog.h"
#include "cardprog/WaitBox.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "platform/qt/DialogTemplate.h"

namespace {

// Renders the tool's main window, its two dialogs and two status boxes to PNG files, checking only
// that each picture could be saved. Save shows a window before grabbing it and leaves it shown.
void Save(QWidget* window, const std::string& name) {
    window->show();
    const QString path =
        QString::fromStdString(testsupport::ArtifactPath("cardprog/" + name + ".png").string());
    EXPECT_TRUE(window->grab().save(path)) << name;
}

}  // namespace

using PassforgeScreens = PassforgeFixture;

TEST_F(PassforgeScreens, SaveEachWindow) {
    auto main = Started();
    Save(main.get(), "CPassforgeDlg");

    CPassforgeSetupDlg setup;
    // DoModal returns only when the dialog closes, so the handler that takes the picture and
    // rejects the dialog is registered first.
    modals.Expect([&](QDialog* shown) {
        Save(shown, "CPassforgeSetupDlg");
        shown->reject();
    });
    setup.DoModal();

    CPassletEntryDialog entry(main.get());
    // This dialog is never run modally, so its initialisation is called by hand before a control
    // is looked up and filled.
    entry.OnInitDialog();
    static_cast<QLineEdit*>(GetDlgItem(&entry, CPassletEntryDialog::IDC_PRECINCT))->setText("1");
    Save(&entry, "CPassletEntryDialog");
    entry.hide();

    CWaitBox wait;
    wait.ShowText("Loading data file. Please wait...", nullptr);
    Save(&wait, "CWaitBox");

    CCardWaitDlg box;
    box.SetStatus("Insert the Passlet for Processing");
    Save(&box, "CCardWaitDlg");
}
