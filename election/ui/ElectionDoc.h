#pragma once
// The election document: the one election a program has open, its folders,
// its identity, its poll status, its database, its record files (results,
// audit log, voter history), its summary, its style sheet and the ballot
// being shown. It checks and copies the removable medium, opens the election
// from it (new or existing), keeps the poll status in the results file's
// header, and closes the election again.
//
// Poll status: 1 no election open, 3 header just read from the download
// file (in the header only), 4 pre-election, 5 counting, 6 counting ended.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "election/ElectionHeader.h"

class CAuditFile;
class CBallot;
class CBallotResultsFile;
class CBallotWindow;
class CDaoDatabase;
class CDaoWorkspace;
class CElectionInfo;
class CMediumProbe;
class CRedundantRecordFile;
class CStyleSheet;
class CVoterHistoryFile;

class CElectionDoc {
public:
    // How the document asks an official a question: the touch message dialog
    // with its mode (0 OK, 1 OK/Cancel, 4 Yes/No, ...); returns its result.
    using Prompt = std::function<int(const std::string& text, int mode)>;

    // Empty folders, nothing open, a default header, poll status 1.
    CElectionDoc();
    // The check-in station's document: its creator names the three folders.
    CElectionDoc(const std::string& systemFolder, const std::string& mediaRoot, const std::string& electionFolder);
    // Closes the election first.
    virtual ~CElectionDoc();
    CElectionDoc(const CElectionDoc&) = delete;
    CElectionDoc& operator=(const CElectionDoc&) = delete;

    // Folders, each ending with '/'.
    void SetSystemFolder(const std::string& folder) { m_systemFolder = folder; }
    void SetMediaFolder(const std::string& folder) { m_mediaRoot = folder; }
    void SetElectionFolder(const std::string& folder) { m_electionFolder = folder; }
    const std::string& GetSystemFolder() const { return m_systemFolder; }
    const std::string& GetMediaFolder() const { return m_mediaRoot; }
    const std::string& GetElectionFolder() const { return m_electionFolder; }

    void SetAudioMode(int mode) { m_audioMode = mode; }
    int GetAudioMode() const { return m_audioMode; }

    // The medium's probe (by default this machine's, with the settings'
    // choice whether a plain folder counts as the medium) and the way
    // officials are asked (by default the touch message dialog).
    void SetMediumProbe(std::shared_ptr<CMediumProbe> probe) { m_probe = std::move(probe); }
    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    int Ask(const std::string& text, int mode);

    // --- The medium -------------------------------------------------------
    // The election's files, the same names on the medium and in the election folder.
    static constexpr const char* kResultsFile = "election.brs";
    static constexpr const char* kAuditFile = "election.adt";
    static constexpr const char* kDownloadFile = "election.dld";
    static constexpr const char* kLabelFile = "label.txt";
    static constexpr const char* kVoterHistoryFile = "election.vhs";

    bool IsDldOnMedia() const;
    bool IsBrsOnMedia() const;
    // True when the media root is usable; false when the official gives up.
    bool CheckMediaDrive();
    // True when the election folder holds the medium's results file, audit
    // log, download file and label file byte for byte. The voter-history
    // file, made anew at every opening, is not compared.
    bool MediaMatchesSecondary() const;
    // Copies the five files from the medium into the election folder, each
    // replacing its copy whole or not at all; CAPPException "Copy Backup Files
    // Failed" at the first that fails. A voter-history file missing on the
    // medium is left out: opening makes it anew.
    void CopyMediaToSecondary();

    // Fills header from the medium's download file: false when there is
    // none; "Unrecognized DLD", "Wrong DLD version" or the reading errors of
    // the download file for a bad one.
    bool ReadElectionHeader(CElectionHeader& header) const;

    // --- The election database ---------------------------------------------
    // Check results.
    enum { kDatabaseUsable = 0, kDatabaseRebuild = 1, kDatabaseRefused = 2 };

    // What a rebuild of the database keeps: called on the open database just
    // before it is rebuilt.
    using DatabaseKeeper = std::function<void(CDaoDatabase&)>;
    // Leaves "election.mdb" of the election folder open and checked against
    // the program and header, building it first when needed and rebuilding it
    // while the check asks for it (keep, when set, at each rebuild); throws
    // otherwise.
    void OpenOrBuildDatabase(const CElectionHeader& header, const DatabaseKeeper& keep = {});
    // Asks for the medium until its download file is there, then runs Build
    // Election; "Build Database Failed" when either does not succeed.
    void BuildDatabase();
    void OpenDatabase();
    void CloseDatabase();
    int CheckDatabase(const CElectionHeader& header);
    int CheckDatabaseVersion();
    int CheckDatabaseMatchesDownload(const CElectionHeader& header);
    // Loads the election folder's "layout.sty" and sets the ballot text
    // magnification from the election's scale factor.
    void LoadStyleSheet();

