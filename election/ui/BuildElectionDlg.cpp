/*
 * Turns a downloaded election into an election database and a ballot style sheet. Run reads the
 * download into m_data, BuildDatabase and BuildLayout write their results under temporary names in
 * the election folder, and Run renames both at the end. BuildDatabase runs the Setup steps in a
 * fixed order inside one transaction; they share m_database, and some read tables or maps that
 * earlier ones filled. An abort is noticed between steps and unwinds as an exception to Run, which
 * removes the temporary files. A check-in station gets stricter checks, extra colour columns and
 * different counters.
 */
#include "election/ui/BuildElectionDlg.h"
#include "platform/FileCalls.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ballot/RtfRenderer.h"
#include "ballot/style/StyleSheet.h"
#include "election/IssueBoundariesQuery.h"
#include "election/ScreenTextTable.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/AppVersion.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileCopy.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/File.h"
#include "platform/DaoWorkspace.h"
#include "platform/MessageBox.h"
#include "platform/ProtectedData.h"

namespace {

// Yes/No columns hold -1 for true.
constexpr std::int64_t kTrue = -1;
constexpr std::int64_t kFalse = 0;

// Stops a build the operator aborted between two steps.
struct BuildAborted {};

// Values bound to the columns of the template: a value that does not fit its
// column ends the build rather than wrapping.
std::int64_t AsByte(std::int64_t value) {
    if (value < 0 || value > 255)
        ThrowInternalError();
    return value;
}

std::int64_t AsInteger(std::int64_t value) {
    if (value < -32768 || value > 32767)
        ThrowInternalError();
    return value;
}

// Copies the bytes unchanged, without decoding them or stopping at a zero byte.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Tests whether stat succeeds, so a folder of that name also counts as existing, and a path that
// cannot be reached counts as missing.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int ShowBox(const std::string& text) {
    return PlatformMessageBox(text, ProgramProductName(), MB_OK | MB_ICONWARNING);
}

// An empty column of a row.
struct Null {};

// Adds the rows of one table: one prepared statement for all rows of a step,
// the named columns bound per row and every other column left empty.
class CRowWriter {
public:
    // Table and column names go into the statement in brackets because several contain spaces,
    // while the values are bound later. For two columns A and B the text ends in ([A], [B]) VALUES
    // (?, ?).
    CRowWriter(CDaoDatabase& database, const std::string& table, const std::vector<std::string>& columns)
        : m_database(database), m_columnCount(columns.size()) {
        std::string names, markers;
        for (const std::string& column : columns) {
            names += (names.empty() ? "[" : ", [") + column + "]";
            markers += markers.empty() ? "?" : ", ?";
        }
        m_statement = database.Prepare("INSERT INTO [" + table + "] (" + names + ") VALUES (" + markers + ")");
    }
    // The setup steps keep their writers as locals, so the statements are finalized before
    // BuildDatabase commits and closes the database.
    ~CRowWriter() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement a second time.
    CRowWriter(const CRowWriter&) = delete;
    CRowWriter& operator=(const CRowWriter&) = delete;

    // One row: a value for each column, in the order the columns were named.
    template <typename... Values>
    void Add(const Values&... values) {
        // The count has to match exactly because resetting a statement keeps its old bindings. A
        // column left out would silently repeat the value of the row before, through a pointer
        // that may no longer be valid.
        if (sizeof...(values) != m_columnCount)
            ThrowInternalError();
        int index = 0;
        (Bind(++index, values), ...);
        Step();
    }
    // Serves callers whose column list is known only at run time, such as SetupScreenText. SQLite
    // numbers its parameters from 1, hence i + 1.
    void AddValues(const std::vector<CDaoValue>& values) {
        if (values.size() != m_columnCount)
            ThrowInternalError();
        for (std::size_t i = 0; i < values.size(); ++i)
            DaoBindValue(m_database, m_statement, static_cast<int>(i + 1), values[i]);
        Step();
    }

private:
    void Bind(int index, std::int64_t value) { Check(sqlite3_bind_int64(m_statement, index, value)); }
    void Bind(int index, std::int32_t value) { Bind(index, std::int64_t{value}); }
    // SQLITE_STATIC makes SQLite use the caller's memory without copying it. That holds here
    // because Add binds and steps within one call, while the arguments, temporaries included, are
    // still alive.
    void Bind(int index, const std::string& text) {
        Check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    }
    // An empty vector may hand over a null pointer, which SQLite stores as NULL, whereas an empty
    // string is stored as a text of length 0.
    void Bind(int index, const std::vector<std::uint8_t>& bytes) {
        Check(sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_STATIC));
    }
    void Bind(int index, Null) { Check(sqlite3_bind_null(m_statement, index)); }
    void Bind(int index, const std::optional<std::int64_t>& value) {
        if (value)
            Bind(index, *value);
        else
            Bind(index, Null{});
    }
    void Bind(int index, const std::optional<std::string>& value) {
        if (value)
            Bind(index, *value);
        else
            Bind(index, Null{});
    }
    void Check(int rc) {
        if (rc != SQLITE_OK)
            m_database.ThrowEngineError(rc);
    }
    // The result is kept first and the statement reset before the test, so it is ready for the
    // next row and is not left running when the error is thrown.
    void Step() {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE)
            m_database.ThrowEngineError(rc);
    }

    CDaoDatabase& m_database;
    std::size_t m_columnCount;
    sqlite3_stmt* m_statement = nullptr;
};

// The download's texts hold one text per language, in the order of the
// languages; a list that is too short cannot be filled in.
const CDownloadText& TextAt(const CDownloadTextList& texts, std::size_t index) {
    if (index >= texts.size())
        ThrowInternalError();
    return texts[index];
}

