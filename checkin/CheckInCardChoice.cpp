// Which entries a card run writes. The card carries exactly the entries the
// worker saw when pressing Create Card: a box whose shown text is not its
// selection (Level1 is a drop-down with an edit, so a worker can type a name
// there and press Create Card before the selection follows) is settled first,
// and when that changes the lists the worker checks them and presses again.
// A choice that cannot take a card writes none and says why in words.
//
// A press of Create Card takes the focus from the Level1 box before the
// button hears of the press, and Return in the box presses Create Card too:
// the box itself would settle a typed name at that moment, refill the lists
// unseen and leave the press nothing to stop. So the box settles nothing of
// its own; the station settles a typed name when the worker leaves the box
// for anything but Create Card, and leaves it to the card run otherwise.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "checkin/CheckInDlg.h"
#include "election/ElectionInfo.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/qt/AnsiText.h"

namespace {

std::string Quoted(const QString& text) {
    return "\"" + WidgetTextToAnsi(text) + "\"";
}

// What a box's text names among its entries.
struct NamedEntry {
    int index = -1;        // -1: none, or several
    bool several = false;  // more than one entry goes by that name
};

// The entry a box's text names: the selected one when the text is its name
// (a worker who chose one of two names that differ only in case keeps it),
// else the one spelled exactly so, else the one spelled so whatever the case.
NamedEntry EntryNamed(const QComboBox* combo, const QString& text) {
    const int current = combo->currentIndex();
    if (current >= 0 && combo->itemText(current) == text)
        return {current, false};
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        NamedEntry named;
        int matches = 0;
        for (int i = 0; i < combo->count(); ++i) {
            if (QString::compare(combo->itemText(i), text, sensitivity) == 0 && matches++ == 0)
                named.index = i;
        }
        if (matches > 1)
            return {-1, true};
        if (matches == 1)
            return named;
    }
    return {};
}

// Makes the named entry the box's selection, its name the box's text; true
// when the selection changed.
bool SelectEntry(QComboBox* combo, int index) {
    if (index == combo->currentIndex()) {
        combo->setEditText(combo->itemText(index));
        return false;
    }
    combo->setCurrentIndex(index);
    return true;
}

}  // namespace

bool CCheckInDlg::IsPartyChosenHere() const {
    const CElectionInfo* info = m_pDoc ? m_pDoc->GetElectionInfo() : nullptr;
    return info && info->IsPrimary() && !info->IsOpenPrimary();
}

std::string CCheckInDlg::ReasonNoCard() const {
    const QComboBox* level1 = Combo(IDC_LEVEL1);
    const QComboBox* level2 = Combo(IDC_LEVEL2);
    if (SelectedId(IDC_LEVEL2) == -1)
        return Quoted(level1->currentText()) + " has no precincts. Choose the voter's precinct. No card was written.";
    if (IsPartyChosenHere() && Combo(IDC_PARTY)->currentIndex() < 0)
        return "There is no party ballot for " + Quoted(level2->currentText()) +
               ". Choose the voter's precinct again. No card was written.";
    return {};
}

void CCheckInDlg::SettleTypedEntry(int comboId, void (CCheckInDlg::*onSelChange)()) {
    QComboBox* combo = Combo(comboId);
    if (!combo->isEditable())
        return;
    const QString shown = combo->currentText();
    const NamedEntry named = EntryNamed(combo, shown);
    if (named.several)
        throw CAPPException(Quoted(shown) +
                            " matches more than one entry in the list. Choose one from the list. No card was written.");
    if (named.index < 0)
        throw CAPPException(Quoted(shown) + " is not in the list. Choose an entry from the list. No card was written.");
    if (!SelectEntry(combo, named.index))
        return;
    // The lists below now change: the worker looks at them before a card is
    // written from them.
    if (onSelChange)
        (this->*onSelChange)();
    throw CAPPException("The lists now show the choices for " + Quoted(combo->itemText(named.index)) +
                        ". Check them, then press Create Card again. No card was written.");
}

void CCheckInDlg::WatchTypedLevel1() {
    QComboBox* level1 = Combo(IDC_LEVEL1);
    // The box itself picks the first entry of a typed name, whatever its
    // case, whenever editing ends, a press of Create Card included; the
    // station decides instead.
    QObject::disconnect(level1->lineEdit(), &QLineEdit::editingFinished, level1, nullptr);
    level1->installEventFilter(this);
    level1->lineEdit()->installEventFilter(this);
}

bool CCheckInDlg::OnLevel1Event(QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The box's own list or a menu opening is no leaving; the press of
        // Create Card settles the typed name in the card run.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            QApplication::focusWidget() != Control(IDC_CREATE_CARD))
            SettleTypedLevel1();
        return false;
    }
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Return presses the default button, Create Card, when it can be
    // pressed; otherwise it takes the typed name.
    auto* createCard = static_cast<QPushButton*>(Control(IDC_CREATE_CARD));
    if (createCard->isEnabled())
        createCard->click();
    else
        SettleTypedLevel1();
    return true;
}

// The lists follow a typed name while the worker looks on. A text that names
// no entry, or several, stays as typed: Create Card says what to do with it.
void CCheckInDlg::SettleTypedLevel1() {
    QComboBox* level1 = Combo(IDC_LEVEL1);
    const NamedEntry named = EntryNamed(level1, level1->currentText());
    if (named.index >= 0 && SelectEntry(level1, named.index))
        RunCommand([this] { OnSelChangeLevel1(); });
}

CCheckInDlg::CardChoice CCheckInDlg::ReadCardChoice() {
    SettleTypedEntry(IDC_LEVEL1, &CCheckInDlg::OnSelChangeLevel1);
    SettleTypedEntry(IDC_LEVEL2, &CCheckInDlg::OnSelChangeLevel2);
    SettleTypedEntry(IDC_LEVEL3, &CCheckInDlg::OnSelChangeLevel3);
    SettleTypedEntry(IDC_PARTY, nullptr);
    if (SelectedId(IDC_LEVEL1) == -1)
        ThrowInternalError();
    const std::string reason = ReasonNoCard();
    if (!reason.empty())
        throw CAPPException(reason);
    return {SelectedId(IDC_PARTY), SelectedId(IDC_LEVEL1), SelectedId(IDC_LEVEL2),
            SelectedId(IDC_LEVEL3)};
}

void CCheckInDlg::FillAllCombos() {
    FillLevel1Combo();
    // The day starts on the first Level1, in name order, that can take a
    // card; on the first one when none can.
    QComboBox* level1 = Combo(IDC_LEVEL1);
    const int count = level1->count();
    for (int i = 0; i <= count; ++i) {
        const bool lastResort = i == count;
        if (count > 0)
            level1->setCurrentIndex(lastResort ? 0 : i);
        Combo(IDC_PARTY)->clear();  // no party was chosen yet
        FillLevel2Combo();
        FillLevel3Combo();
        FillPartyCombo();
        if (lastResort || ReasonNoCard().empty())
            return;
    }
}
