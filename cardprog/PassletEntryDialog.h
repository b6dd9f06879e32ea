#pragma once
// The card entry dialog (dialog 131, "Passlet Entry"), where a voter's card is
// made. The worker confirms or types the precinct and the party, choosing
// from lists that narrow to the keys starting with the typed text, ticks
// "Visually Impaired Voter" for the audio ballot and presses "Create Card".
//
// A card run is synchronous on the window thread, with the card-wait box
// telling the worker what to do: wait for a card, ask before writing over a
// card that is neither blank nor a voter's, open "Audit.txt", write the card,
// append its audit line, and wait until the card is taken out. Whatever ends
// the run, a card left in the reader is ejected and the box goes away. A
// dialog opened for a registration file makes one card and closes; in repeat
// (manual) mode it empties itself for the next card.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class CPassforgeDlg;
class CCardWaitDlg;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CPassletEntryDialog : public QDialog {
public:
    enum {
        IDD = 131,
        IDC_CREATE_CARD = 1000,
        IDC_VISUALLY_IMPAIRED = 1004,
        IDC_PRECINCT = 1021,
        IDC_PRECINCT_LIST = 1022,
        IDC_PARTY = 1023,
        IDC_PARTY_LIST = 1024,
    };

    explicit CPassletEntryDialog(CPassforgeDlg* owner);

    // The precinct key is key when the precinct map holds it, else secondKey.
    // Runs the dialog modally and returns its result.
    int Run(const std::string& key, const std::string& secondKey, const std::string& partyKey,
            bool repeat);

    void OnInitDialog();
    void OnChangePrecinct();
    void OnChangeParty();
    void OnSelchangePrecinctList();
    void OnSelchangePartyList();
    void OnCreateCard();
    void UpdateCreateCardButton();

    const std::string& PrecinctKey() const { return m_precinctKey; }
    // Whether a card run of this dialog wrote a voter's card.
    bool CardWritten() const { return m_cardWritten; }
    const std::string& PartyKey() const { return m_partyKey; }

private:
    // Runs one card, closing steps included; an exception leaves the dialog
    // as it is for the caller to eject the card and report.
    void CreateCard(CCardWaitDlg& box);
    void EjectIfCardIn(CCardWaitDlg& box);
    void ResetForNextCard();
    // Fills the list with the lines whose key starts with the edit's text;
    // returns the one key when exactly one line is listed.
    template <typename Record>
    std::string Filter(QLineEdit* edit, QListWidget* list, const std::vector<const Record*>& records);

    CPassforgeDlg* m_owner;
    bool m_repeat = false;
    bool m_cardWritten = false;
    std::string m_precinctKey;
    std::string m_partyKey;

    QLineEdit* m_precinctEdit;
    QListWidget* m_precinctList;
    QLineEdit* m_partyEdit;
    QListWidget* m_partyList;
    QCheckBox* m_visuallyImpaired;
    QPushButton* m_createCard;
};
