#include "election/ui/ElectionDoc.h"
#include "platform/FileCalls.h"

#include "ballot/Ballot.h"
#include "ballot/RtfRenderer.h"
#include "ballot/style/StyleSheet.h"
#include "election/ElectionSet.h"
#include "election/VersionRecSet.h"
#include "election/ui/BuildElectionDlg.h"
#include "election/util/AppVersion.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "election/AuditFile.h"
#include "election/BallotResultsFile.h"
#include "election/DownloadData.h"
#include "election/ElectionInfo.h"
#include "election/VoterHistoryFile.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileCopy.h"
#include "election/util/FileTrace.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "election/ui/MessageDlg.h"
#include "platform/FileException.h"
#include "platform/MessageBox.h"
#include "platform/qt/GuiThreadCall.h"
#include "platform/RemovableMedium.h"

namespace {

const char* const kMediaFiles[] = {CElectionDoc::kResultsFile, CElectionDoc::kAuditFile, CElectionDoc::kDownloadFile,
                                   CElectionDoc::kLabelFile, CElectionDoc::kVoterHistoryFile};

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The touch message dialog, shown by the GUI thread.
int DefaultPrompt(const std::string& text, int mode) {
    return CallOnGuiThread([&] {
        CMessageDlg dialog;
        return dialog.DoModalWithMode(text, mode);
    });
}

// The results file as the running program keeps it.
CBallotResultsFile::Station ResultsStation() {
    return IsCheckInStation() ? CBallotResultsFile::Station::checkIn : CBallotResultsFile::Station::terminal;
}

void RemoveIgnoringErrors(const std::string& path) {
    FileCalls::Remove(path);
}

}  // namespace

CElectionDoc::CElectionDoc() = default;

CElectionDoc::CElectionDoc(const std::string& systemFolder, const std::string& mediaRoot,
                           const std::string& electionFolder)
    : m_systemFolder(systemFolder), m_mediaRoot(mediaRoot), m_electionFolder(electionFolder) {}

CElectionDoc::~CElectionDoc() {
    try {
        CloseElection();
    } catch (const CException& e) {
        TraceNoThrow("closing the election failed: %s\n", e.GetMessage().c_str());
    } catch (...) {
        TraceNoThrow("closing the election failed\n");
    }
}

int CElectionDoc::Ask(const std::string& text, int mode) {
    return m_prompt ? m_prompt(text, mode) : DefaultPrompt(text, mode);
}

CMediumProbe& CElectionDoc::Probe() {
    if (!m_probe)
        m_probe = std::make_shared<CSystemMediumProbe>(MediaIsPlainFolder());
    return *m_probe;
}

bool CElectionDoc::IsDldOnMedia() const {
    return FileExists(m_mediaRoot + kDownloadFile);
}

bool CElectionDoc::IsBrsOnMedia() const {
    return FileExists(m_mediaRoot + kResultsFile);
}

bool CElectionDoc::CheckMediaDrive() {
    if (!Probe().IsRemovableDrive(m_mediaRoot)) {
        if (Ask(m_mediaRoot + " is not the root directory of a removable drive.", 1) != IDOK)
            return false;
    }
    for (;;) {
        const char* prompt = nullptr;
        switch (Probe().ReadVolume(m_mediaRoot)) {
        case MediumVolume::Readable: return true;
        case MediumVolume::NoVolume: prompt = "There is no disk in the device.\nPlease insert a disk into drive "; break;
        case MediumVolume::NotDosVolume: prompt = "Unrecognized disk in drive.\nPlease insert a DOS disk into drive "; break;
        case MediumVolume::ReadError: prompt = "Error reading disk in drive\nPlease insert a DOS disk into drive "; break;
        }
        if (Ask(prompt + m_mediaRoot, 1) != IDOK)
            return false;
    }
}

bool CElectionDoc::MediaMatchesSecondary() const {
    for (const char* name : kMediaFiles) {
        if (!FilesHaveSameSize(m_electionFolder + name, m_mediaRoot + name))
            return false;
    }
    return true;
}

void CElectionDoc::CopyMediaToSecondary() {
    // A folder that cannot be made shows in the copies.
    MakeDirectoryPath(m_electionFolder);
    for (const char* name : kMediaFiles) {
        if (!CopyFileReplacing(m_mediaRoot + name, m_electionFolder + name))
            throw CAPPException("Copy Backup Files Failed");
    }
}

bool CElectionDoc::ReadElectionHeader(CElectionHeader& header) const {
    const std::string path = m_mediaRoot + kDownloadFile;
    if (!FileExists(path))
        return false;
    const CDownloadHeader download = CDownloadData::ReadHeaderFile(path);
    header.systemCode = "ZTK";
    header.ElectionID = download.ElectionID;
    header.Description = download.Description;
    header.VoteCenterKey = download.VoteCenterKey;
    header.VoteCenterLabel = download.VoteCenterLabel;
    header.CounterBatchKey = download.CounterBatchKey;
    header.CounterBatchId = download.CounterBatchId;
    header.DownloadVersion = download.DownloadVersion;
    header.pollStatus = 3;
    return true;
}