// Returns a pointer into the given vector, which stays valid only while that vector is not
// changed, or null when no header has the type. The callers treat null as a normal case and fall
// back to a description or to empty columns.
const CDownloadBallotHeader* FirstHeaderOfType(const std::vector<CDownloadBallotHeader>& headers, std::uint16_t type) {
    for (const CDownloadBallotHeader& header : headers) {
        if (header.Type == type)
            return &header;
    }
    return nullptr;
}

// The issue type, ticket and keep-with-next of a contest by its type.
struct IssueKind {
    // The value for the IssueTypeID column.
    std::int64_t issueType;
    // Left empty, the column becomes NULL; the same goes for keepWithNext.
    std::optional<std::int64_t> ticket;
    std::optional<std::int64_t> keepWithNext;
    // True when the contest is itself the ticket, so SetupIssues also adds Ticket and Ticket Text
    // rows under its issue number.
    bool ownsTicket;
};

// Contest types 3, 5 and 8 become tickets numbered by their own IssueID, while 6 and 9 refer to
// the ticket in LinkedTicket. For other types TicketOrMarker has two meanings: 1 gives issue type
// 1 without a ticket, and another value is taken as a ticket number, so 40 gives issue type 6 with
// ticket 40.
IssueKind KindOf(const CDownloadContest& contest) {
    switch (contest.ContestType) {
    case 3: return {5, std::int64_t{contest.IssueID}, kFalse, true};
    case 5: return {8, std::int64_t{contest.IssueID}, kFalse, true};
    case 8: return {16, std::int64_t{contest.IssueID}, kTrue, true};
    case 6: return {9, std::int64_t{contest.LinkedTicket}, std::nullopt, false};
    case 9: return {17, std::int64_t{contest.LinkedTicket}, std::nullopt, false};
    default:
        if (contest.TicketOrMarker == 1)
            return {1, std::nullopt, std::nullopt, false};
        return {6, std::int64_t{contest.TicketOrMarker}, std::nullopt, false};
    }
}

// The check-in station fills an empty database only.
void RequireEmpty(CDaoDatabase& database, const char* table) {
    // One row is enough to prove the table is not empty, so the query stops there. The statement
    // is finalized before either throw, since nothing else would release it.
    sqlite3_stmt* statement = database.Prepare(std::string("SELECT 1 FROM [") + table + "] LIMIT 1");
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc == SQLITE_ROW)
        ThrowInternalError();
    if (rc != SQLITE_DONE)
        database.ThrowEngineError(rc);
}

// The check-in station needs one text per language of every item.
void RequireLanguages(const CDownloadTextList& texts, std::size_t languages, const char* kind, std::int32_t number,
                      const std::string& name) {
    // Compares counts only; which languages the texts belong to is not looked at. The name is
    // appended outside the fixed buffer, so its length does not matter. Race 12 named Mayor would
    // give "Missing languages for race (12) Mayor".
    if (texts.size() != languages) {
        char prefix[96];
        std::snprintf(prefix, sizeof prefix, "Missing languages for %s (%d) ", kind, static_cast<int>(number));
        throw CAPPException(prefix + name);
    }
}

}  // namespace

CBuildElectionDlg::CBuildElectionDlg(CElectionDoc& document, QWidget* parent)
    : CAnimateProgressDlg("Build Election", parent), m_document(document) {
    // The screen the ballots are laid out for, asked here on the GUI thread.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_screen = screen->size();
}

// Waits for the worker here, while m_data and the paths that Run uses still exist. A base class
// destructor runs after these members are destroyed, which would be too late.
CBuildElectionDlg::~CBuildElectionDlg() {
    JoinWorker();
}

// A result other than IDOK adds the failure message and is then returned unchanged.
int CBuildElectionDlg::DoModal() {
    const int result = CAnimateProgressDlg::DoModal();
    if (result != IDOK)
        ShowBox("Build Election Failed.");
    return result;
}

// Opens a setup step: checks for an abort, then shows the label as the second status line. A step
// that is already running goes on to its end, because the abort is looked at only here and once
// more before the files are renamed. BuildAborted is not a CException, so the handlers that report
// errors do not catch it.
void CBuildElectionDlg::BeginStep(const char* label) {
    if (IsAborted())
        throw BuildAborted{};
    m_status2 = label;
    RefreshStatus();
}

// Deletes whatever the build has created so far and forgets the names, so a second call does
// nothing. The paths are recorded as soon as the files exist, and an empty path means there is
// nothing to delete.
void CBuildElectionDlg::DiscardTemporaryFiles() {
    if (!m_buildDatabasePath.empty())
        FileCalls::Remove(m_buildDatabasePath);
    if (!m_buildStylePath.empty())
        FileCalls::Remove(m_buildStylePath);
    m_buildDatabasePath.clear();
    m_buildStylePath.clear();
}

