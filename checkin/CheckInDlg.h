#pragma once
// The check-in station's main window (dialog 102, "Vurododazu Rollwright",
// menu 135): the poll worker picks the voter's levels and party, types the
// voter id and writes the voter's card. It reads the station's settings,
// opens the station's copy of the election, offers the option switches and
// opens the shared reporting, transfer and viewer dialogs.
//
// Settings, under Software\Quorvane\Marvessa (all required): `DefDir` (media
// root), `MainDir` (the election folder is MainDir + "Rollwright/"),
// `SysDir`, `CardComPort` ("COM1".."COM4"), `PrinterComPort`, `PrintReverse`
// (4 bytes). Options under its sub-key "Vurododazu Rollwright", 4-byte
// values 0 or 1: "Allow Challenge" (required), "Allow Audira" (default 0),
// "Allow Magnify" (default 0), "Check History" (required); written back as
// REG_BINARY when the dialog closes.
//
// The worker's name appears in the audit texts right-aligned in 12 columns.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "checkin/VoterInfoDlg.h"

class CElectionDoc;
class CCardRunAudit;
class CCardWaitDlg;
class CVoterHistorySet;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

class CCheckInDlg : public QDialog {
public:
    enum {
        IDD = 102,
        IDR_MENU = 135,
        IDC_LEVEL1_CAPTION = 1000,
        IDC_LEVEL2_CAPTION = 1001,
        IDC_LEVEL3_CAPTION = 1002,
        IDC_LEVEL1 = 1003,
        IDC_LEVEL3 = 1004,
        IDC_LEVEL2 = 1005,
        IDC_CREATE_CARD = 1006,
        IDC_PARTY_CAPTION = 1007,
        IDC_PARTY = 1008,
        IDC_VOTER_ID = 1013,
        IDC_CHALLENGED = 1015,
        IDC_ELECTION = 1030,
        IDC_VOTE_CENTER = 1031,
        IDC_AUDIRA = 1032,
        IDC_MAGNIFY = 1033,
        ID_ALLOW_CHALLENGE = 32771,
        ID_VERIFY_HISTORY = 32773,
        ID_REPORT = 32775,
        ID_TRANSFER = 32776,
        ID_AUDIT = 32778,
        ID_VIEW_BALLOTS = 32779,
        ID_LOAD_RESULTS = 32780,
        ID_CHALLENGED_VOTERS = 32781,
        ID_ALLOW_AUDIRA = 32783,
        ID_ALLOW_MAGNIFY = 32784,
    };

    // Card Type bits the station writes.
    enum : int { kTypeVoter = 0x01, kTypeChallenged = 0x10, kTypeAudira = 0x20, kTypeMagnify = 0x40 };

    explicit CCheckInDlg(std::string userName, QWidget* parent = nullptr);
    // Writes the options back and closes the election (SaveSettingsAndClose).
    ~CCheckInDlg() override;

    // Reads the settings and opens the election. False when the start failed
    // (its error shown) or the worker cancelled: the dialog then ends with
    // Cancel, and the program with it, and writes nothing into the settings.
    bool OnInitDialog();
    // OnInitDialog, then the dialog runs modally; its result.
    int DoModal();

    // --- How the dialog meets the world (tests replace these) -----------------
    // Called with the document right after it is made, before the election opens.
    std::function<void(CElectionDoc&)> m_setupDocument;
    // Runs the voter information dialog; its result.
    std::function<int(CVoterInfoDlg&)> m_runVoterInfo;

    // --- Settings and options ------------------------------------------------
    void LoadSettings();
    // Writes the options back (only after a start that went through, so that a
    // refused start leaves the settings file as it was) and closes the election.
    void SaveSettingsAndClose();
    void OpenElectionAtStart();

    std::string m_strSystemFolder, m_strMediaRoot, m_strElectionFolder;
    std::string m_strPrinterPort;
    int m_nCardPort = 0;
    bool m_bPrintReverse = true;
    std::uint32_t m_bCheckHistory = 1;
    std::uint32_t m_bAllowChallenge = 1;
    std::uint32_t m_bAllowAudira = 0;
    std::uint32_t m_bAllowMagnify = 0;

