/*
 * Lets a worker pick a precinct and a party and writes them to a card. Run seeds two keys and
 * OnInitDialog puts them into the edits; from then on typing goes through Filter and clicking a
 * row goes through the Selchange handlers, both ending in m_precinctKey or m_partyKey. Those keys
 * are the shared state: UpdateCreateCardButton enables the button from them, and CreateCard looks
 * them up again in the owner's card data.
 */
#include "cardprog/PassletEntryDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <ctime>
#include <vector>

#include "cardlib/client/CardCalls.h"
#include "cardprog/PassforgeDlg.h"
#include "cardprog/PassforgeReport.h"
#include "cardprog/data/CardAuditFile.h"
#include "cardprog/data/VoterCard.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"

namespace {

const CDialogTemplate& EntryTemplate() {
    using Kind = CDialogTemplate::Kind;
    using D = CPassletEntryDialog;
    static const CDialogTemplate dialog(
        300, 170, "MS Sans Serif", 8,
        {{-1, Kind::Text, "&Precinct", 7, 7, 140, 8},
         {D::IDC_PRECINCT, Kind::Edit, "", 7, 17, 140, 12},
         {D::IDC_PRECINCT_LIST, Kind::ListBox, "", 7, 32, 140, 100},
         {-1, Kind::Text, "P&arty", 153, 7, 140, 8},
         {D::IDC_PARTY, Kind::Edit, "", 153, 17, 140, 12},
         {D::IDC_PARTY_LIST, Kind::ListBox, "", 153, 32, 140, 100},
         {D::IDC_VISUALLY_IMPAIRED, Kind::CheckBox, "&Visually Impaired Voter", 7, 138, 140, 10},
         {D::IDC_CREATE_CARD, Kind::DefPushButton, "Create Card", 153, 150, 68, 14},
         {IDCANCEL, Kind::PushButton, "Cancel", 225, 150, 68, 14}},
        true, "Passlet Entry");
    return dialog;
}

// The labels' mnemonics lead to the edit under them.
void SetBuddy(QDialog* dialog, const QString& labelText, QWidget* buddy) {
    // The labels share id -1 in the template, so they are told apart by text. It has to match,
    // ampersand included, or no buddy is set.
    for (QLabel* label : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == labelText)
            label->setBuddy(buddy);
    }
}

}  // namespace

CPassletEntryDialog::CPassletEntryDialog(CPassforgeDlg* owner) : QDialog(owner), m_owner(owner) {
    EntryTemplate().Build(this);
    m_precinctEdit = static_cast<QLineEdit*>(GetDlgItem(this, IDC_PRECINCT));
    m_precinctList = static_cast<QListWidget*>(GetDlgItem(this, IDC_PRECINCT_LIST));
    m_partyEdit = static_cast<QLineEdit*>(GetDlgItem(this, IDC_PARTY));
    m_partyList = static_cast<QListWidget*>(GetDlgItem(this, IDC_PARTY_LIST));
    m_visuallyImpaired = static_cast<QCheckBox*>(GetDlgItem(this, IDC_VISUALLY_IMPAIRED));
    m_createCard = static_cast<QPushButton*>(GetDlgItem(this, IDC_CREATE_CARD));
    // Sorting by line text means a party's row need not equal its index in m_partyList, which is
    // why Filter stores the index in the item.
    m_partyList->setSortingEnabled(true);
    SetBuddy(this, QStringLiteral("&Precinct"), m_precinctEdit);
    SetBuddy(this, QStringLiteral("P&arty"), m_partyEdit);

    connect(m_precinctEdit, &QLineEdit::textChanged, this, [this] { OnChangePrecinct(); });
    connect(m_partyEdit, &QLineEdit::textChanged, this, [this] { OnChangeParty(); });
    connect(m_precinctList, &QListWidget::currentRowChanged, this,
            [this] { OnSelchangePrecinctList(); });
    connect(m_partyList, &QListWidget::currentRowChanged, this, [this] { OnSelchangePartyList(); });
    connect(m_createCard, &QPushButton::clicked, this, [this] { OnCreateCard(); });
    connect(static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)), &QPushButton::clicked, this,
            &QDialog::reject);
}