// Carries out the whole build. Failures end differently by station: a check-in station passes the
// exception to its caller, while elsewhere the error is written to the audit, shown in a box and
// the dialog cancelled.
void CBuildElectionDlg::Run() {
    const std::string& system = m_document.GetSystemFolder();
    m_templateDatabasePath = system + "election.mdb";
    m_templateStylePath = system + "layout.sty";
    m_downloadPath = m_document.GetMediaFolder() + CElectionDoc::kDownloadFile;
    m_data.SetReportScriptPath(system + "tabscript.tso");

    const bool checkIn = IsCheckInStation();
    const std::pair<const std::string*, const char*> inputs[] = {
        {&m_templateDatabasePath, "Cannot Find Election Database Template File"},
        {&m_templateStylePath, "Cannot Find Ballot Style Template File"},
        {&m_downloadPath, "Cannot Find Election Download File"},
    };
    // A check-in station stops at the first missing file. Elsewhere each missing file gets its own
    // message and the run goes on to the reading below.
    for (const auto& [path, text] : inputs) {
        if (!FileExists(*path)) {
            if (checkIn)
                throw CAPPException(text);
            ShowBox(text);
        }
    }

    try {
        // The order matters: both builders take their values from m_data, and BuildDatabase
        // creates the election folder in which BuildLayout places its temporary file.
        m_data.ReadFile(m_downloadPath);
        BuildDatabase();
        BuildLayout();
        // The last point at which an abort is honoured; once the renaming starts, the build is
        // carried through.
        if (IsAborted())
            throw BuildAborted{};
        // Both files are whole: the style sheet first, then the database, whose
        // name marks a finished build.
        const std::string folder = m_document.GetElectionFolder();
        // The temporary files are in the same folder as their final names, so no data is copied
        // between file systems. If the first rename fails, the second is not tried and no
        // election.mdb appears.
        if (FileCalls::Rename(m_buildStylePath, folder + "layout.sty") != 0 ||
            FileCalls::Rename(m_buildDatabasePath, folder + "election.mdb") != 0)
            ThrowInternalError();
        // If syncing the folder throws, DiscardTemporaryFiles then deletes the database under its
        // final name, so a build that failed at this point does not look finished. After the sync
        // the path is cleared, which leaves the file in place.
        m_buildDatabasePath = folder + "election.mdb";  // until its name is durable
        m_buildStylePath.clear();
        CFile::SyncParentFolder(m_buildDatabasePath);
        m_buildDatabasePath.clear();
    } catch (const BuildAborted&) {
        DiscardTemporaryFiles();
    } catch (const CException& e) {
        DiscardTemporaryFiles();
        if (checkIn)
            throw;
        const std::string text = "Error Building election: " + CaughtErrorText(e, 255);
        m_document.WriteAudit(text);
        ShowBox(text);
        // The dialog ends with Cancel, like an aborted build, and no further message.
        EndWithCancel();
    } catch (...) {
        // Reached by exceptions that are neither an abort nor a CException, such as
        // std::bad_alloc. They are passed on once the files are gone.
        DiscardTemporaryFiles();
        throw;
    }
}

// Copies the template to a temporary file and fills the copy in a single transaction. On failure
// it closes the database without committing and rethrows; deleting the file is left to Run.
void CBuildElectionDlg::BuildDatabase() {
    m_status1 = "Allocating Database File";
    RefreshStatus();
    const std::string folder = m_document.GetElectionFolder();
    MakeDirectoryPath(folder);
    // A database of an earlier build goes first: only a finished build leaves one.
    FileCalls::Remove(folder + "election.mdb");
    // MakeTemporary replaces the X characters in the string itself, so pattern holds the real file
    // name afterwards. The descriptor is closed because the copy below works by name.
    std::string pattern = folder + "election.mdb.XXXXXX";
    int fd = FileCalls::MakeTemporary(pattern);
    if (fd < 0)
        ThrowInternalError();
    ::close(fd);
    // Recorded before the copy, so that a failed or partial copy is deleted as well.
    m_buildDatabasePath = pattern;
    if (!CopyFileReplacing(m_templateDatabasePath, m_buildDatabasePath))
        throw CAPPException("Cannot Find Election Database Template File");

    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace workspace;
    CDaoDatabase database(&workspace);
    try {
        CDaoWorkspace::SetSystemDB(m_document.GetSystemFolder() + "Tessaly.MDW");
        workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
        workspace.Append();
        database.Open(m_buildDatabasePath, false, false, "");
        // Lends the local database to the setup steps. Both ways out set the pointer back to null
        // before the object is closed and destroyed.
        m_database = &database;

        m_status1 = "Setting up Database";
        RefreshStatus();
        // One transaction for the whole build: the rows reach the file together.
        workspace.BeginTrans();
        // The order of the steps carries data. SetupLevel1 fills m_level2Map for SetupCounters and
        // SetupLevel2; SetupIssues and SetupBallots fill the tables that SetupCounters joins;
        // SetupLevel2 reads the Ballot Boundaries rows that SetupCounters wrote. SetupIssues also
        // reorders the voter group texts, after SetupVoterGroups has stored them.
        SetupElection();
        SetupLanguages();
        SetupScreenText();
        SetupElectionText();
        SetupVoterGroups();
        SetupLevel1();
        SetupHeaders();
        SetupIssues();
        SetupBallots();
        SetupCounters();
        SetupLevel2();
        workspace.CommitTrans();

        m_database = nullptr;
        // Closed explicitly, because the destructors of these locals run only after
        // TerminateEngine. The failure path below keeps the same order.
        database.Close();
        workspace.Close();
        CDaoWorkspace::TerminateEngine();
    } catch (...) {
        m_database = nullptr;
        try {
            if (database.IsOpen())
                database.Close();
            workspace.Close();
        } catch (const CException&) {
            // the build's own failure is the one reported
        }
        CDaoWorkspace::TerminateEngine();
        // Rethrows the current exception to learn its type. At a check-in station a CException of
        // whatever kind becomes a CAPPException with the same message; BuildAborted and other
        // types do not match the handler and leave unchanged.
        if (IsCheckInStation()) {
            try {
                throw;
            } catch (const CException& e) {
                throw CAPPException(e.GetMessage());
            }
        }
        throw;
    }
}