    // The ballot text magnification for a scale factor (16.16 fixed point):
    // scale x 3 / 2, rounded toward zero.
    static std::int32_t BallotMagnification(std::int32_t scaleFactor);
    // Scale factors an election may carry: a quarter to four times.
    static bool IsScaleFactorSane(std::int32_t scaleFactor);

    // --- The open election ----------------------------------------------------
    bool IsElectionOpen() const { return m_database != nullptr; }
    CDaoDatabase* GetDatabase() const { return m_database.get(); }
    CElectionInfo* GetElectionInfo() const { return m_info.get(); }
    CBallotResultsFile* GetResultsFile() const { return m_resultsFile.get(); }
    CAuditFile* GetAuditLog() const { return m_auditLog.get(); }
    CStyleSheet* GetStyleSheet() const { return m_styleSheet.get(); }
    // The ballot built for the current voter; null when none.
    CBallot* GetBallot() const { return m_ballot.get(); }
    const CElectionHeader& GetElectionHeader() const { return m_header; }
    int GetPollStatus() const { return m_pollStatus; }

    // The ballots cast in this election (the results file's record count); 0
    // when no results file is open.
    int GetPublicCount() const;

    // Appends an entry (the time and the text) to the audit log when one is
    // open; does nothing otherwise.
    virtual void WriteAudit(const std::string& text);

    // Rewrites the results file's header in both copies with the status, then
    // takes it as the poll status. Without an open results file there is
    // nowhere to keep it: CAPPException "No Current Election", nothing changed.
    // A failed rewrite leaves the poll status as it was.
    void SetPollStatus(int status);

    // The two ways the administrator screen opens the election on the medium:
    // a medium with the download file and no results file (new), or with
    // both (existing). 1 when the election is open; 0 when the official
    // declined to overwrite an election folder that does not match the
    // medium, with nothing opened. Failures are thrown; what was opened before
    // the failure stays for the caller's CloseElection. A new election that
    // fails leaves no results, audit or voter-history file on the medium.
    int OpenNewElection();
    int OpenExistingElection();
    // Brings the election folder in line with the medium, opens the record
    // files and the database, reads the election's summary and style sheet
    // and takes the poll status from the results file. 1 open, 0 declined.
    //
    // An empty election folder takes the medium's files. One that differs
    // from the medium is settled without a question where the record files
    // explain the difference (what a crash or one damaged copy left, a copy
    // missing, a copy on the medium that holds fewer records than the
    // internal one), each settlement noted in the audit log; whatever is
    // replaced is kept aside, never deleted. The official is asked
    // "Removable media does not match secondary.  Overwrite?", followed by
    // what each side holds, only when the folder holds another election,
    // unit or download, or fewer ballots than the medium or other ones; OK
    // keeps the folder aside under a dated name and copies the medium. A
    // medium that is damaged or holds fewer ballots than the folder never
    // replaces it: opening then fails with "Removable media cannot replace
    // secondary." and what each side holds.
    int OpenElection();

    // A new election's files on the medium alone: the audit log with its first
    // entry, then the empty results and voter-history files, each released.
    void StartAuditFile();
    void CreateRecordFiles();
    // The election's record files, main copy in the election folder and
    // secondary copy on the medium. The voter-history file is made anew,
    // empty, at every opening.
    void CreateAuditLog();
    void OpenRecordFiles();
    void FreeRecordFiles();
    void FreeAuditLog();

    // --- The check-in station's election folder (ElectionDocCheckIn.cpp) --------
    // Whether the election folder holds "election.mdb". An empty media root
    // is the internal error.
    bool IsMdbInElectionFolder() const;
    // Fills header from the election folder's database ([Election], first
    // row; poll status 3); false when there is no database. Opens the database
    // for the call when it is not open.
    bool ReadHeaderFromDatabase(CElectionHeader& header);
    // Opens the station's own copy of the election, taking it from the medium
    // when the folder has none or (asked) when the medium holds another one.
    // 1 open, 0 when the worker cancelled; failures are thrown.
    int OpenCheckInElection();

