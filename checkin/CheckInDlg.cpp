/*
 * Builds and runs the check-in dialog. DoModal has OnInitDialog load the settings, open the
 * election and fill the boxes before the window shows. Choices run downward: a new Level1 refills
 * Level2, then Level3, then the party box, as each list is queried by the ids above it. Handlers
 * that work on several values copy the controls into members with UpdateData(true), change them
 * and copy them back with UpdateData(false). Commands run inside RunCommand, which turns an
 * exception into a message box. SaveSettingsAndClose, called by the destructor, stores the options
 * and closes the election.
 */
#include "checkin/CheckInDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

#include "checkin/AnsiEdit.h"
#include "checkin/LoadResultsDlg.h"
#include "checkin/SharedDialogs.h"
#include "election/AffiliationRecSet.h"
#include "election/BallotBoundariesSet.h"
#include "election/ElectionInfo.h"
#include "election/Level1Set.h"
#include "election/Level2Set.h"
#include "election/Level3Set.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"
#include "platform/MessageBox.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/RtfReader.h"

namespace {

const char kSystemKey[] = "Software\\Quorvane\\Marvessa";
const char kOptionsKey[] = "Software\\Quorvane\\Marvessa\\Vurododazu Rollwright";
const char kCaption[] = "Vurododazu Rollwright";

// Dialog 102 as designed; OnInitDialog centres it on the whole screen.
const CDialogTemplate& CheckInTemplate() {
    using Kind = CDialogTemplate::Kind;
    // Built at the first use and shared by later dialogs. The empty texts are filled from the
    // election by OpenElectionAtStart and FillPartyCombo.
    static const CDialogTemplate dialog(
        320, 230, "MS Sans Serif", 8,
        {{CCheckInDlg::IDC_ELECTION, Kind::CenteredText, "", 10, 6, 300, 10},
         {CCheckInDlg::IDC_VOTE_CENTER, Kind::CenteredText, "", 10, 18, 300, 10},
         {CCheckInDlg::IDC_LEVEL1_CAPTION, Kind::Text, "", 20, 42, 90, 9},
         {CCheckInDlg::IDC_LEVEL1, Kind::ComboBox, "", 115, 40, 180, 14},
         {CCheckInDlg::IDC_LEVEL2_CAPTION, Kind::Text, "", 20, 60, 90, 9},
         {CCheckInDlg::IDC_LEVEL2, Kind::ComboBox, "", 115, 58, 180, 14},
         {CCheckInDlg::IDC_LEVEL3_CAPTION, Kind::Text, "", 20, 78, 90, 9},
         {CCheckInDlg::IDC_LEVEL3, Kind::ComboBox, "", 115, 76, 180, 14},
         {CCheckInDlg::IDC_PARTY_CAPTION, Kind::Text, "", 20, 96, 90, 9},
         {CCheckInDlg::IDC_PARTY, Kind::ComboBox, "", 115, 94, 180, 14},
         {-1, Kind::Text, "Voter ID", 20, 118, 90, 9},
         {CCheckInDlg::IDC_VOTER_ID, Kind::Edit, "", 115, 116, 100, 14},
         {CCheckInDlg::IDC_CHALLENGED, Kind::CheckBox, "Challenged Voter", 115, 136, 100, 12},
         {CCheckInDlg::IDC_AUDIRA, Kind::CheckBox, "Audira Voter", 115, 150, 100, 12},
         {CCheckInDlg::IDC_MAGNIFY, Kind::CheckBox, "Magnify Text", 115, 164, 100, 12},
         {CCheckInDlg::IDC_CREATE_CARD, Kind::DefPushButton, "Create Card", 230, 134, 65, 18},
         {IDOK, Kind::PushButton, "Exit", 230, 158, 65, 18},
         {CCheckInDlg::ID_LOAD_RESULTS, Kind::PushButton, "Load Results", 20, 200, 80, 16},
         {CCheckInDlg::ID_REPORT, Kind::PushButton, "Print Report", 120, 200, 80, 16},
         {CCheckInDlg::ID_TRANSFER, Kind::PushButton, "Send Results", 220, 200, 80, 16}},
        true, kCaption);
    return dialog;
}

// Combo boxes of the original platform sort their entries without regard to case.
void AddSorted(QComboBox* combo, const std::string& name, int data) {
    const QString text = AnsiToQString(name);
    int at = 0;
    // Going past equal names keeps those that differ only in case in the order they were added:
    // "b", "A", "a" ends as A, a, b.
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    combo->insertItem(at, text, data);
}

// The election's texts may be rich text; a caption shows their words.
QString CaptionText(const std::string& text) {
    // rfind from position 0 is a test for the beginning of the text. In the parsed case
    // simplified() later turns line breaks into single spaces, so the caption is one line.
    if (text.rfind("{\\rtf", 0) != 0)
        return AnsiToQString(text);
    QTextDocument document;
    CRtfReader(RtfReadOptions{}).Read(text, document);
    return document.toPlainText().simplified();
}

// A level box's caption: the election's name for the level, or, where the
// host gave none (Build Election stores none), the level's own word.
QString LevelCaption(const std::string& name, const char* word) {
    // The test is on the converted text, so rich text without any words counts as no name too.
    const QString caption = CaptionText(name);
    return caption.isEmpty() ? QString::fromLatin1(word) : caption;
}

// Stores four bytes, lowest first, whatever the machine's own byte order: 1 becomes 01 00 00 00.
void WriteOption(CRegistryKey& key, const char* name, std::uint32_t value) {
    std::vector<std::uint8_t> bytes(4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    key.SetBinaryValue(name, bytes);
}

// value changes only after a successful read, so an option that is absent and not required keeps
// what the member held.
bool ReadOption(CRegistryKey& key, const char* name, std::uint32_t& value, bool required) {
    DWORD read = value;
    if (!key.QueryDWORD(name, read, required))
        return false;
    value = read;
    return true;
}

// File and folder names can then be appended directly: "/data" and "/data/" both give "/data/".
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

// BuildMenu moves the controls that BuildControls made, so it comes second. Settings and election
// wait for DoModal.
CCheckInDlg::CCheckInDlg(std::string userName, QWidget* parent) : QDialog(parent), m_strUserName(std::move(userName)) {
    BuildControls();
    BuildMenu();
    // OnChallengedVoter runs its dialog through this function, so a replacement can answer IDOK or
    // IDCANCEL without showing a window.
    m_runVoterInfo = [](CVoterInfoDlg& dialog) { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; };
}

// SaveSettingsAndClose works only once, so after an earlier call this one does nothing.
CCheckInDlg::~CCheckInDlg() {
    SaveSettingsAndClose();
}

void CCheckInDlg::BuildControls() {
    CheckInTemplate().Build(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The same 12 to which UpdateData cuts the voter ID.
    MakeAnsiEdit(static_cast<QLineEdit*>(Control(IDC_VOTER_ID)), 12);
    // Level 1 is a drop-down with an edit; the others are drop-down lists.
    Combo(IDC_LEVEL1)->setEditable(true);
    // A typed name must not become an entry, as it would carry no id for the queries.
    Combo(IDC_LEVEL1)->setInsertPolicy(QComboBox::NoInsert);
    // Has to follow setEditable, which creates the line edit that is watched.
    WatchTypedLevel1();

    // activated comes from the worker's choice and not from setCurrentIndex. The fill functions
    // can therefore select entries without setting off these handlers, and code that changes a
    // selection must call the handler itself.
    connect(Combo(IDC_LEVEL1), &QComboBox::activated, this, [this] { RunCommand([this] { OnSelChangeLevel1(); }); });
    connect(Combo(IDC_LEVEL2), &QComboBox::activated, this, [this] { RunCommand([this] { OnSelChangeLevel2(); }); });
    connect(Combo(IDC_LEVEL3), &QComboBox::activated, this, [this] { RunCommand([this] { OnSelChangeLevel3(); }); });
    connect(static_cast<QLineEdit*>(Control(IDC_VOTER_ID)), &QLineEdit::textEdited, this, [this] { OnChangeVoterId(); });
    connect(static_cast<QCheckBox*>(Control(IDC_CHALLENGED)), &QCheckBox::clicked, this,
            [this] { RunCommand([this] { OnChallengedVoter(); }); });
    connect(static_cast<QPushButton*>(Control(IDC_CREATE_CARD)), &QPushButton::clicked, this,
            [this] { RunCommand([this] { OnCreateCard(); }); });
    connect(static_cast<QPushButton*>(Control(IDOK)), &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(Control(ID_LOAD_RESULTS)), &QPushButton::clicked, this,
            [this] { RunCommand([this] { OnLoadResults(); }); });
    for (int id : {ID_REPORT, ID_TRANSFER}) {
        auto* button = static_cast<QPushButton*>(Control(id));
        // Decided once, here; the menu entries for the same dialogs are checked again whenever the
        // menu opens.
        button->setEnabled(static_cast<bool>(FindSharedDialog(id)));
        connect(button, &QPushButton::clicked, this, [this, id] { RunCommand([this, id] { OnSharedDialog(id); }); });
    }
}

void CCheckInDlg::BuildMenu() {
    m_menuBar = new QMenuBar(this);
    m_optionsMenu = m_menuBar->addMenu(QStringLiteral("Options"));
    struct Item {
        int id;
        const char* text;
        void (CCheckInDlg::*handler)();
    };
    const Item options[] = {{ID_ALLOW_CHALLENGE, "Allow &Challenge", &CCheckInDlg::OnAllowChallenge},
                            {ID_ALLOW_AUDIRA, "Allow Audira", &CCheckInDlg::OnAllowAudira},
                            {ID_ALLOW_MAGNIFY, "Allow Magnify", &CCheckInDlg::OnAllowMagnify},
                            {ID_VERIFY_HISTORY, "Verify &History", &CCheckInDlg::OnVerifyHistory}};
    for (const Item& item : options) {
        QAction* action = m_optionsMenu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        // A click flips the tick by itself, but the members decide: UpdateMenu sets the ticks from
        // them at the next opening.
        action->setCheckable(true);
        // The lambda outlives this function and its table, so it holds its own copy of the
        // handler.
        auto handler = item.handler;
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    }
    m_optionsMenu->addSeparator();
    const std::pair<int, const char*> shared[] = {{ID_REPORT, "&Report..."},     {ID_TRANSFER, "&Transfer..."},
                                                  {ID_AUDIT, "Audit"},           {ID_VIEW_BALLOTS, "View Ballots"},
                                                  {ID_CHALLENGED_VOTERS, "Challenged Voters"}};
    for (const auto& [id, text] : shared) {
        QAction* action = m_optionsMenu->addAction(QString::fromLatin1(text));
        action->setData(id);
        // Before C++20 a lambda cannot capture a structured binding, hence the plain copy.
        const int command = id;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand([this, command] { OnSharedDialog(command); }); });
    }
    QAction* load = m_optionsMenu->addAction(QStringLiteral("Load Results"));
    load->setData(static_cast<int>(ID_LOAD_RESULTS));
    connect(load, &QAction::triggered, this, [this] { RunCommand([this] { OnLoadResults(); }); });
    // A dialog gets no command-update pass of its own: run it when the pop-up opens.
    connect(m_optionsMenu, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });
    UpdateMenu();
    // The menu bar takes the top of the window, as a dialog's menu does.
    const int menuHeight = m_menuBar->sizeHint().height();
    // The controls move down by the bar's height and the window grows by as much, so the layout
    // below the bar stays as designed. The move starts from the current positions, so a second run
    // would shift them again.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_menuBar)
            child->move(child->pos() + QPoint(0, menuHeight));
    }
    setFixedSize(width(), height() + menuHeight);
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
}