void CBuildElectionDlg::SetupElection() {
    BeginStep("Setting up Election Preferences");
    if (IsCheckInStation())
        RequireEmpty(*m_database, "Election");
    const CDownloadHeader& header = m_data.Header;
    // A single contest with a party makes the election a primary. It is also marked open when no
    // ballot boundary names a party: with one contest for party 2 and 0 in the boundaries,
    // IsPrimary and OpenPrimary both become -1.
    bool isPrimary = std::any_of(m_data.Contests.begin(), m_data.Contests.end(),
                                 [](const CDownloadContest& c) { return c.GPEntityID != 0; });
    bool partyBallots = std::any_of(m_data.BallotBoundaries.begin(), m_data.BallotBoundaries.end(),
                                    [](const CDownloadBallotBoundary& b) { return b.GPEntityID != 0; });
    // Stays 0 when no language has locale 1033; if several have it, the last one counts.
    std::int64_t defaultLanguage = 0;
    for (const CDownloadLanguage& language : m_data.Languages) {
        if (language.LocaleID == 1033)
            defaultLanguage = language.LanguageID;
    }
    CRowWriter rows(*m_database, "Election",
                    {"ElectionID", "Description", "ElectionDate", "VoteCenterKey", "VoteCenterId", "VoteCenterLabel",
                     "CounterBatchKey", "CounterBatchId", "RepPhoneNumber", "ServerIP", "PPPUser", "PPPPassword",
                     "DownloadVersion", "DownloadCopy", "PPPHint", "IsPrimary", "OpenPrimary", "Status",
                     "CanCrossover", "DefaultLanguageID", "ScaleFactor"});
    // The values follow the column list above by position. Add checks their number but not their
    // order, so a new column has to be inserted at the same place in both.
    rows.Add(std::int64_t{header.ElectionID}, header.Description, header.ElectionDate,
              std::int64_t{header.VoteCenterKey}, std::int64_t{header.VoteCenterId}, header.VoteCenterLabel,
              std::int64_t{header.CounterBatchKey}, std::int64_t{header.CounterBatchId}, header.RepPhoneNumber,
              header.ServerIP, header.PPPUser, ProtectSecret(header.PPPPassword, "PPPPassword"),
              std::int64_t{header.DownloadVersion}, std::int64_t{header.DownloadCopy}, std::int64_t{header.PPPHint},
              isPrimary ? kTrue : kFalse, isPrimary && !partyBallots ? kTrue : kFalse, std::int64_t{1}, kTrue,
              AsInteger(defaultLanguage), std::int64_t{m_data.Layout.ScaleFactor});
}

// Adds one row per downloaded language. A LanguageID outside -32768 to 32767 ends the build in
// AsInteger.
void CBuildElectionDlg::SetupLanguages() {
    BeginStep("Setting up Languages");
    if (IsCheckInStation())
        RequireEmpty(*m_database, "Languages");
    CRowWriter rows(*m_database, "Languages", {"LanguageID", "Description", "LocaleID"});
    for (const CDownloadLanguage& language : m_data.Languages)
        rows.Add(AsInteger(language.LanguageID), language.Description, std::int64_t{language.LocaleID});
}

// Writes one row per language in which each text id has its own column. Texts are matched to
// languages by position: the i-th text of every item belongs to the i-th row.
void CBuildElectionDlg::SetupScreenText() {
    BeginStep("Setting up Castwell Text");
    if (IsCheckInStation())
        RequireEmpty(*m_database, "Castwell Text");
    const std::size_t languages = m_data.Languages.size();
    // Converted to signed before subtracting, because more texts than expected must give a
    // negative number. If 100 were expected and 101 came in 2 languages, this starts at -2; one
    // unknown id then adds 1 per language, the sum is 0 and no message appears.
    long mismatches = static_cast<long>(kScreenTextCount) - static_cast<long>(m_data.ScreenTexts.size());
    mismatches *= static_cast<long>(languages);
    for (std::size_t i = 0; i < languages; ++i) {
        // Column -> text; a text id delivered twice keeps its last text.
        std::map<std::string, std::string> columns;
        // Used as it stands only when there are no screen texts; otherwise the language number in
        // the texts replaces it.
        std::int64_t languageId = m_data.Languages[i].LanguageID;
        for (const CDownloadScreenText& screenText : m_data.ScreenTexts) {
            const CDownloadText& text = TextAt(screenText.Texts, i);
            languageId = text.LanguageID;
            const char* column = ScreenTextColumn(screenText.TextID);
            if (!column) {
                ++mismatches;
                continue;
            }
            columns[column] = AsText(text.Text);
        }
        // The columns depend on which ids were delivered, so the insert is put together anew for
        // each language. Names and values are appended in the same pass, which keeps them in step.
        std::vector<std::string> names{"LanguageID"};
        std::vector<CDaoValue> values{languageId};
        for (const auto& [name, value] : columns) {
            names.push_back(name);
            values.push_back(value);
        }
        CRowWriter(*m_database, "Castwell Text", names).AddValues(values);
    }
    if (mismatches > 0)
        ShowBox("Orvel KQText does not match Castwell version.  Upgrade Orvel KQText and re-download");
}

// Stores the title header's texts as the election's description. Without a title header, the plain
// description from the download is turned into one RTF paragraph and repeated for each language.
void CBuildElectionDlg::SetupElectionText() {
    BeginStep("Setting up Election Preferences");
    if (IsCheckInStation())
        RequireEmpty(*m_database, "Election Text");
    CRowWriter rows(*m_database, "Election Text", {"ElectionID", "LanguageID", "Description"});
    const std::int64_t election = m_data.Header.ElectionID;
    if (const CDownloadBallotHeader* title = FirstHeaderOfType(m_data.BallotHeaders, CDownloadBallotHeader::TitleType)) {
        for (const CDownloadText& text : title->Texts)
            rows.Add(election, std::int64_t{text.LanguageID}, AsText(text.Text));
        return;
    }
    const std::string description = MakeRtfParagraph(m_data.Header.Description, 28);
    for (const CDownloadLanguage& language : m_data.Languages)
        rows.Add(election, std::int64_t{language.LanguageID}, description);
}