void CElectionDoc::ReadHeaderFromMedia(CElectionHeader& header) const {
    if (!ReadElectionHeader(header))
        CFileException::Throw(CFileException::fileNotFound, ENOENT, m_mediaRoot + kDownloadFile);
}

int CElectionDoc::GetPublicCount() const {
    return m_resultsFile ? m_resultsFile->GetHeader().recordCount : 0;
}

void CElectionDoc::WriteAudit(const std::string& text) {
    if (m_auditLog)
        m_auditLog->AddEntry(text);
}

void CElectionDoc::SetPollStatus(int status) {
    if (!m_resultsFile)
        throw CAPPException("No Current Election");
    m_resultsFile->SetPollStatus(status);
    m_pollStatus = status;
}

int CElectionDoc::OpenNewElection() {
    try {
        ReadHeaderFromMedia(m_header);
        m_header.pollStatus = 4;
        StartAuditFile();
        CreateRecordFiles();
        const int opened = OpenElection();
        // Declined: the medium must stay new, not pass for an existing election.
        if (opened == 0)
            RemoveNewFilesFromMedia();
        return opened;
    } catch (const CException&) {
        // The next attempt must find the medium new again.
        RemoveNewFilesFromMedia();
        throw;
    }
}

void CElectionDoc::RemoveNewFilesFromMedia() const {
    RemoveIgnoringErrors(m_mediaRoot + kResultsFile);
    RemoveIgnoringErrors(m_mediaRoot + kAuditFile);
    RemoveIgnoringErrors(m_mediaRoot + kVoterHistoryFile);
}

int CElectionDoc::OpenExistingElection() {
    ReadHeaderFromMedia(m_header);
    return OpenElection();
}

int CElectionDoc::OpenElection() {
    if (IsPathEmpty(m_electionFolder)) {
        CopyMediaToSecondary();
    } else if (!MediaMatchesSecondary()) {
        if (Ask("Removable media does not match secondary.  Overwrite?", 1) != IDOK)
            return 0;
        DeleteDirectoryTree(m_electionFolder);
        CopyMediaToSecondary();
    }
    CreateAuditLog();
    OpenRecordFiles();
    OpenOrBuildDatabase(m_header);
    try {
        m_info = std::make_unique<CElectionInfo>(m_database.get());
    } catch (...) {
        PlatformMessageBox("CElectionInfo() failed", ProgramProductName(), MB_OK);
        throw CAPPException("CElectionInfo() failed");
    }
    LoadStyleSheet();
    m_pollStatus = m_resultsFile->GetHeader().pollStatus;
    WriteAudit("Election opened");
    return 1;
}

void CElectionDoc::StartAuditFile() {
    CAuditFile audit(m_header, m_mediaRoot, "");
    audit.Open(CRedundantRecordFile::modeCreateFile);
    audit.AddEntry("**** START OF AUDIT FILE ****");
}

void CElectionDoc::CreateRecordFiles() {
    CBallotResultsFile results(m_header, m_mediaRoot, "", ResultsStation());
    results.Open(CRedundantRecordFile::modeCreateFile);
    CVoterHistoryFile history(m_header, m_mediaRoot, "");
    history.Open(CRedundantRecordFile::modeCreateFile);
}

// Each file becomes the document's only once it is open, so that a file the
// document holds can always be written.
void CElectionDoc::CreateAuditLog() {
    auto audit = std::make_unique<CAuditFile>(m_header, m_electionFolder, m_mediaRoot);
    audit->Open(CRedundantRecordFile::modeOpenExisting);
    m_auditLog = std::move(audit);
}

void CElectionDoc::OpenRecordFiles() {
    auto results = std::make_unique<CBallotResultsFile>(m_header, m_electionFolder, m_mediaRoot, ResultsStation());
    results->Open(CRedundantRecordFile::modeOpenExisting);
    m_resultsFile = std::move(results);
    // The voter history starts empty at every opening.
    auto history = std::make_unique<CVoterHistoryFile>(m_header, m_electionFolder, m_mediaRoot);
    RemoveIgnoringErrors(m_mediaRoot + kVoterHistoryFile);
    RemoveIgnoringErrors(m_electionFolder + kVoterHistoryFile);
    history->Open(CRedundantRecordFile::modeCreateFile);
    m_voterHistory = std::move(history);
}

void CElectionDoc::FreeRecordFiles() {
    m_resultsFile.reset();
    m_voterHistory.reset();
}

void CElectionDoc::FreeAuditLog() {
    m_auditLog.reset();
}