void CCheckInDlg::UpdateMenu() {
    for (QAction* action : m_optionsMenu->actions()) {
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        action->setEnabled(IsCommandEnabled(id));
        // setChecked emits toggled but not triggered, so updating the ticks does not run the
        // option handlers.
        switch (id) {
        case ID_ALLOW_CHALLENGE: action->setChecked(m_bAllowChallenge != 0); break;
        case ID_ALLOW_AUDIRA: action->setChecked(m_bAllowAudira != 0); break;
        case ID_ALLOW_MAGNIFY: action->setChecked(m_bAllowMagnify != 0); break;
        case ID_VERIFY_HISTORY: action->setChecked(m_bCheckHistory != 0); break;
        default: break;
        }
    }
}

// The shared commands need a runner from FindSharedDialog. An id without a case counts as enabled,
// so a new entry needs one only if it can be unavailable.
bool CCheckInDlg::IsCommandEnabled(int commandId) const {
    switch (commandId) {
    case ID_REPORT:
    case ID_TRANSFER:
    case ID_AUDIT:
    case ID_VIEW_BALLOTS:
    case ID_CHALLENGED_VOTERS:
        return static_cast<bool>(FindSharedDialog(commandId));
    default:
        return true;
    }
}

bool CCheckInDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut || type == QEvent::KeyPress) {
        QComboBox* level1 = Combo(IDC_LEVEL1);
        // The filter sits on both the box and its line edit, as either can receive these events.
        // True swallows the event, which OnLevel1Event asks for only after handling Return; a loss
        // of focus still reaches Qt.
        if ((watched == level1 || watched == level1->lineEdit()) && OnLevel1Event(event))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* CCheckInDlg::Control(int id) const {
    return GetDlgItem(const_cast<CCheckInDlg*>(this), id);
}

QComboBox* CCheckInDlg::Combo(int id) const {
    // The cast is unchecked and relies on the kind given in CheckInTemplate, as do the casts of
    // Control's results elsewhere. Changing a control's kind there means changing its casts.
    return static_cast<QComboBox*>(Control(id));
}

// -1 has two meanings: nothing is selected, or the selection is the "Default" entry that
// FinishLevelCombo puts in an empty level.
int CCheckInDlg::SelectedId(int comboId) const {
    const QComboBox* combo = Combo(comboId);
    return combo->currentIndex() < 0 ? -1 : combo->itemData(combo->currentIndex()).toInt();
}

// Qt does not support exceptions that leave a slot, so they end here. What the command did before
// it threw stays done.
void CCheckInDlg::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const CException& e) {
        PlatformMessageBox(e.GetMessage(), kCaption, MB_OK | MB_ICONERROR);
    } catch (...) {
        PlatformMessageBox("Unknown error.", kCaption, MB_OK | MB_ICONERROR);
    }
}