// Adds the voter groups and their texts. At a check-in station the language counts of the groups
// are checked before the first row is written.
void CBuildElectionDlg::SetupVoterGroups() {
    BeginStep("Setting up Voter Groups");
    const bool checkIn = IsCheckInStation();
    if (checkIn) {
        RequireEmpty(*m_database, "Affiliations");
        RequireEmpty(*m_database, "Affiliation Text");
        for (const CDownloadVoterGroup& group : m_data.VoterGroups)
            RequireLanguages(group.Texts, m_data.Languages.size(), "voter group", group.Entry.ID, group.Entry.Name);
    }
    {
        // The extra column and the extra value below depend on the same flag. If only one of them
        // changed, the count check in Add would end the build.
        std::vector<std::string> columns{"GPEntityID", "Description", "BoundaryID", "Sequence"};
        if (checkIn)
            columns.push_back("Color");
        CRowWriter rows(*m_database, "Affiliations", columns);
        for (const CDownloadVoterGroup& group : m_data.VoterGroups) {
            const std::int64_t id = group.Entry.ID, sequence = group.Entry.Sequence;
            // The colour is stored as a signed 32-bit number, so a 32-bit value with its top bit
            // set, such as 0xFF000000, is written as -16777216.
            if (checkIn)
                rows.Add(id, group.Entry.Name, std::int64_t{0}, sequence, std::int64_t{static_cast<std::int32_t>(group.Color)});
            else
                rows.Add(id, group.Entry.Name, std::int64_t{0}, sequence);
        }
    }
    CRowWriter texts(*m_database, "Affiliation Text", {"GPEntityID", "LanguageID", "Description", "DescriptionAudio"});
    for (const CDownloadVoterGroup& group : m_data.VoterGroups) {
        for (const CDownloadText& text : group.Texts)
            texts.Add(std::int64_t{group.Entry.ID}, std::int64_t{text.LanguageID}, AsText(text.Text), text.Audio);
    }
}

// Adds the leaves of the first boundary tree and notes for each level 2 number the leaf it belongs
// to. With an empty tree the map stays empty, and SetupCounters then ends the build at the first
// ballot boundary it meets.
void CBuildElectionDlg::SetupLevel1() {
    BeginStep("Setting up Level 1 Boundaries");
    if (IsCheckInStation())
        RequireEmpty(*m_database, "Level1");
    if (m_data.BoundaryTree.empty())
        return;
    CRowWriter rows(*m_database, "Level1", {"Level1ID", "Name", "Sequence"});
    for (const CDownloadBoundaryLeaf& leaf : m_data.BoundaryTree.front().Leaves) {
        rows.Add(std::int64_t{leaf.Entry.ID}, leaf.Entry.Name, std::int64_t{leaf.Entry.Sequence});
        // A leaf 3 holding 10 and 11 gives 10 -> 3 and 11 -> 3. A number listed under two leaves
        // keeps the later one.
        for (std::int32_t level2 : leaf.Level2IDs)
            m_level2Map[level2] = leaf.Entry.ID;
    }
}

// Adds each header followed by its texts. The language check is made inside the loop, so earlier
// headers may already have been inserted when it throws; they are dropped with the uncommitted
// transaction.
void CBuildElectionDlg::SetupHeaders() {
    BeginStep("Setting up Headers");
    const bool checkIn = IsCheckInStation();
    if (checkIn) {
        RequireEmpty(*m_database, "Header");
        RequireEmpty(*m_database, "Header Text");
    }
    std::vector<std::string> columns{"HeaderID", "Sequence", "Type", "RaceFromSeq", "RaceToSeq"};
    if (checkIn)
        columns.push_back("BgColor");
    CRowWriter rows(*m_database, "Header", columns);
    CRowWriter texts(*m_database, "Header Text", {"HeaderID", "LanguageID", "Header", "HeaderAudio"});
    for (const CDownloadBallotHeader& header : m_data.BallotHeaders) {
        if (checkIn)
            RequireLanguages(header.Texts, m_data.Languages.size(), "header", header.Entry.ID, header.Entry.Name);
        const std::int64_t id = header.Entry.ID, sequence = header.Entry.Sequence, type = header.Type,
                           from = header.RaceFromSeq, to = header.RaceToSeq;
        if (checkIn)
            rows.Add(id, sequence, type, from, to, std::int64_t{static_cast<std::int32_t>(header.BgColor)});
        else
            rows.Add(id, sequence, type, from, to);
        for (const CDownloadText& text : header.Texts)
            texts.Add(std::int64_t{header.Entry.ID}, std::int64_t{text.LanguageID}, AsText(text.Text), text.Audio);
    }
}