int CPassletEntryDialog::Run(const std::string& key, const std::string& secondKey,
                             const std::string& partyKey, bool repeat) {
    m_precinctKey = m_owner->CardData().FindPrecinct(key) ? key : secondKey;
    m_partyKey = partyKey;
    m_repeat = repeat;
    OnInitDialog();
    return exec();
}

void CPassletEntryDialog::OnInitDialog() {
    const CCardData& data = m_owner->CardData();
    // The explicit calls below do the filtering. Relying on textChanged would leave the lists
    // unfilled when the new text equals the old, as with an empty key in a fresh dialog, because
    // Qt then emits nothing.
    const QSignalBlocker blockPrecinct(m_precinctEdit);
    const QSignalBlocker blockParty(m_partyEdit);
    m_precinctEdit->setText(AnsiToQString(m_precinctKey));
    // A sole party replaces whatever partyKey Run was given, and its controls are locked. Filter
    // still runs on the text and returns that same key.
    if (data.m_partyList.size() == 1) {
        m_partyKey = data.m_partyList.front()->m_key;
        m_partyEdit->setEnabled(false);
        m_partyList->setEnabled(false);
    }
    m_partyEdit->setText(AnsiToQString(m_partyKey));
    OnChangePrecinct();
    OnChangeParty();
}

template <typename Record>
std::string CPassletEntryDialog::Filter(QLineEdit* edit, QListWidget* list,
                                        const std::vector<const Record*>& records) {
    setUpdatesEnabled(false);
    // Clearing and adding lines can change the current row, which would run the Selchange handler
    // in the middle of the rebuild and set a key from a half-filled list.
    const QSignalBlocker blockList(list);
    const QString typed = edit->text().toLower();
    list->clear();
    std::string onlyKey;
    int listed = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const QString key = AnsiToQString(records[index]->m_key);
        // A key shorter than the typed text is compared whole and does not match; an empty edit
        // matches every key. With keys 12 and 120, typing 12 lists both and returns an empty
        // string, leaving the choice to a click, while typing 120 lists one and returns it.
        if (key.left(typed.size()).toLower() != typed)
            continue;
        auto* line = new QListWidgetItem(key + QStringLiteral(" - ") +
                                         AnsiToQString(records[index]->m_name));
        line->setData(Qt::UserRole, static_cast<qulonglong>(index));
        list->addItem(line);
        onlyKey = records[index]->m_key;
        ++listed;
    }
    if (listed == 0)
        QApplication::beep();
    setUpdatesEnabled(true);
    return listed == 1 ? onlyKey : std::string();
}

void CPassletEntryDialog::OnChangePrecinct() {
    m_precinctKey =
        Filter(m_precinctEdit, m_precinctList, m_owner->CardData().m_precinctList);
    UpdateCreateCardButton();
}

void CPassletEntryDialog::OnChangeParty() {
    m_partyKey = Filter(m_partyEdit, m_partyList, m_owner->CardData().m_partyList);
    UpdateCreateCardButton();
}

void CPassletEntryDialog::OnSelchangePrecinctList() {
    // The stored index refers to m_precinctList as it was when Filter ran, so the card data must
    // not be reloaded while these lines are shown.
    if (QListWidgetItem* line = m_precinctList->currentItem()) {
        const auto index = line->data(Qt::UserRole).toULongLong();
        m_precinctKey = m_owner->CardData().m_precinctList.at(index)->m_key;
        UpdateCreateCardButton();
    }
}

void CPassletEntryDialog::OnSelchangePartyList() {
    if (QListWidgetItem* line = m_partyList->currentItem()) {
        const auto index = line->data(Qt::UserRole).toULongLong();
        m_partyKey = m_owner->CardData().m_partyList.at(index)->m_key;
        UpdateCreateCardButton();
    }
}