// Pads the name on the left to 12 characters: "admin" gets seven spaces, and a longer name is kept
// whole.
std::string CCheckInDlg::UserText(const std::string& before, const std::string& after) const {
    std::string name = m_strUserName;
    if (name.size() < 12)
        name.insert(0, 12 - name.size(), ' ');
    return before + name + after;
}

// --- Start -------------------------------------------------------------------

int CCheckInDlg::DoModal() {
    // Preparing before exec lets a failed start end without the window ever showing; the caller
    // just gets Rejected.
    if (!OnInitDialog())
        return QDialog::Rejected;
    return exec();
}

bool CCheckInDlg::OnInitDialog() {
    try {
        CentreControls();
        // Has to come before the option boxes, the voter ID and the election, which all use the
        // values it loads.
        LoadSettings();
        Control(IDC_CREATE_CARD)->setEnabled(false);
        // Hidden until the fill functions show the ones this election needs.
        for (int id : {IDC_LEVEL1, IDC_LEVEL2, IDC_LEVEL3, IDC_PARTY})
            Control(id)->hide();
        ShowOptionBoxes();
        // Without the history check no ID is asked for. The fixed text keeps the ID from being
        // empty, which would leave Create Card disabled.
        m_strVoterId = m_bCheckHistory ? "" : "Disabled";
        Control(IDC_VOTER_ID)->setEnabled(m_bCheckHistory != 0);
        OpenElectionAtStart();
        // OpenElectionAtStart can return without an election and without throwing, so the outcome
        // is asked for here.
        if (!m_pDoc || !m_pDoc->IsElectionOpen())
            return false;
        UpdateData(false);
        // Set last: SaveSettingsAndClose writes the options only after a complete start.
        m_bStarted = true;
        return true;
    } catch (const CException& e) {
        PlatformMessageBox(e.GetMessage(), kCaption, MB_OK | MB_ICONERROR);
        return false;
    } catch (...) {
        PlatformMessageBox("Unknown error starting Rollwright.", kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
}

void CCheckInDlg::CentreControls() {
    // Taken before setFixedSize, which changes what size() returns.
    const QSize designed = size();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    setFixedSize(area.size());
    move(area.topLeft());
    // The controls move as one block: a design 600 wide on an area of 1920 goes 660 to the right.
    const int dx = (area.width() - designed.width()) / 2;
    const int dy = (area.height() - designed.height()) / 2;
    m_menuBar->setGeometry(0, 0, area.width(), m_menuBar->height());
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_menuBar)
            child->move(child->pos() + QPoint(dx, dy));
    }
}