// Writes each contest with its ticket, texts and choices. Write-in choices are not stored as
// considerations; they show up only as CanWriteIn and WriteInCandidate in the issue row.
void CBuildElectionDlg::SetupIssues() {
    BeginStep("Setting up Issues");
    const bool checkIn = IsCheckInStation();
    if (checkIn) {
        RequireEmpty(*m_database, "Issue");
        RequireEmpty(*m_database, "Issue Text");
        RequireEmpty(*m_database, "Consideration");
    }
    // Party by-lines are taken by position in language order.
    std::unordered_map<std::int32_t, CDownloadVoterGroup*> parties;
    for (CDownloadVoterGroup& group : m_data.VoterGroups) {
        std::stable_sort(group.Texts.begin(), group.Texts.end(),
                         [](const CDownloadText& a, const CDownloadText& b) { return a.LanguageID < b.LanguageID; });
        // The pointers lead into m_data.VoterGroups, so that vector must not grow or shrink while
        // the map is in use. If two groups share a number, the later one is kept.
        parties[group.Entry.ID] = &group;
    }
    std::vector<std::string> issueColumns{"IssueID",    "Sequence",         "Description", "GPEntityID",
                                          "MaxSelections", "IsRotatable", "CanWriteIn",  "WriteInCandidate",
                                          "IssueTypeID", "TicketID",       "KeepWithNext"};
    if (checkIn) {
        issueColumns.push_back("RaceBg");
        issueColumns.push_back("CandBg");
    }
    CRowWriter issues(*m_database, "Issue", issueColumns);
    CRowWriter tickets(*m_database, "Ticket", {"TicketID", "Description"});
    CRowWriter ticketTexts(*m_database, "Ticket Text", {"TicketID", "LanguageID", "Description"});
    CRowWriter issueTexts(*m_database, "Issue Text", {"IssueID", "LanguageID", "Body", "BodyAudio"});
    CRowWriter considerations(*m_database, "Consideration",
                              {"IssueID", "ConsiderationID", "Sequence", "CandidateId", "Flags"});
    CRowWriter affs(*m_database, "Consideration Affs", {"IssueID", "ConsiderationID", "GPEntityID"});
    CRowWriter elements(*m_database, "Consideration Elements", {"IssueID", "ConsiderationID", "ElementID", "Description"});
    CRowWriter considerationTexts(*m_database, "Consideration Text", {"IssueID", "ConsiderationID", "LanguageID", "Title"});
    CRowWriter elementTexts(*m_database, "Element Text",
                            {"IssueID", "ConsiderationID", "ElementID", "LanguageID", "Text", "TextAudio", "ByLine"});

    for (const CDownloadContest& contest : m_data.Contests) {
        const std::int64_t issue = contest.IssueID;
        if (checkIn) {
            RequireLanguages(contest.Texts, m_data.Languages.size(), "race", contest.IssueID, contest.Description);
            for (const CDownloadChoice& choice : contest.Choices)
                RequireLanguages(choice.Texts, m_data.Languages.size(), "candidate", choice.CandidateId, choice.Name);
        }
        // Remains -1 for a contest without a write-in choice. With several, the last one's
        // CandidateId is stored.
        std::int64_t writeInCandidate = -1;
        int writeIns = 0;
        for (const CDownloadChoice& choice : contest.Choices) {
            if (choice.WriteIn == 1) {
                ++writeIns;
                writeInCandidate = choice.CandidateId;
            }
        }
        const IssueKind kind = KindOf(contest);
        // The ticket takes the issue's own number, the same value KindOf returned for the TicketID
        // column, so the issue row and the ticket row refer to each other.
        if (kind.ownsTicket) {
            tickets.Add(issue, contest.Description);
            for (const CDownloadText& text : contest.Texts)
                ticketTexts.Add(issue, AsInteger(text.LanguageID), contest.Description);
        }
        const std::int64_t sequence = contest.Sequence, party = contest.GPEntityID, most = contest.MaxSelections;
        const std::int64_t canWriteIn = writeIns > 0 ? kTrue : kFalse;
        if (checkIn)
            issues.Add(issue, sequence, contest.Description, party, most, kTrue, canWriteIn, writeInCandidate,
                       kind.issueType, kind.ticket, kind.keepWithNext, std::int64_t{static_cast<std::int32_t>(contest.RaceBg)},
                       std::int64_t{static_cast<std::int32_t>(contest.CandBg)});
        else
            issues.Add(issue, sequence, contest.Description, party, most, kTrue, canWriteIn, writeInCandidate,
                       kind.issueType, kind.ticket, kind.keepWithNext);
        for (const CDownloadText& text : contest.Texts)
            issueTexts.Add(issue, AsInteger(text.LanguageID), AsText(text.Text), text.Audio);

        for (const CDownloadChoice& choice : contest.Choices) {
            if (choice.WriteIn == 1)
                continue;
            // The number serves as both ConsiderationID and Sequence, and one outside 0 to 255
            // ends the build.
            const std::int64_t consideration = AsByte(choice.ConsiderationID);
            considerations.Add(issue, consideration, consideration, std::int64_t{choice.CandidateId},
                                std::int64_t{choice.Flags});
            affs.Add(issue, consideration, std::int64_t{choice.GPEntityID});
            elements.Add(issue, consideration, std::int64_t{1}, choice.Name);
            // Hides the contest's party number of the same name above. It stays null, and the
            // by-line empty, for contest type 3, for a choice without a party and for a party
            // number the download does not list.
            const CDownloadVoterGroup* party = nullptr;
            if (contest.ContestType != 3 && choice.GPEntityID != 0) {
                auto found = parties.find(choice.GPEntityID);
                party = found == parties.end() ? nullptr : found->second;
            }
            // The position k links a choice's text to the party's text, not the language number.
            // If the party has two texts and the choice three, the third row gets NULL as its
            // by-line.
            for (std::size_t k = 0; k < choice.Texts.size(); ++k) {
                const CDownloadText& text = choice.Texts[k];
                const std::int64_t language = AsInteger(text.LanguageID);
                considerationTexts.Add(issue, consideration, language, choice.Name);
                std::optional<std::string> byLine;
                if (party && k < party->Texts.size())
                    byLine = AsText(party->Texts[k].Text);
                elementTexts.Add(issue, consideration, std::int64_t{1}, language, AsText(text.Text), text.Audio, byLine);
            }
        }
    }
}