void CElectionDoc::CloseElection() {
    std::exception_ptr failure;
    auto step = [&failure](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (IsCheckInStation())
        step([this] { WriteAudit("Election closed"); });
    // The ballot draws with the style sheet's styles: it goes first.
    m_ballot.reset();
    m_styleSheet.reset();
    m_info.reset();
    step([this] { CloseDatabase(); });
    FreeRecordFiles();
    FreeAuditLog();
    m_pollStatus = 1;
    if (failure)
        std::rethrow_exception(failure);
}

void CElectionDoc::ClearTotals() {
    m_resultsFile.reset();
    CElectionHeader header;
    ReadHeaderFromMedia(header);
    header.pollStatus = 4;
    auto results = std::make_unique<CBallotResultsFile>(header, m_electionFolder, m_mediaRoot, ResultsStation());
    results->Open(CRedundantRecordFile::modeCreateFile);
    m_resultsFile = std::move(results);
}

int CElectionDoc::RunBuildElection() {
    CBuildElectionDlg dialog(*this);
    return dialog.DoModal();
}

void CElectionDoc::OpenOrBuildDatabase(const CElectionHeader& header, const DatabaseKeeper& keep) {
    if (!FileExists(m_electionFolder + "election.mdb"))
        BuildDatabase();
    int result;
    for (;;) {
        OpenDatabase();
        result = CheckDatabase(header);
        if (result != kDatabaseRebuild)
            break;
        if (keep)
            keep(*m_database);
        CloseDatabase();
        BuildDatabase();
    }
    if (result == kDatabaseRefused) {
        CloseDatabase();
        throw CAPPException("Couldn't Open Database");
    }
}

void CElectionDoc::BuildDatabase() {
    while (!IsDldOnMedia()) {
        if (Ask("Please insert election media in drive " + m_mediaRoot, 1) != IDOK)
            throw CAPPException("Build Database Failed");
    }
    if (RunBuildElection() != IDOK)
        throw CAPPException("Build Database Failed");
}

void CElectionDoc::OpenDatabase() {
    CDaoWorkspace::TerminateEngine();
    CDaoWorkspace::InitializeEngine();
    CDaoWorkspace::SetSystemDB(m_systemFolder + "Tessaly.MDW");
    m_workspace = std::make_unique<CDaoWorkspace>();
    m_workspace->Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
    m_workspace->Append();
    m_database = std::make_unique<CDaoDatabase>(m_workspace.get());
    m_database->Open(m_electionFolder + "election.mdb", false, false, "");
}

void CElectionDoc::CloseDatabase() {
    if (m_database) {
        if (m_database->IsOpen())
            m_database->Close();
        m_database.reset();
    }
    if (m_workspace) {
        m_workspace->Close();
        m_workspace.reset();
    }
}

int CElectionDoc::CheckDatabase(const CElectionHeader& header) {
    int result = CheckDatabaseVersion();
    if (result == kDatabaseUsable)
        result = CheckDatabaseMatchesDownload(header);
    return result;
}

int CElectionDoc::CheckDatabaseVersion() {
    CAppVersion version;
    ReadAppVersion(version);
    const std::int32_t major = static_cast<std::int32_t>(version.fixedInfo.dwFileVersionMS >> 16);
    const std::int32_t minor = static_cast<std::int32_t>(version.fixedInfo.dwFileVersionMS & 0xFFFF);
    CVersionRecSet versions(m_database.get());
    versions.Open();
    versions.MoveFirst();  // an empty [Version] is the engine's no-current-record error
    const bool same = versions.m_Major == major && versions.m_Minor == minor;
    versions.Close();
    if (same)
        return kDatabaseUsable;
    return Ask("Database Version Does Not Match App.  Rebuild?", 1) == IDOK ? kDatabaseRebuild : kDatabaseRefused;
}

int CElectionDoc::CheckDatabaseMatchesDownload(const CElectionHeader& header) {
    CElectionSet election(m_database.get());
    election.Open();
    election.MoveFirst();
    const bool matches = election.m_ElectionID == header.ElectionID && election.m_VoteCenterKey == header.VoteCenterKey &&
                         election.m_DownloadVersion == header.DownloadVersion &&
                         (header.CounterBatchKey == -1 || election.m_CounterBatchKey == header.CounterBatchKey);
    election.Close();
    if (matches)
        return kDatabaseUsable;
    return Ask("Database does not match DLD.  Rebuild?", 1) == IDOK ? kDatabaseRebuild : kDatabaseRefused;
}

std::int32_t CElectionDoc::BallotMagnification(std::int32_t scaleFactor) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(scaleFactor) * 3 / 2);
}

bool CElectionDoc::IsScaleFactorSane(std::int32_t scaleFactor) {
    return scaleFactor >= 0x4000 && scaleFactor <= 0x40000;
}

void CElectionDoc::LoadStyleSheet() {
    if (!m_styleSheet)
        m_styleSheet = std::make_unique<CStyleSheet>();
    m_styleSheet->RemoveAll();
    m_styleSheet->Load(m_electionFolder + "layout.sty");
    CElectionSet election(m_database.get());
    election.Open();
    election.MoveFirst();
    const std::int32_t scale = election.m_ScaleFactor;
    election.Close();
    // A scale outside the sane range would make every ballot unreadable.
    if (!IsScaleFactorSane(scale))
        ThrowInternalError();
    CRtfRenderer::SetMagnification(BallotMagnification(scale));
}