// Needs the loaded options. Later changes are made by the OnAllow handlers, each for its own box.
void CCheckInDlg::ShowOptionBoxes() {
    const std::pair<int, std::uint32_t> boxes[] = {
        {IDC_CHALLENGED, m_bAllowChallenge}, {IDC_AUDIRA, m_bAllowAudira}, {IDC_MAGNIFY, m_bAllowMagnify}};
    for (const auto& [id, on] : boxes) {
        Control(id)->setEnabled(on != 0);
        Control(id)->setVisible(on != 0);
    }
}

void CCheckInDlg::LoadSettings() {
    {
        // The inner scope ends this key's life before the options key is opened.
        CRegistryKey key(HKEY_LOCAL_MACHINE, kSystemKey, KEY_ALL_ACCESS);
        std::string defDir, mainDir, sysDir, port;
        key.QueryString("DefDir", defDir, true);
        m_strMediaRoot = WithSlash(defDir);
        key.QueryString("MainDir", mainDir, true);
        // A MainDir of "/srv/main" gives "/srv/main/Rollwright/".
        m_strElectionFolder = WithSlash(mainDir) + "Rollwright/";
        key.QueryString("SysDir", sysDir, true);
        m_strSystemFolder = WithSlash(sysDir);
        key.QueryString("CardComPort", port, true);
        static const char* const kPorts[] = {"COM1", "COM2", "COM3", "COM4"};
        // The name must match exactly: "COM3" gives 2, while "com3" or "COM5" leaves -1 and is
        // refused.
        m_nCardPort = -1;
        for (int i = 0; i < 4; ++i) {
            if (port == kPorts[i])
                m_nCardPort = i;
        }
        if (m_nCardPort < 0)
            throw CAPPException("Invalid Card Com Port");
        key.QueryString("PrinterComPort", m_strPrinterPort, true);
        DWORD reverse = 1;
        key.QueryDWORD("PrintReverse", reverse, true);
        m_bPrintReverse = reverse != 0;
    }
    CRegistryKey options(HKEY_LOCAL_MACHINE, kOptionsKey, KEY_ALL_ACCESS);
    ReadOption(options, "Allow Challenge", m_bAllowChallenge, true);
    ReadOption(options, "Allow Audira", m_bAllowAudira, false);
    ReadOption(options, "Allow Magnify", m_bAllowMagnify, false);
    ReadOption(options, "Check History", m_bCheckHistory, true);
}

