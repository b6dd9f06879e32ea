#pragma once
// The election document: the one election a program has open, its folders,
// its identity, its database and its style sheet. This holds the media
// operations (checks of the removable medium, the election's identity from
// its download file, the copy to the election folder) and the opening of the
// election database; the opening sequences, the record files and the poll
// status join it as the document grows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "election/ElectionHeader.h"

class CDaoDatabase;
class CDaoWorkspace;
class CMediumProbe;
class CStyleSheet;

class CElectionDoc {
public:
    // How the document asks an official a question: the touch message dialog
    // with its mode (0 OK, 1 OK/Cancel, 4 Yes/No, ...); returns its result.
    using Prompt = std::function<int(const std::string& text, int mode)>;

    CElectionDoc();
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
    // True when the medium and the election folder hold the same five files
    // (compared by size).
    bool MediaMatchesSecondary() const;
    // Copies the five files from the medium into the election folder;
    // CAPPException "Copy Backup Files Failed" at the first that fails.
    void CopyMediaToSecondary();

    // Fills header from the medium's download file: false when there is
    // none; "Unrecognized DLD", "Wrong DLD version" or the reading errors of
    // the download file for a bad one.
    bool ReadElectionHeader(CElectionHeader& header) const;

    // --- The election database ---------------------------------------------
    // Check results.
    enum { kDatabaseUsable = 0, kDatabaseRebuild = 1, kDatabaseRefused = 2 };

    // Leaves "election.mdb" of the election folder open and checked against
    // the program and header, building it first when needed; throws otherwise.
    void OpenOrBuildDatabase(const CElectionHeader& header);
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

    bool IsElectionOpen() const { return m_database != nullptr; }
    CDaoDatabase* GetDatabase() const { return m_database.get(); }
    CStyleSheet* GetStyleSheet() const { return m_styleSheet.get(); }
    const CElectionHeader& GetElectionHeader() const { return m_header; }
    int GetPollStatus() const { return m_pollStatus; }

    // Appends an entry to the election's audit log when one is open.
    virtual void WriteAudit(const std::string& text);

protected:
    CMediumProbe& Probe();
    // Runs Build Election on this document; the dialog's result.
    virtual int RunBuildElection();

private:
    std::string m_systemFolder;
    std::string m_mediaRoot;
    std::string m_electionFolder;
    int m_audioMode = 0;
    std::shared_ptr<CMediumProbe> m_probe;
    Prompt m_prompt;
    std::unique_ptr<CDaoWorkspace> m_workspace;
    std::unique_ptr<CDaoDatabase> m_database;
    std::unique_ptr<CStyleSheet> m_styleSheet;
    CElectionHeader m_header;
    int m_pollStatus = 1;
};