    // Releases everything the open election holds (the check-in station first
    // notes "Election closed" in its audit log); poll status 1. Closing what
    // is closed does nothing. Everything is released even when one step
    // fails; the first failure is then thrown.
    void CloseElection();

    // After both copies of the results file were deleted: an empty results
    // file for the download's election in pre-election status takes the old
    // one's place. The header and the poll status in the document stay. When
    // it cannot be made (a copy still there, no download on the medium) the
    // document holds no results file and an existing copy is left untouched.
    void ClearTotals();

    // Replaces the current ballot by the given ballot of the election database
    // for one voter (language, level-1 and level-2 ids), laid out for the
    // window that shows it (without one, for the 1024 x 768 screen). A ballot
    // without texts in the language is CAPPException "No ballot defined for
    // this voter." and leaves the current ballot as it was; any later failure
    // leaves the document without a ballot.
    void BuildVoterBallot(CBallotWindow* window, int ballotId, int languageId, int level1Id, int level2Id);
    // The vote-type word of an issue type; the text of a blank write-in line
    // (the election's wrapper around the underscores, when it has one %s).
    static std::uint32_t VoteTypeOf(int issueTypeId);
    static std::string WriteInLineText(const std::string& wrapper);

protected:
    CMediumProbe& Probe();
    // Runs Build Election on this document; the dialog's result.
    virtual int RunBuildElection();

private:
    // ReadElectionHeader for an opening that needs it: a download file gone
    // from the medium since the caller looked is the file-not-found error, so
    // no election is opened or created under another election's identity.
    void ReadHeaderFromMedia(CElectionHeader& header) const;
    // Removes the new election's files from the medium, ignoring failures.
    void RemoveNewFilesFromMedia() const;
    // Before a new election's files are made on a medium without a results
    // file: an audit log and a voter-history file that an interrupted start
    // left there go (an audit log that holds more than the first entry is
    // kept aside instead).
    void ClearUnfinishedStart();
    // The settling of OpenElection for an election folder that is not empty
    // and does not match the medium; false when the official declined.
    bool SettleElectionFolder();
    // Keeps the election folder aside under a dated name and copies the medium
    // into a new one.
    void ReplaceElectionFolder();
    // Keeps the election folder aside under a dated name; its new name.
    // "Copy Backup Files Failed" when it cannot be moved.
    std::string KeepElectionFolderAside();
    // Takes over what a record file settled, for the audit log.
    void NoteSettlements(CRedundantRecordFile& file);
    // Notes a voter-history copy that is missing or damaged before it is made anew.
    void NoteVoterHistory(CVoterHistoryFile& history);
    // Writes what opening settled into the audit log.
    void WriteSettlements();
    // Sets the voter history of the election folder's database aside under
    // its ElectionID before the folder is emptied, whatever election replaces
    // it (nothing when the database cannot be opened).
    void SetFolderVoterHistoryAside();
    // The check-in station's election folder without election.mdb (a first
    // start, or a build or rebuild that failed or was cut short): takes the
    // medium's election into it, keeping what it holds that neither the medium
    // nor a build gives again (its audit log, the loaded results): in place
    // when its audit log names the medium's election, else aside under a
    // dated name. False when the worker cancelled the insert prompt.
    bool TakeMediaIntoFolderWithoutDatabase();
    // Copies the medium's download into the election folder; "Copy Backup
    // Files Failed" when it cannot.
    void CopyDownloadFromMedia();
    // Makes the station's election folder anew from the medium: its download
    // and an audit log whose first entry starts it, followed by note when given.
    void StartCheckInFolder(const CElectionHeader& mediaHeader, const std::string& note);

    std::string m_systemFolder;
    std::string m_mediaRoot;
    std::string m_electionFolder;
    int m_audioMode = 0;
    std::shared_ptr<CMediumProbe> m_probe;
    Prompt m_prompt;
    std::unique_ptr<CDaoWorkspace> m_workspace;
    std::unique_ptr<CDaoDatabase> m_database;
    std::unique_ptr<CBallotResultsFile> m_resultsFile;
    std::unique_ptr<CVoterHistoryFile> m_voterHistory;
    std::unique_ptr<CAuditFile> m_auditLog;
    std::unique_ptr<CElectionInfo> m_info;
    std::unique_ptr<CStyleSheet> m_styleSheet;
    CElectionHeader m_header;
    int m_pollStatus = 1;
    std::unique_ptr<CBallot> m_ballot;
    // Audit lines of what the opening under way settled, written once the
    // audit log is open.
    std::vector<std::string> m_settled;
};