void CCheckInDlg::SaveSettingsAndClose() {
    if (m_bSaved)
        return;
    // Set before the work, so a call made while the message box at the end is open does nothing.
    m_bSaved = true;
    // An exception that leaves a destructor ends the program, so a CException is kept as text and
    // shown once the closing is done.
    std::string failure;
    // A refused start leaves the settings file as it was.
    if (m_bStarted) {
        try {
            // The sub-key is made when missing, so the first exit creates the options.
            HKEY created = nullptr;
            // RegCreateKeyEx also opens a key that exists, so this succeeds on later exits too.
            // The handle is not needed, as the values go through CRegistryKey.
            if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kOptionsKey, KEY_ALL_ACCESS, &created) == ERROR_SUCCESS)
                RegCloseKey(created);
            CRegistryKey options(HKEY_LOCAL_MACHINE, kOptionsKey, KEY_ALL_ACCESS);
            WriteOption(options, "Allow Challenge", m_bAllowChallenge);
            WriteOption(options, "Allow Audira", m_bAllowAudira);
            WriteOption(options, "Allow Magnify", m_bAllowMagnify);
            WriteOption(options, "Check History", m_bCheckHistory);
        } catch (const CException& e) {
            failure = e.GetMessage();
        }
    }
    // The election is closed whatever became of the options.
    if (m_pDoc) {
        try {
            // Has to come before CloseElection, while the election's audit log can still take it.
            m_pDoc->WriteAudit("Terminating Vurododazu Rollwright application.");
            m_pDoc->CloseElection();
        } catch (const CException& e) {
            // When the options failed as well, theirs is the message shown.
            if (failure.empty())
                failure = e.GetMessage();
        }
        m_pDoc.reset();
    }
    if (!failure.empty())
        PlatformMessageBox(failure, kCaption, MB_OK | MB_ICONERROR);
}

