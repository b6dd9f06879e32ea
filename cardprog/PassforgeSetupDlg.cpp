/*
 * Lets the worker edit the card port and the two file paths the tool runs with. The widgets hold
 * the only working copy: DoModal fills them from the stored settings, the browse buttons replace a
 * path, and OnOK gathers all three into a new settings object and saves it. Nothing is stored
 * before that, so Cancel changes nothing. Open the dialog through DoModal, since a bare exec()
 * would show fields that were never filled.
 */
#include "cardprog/PassforgeSetupDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "cardprog/PassforgeReport.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

const CDialogTemplate& SetupTemplate() {
    using Kind = CDialogTemplate::Kind;
    using D = CPassforgeSetupDlg;
    static const CDialogTemplate dialog(
        262, 118, "MS Sans Serif", 8,
        {{-1, Kind::Text, "Card Port:", 7, 9, 40, 8},
         {D::IDC_COM_PORT, Kind::ComboBox, "", 50, 7, 60, 13},
         {-1, Kind::Text, "Orvel Passlet Data File", 7, 28, 200, 8},
         {D::IDC_DATA_FILE, Kind::Edit, "", 7, 38, 228, 12},
         {D::IDC_BROWSE_DATA_FILE, Kind::PushButton, "...", 238, 38, 17, 12},
         {-1, Kind::Text, "Voter Registration Data File", 7, 56, 200, 8},
         {D::IDC_VR_DATA_FILE, Kind::Edit, "", 7, 66, 228, 12},
         {D::IDC_BROWSE_VR_DATA_FILE, Kind::PushButton, "...", 238, 66, 17, 12},
         {IDOK, Kind::DefPushButton, "OK", 76, 94, 50, 14},
         {IDCANCEL, Kind::PushButton, "Cancel", 136, 94, 50, 14}},
        true, "Passforge Setup");
    return dialog;
}

}  // namespace

CPassforgeSetupDlg::CPassforgeSetupDlg(QWidget* parent) : QDialog(parent) {
    SetupTemplate().Build(this);
    m_port = static_cast<QComboBox*>(GetDlgItem(this, IDC_COM_PORT));
    // Editable so that a stored or typed port outside the list, such as COM5, can be shown and
    // read back; a fixed list would ignore setCurrentText for it.
    m_port->setEditable(true);
    m_port->addItems({"COM1", "COM2", "COM3", "COM4"});
    m_dataFile = static_cast<QLineEdit*>(GetDlgItem(this, IDC_DATA_FILE));
    m_vrDataFile = static_cast<QLineEdit*>(GetDlgItem(this, IDC_VR_DATA_FILE));
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_BROWSE_DATA_FILE)), &QPushButton::clicked,
            this, [this] { OnBrowse(IDC_DATA_FILE); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDC_BROWSE_VR_DATA_FILE)),
            &QPushButton::clicked, this, [this] { OnBrowse(IDC_VR_DATA_FILE); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDOK)), &QPushButton::clicked, this,
            [this] { OnOK(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            &QDialog::reject);
}

int CPassforgeSetupDlg::DoModal() {
    // Defaults go in first, so a value that LoadPresent does not set still shows its default.
    CPassforgeSettings settings = CPassforgeSettings::Defaults();
    settings.LoadPresent();
    m_port->setCurrentText(AnsiToQString(settings.m_comPort));
    m_dataFile->setText(AnsiToQString(settings.m_dataFile));
    m_vrDataFile->setText(AnsiToQString(settings.m_vrDataFile));
    // Accepted is 1, the same as IDOK, but a cancelled dialog gives 0 and not IDCANCEL. Callers
    // must therefore compare with IDOK alone.
    return exec();
}

void CPassforgeSetupDlg::OnBrowse(int editId) {
    // Any id other than IDC_DATA_FILE means the registration file.
    QLineEdit* edit = editId == IDC_DATA_FILE ? m_dataFile : m_vrDataFile;
    QFileDialog browse(this,
                       editId == IDC_DATA_FILE ? QStringLiteral("Orvel Data File")
                                               : QStringLiteral("Voter Registration Data File"));
    browse.setAcceptMode(QFileDialog::AcceptOpen);
    browse.setFileMode(QFileDialog::AnyFile);  // the registration file need not exist yet
    // Completes a name typed without an extension: "cards" becomes "cards.txt".
    browse.setDefaultSuffix(QStringLiteral("txt"));
    browse.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    if (!edit->text().isEmpty())
        browse.selectFile(edit->text());
    // Cancelling leaves the field as it was. A chosen path goes only into the field and is stored
    // by OnOK.
    if (browse.exec() == QDialog::Accepted && !browse.selectedFiles().isEmpty())
        edit->setText(browse.selectedFiles().front());
}

void CPassforgeSetupDlg::OnOK() {
    CPassforgeSettings settings;
    settings.m_comPort = WidgetTextToAnsi(m_port->currentText());
    settings.m_dataFile = WidgetTextToAnsi(m_dataFile->text());
    settings.m_vrDataFile = WidgetTextToAnsi(m_vrDataFile->text());
    try {
        settings.Save();
    } catch (const CException& e) {
        ReportException(e);
        // The dialog stays open with the typed texts, so the worker can correct them or cancel.
        return;
    }
    // Comes only after a successful save, so the main window can take IDOK as its sign to read the
    // settings again.
    accept();
}
