/*
 * Offers the election's ballots in a sorted list, together with the language to view them in, and
 * keeps the choice in members. DoModal first calls OnInitDialog, which refills the list and resets
 * the language on each opening, and enters the modal loop only if that succeeded. OnOK records the
 * chosen row and ballot id, while OnSelectLanguage changes the language without closing the
 * dialog.
 */
#include "terminal/BallotSelectDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "election/BallotSet.h"
#include "election/ElectionInfo.h"
#include "election/LanguagesSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/IdleDriver.h"
#include "terminal/LanguageSelectDlg.h"

namespace {

using Kind = CDialogTemplate::Kind;

CDialogTemplate Template147() {
    return CDialogTemplate(186, 127, "MS Sans Serif", 14,
                           {
                               {CBallotSelectDlg::IDC_PROMPT, Kind::Text, "Please Select the Ballot to Test", 10, 6, 166, 10},
                               {CBallotSelectDlg::IDC_BALLOTS, Kind::ListBox, "", 10, 18, 102, 84},
                               {CBallotSelectDlg::IDC_LANGUAGE, Kind::Text, "", 10, 106, 166, 10},
                               {IDOK, Kind::DefPushButton, "View Ballot", 118, 18, 60, 16},
                               {CBallotSelectDlg::IDC_SELECT_LANGUAGE, Kind::PushButton, "Select Language", 118, 40, 60, 16},
                               {IDCANCEL, Kind::PushButton, "Done", 118, 86, 60, 16},
                           },
                           false);
}

void ReportUncaught(const std::string& text) {
    CModalScope modal;
    PlatformMessageBox(text, "Castwell", MB_OK);
}

}  // namespace

CBallotSelectDlg::CBallotSelectDlg(CElectionDoc* document, QWidget* parent) : QDialog(parent), m_document(document) {
    Template147().Build(this);
    // m_list and m_language are used without a null check from here on, so the template must keep
    // a list box and a text under these ids.
    m_list = qobject_cast<QListWidget*>(GetDlgItem(this, IDC_BALLOTS));
    m_list->setSortingEnabled(true);
    m_language = qobject_cast<QLabel*>(GetDlgItem(this, IDC_LANGUAGE));
    if (auto* view = qobject_cast<QPushButton*>(GetDlgItem(this, IDOK)))
        QObject::connect(view, &QPushButton::clicked, this, [this] { OnOK(); });
    // The local variable hides the inherited done(), hence the qualified call in the lambda. This
    // way out leaves the recorded row and ballot id as they were.
    if (auto* done = qobject_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)))
        QObject::connect(done, &QPushButton::clicked, this, [this] { QDialog::done(IDCANCEL); });
    if (auto* language = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_SELECT_LANGUAGE))) {
        QObject::connect(language, &QPushButton::clicked, this, [this] {
            // What the dialog does not catch is reported as the platform would.
            try {
                // ShowLanguage throws when the language has no record, and Qt does not support
                // exceptions passing through its signal delivery.
                OnSelectLanguage();
            } catch (const CException& e) {
                ReportUncaught(CaughtErrorText(e, 255));
            }
        });
    }
}

// On false the failure has already been shown, and audited if there is a document, so the caller
// must not run the dialog.
bool CBallotSelectDlg::OnInitDialog() {
    try {
        if (!m_document || !m_document->GetDatabase() || !m_document->GetElectionInfo())
            ThrowInternalError();
        m_list->clear();
        CBallotSet ballots(m_document->GetDatabase());
        ballots.Open();
        for (; !ballots.IsEOF(); ballots.MoveNext()) {
            auto* item = new QListWidgetItem(AnsiToQString(ballots.m_Description));
            // The id travels with the item because sorting separates the row number from the
            // record order.
            item->setData(Qt::UserRole, int(ballots.m_BallotID));
            m_list->addItem(item);
        }
        ballots.Close();
        // The remembered row counts in the sorted list. The range check covers a list that has
        // become shorter: row 4 is not restored when only 3 ballots are left.
        if (m_selectedIndex >= 0 && m_selectedIndex < m_list->count())
            m_list->setCurrentRow(m_selectedIndex);
        m_languageId = m_document->GetElectionInfo()->GetDefaultLanguageId();
        ShowLanguage();
        return true;
    } catch (const CException& e) {
        const std::string text = "Error initializing ballot select dialog: " + CaughtErrorText(e, 255);
        // Tested again because a null document is itself one of the failures that lead here.
        if (m_document)
            m_document->WriteAudit(text);
        ReportUncaught(text);
    } catch (...) {
        const std::string text = "Unknown error initializing ballot select dialog.";
        if (m_document)
            m_document->WriteAudit(text);
        ReportUncaught(text);
    }
    done(IDCANCEL);
    return false;
}

// A language without a record throws. During OnInitDialog that keeps the dialog from opening;
// after a language change the click handler shows the message and the dialog stays open.
void CBallotSelectDlg::ShowLanguage() {
    CLanguagesSet language(m_document->GetDatabase());
    language.OpenForLanguage(m_languageId);
    if (language.IsEOF())
        ThrowInternalError();
    m_language->setText(AnsiToQString("Current Language is " + language.m_Description));
    language.Close();
}

std::string CBallotSelectDlg::LanguageText() const {
    return WidgetTextToAnsi(m_language->text());
}

void CBallotSelectDlg::OnOK() {
    m_selectedIndex = m_list->currentRow();
    if (QListWidgetItem* item = m_list->currentItem())
        m_selectedBallotId = item->data(Qt::UserRole).toInt();
    done(IDOK);
}

void CBallotSelectDlg::OnSelectLanguage() {
    CLanguageSelectDlg languages(m_languageId, m_document, this);
    // Any result but IDOK leaves the current language untouched.
    if (languages.DoModal() != IDOK)
        return;
    m_languageId = languages.m_languageId;
    ShowLanguage();
}

int CBallotSelectDlg::DoModal() {
    if (!OnInitDialog())
        return IDCANCEL;
    CDialogTemplate::CenterOnScreen(this);
    CModalScope modal;
    // Escape and the window's close button end exec with Qt's Rejected (0); folding every result
    // but IDOK into IDCANCEL gives callers just two outcomes.
    return exec() == IDOK ? IDOK : IDCANCEL;
}