void CCheckInDlg::OpenElectionAtStart() {
    m_pDoc = std::make_unique<CElectionDoc>(m_strSystemFolder, m_strMediaRoot, m_strElectionFolder);
    // Runs before the election is opened, so it can still influence the opening.
    if (m_setupDocument)
        m_setupDocument(*m_pDoc);
    // On zero the captions and boxes stay unfilled, and OnInitDialog refuses the start.
    if (m_pDoc->OpenCheckInElection() == 0)
        return;
    const CElectionInfo* info = m_pDoc->GetElectionInfo();
    static_cast<QLabel*>(Control(IDC_ELECTION))->setText(CaptionText(info->GetDescription()));
    static_cast<QLabel*>(Control(IDC_VOTE_CENTER))->setText(CaptionText(info->GetVoteCenterLabel()));
    static_cast<QLabel*>(Control(IDC_LEVEL1_CAPTION))->setText(LevelCaption(info->GetLevel1Name(), "Precinct"));
    static_cast<QLabel*>(Control(IDC_LEVEL2_CAPTION))->setText(LevelCaption(info->GetLevel2Name(), "Split"));
    static_cast<QLabel*>(Control(IDC_LEVEL3_CAPTION))->setText(LevelCaption(info->GetLevel3Name(), "Block"));
    // Reads the document's database, so it has to follow the opening.
    FillAllCombos();
    UpdateData(false);
    m_pDoc->WriteAudit("Started Rollwright");
}

// --- Controls ------------------------------------------------------------------

void CCheckInDlg::UpdateData(bool saveAndValidate) {
    auto* voterId = static_cast<QLineEdit*>(Control(IDC_VOTER_ID));
    auto* challenged = static_cast<QCheckBox*>(Control(IDC_CHALLENGED));
    auto* audira = static_cast<QCheckBox*>(Control(IDC_AUDIRA));
    auto* magnify = static_cast<QCheckBox*>(Control(IDC_MAGNIFY));
    if (saveAndValidate) {
        // The text is one byte to a character, so the cut cannot split one.
        m_strVoterId = AnsiText(voterId).substr(0, 12);
        m_bChallenged = challenged->isChecked();
        m_bAudira = audira->isChecked();
        m_bMagnify = magnify->isChecked();
    } else {
        SetAnsiText(voterId, m_strVoterId);
        challenged->setChecked(m_bChallenged);
        audira->setChecked(m_bAudira);
        magnify->setChecked(m_bMagnify);
    }
    // Both directions end here, because text set from code emits no textEdited and OnChangeVoterId
    // would not run.
    Control(IDC_CREATE_CARD)->setEnabled(!m_strVoterId.empty());
}

void CCheckInDlg::OnChangeVoterId() {
    // Looks at the edit itself: m_strVoterId does not follow the typing until the next
    // UpdateData(true).
    Control(IDC_CREATE_CARD)->setEnabled(!static_cast<QLineEdit*>(Control(IDC_VOTER_ID))->text().isEmpty());
}

void CCheckInDlg::FillLevel1Combo() {
    QComboBox* combo = Combo(IDC_LEVEL1);
    combo->clear();
    CLevel1Set levels(m_pDoc->GetDatabase());
    // AddSorted orders the entries by name, so the sequence decides only between names that are
    // equal apart from case.
    levels.m_strSort = "[Sequence]";
    levels.Open();
    for (; !levels.IsEOF(); levels.MoveNext())
        AddSorted(combo, levels.m_Name, levels.m_Level1ID);
    levels.Close();
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    // A single Level1 is still shown, but disabled; FinishLevelCombo hides the lower levels in
    // that case.
    combo->setEnabled(combo->count() > 1);
    combo->show();
    Control(IDC_LEVEL1_CAPTION)->show();
}

namespace {

// Levels 2 and 3 show only when there is a choice to make.
void FinishLevelCombo(QComboBox* combo, QWidget* caption) {
    // Gives the box a selection even when the level has no records. Its id of -1 tells the queries
    // below that the path ends here.
    if (combo->count() == 0)
        combo->addItem(QStringLiteral("Default"), -1);
    combo->setCurrentIndex(0);
    const bool choice = combo->count() > 1;
    combo->setEnabled(choice);
    combo->setVisible(choice);
    caption->setVisible(choice);
}

}  // namespace

void CCheckInDlg::FillLevel2Combo() {
    QComboBox* combo = Combo(IDC_LEVEL2);
    QComboBox* level1 = Combo(IDC_LEVEL1);
    // An election without Level1 records stops here, and the start of the dialog with it.
    if (level1->currentIndex() < 0)
        ThrowInternalError();
    combo->clear();
    const int level1Id = SelectedId(IDC_LEVEL1);
    if (level1Id != -1) {
        CLevel2Set levels(m_pDoc->GetDatabase());
        levels.m_strSort = "[Sequence]";
        levels.OpenForLevel(level1Id, -1);
        for (; !levels.IsEOF(); levels.MoveNext())
            AddSorted(combo, levels.m_Name, levels.m_Level2ID);
        levels.Close();
    }
    FinishLevelCombo(combo, Control(IDC_LEVEL2_CAPTION));
}