// Writes each ballot with its header and footer texts and its list of issues. The title and footer
// are the same for every ballot, since they are looked up once for the whole election.
void CBuildElectionDlg::SetupBallots() {
    BeginStep("Setting up Ballot Layouts");
    const CDownloadBallotHeader* title = FirstHeaderOfType(m_data.BallotHeaders, CDownloadBallotHeader::TitleType);
    const CDownloadBallotHeader* footer = FirstHeaderOfType(m_data.BallotHeaders, CDownloadBallotHeader::FooterType);
    std::unordered_map<std::int32_t, std::int32_t> firstCandidate;  // IssueID -> its first choice's CandidateId
    for (const CDownloadContest& contest : m_data.Contests) {
        // A contest without choices gets no entry, and emplace keeps the first entry if an IssueID
        // appears twice.
        if (!contest.Choices.empty())
            firstCandidate.emplace(contest.IssueID, contest.Choices.front().CandidateId);
    }
    const std::int64_t election = m_data.Header.ElectionID;
    CRowWriter ballots(*m_database, "Ballot", {"ElectionID", "BallotID", "Description"});
    CRowWriter texts(*m_database, "Ballot Text", {"ElectionID", "BallotID", "LanguageID", "Header", "Footer"});
    CRowWriter ballotIssues(*m_database, "Ballot Issues", {"ElectionID", "BallotID", "IssueID", "Sequence", "RotationIndex"});
    for (const CDownloadBallot& ballot : m_data.Ballots) {
        char description[32];
        // The description shows the low 16 bits of the number, while the row keeps the full one:
        // ballot 131077 (0x20005) is described as "Ballot 5".
        std::snprintf(description, sizeof description, "Ballot %d", static_cast<int>(ballot.BallotID & 0xFFFF));
        ballots.Add(election, std::int64_t{ballot.BallotID}, std::string(description));
        for (std::size_t i = 0; i < m_data.Languages.size(); ++i) {
            // The language list decides how many rows are written, but a title replaces the
            // language number with that of its own text, and a footer replaces it again. A title
            // or footer with fewer texts than there are languages ends the build in TextAt.
            std::int64_t language = m_data.Languages[i].LanguageID;
            std::optional<std::string> headerText, footerText;
            if (title) {
                const CDownloadText& text = TextAt(title->Texts, i);
                language = text.LanguageID;
                headerText = AsText(text.Text);
            }
            if (footer) {
                const CDownloadText& text = TextAt(footer->Texts, i);
                language = text.LanguageID;
                footerText = AsText(text.Text);
            }
            texts.Add(election, std::int64_t{ballot.BallotID}, AsInteger(language), headerText, footerText);
        }
        // The issue's place in the ballot becomes its Sequence, counted from 0.
        for (std::size_t j = 0; j < ballot.Issues.size(); ++j) {
            const CDownloadBallotIssue& entry = ballot.Issues[j];
            // The rotation is the place at which the contest's first choice stands on this ballot.
            // With first candidate 11 and the order 12, 13, 11 the loop stops at 2. It stays 0
            // when the ballot gives no order or the contest has no choices.
            std::size_t rotation = 0;
            auto first = firstCandidate.find(entry.IssueID);
            if (first != firstCandidate.end() && !entry.ChoiceOrder.empty()) {
                while (rotation < entry.ChoiceOrder.size() && entry.ChoiceOrder[rotation].CandidateId != first->second)
                    ++rotation;
            }
            ballotIssues.Add(election, std::int64_t{ballot.BallotID}, std::int64_t{entry.IssueID},
                              AsInteger(static_cast<std::int64_t>(j)), AsByte(static_cast<std::int64_t>(rotation)));
        }
    }
}

// Stores where each ballot is used and prepares the vote counters. The level 1 number is not in
// the downloaded boundary and comes from m_level2Map, so SetupLevel1 must have run before.
void CBuildElectionDlg::SetupCounters() {
    BeginStep("Setting up Ballot Counters");
    const bool checkIn = IsCheckInStation();
    if (checkIn)
        RequireEmpty(*m_database, "Ballot Boundaries");
    {
        // The enclosing block finalizes this insert before the statements below read the table.
        CRowWriter rows(*m_database, "Ballot Boundaries", {"BallotID", "Level2ID", "Level1ID", "Level3ID", "GPEntityID"});
        for (const CDownloadBallotBoundary& boundary : m_data.BallotBoundaries) {
            auto level1 = m_level2Map.find(boundary.Level2ID);
            if (level1 == m_level2Map.end())
                ThrowInternalError();  // a precinct in no boundary: the download is refused
            rows.Add(std::int64_t{boundary.BallotID}, std::int64_t{boundary.Level2ID}, std::int64_t{level1->second},
                      std::int64_t{-1}, std::int64_t{boundary.GPEntityID});
        }
    }
    if (checkIn) {
        // The station's accumulation fills the counters; the issue boundaries
        // become a saved query over the tables just filled.
        DefineIssueBoundariesQuery(*m_database);
        // Removes rows that came with the template, so the three counter tables start out empty.
        m_database->Execute("DELETE FROM [Ballots Cast]", dbFailOnError);
        m_database->Execute("DELETE FROM [Total Votes]", dbFailOnError);
        m_database->Execute("DELETE FROM [Total Undervotes]", dbFailOnError);
        return;
    }
    // Pairs each issue of a ballot with each boundary of that ballot: 3 issues and 2 boundaries
    // give 6 rows. An issue on two ballots of the same precinct is listed twice, which the counter
    // inserts below have to allow for.
    m_database->Execute(
        "INSERT INTO [Issue Boundaries] (IssueId, Level1ID, Level2ID, Level3ID, Sequence) "
        "SELECT bi.IssueID, bb.Level1ID, bb.Level2ID, bb.Level3ID, bi.Sequence "
        "FROM [Ballot Issues] AS bi INNER JOIN [Ballot Boundaries] AS bb ON bi.BallotID = bb.BallotID",
        dbFailOnError);
    // A ballot listed for two parties in one precinct has two boundary rows. DISTINCT leaves out
    // the party and reduces them to one counter.
    m_database->Execute(
        "INSERT INTO [Ballots Cast] (BallotID, Level1ID, Level2ID, Level3ID, BallotsCast) "
        "SELECT DISTINCT BallotID, Level1ID, Level2ID, Level3ID, 0 FROM [Ballot Boundaries]",
        dbFailOnError);
    // Needs the Issue Boundaries rows from above. DISTINCT keeps one zero counter per boundary and
    // consideration even when several ballots brought the issue there; without it, the same
    // counter would exist more than once.
    m_database->Execute(
        "INSERT INTO [Total Votes] (Level1ID, Level2ID, Level3ID, IssueID, ConsiderationID, [Total Votes]) "
        "SELECT DISTINCT ib.Level1ID, ib.Level2ID, ib.Level3ID, ib.IssueID, c.ConsiderationID, 0 "
        "FROM [Issue Boundaries] AS ib INNER JOIN [Consideration] AS c ON ib.IssueID = c.IssueID",
        dbFailOnError);
    // Does not join the considerations, so an issue without any, which gets no Total Votes row,
    // still receives its undervote and overvote counters.
    m_database->Execute(
        "INSERT INTO [Total Undervotes] (Level1ID, Level2ID, Level3ID, IssueID, [Total Undervotes], [Total Overvotes]) "
        "SELECT DISTINCT Level1ID, Level2ID, Level3ID, IssueID, 0, 0 FROM [Issue Boundaries]",
        dbFailOnError);
}