void CPassletEntryDialog::UpdateCreateCardButton() {
    const CCardData& data = m_owner->CardData();
    // CreateCard throws the internal error for a key it cannot find, so both must be known before
    // the button can be pressed.
    m_createCard->setEnabled(!m_partyKey.empty() && data.FindParty(m_partyKey) &&
                             !m_precinctKey.empty() && data.FindPrecinct(m_precinctKey));
}

void CPassletEntryDialog::OnCreateCard() {
    try {
        // The box outlives the inner handler, which can still show the removal prompt in it, and
        // is destroyed by unwinding before the outer handler reports the exception.
        CCardWaitDlg box(this);
        try {
            CreateCard(box);
        } catch (...) {
            EjectIfCardIn(box);
            throw;
        }
    } catch (const CException& e) {
        ReportException(e);
    }
}

void CPassletEntryDialog::CreateCard(CCardWaitDlg& box) {
    // Worked out before waiting, so a registration path without a slash fails before the worker is
    // asked for a card.
    const std::string auditPath = CCardAuditFile::PathFor(m_owner->Settings().m_vrDataFile);
    const std::int32_t code = CardAccessCode();
    std::int32_t* slot = m_owner->ReaderSlot();
    if (WaitForWritableCard(box, slot, code, kPassforgeCaption, this)) {
        const CCardData& data = m_owner->CardData();
        const CPrecinctRecord* precinct = data.FindPrecinct(m_precinctKey);
        const CPartyRecord* party = data.FindParty(m_partyKey);
        if (!precinct || !party)
            ThrowInternalError();
        // Opened first: a card is written only when its line can be recorded.
        CCardAuditFile audit;
        audit.Open(auditPath);
        const CVoterCardRecord card = MakeVoterCard(data.m_electionNumber, *precinct, *party,
                                                    m_visuallyImpaired->isChecked());
        // Nonzero is handled as a failed write: no audit line is added, m_cardWritten stays as it
        // was, and the closing steps still run.
        if (CardCalls().SetCardInfo(slot, code, card.m_type, card.m_pin.c_str(), card.m_byAccLevel,
                                    card.m_id, card.m_reserved, card.m_party, card.m_level1,
                                    card.m_level2, card.m_level3) != 0) {
            CardCalls().EjectCard(slot);
            PlatformMessageBox("Programming card failed", kPassforgeCaption, MB_OK);
        } else {
            // Set before the audit line is appended, so CardWritten reports the card even if
            // Append throws.
            m_cardWritten = true;
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            audit.Append(CCardAuditFile::FormatLine(local, *precinct, *party));
            audit.Close();
            box.SetStatus("Processing Complete. Remove the Passlet");
            QApplication::beep();
            CardCalls().EjectCard(slot);
            WaitForCardRemoved(slot);
        }
    }
    // The closing steps.
    EjectIfCardIn(box);
    if (m_repeat)
        ResetForNextCard();
    else
        accept();
}

void CPassletEntryDialog::EjectIfCardIn(CCardWaitDlg& box) {
    std::int32_t* slot = m_owner->ReaderSlot();
    // Zero is taken as a card being present. CreateCard also comes here after its own ejects, so a
    // card still in the reader is asked for once more.
    if (CardCalls().CardStatus(slot) != 0)
        return;
    box.SetStatus("Remove card from reader");
    CardCalls().EjectCard(slot);
    WaitForCardRemoved(slot);
}

void CPassletEntryDialog::ResetForNextCard() {
    m_precinctKey.clear();
    m_partyKey.clear();
    {
        // Blocked for the same reason as in OnInitDialog. The calls after this block refill both
        // lists from empty edits, and a sole party is chosen again because its single line makes
        // Filter return its key.
        const QSignalBlocker blockPrecinct(m_precinctEdit);
        const QSignalBlocker blockParty(m_partyEdit);
        m_precinctEdit->clear();
        m_partyEdit->clear();
    }
    OnChangePrecinct();
    OnChangeParty();
}