void CCheckInDlg::FillLevel3Combo() {
    QComboBox* combo = Combo(IDC_LEVEL3);
    QComboBox* level1 = Combo(IDC_LEVEL1);
    QComboBox* level2 = Combo(IDC_LEVEL2);
    if (level1->currentIndex() < 0 || level2->currentIndex() < 0)
        ThrowInternalError();
    combo->clear();
    const int level1Id = SelectedId(IDC_LEVEL1);
    const int level2Id = SelectedId(IDC_LEVEL2);
    // A Level2 of -1 has no records below it, so the query is skipped and Level3 becomes "Default"
    // as well.
    if (level1Id != -1 && level2Id != -1) {
        CLevel3Set levels(m_pDoc->GetDatabase());
        levels.m_strSort = "[Sequence]";
        levels.OpenForLevel(level1Id, level2Id, -1);
        for (; !levels.IsEOF(); levels.MoveNext())
            AddSorted(combo, levels.m_Name, levels.m_Level3ID);
        levels.Close();
    }
    FinishLevelCombo(combo, Control(IDC_LEVEL3_CAPTION));
}

void CCheckInDlg::FillPartyCombo() {
    QComboBox* combo = Combo(IDC_PARTY);
    auto* caption = static_cast<QLabel*>(Control(IDC_PARTY_CAPTION));
    // Such an election gets no party entries, so SelectedId(IDC_PARTY) gives -1 for the card.
    if (!IsPartyChosenHere()) {
        combo->hide();
        caption->setText(QString());
        return;
    }
    caption->setText(QStringLiteral("Party"));
    caption->show();
    combo->show();
    // Read before clear(), so a party already chosen can be found again after a change of level.
    const QString remembered = combo->currentText();
    combo->clear();
    const int levelIds[] = {IDC_LEVEL1, IDC_LEVEL2, IDC_LEVEL3};
    for (int level : levelIds) {
        if (Combo(level)->currentIndex() < 0)
            ThrowInternalError();
    }
    // The filter stops at the first level without an id.
    CBallotBoundariesSet boundaries(m_pDoc->GetDatabase());
    const char* const columns[] = {"Level1ID = ?", "Level2ID = ?", "Level3ID = ?"};
    // Ids 4, 7 and -1 give the two conditions Level1ID = 4 and Level2ID = 7, with no condition on
    // Level3.
    for (int i = 0; i < 3; ++i) {
        const int id = SelectedId(levelIds[i]);
        if (id == -1)
            break;
        boundaries.AndJoinFilter(columns[i], {CDaoValue(static_cast<std::int64_t>(id))});
    }
    boundaries.Open();
    for (; !boundaries.IsEOF(); boundaries.MoveNext()) {
        CAffiliationRecSet party(m_pDoc->GetDatabase());
        party.AndJoinFilter("GPEntityID = ?", {CDaoValue(static_cast<std::int64_t>(boundaries.m_GPEntityID))});
        party.Open();
        // Each boundary takes its party's name from this record; without one the entry could not
        // be named, so the fill stops.
        if (party.IsEOF())
            ThrowInternalError();
        AddSorted(combo, party.m_Description, boundaries.m_GPEntityID);
        party.Close();
    }
    boundaries.Close();
    int selected = 0;
    if (!remembered.isEmpty()) {
        for (int i = 0; i < combo->count(); ++i) {
            // The list is sorted, so a name comes before longer ones that begin with it and an
            // exact match is found first. A party no longer offered leaves the first entry
            // selected.
            if (combo->itemText(i).startsWith(remembered)) {
                selected = i;
                break;
            }
        }
    }
    // An empty list leaves nothing selected, which ReasonNoCard reports as a missing party ballot.
    if (combo->count() > 0)
        combo->setCurrentIndex(selected);
}

// Also called for a typed name, by SettleTypedLevel1 and ReadCardChoice, since their
// setCurrentIndex does not emit activated.
void CCheckInDlg::OnSelChangeLevel1() {
    FillLevel2Combo();
    OnSelChangeLevel2();
}