    // --- Controls and their values --------------------------------------------
    // Moves the values between the members and the controls; afterwards
    // "Create Card" is enabled exactly when the voter id is not empty.
    void UpdateData(bool saveAndValidate);
    std::string m_strVoterId;
    bool m_bChallenged = false;
    bool m_bAudira = false;
    bool m_bMagnify = false;
    RegistrationRecord m_registration;

    void FillAllCombos();
    void FillLevel1Combo();
    void FillLevel2Combo();
    void FillLevel3Combo();
    void FillPartyCombo();
    void OnSelChangeLevel1();
    void OnSelChangeLevel2();
    void OnSelChangeLevel3();
    void OnChangeVoterId();
    void OnChallengedVoter();

    // --- Menu commands ---------------------------------------------------------
    void OnAllowChallenge();
    void OnAllowAudira();
    void OnAllowMagnify();
    void OnVerifyHistory();
    void OnLoadResults();
    // Runs a shared dialog's command; false when it is not available.
    bool OnSharedDialog(int commandId);
    // Sets the check marks and enabled states of the Options menu.
    void UpdateMenu();
    bool IsCommandEnabled(int commandId) const;

    // --- Card run ----------------------------------------------------------------
    void OnCreateCard();

    // The entries a card run writes: the selections of the four boxes.
    struct CardChoice {
        int party, level1, level2, level3;
    };
    // Settles every box whose shown text is not its selection, then reads
    // the selections. Throws, with the worker's message, when a text names no
    // entry or several, when a typed text changed the lists below it (the
    // worker checks them first), or when the choice cannot take a card.
    CardChoice ReadCardChoice();
    // Why the current selection cannot take a card (no precinct, no party
    // ballot), in the worker's words; empty when it can.
    std::string ReasonNoCard() const;

    // Runs a command as the platform's command handler does: a failure's text
    // is shown in an error box and the dialog stays.
    void RunCommand(const std::function<void()>& command);

    CElectionDoc* GetDocument() const { return m_pDoc.get(); }
    const std::string& GetUserName() const { return m_strUserName; }
    QWidget* Control(int id) const;
    QComboBox* Combo(int id) const;
    // The item data of a box's selection (the level or party id); -1 when
    // nothing is selected.
    int SelectedId(int comboId) const;
    QMenu* OptionsMenu() const { return m_optionsMenu; }

    // Audit texts with the user name.
    std::string UserText(const std::string& before, const std::string& after) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void CentreControls();
    void ShowOptionBoxes();
    void ResetVoterIdForUntick();

    // A closed primary: the worker chooses the voter's party ballot here.
    bool IsPartyChosenHere() const;
    void SettleTypedEntry(int comboId, void (CCheckInDlg::*onSelChange)());
    // The Level1 box: a name typed there is settled by the station, not by
    // the box, as the worker leaves the box or presses Return.
    void WatchTypedLevel1();
    bool OnLevel1Event(QEvent* event);
    void SettleTypedLevel1();

    // Parts of the card run.
    // Writes the card record and a challenged voter's registration block;
    // false (the worker told) when the card could not be written.
    bool WriteVotersCard(const std::string& cardId, const CardChoice& choice, CCardRunAudit& audit);
    // The voter-history row and audit entries of a written card; the row's
    // failure, empty when it was stored or none was due.
    std::string RecordWrittenCard(const std::string& cardId, const CardChoice& choice, CVoterHistorySet* history,
                                  bool alreadyRecorded, CCardRunAudit& audit);
    void WaitForRemoval();
    void CloseCardRun(CCardWaitDlg& box);

    std::string m_strUserName;
    std::unique_ptr<CElectionDoc> m_pDoc;
    std::int32_t m_hReader = 0;
    bool m_bSaved = false;
    bool m_bStarted = false;  // OnInitDialog went through
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_optionsMenu = nullptr;
};
