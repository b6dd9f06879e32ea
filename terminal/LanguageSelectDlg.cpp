/*
 * Lets the user pick one of the languages stored in the election database. The constructor builds
 * the controls and keeps the given id; DoModal then fills the list through OnInitDialog, centres
 * the window and waits for an answer. OnOK writes the chosen row's id back, so m_languageId is
 * both the input and the result, and a cancelled dialog leaves it unchanged.
 */
#include "terminal/LanguageSelectDlg.h"

#include <QListWidget>
#include <QPushButton>

#include "election/LanguagesSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/IdleDriver.h"

namespace {

using Kind = CDialogTemplate::Kind;

CDialogTemplate Template180() {
    return CDialogTemplate(150, 126, "MS Sans Serif", 14,
                           {
                               {CLanguageSelectDlg::IDC_LANGUAGES, Kind::ListBox, "", 10, 8, 130, 84},
                               {IDOK, Kind::DefPushButton, "OK", 50, 100, 50, 16},
                           },
                           true, "Please Select the Ballot Language");
}

}  // namespace

CLanguageSelectDlg::CLanguageSelectDlg(int languageId, CElectionDoc* document, QWidget* parent)
    : QDialog(parent), m_languageId(languageId), m_document(document) {
    Template180().Build(this);
    m_list = qobject_cast<QListWidget*>(GetDlgItem(this, IDC_LANGUAGES));
    // A row's index must equal its insertion order, because OnInitDialog works out the row to
    // select while it is still adding rows.
    m_list->setSortingEnabled(false);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(this, IDOK)))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CLanguageSelectDlg::OnInitDialog() {
    try {
        if (!m_document || !m_document->GetDatabase())
            ThrowInternalError();
        m_list->clear();
        CLanguagesSet languages(m_document->GetDatabase());
        languages.Open();
        int selected = 0;
        for (; !languages.IsEOF(); languages.MoveNext()) {
            auto* item = new QListWidgetItem(AnsiToQString(languages.m_Description), m_list);
            // The id travels with its row, so OnOK can read it back without going to the table
            // again.
            item->setData(Qt::UserRole, int(languages.m_LanguageID));
            // The item just added is the last row: at the third language the count is 3, so row 2
            // is remembered.
            if (languages.m_LanguageID == m_languageId)
                selected = m_list->count() - 1;
        }
        languages.Close();
        if (m_list->count() > 0)
            m_list->setCurrentRow(selected);
    } catch (const CException& e) {
        const std::string text = "Error initializing ballot select dialog: " + CaughtErrorText(e, 255);
        if (m_document)
            m_document->WriteAudit(text);
        CModalScope modal;
        PlatformMessageBox(text, "Castwell", MB_OK);
    }
}

void CLanguageSelectDlg::OnOK() {
    // With nothing to choose from, OK keeps the language the dialog was given.
    if (QListWidgetItem* item = m_list->currentItem())
        m_languageId = item->data(Qt::UserRole).toInt();
    done(IDOK);
}

int CLanguageSelectDlg::DoModal() {
    OnInitDialog();
    CDialogTemplate::CenterOnScreen(this);
    CModalScope modal;
    // Closing the dialog with Escape makes exec return 0, which is reported as IDCANCEL like every
    // result but IDOK.
    return exec() == IDOK ? IDOK : IDCANCEL;
}