void CCheckInDlg::OnSelChangeLevel2() {
    FillLevel3Combo();
    OnSelChangeLevel3();
}

// Every change of level ends here, so the party list follows all three levels.
void CCheckInDlg::OnSelChangeLevel3() {
    FillPartyCombo();
}

// Replaces the "Challenge" text set by OnChallengedVoter; an ID typed before the tick is not
// brought back.
void CCheckInDlg::ResetVoterIdForUntick() {
    m_strVoterId = m_bCheckHistory ? "" : "Disabled";
}

void CCheckInDlg::OnChallengedVoter() {
    UpdateData(true);
    if (m_bChallenged) {
        CVoterInfoDlg dialog(this);
        // The tick stands only with registration data behind it: OK copies the data for the card
        // run, anything else takes the tick away and leaves the voter ID as it was.
        if (m_runVoterInfo(dialog) == IDOK) {
            dialog.CopyTo(m_registration);
            m_strVoterId = "Challenge";
        } else {
            m_bChallenged = false;
        }
    } else {
        ResetVoterIdForUntick();
    }
    UpdateData(false);
}

// --- Options ------------------------------------------------------------------

void CCheckInDlg::OnAllowChallenge() {
    // Read first, so that a typed voter ID survives the UpdateData(false) below.
    UpdateData(true);
    m_bAllowChallenge = !m_bAllowChallenge;
    // A tick left in the hidden box would still make the next card a challenged one.
    if (m_bChallenged) {
        m_bChallenged = false;
        ResetVoterIdForUntick();
    }
    Control(IDC_CHALLENGED)->setEnabled(m_bAllowChallenge != 0);
    Control(IDC_CHALLENGED)->setVisible(m_bAllowChallenge != 0);
    UpdateData(false);
    // Comes last: when the entry cannot be written, RunCommand shows the error and the new option
    // stays in force.
    m_pDoc->WriteAudit(m_bAllowChallenge ? UserText("", " enabled challenge voting")
                                         : UserText("", " disabled challenge voting"));
}

void CCheckInDlg::OnAllowAudira() {
    // OnCreateCard reads the box even while it is hidden, so the tick is cleared whichever way the
    // option changes. Only this box is touched, so a typed voter ID stays.
    static_cast<QCheckBox*>(Control(IDC_AUDIRA))->setChecked(false);
    m_bAudira = false;
    m_bAllowAudira = !m_bAllowAudira;
    Control(IDC_AUDIRA)->setEnabled(m_bAllowAudira != 0);
    Control(IDC_AUDIRA)->setVisible(m_bAllowAudira != 0);
}

void CCheckInDlg::OnAllowMagnify() {
    // Cleared for the same reason as the Audira tick: it would otherwise go into the next card's
    // type.
    static_cast<QCheckBox*>(Control(IDC_MAGNIFY))->setChecked(false);
    m_bMagnify = false;
    m_bAllowMagnify = !m_bAllowMagnify;
    Control(IDC_MAGNIFY)->setEnabled(m_bAllowMagnify != 0);
    Control(IDC_MAGNIFY)->setVisible(m_bAllowMagnify != 0);
}

void CCheckInDlg::OnVerifyHistory() {
    UpdateData(true);
    m_bCheckHistory = !m_bCheckHistory;
    // A typed ID is dropped either way. With the check off, "Disabled" is also the ID that an
    // unchallenged voter's card receives.
    m_strVoterId = m_bCheckHistory ? "" : "Disabled";
    Control(IDC_VOTER_ID)->setEnabled(m_bCheckHistory != 0);
    UpdateData(false);
    m_pDoc->WriteAudit(m_bCheckHistory ? UserText("", " enabled voter history check for created cards")
                                       : UserText("", " disabled voter history check for created cards"));
}

void CCheckInDlg::OnLoadResults() {
    // The results dialog borrows the document, which this dialog goes on owning; exec returns only
    // when it is closed.
    CLoadResultsDlg dialog(m_pDoc.get(), this);
    dialog.exec();
}

bool CCheckInDlg::OnSharedDialog(int commandId) {
    SharedDialogRunner run = FindSharedDialog(commandId);
    // Without a runner or a document nothing is shown. The false is for direct callers, as the
    // button and menu connections ignore it.
    if (!run || !m_pDoc)
        return false;
    // The printer port and print order are the ones LoadSettings read at the start.
    run({m_pDoc.get(), this, m_strPrinterPort, m_bPrintReverse});
    return true;
}