// Adds the precincts with the level 1 number each belongs to. A check-in station takes it from
// m_level2Map and ends the build if a precinct is missing there.
void CBuildElectionDlg::SetupLevel2() {
    BeginStep("Setting up Level 2 Boundaries");
    if (IsCheckInStation()) {
        CRowWriter rows(*m_database, "Level2", {"Level1ID", "Level2ID", "Name", "Sequence"});
        for (const CDownloadEntry& precinct : m_data.Precincts) {
            auto level1 = m_level2Map.find(precinct.ID);
            if (level1 == m_level2Map.end())
                ThrowInternalError();
            rows.Add(std::int64_t{level1->second}, std::int64_t{precinct.ID}, precinct.Name,
                      std::int64_t{precinct.Sequence});
        }
        return;
    }
    // Here the level 1 number comes from the Ballot Boundaries rows. A precinct with several
    // ballots still gets one row through DISTINCT, and a precinct without ballots gets none, with
    // no error.
    for (const CDownloadEntry& precinct : m_data.Precincts) {
        m_database->Execute(
            "INSERT INTO [Level2] (Level1ID, Level2ID, Name, Sequence) "
            "SELECT DISTINCT Level1ID, :Level2ID, :Name, :Sequence FROM [Ballot Boundaries] WHERE Level2ID = :Level2ID",
            {{"Level2ID", std::int64_t{precinct.ID}}, {"Name", precinct.Name}, {"Sequence", std::int64_t{precinct.Sequence}}},
            dbFailOnError);
    }
}

// Loads the style template, applies the downloaded layout and saves the result to a temporary
// file, leaving the template itself unchanged. Run gives the file its final name later.
void CBuildElectionDlg::BuildLayout() {
    CStyleSheet sheet;
    sheet.Load(m_templateStylePath);
    const CDownloadLayout& download = m_data.Layout;
    CBallotLayoutValues layout;
    layout.headerHeight = download.Values[1];
    layout.footerHeight = download.Values[2];
    layout.columns = download.Values[3];
    layout.navigationHeight = download.Values[4];
    layout.navigationPosition = download.Values[5];
    layout.barInColumn = download.Values[6];
    if (!IsCheckInStation()) {
        // m_screen was taken in the constructor, so the GUI is not asked for it during the build.
        sheet.AdjustForElection(layout, download.ScaleFactor, m_screen);
    } else {
        CBallotStyle& ballot = sheet.m_ballotStyle;
        // Follows the chain one link at a time and carries a null through to the end, so a single
        // test on box covers a break at any link.
        CIssueGroupStyle* group = ballot.m_issueGroup;
        CIssueStyle* issue = group ? group->m_withSectionHeader : nullptr;
        CVoteStyle* vote = issue ? issue->m_vote : nullptr;
        CVoteBoxStyle* box = vote ? vote->m_voteBox : nullptr;
        if (!box)
            ThrowInternalError();  // the template's chain to its vote box is broken
        ballot.SetLayout(layout, m_screen);
        // Width and height take the same value, which makes the vote box square.
        box->m_boxWidth = download.FurtherValues[0];
        box->m_boxHeight = download.FurtherValues[0];
        // The downloaded value is inverted: 0 is stored as 1, and anything else as 0.
        box->m_checkInValue = download.FurtherValues[3] == 0 ? 1 : 0;
        ballot.m_checkInValue2 = static_cast<std::int32_t>(download.FurtherValues[1]);
    }

    // Created in the election folder so that Run can put it in place with a plain rename.
    std::string pattern = m_document.GetElectionFolder() + "layout.sty.XXXXXX";
    int fd = FileCalls::MakeTemporary(pattern);
    if (fd < 0)
        ThrowInternalError();
    ::close(fd);
    // Recorded before saving, so a failed save still has its file removed by
    // DiscardTemporaryFiles.
    m_buildStylePath = pattern;
    sheet.Save(m_buildStylePath);
}
