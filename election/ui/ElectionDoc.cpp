/*
 * Opens, checks and closes an election whose record files are kept twice, on the removable medium
 * and in an election folder on the internal disk. A new election first gets its record files on
 * the medium; from there new and existing ones share OpenElection, which fills or settles the
 * folder, opens the audit log, then the other record files, the database and the style sheet.
 * Repairs made before the log is open wait as text in m_settled and are written once it is.
 * Questions go to the official through Ask, and CloseElection releases what was opened.
 */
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

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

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

// Copied in this order by CopyMediaToSecondary and compared by MediaMatchesSecondary. The voter
// history has its own rule in both: it may be missing and its bytes are not compared, because
// every opening makes it anew.
const char* const kMediaFiles[] = {CElectionDoc::kResultsFile, CElectionDoc::kAuditFile, CElectionDoc::kDownloadFile,
                                   CElectionDoc::kLabelFile, CElectionDoc::kVoterHistoryFile};

// Any stat failure counts as absent, not only a missing file, and a directory of that name counts
// as present.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The touch message dialog, shown by the GUI thread.
int DefaultPrompt(const std::string& text, int mode) {
    // The dialog is both constructed and run inside the call, so that no part of it lives on the
    // calling thread.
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

const char* const kOverwriteQuestion = "Removable media does not match secondary.  Overwrite?";
const char* const kCannotReplace = "Removable media cannot replace secondary.";

// Both files exist and hold the same bytes.
bool SameBytes(const std::string& first, const std::string& second) {
    // Two files that are both missing do not count as the same. The four-iterator form of
    // std::equal also compares the lengths, so a file that is merely the beginning of the other
    // differs from it.
    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    if (!a || !b)
        return false;
    return std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>());
}

using Contents = CRedundantRecordFile::CopyContents;
using Settlement = CRedundantRecordFile::Settlement;

// What opening does about a record file whose two copies its own settling
// leaves apart.
enum class Course {
    agree,            // nothing, or what the record file settles itself
    fromMedium,       // the internal copy is written anew from the medium's
    toMedium,         // the medium's copy is written anew from the internal one
    anotherElection,  // the internal copy is of another election
    ask,              // only the official can tell
    refuse,           // nothing may replace what either side holds
};

// The records the shorter copy counts are the first ones of the longer copy.
bool Leads(const Contents& shorter, const Contents& longer) {
    // With 3 records against 5, the first 3 are compared by value. Copies with equal records lead
    // each other, and a copy with no records leads any other, so the order in which CourseFor asks
    // matters. It asks only after both copies have proved whole.
    if (shorter.Count() > longer.Count())
        return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(shorter.Count()); ++i) {
        if (*shorter.records[i] != *longer.records[i])
            return false;
    }
    return true;
}

// internal: the copy in the election folder; medium: the one on the medium.
// The ballots decide which way a difference goes; the audit log follows the
// internal copy, which every change reaches first.
Course CourseFor(const CRedundantRecordFile& file, const CRedundantRecordFile::CopiesState& state, bool ballots) {
    // These tests build on each other: a difference the record file settles itself is left to
    // SettleCopies, a foreign internal copy is found before wholeness is judged, and records are
    // compared only when both copies are present and whole. A foreign medium copy gets no course
    // of its own; it merely fails mediumWhole.
    if (state.settlement != Settlement::unsettled)
        return Course::agree;
    const Contents& internal = state.main;
    const Contents& medium = state.secondary;
    if (internal.headerRead && !file.IsThisElection(internal.header))
        return Course::anotherElection;
    const bool internalWhole = internal.Whole() && file.IsThisElection(internal.header);
    const bool mediumWhole = medium.Whole() && file.IsThisElection(medium.header);
    if (!internal.present)
        return mediumWhole ? Course::fromMedium : Course::refuse;
    if (!medium.present)
        return internalWhole ? Course::toMedium : Course::refuse;
    if (!internalWhole || !mediumWhole)
        return Course::refuse;  // damage that the other copy cannot settle
    // If the internal copy has 5 records and the medium the first 3 of them, the medium is brought
    // up to date. The other way round the audit log is taken from the medium, but for ballots the
    // official is asked, since the internal copy would gain ballots it never held.
    if (Leads(medium, internal))
        return Course::toMedium;
    if (Leads(internal, medium))
        return ballots ? Course::ask : Course::fromMedium;
    if (!ballots)
        return Course::toMedium;
    // Here both sides hold ballots the other lacks. With 5 on the medium and 5 inside the official
    // may choose the medium; with 4 against 6 the choice is not offered, as it would put fewer
    // ballots in place of more.
    return medium.Count() >= internal.Count() ? Course::ask : Course::refuse;
}

// Why a copy is written anew from the other one.
std::string Reason(const Contents& replaced, const Contents& other) {
    // The copy to be replaced comes first. Replacing 3 records by 5 gives "held fewer records"; 5
    // by 5, or 6 by 5, gives "differed".
    if (!replaced.present)
        return "was missing";
    return replaced.Count() < other.Count() ? "held fewer records" : "differed";
}

// Only these three values have words; any other is shown by number, so that 3 reads "poll status
// 3".
std::string PollStatusWords(int status) {
    switch (status) {
    case 4: return "pre-election";
    case 5: return "counting";
    case 6: return "counting ended";
    default: return "poll status " + std::to_string(status);
    }
}

// One side as the official reads it: "Secondary: 3 ballots, counting, whole".
// A side whose results are not of the medium's download says whose they are:
// another election, another unit (counter batch) of it, or another download
// of it.
std::string Holdings(const std::string& side, const CRedundantRecordFile& results, const Contents& brs,
                     const Contents& adt, bool anotherDownload) {
    std::string text = side + ": ";
    if (brs.headerRead && !results.IsThisElection(brs.header))
        text += results.GetHeader().IsSameElection(brs.header) ? "another unit, " : "another election, ";
    else if (anotherDownload)
        text += "another download, ";
    if (!brs.present)
        text += "no results file";
    else if (!brs.headerRead)
        text += "results file damaged";
    else
        text += std::to_string(brs.Count()) + (brs.Count() == 1 ? " ballot, " : " ballots, ") +
                PollStatusWords(brs.header.pollStatus);
    // Results whose header could not be read are already called damaged above and are not named
    // again here. The word "whole" needs a readable results header and no fault in either file, so
    // a side without a results file never gets it, even when its audit file is in order.
    std::string faults;
    if (brs.headerRead && !brs.Whole())
        faults += std::string(", ") + CElectionDoc::kResultsFile + " damaged";
    if (!adt.present || !adt.Whole())
        faults += std::string(", ") + CElectionDoc::kAuditFile + (adt.present ? " damaged" : " missing");
    return text + (faults.empty() && brs.headerRead ? ", whole" : faults);
}

}  // namespace

CElectionDoc::CElectionDoc() = default;

// The three paths must end with a separator, because file names are appended to them directly
// throughout this class.
CElectionDoc::CElectionDoc(const std::string& systemFolder, const std::string& mediaRoot,
                           const std::string& electionFolder)
    : m_systemFolder(systemFolder), m_mediaRoot(mediaRoot), m_electionFolder(electionFolder) {}

// An exception leaving a destructor would end the program, so a failure while closing is only
// traced here. Code that needs to know of it must call CloseElection itself first.
CElectionDoc::~CElectionDoc() {
    try {
        CloseElection();
    } catch (const CException& e) {
        TraceNoThrow("closing the election failed: %s\n", e.GetMessage().c_str());
    } catch (...) {
        TraceNoThrow("closing the election failed\n");
    }
}

// A prompt set in m_prompt answers instead of the touch dialog. Callers take IDOK as consent and
// any other result as a refusal.
int CElectionDoc::Ask(const std::string& text, int mode) {
    return m_prompt ? m_prompt(text, mode) : DefaultPrompt(text, mode);
}

// The system probe is made at first use, and only if no other probe has been set by then;
// afterwards the same one serves every call.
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

// A drive that is not removable can still be accepted with OK. The volume is then read again after
// each prompt, so a newly inserted disk is noticed, and the loop ends only with a readable volume
// or a refusal.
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
        // The std::string makes this a comparison of text; two plain character pointers would be
        // compared by address. A file missing on either side makes the whole answer false.
        if (name != std::string(kVoterHistoryFile) && !SameBytes(m_electionFolder + name, m_mediaRoot + name))
            return false;
    }
    return true;
}

void CElectionDoc::CopyMediaToSecondary() {
    // A folder that cannot be made shows in the copies.
    MakeDirectoryPath(m_electionFolder);
    // Only the voter history may be absent from the medium. Any other file that cannot be copied
    // ends the copying with an exception, and the files copied before it stay in the folder.
    for (const char* name : kMediaFiles) {
        if (name == std::string(kVoterHistoryFile) && !FileExists(m_mediaRoot + name))
            continue;
        if (!CopyFileReplacing(m_mediaRoot + name, m_electionFolder + name))
            throw CAPPException("Copy Backup Files Failed");
    }
}

// Returns false only for a missing download file and leaves the header untouched then. The poll
// status 3 set here does not come from the download: OpenNewElection and ClearTotals replace it
// with 4, and OpenElection takes the document's status from the results file.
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

// Without an open audit log the text is dropped silently. Lines that must not be lost before that
// point belong in m_settled.
void CElectionDoc::WriteAudit(const std::string& text) {
    if (m_auditLog)
        m_auditLog->AddEntry(text);
}

void CElectionDoc::SetPollStatus(int status) {
    if (!m_resultsFile)
        throw CAPPException("No Current Election");
    // The file is changed first, so if that throws, m_pollStatus still agrees with the status held
    // before.
    m_resultsFile->SetPollStatus(status);
    m_pollStatus = status;
}

int CElectionDoc::OpenNewElection() {
    m_settled.clear();
    // Asked before anything is copied, because the failure path may delete the folder only if this
    // attempt filled it. A folder that already held something is left in place.
    const bool folderWasEmpty = IsPathEmpty(m_electionFolder);
    try {
        ReadHeaderFromMedia(m_header);
        // Set before the record files are created, since they are created from m_header and the
        // results file supplies the poll status at the end of OpenElection.
        m_header.pollStatus = 4;
        ClearUnfinishedStart();
        // The audit file comes before the results file, so a start cut off between the two leaves
        // an audit file without results, which is the state ClearUnfinishedStart deals with on the
        // next attempt.
        StartAuditFile();
        CreateRecordFiles();
        const int opened = OpenElection();
        // Declined: the medium must stay new, not pass for an existing election.
        if (opened == 0)
            RemoveNewFilesFromMedia();
        return opened;
    } catch (const CException&) {
        // The next attempt must find the medium new again, and the election
        // folder as it was: what this attempt copied there goes too.
        RemoveNewFilesFromMedia();
        if (folderWasEmpty) {
            try {
                DeleteDirectoryTree(m_electionFolder);
            } catch (const CException&) {
                // What stays is settled by the next opening.
            }
        }
        throw;
    }
}

void CElectionDoc::ClearUnfinishedStart() {
    const std::string audit = m_mediaRoot + kAuditFile;
    if (FileExists(audit)) {
        // A start cut off leaves at most the header and the first entry.
        const Contents left = CRedundantRecordFile::ReadCopy(audit);
        // All three limits must hold before the file is deleted. One that counts 40 records but
        // yields none when read fails the second test and is moved aside, as is one with two
        // readable entries or more than 4096 bytes.
        if (left.records.size() <= 1 && left.Count() <= 1 && left.size <= 4096) {
            FileCalls::Remove(audit);
            m_settled.push_back(std::string("Settled ") + kAuditFile +
                                ": an unfinished start of the election removed from the removable media");
        } else {
            const std::string kept = MoveAside(audit, "kept");
            if (!kept.empty())
                m_settled.push_back(std::string("Settled ") + kAuditFile +
                                    ": found on the removable media without a results file; kept as " + kept);
        }
    }
    // Made anew at every opening.
    if (FileExists(m_mediaRoot + kVoterHistoryFile))
        FileCalls::Remove(m_mediaRoot + kVoterHistoryFile);
}

// Takes away only what a new start creates; the download and label files stay for the next
// attempt. Errors are ignored because a file may never have been created, and because this also
// runs while another exception is being handled.
void CElectionDoc::RemoveNewFilesFromMedia() const {
    RemoveIgnoringErrors(m_mediaRoot + kResultsFile);
    RemoveIgnoringErrors(m_mediaRoot + kAuditFile);
    RemoveIgnoringErrors(m_mediaRoot + kVoterHistoryFile);
}

int CElectionDoc::OpenExistingElection() {
    m_settled.clear();
    ReadHeaderFromMedia(m_header);
    return OpenElection();
}

// Returns 1 when the election is open and 0 only when the official declines to replace the folder;
// other failures are exceptions. An empty folder is filled from the medium, one that matches it is
// used as it stands, and only a differing one is settled.
int CElectionDoc::OpenElection() {
    if (IsPathEmpty(m_electionFolder)) {
        CopyMediaToSecondary();
    } else if (!MediaMatchesSecondary() && !SettleElectionFolder()) {
        return 0;
    }
    // The audit log must be open before the first WriteSettlements, which empties the list whether
    // or not a log exists. The second call writes what opening the results and voter history has
    // added since.
    CreateAuditLog();
    WriteSettlements();
    OpenRecordFiles();
    WriteSettlements();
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

// Works in two stages: both record files are inspected and a course chosen for each, and only then
// is anything written. A refusal for one file therefore leaves the other untouched. Returns false
// when the official declines; throws when nothing may be replaced.
bool CElectionDoc::SettleElectionFolder() {
    CBallotResultsFile results(m_header, m_electionFolder, m_mediaRoot, ResultsStation());
    CAuditFile audit(m_header, m_electionFolder, m_mediaRoot);
    const CRedundantRecordFile::CopiesState states[2] = {results.InspectCopies(), audit.InspectCopies()};
    CRedundantRecordFile* files[2] = {&results, &audit};
    const Course courses[2] = {CourseFor(results, states[0], true), CourseFor(audit, states[1], false)};

    const std::string internalDownload = m_electionFolder + kDownloadFile;
    // A download file missing from the folder does not count as another download; it is copied
    // from the medium at the end.
    const bool anotherDownload = FileExists(internalDownload) && !SameBytes(internalDownload, m_mediaRoot + kDownloadFile);
    bool another = anotherDownload, ask = false, refuse = false;
    for (const Course course : courses) {
        another = another || course == Course::anotherElection;
        ask = ask || course == Course::ask;
        refuse = refuse || course == Course::refuse;
    }
    // Taking over the whole folder needs both medium files whole and of this election. If so, a
    // refusal caused by the internal copies is lifted: with ballots to ask about and a damaged
    // internal audit file, the question is still put, as the old folder is kept aside.
    bool mediumWhole = true;
    for (int i = 0; i < 2; ++i)
        mediumWhole = mediumWhole && states[i].secondary.Whole() && files[i]->IsThisElection(states[i].secondary.header);
    // What the internal copies hold does not count once the folder goes aside whole.
    if (another || ask)
        refuse = !mediumWhole;
    const std::string holdings =
        Holdings("Removable media", results, states[0].secondary, states[1].secondary, false) + "\n" +
        Holdings("Secondary", results, states[0].main, states[1].main, anotherDownload);
    if (refuse)
        throw CAPPException(std::string(kCannotReplace) + "\n" + holdings);
    if (another || ask) {
        if (Ask(std::string(kOverwriteQuestion) + "\n" + holdings, 1) != IDOK)
            return false;
        ReplaceElectionFolder();
        return true;
    }

    // Only the first three courses can arrive here: a refusal has thrown above, and another
    // election or a question has returned. The index goes with the copy written anew, 0 for the
    // internal one and 1 for the medium's, and Reason takes that same copy first.
    for (int i = 0; i < 2; ++i) {
        const CRedundantRecordFile::CopiesState& state = states[i];
        switch (courses[i]) {
        case Course::agree: files[i]->SettleCopies(); break;
        case Course::fromMedium: files[i]->RewriteCopyFrom(0, Reason(state.main, state.secondary)); break;
        case Course::toMedium: files[i]->RewriteCopyFrom(1, Reason(state.secondary, state.main)); break;
        default: ThrowInternalError();
        }
        NoteSettlements(*files[i]);
    }
    // A copy of the medium's download or label file that a first copy did not reach.
    for (const char* name : {kDownloadFile, kLabelFile}) {
        if (FileExists(m_electionFolder + name))
            continue;
        if (!CopyFileReplacing(m_mediaRoot + name, m_electionFolder + name))
            throw CAPPException("Copy Backup Files Failed");
        m_settled.push_back(std::string("Settled ") + name +
                            ": the copy on the internal disk was missing; written anew from the removable media");
    }
    return true;
}

// Moving the old folder away must come first, or the copy would overwrite the records meant to be
// kept. The line for the audit log is added only after the copy has succeeded.
void CElectionDoc::ReplaceElectionFolder() {
    const std::string kept = KeepElectionFolderAside();
    CopyMediaToSecondary();
    m_settled.push_back("Secondary kept as " + kept + " and overwritten from the removable media");
}

std::string CElectionDoc::KeepElectionFolderAside() {
    const std::string kept = MoveAside(m_electionFolder, "replaced");
    // No name means the folder was not moved. Throwing here stops ReplaceElectionFolder before it
    // writes over the records.
    if (kept.empty())
        throw CAPPException("Copy Backup Files Failed");
    return kept;
}

void CElectionDoc::NoteSettlements(CRedundantRecordFile& file) {
    for (std::string& line : file.TakeSettlements())
        m_settled.push_back(std::move(line));
}

void CElectionDoc::WriteSettlements() {
    // The exchange empties m_settled before the first line is written, so a later call writes only
    // lines added since and none twice.
    for (const std::string& line : std::exchange(m_settled, {}))
        WriteAudit(line);
}

// Written on the medium alone; the folder's copy follows in OpenElection. The file object is local
// and gone before OpenElection opens the same file again.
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
    NoteSettlements(*audit);
    m_auditLog = std::move(audit);
}

void CElectionDoc::OpenRecordFiles() {
    auto results = std::make_unique<CBallotResultsFile>(m_header, m_electionFolder, m_mediaRoot, ResultsStation());
    results->Open(CRedundantRecordFile::modeOpenExisting);
    NoteSettlements(*results);
    m_resultsFile = std::move(results);
    // The voter history starts empty at every opening. Each copy is replaced
    // in one step, so that no crash leaves one missing.
    auto history = std::make_unique<CVoterHistoryFile>(m_header, m_electionFolder, m_mediaRoot);
    // Must come before Recreate, after which both copies are new and nothing would show that one
    // had been missing or damaged.
    NoteVoterHistory(*history);
    history->Recreate();
    m_voterHistory = std::move(history);
}

void CElectionDoc::NoteVoterHistory(CVoterHistoryFile& history) {
    const CRedundantRecordFile::CopiesState state = history.InspectCopies();
    const std::pair<const Contents*, const char*> copies[] = {{&state.main, "the internal disk"},
                                                              {&state.secondary, "the removable media"}};
    for (const auto& [copy, place] : copies) {
        if (copy->present && copy->Whole())
            continue;
        m_settled.push_back(std::string("Settled ") + kVoterHistoryFile + ": the copy on " + place +
                            (copy->present ? " was damaged" : " was missing") + "; made anew, empty");
    }
}

void CElectionDoc::FreeRecordFiles() {
    m_resultsFile.reset();
    m_voterHistory.reset();
}

void CElectionDoc::FreeAuditLog() {
    m_auditLog.reset();
}

// Closing goes on past a failing step, so that an error in the audit entry or the database does
// not keep the rest open. The first exception is kept and rethrown at the end, when the document
// already counts as closed. A second call finds the members empty and does no harm.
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
    // The entry has to be written while the audit log is still held, hence its place before all
    // releases.
    if (IsCheckInStation())
        step([this] { WriteAudit("Election closed"); });
    // The ballot draws with the style sheet's styles: it goes first.
    m_ballot.reset();
    m_styleSheet.reset();
    // Released before the database, whose pointer it was constructed with.
    m_info.reset();
    step([this] { CloseDatabase(); });
    FreeRecordFiles();
    FreeAuditLog();
    m_pollStatus = 1;
    if (failure)
        std::rethrow_exception(failure);
}

// Starts the results again with a header read afresh from the medium and poll status 4. The old
// file object is released first, because the new one creates its files under the same paths.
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

// A freshly built database goes through the same check as an old one, so the loop ends only when
// it is usable or the official refuses the rebuild. Without an election.mdb it is built first, and
// keep is not called for that build.
void CElectionDoc::OpenOrBuildDatabase(const CElectionHeader& header, const DatabaseKeeper& keep) {
    if (!FileExists(m_electionFolder + "election.mdb"))
        BuildDatabase();
    int result;
    for (;;) {
        OpenDatabase();
        result = CheckDatabase(header);
        if (result != kDatabaseRebuild)
            break;
        // The last moment at which the old database is still open: keep can read from it before it
        // is closed and replaced.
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

// OK at the prompt only leads to another look for the download file. Declining the prompt and a
// build that does not end with OK both throw the same exception, so on return the build has
// succeeded.
void CElectionDoc::BuildDatabase() {
    while (!IsDldOnMedia()) {
        if (Ask("Please insert election media in drive " + m_mediaRoot, 1) != IDOK)
            throw CAPPException("Build Database Failed");
    }
    if (RunBuildElection() != IDOK)
        throw CAPPException("Build Database Failed");
}

// The order is fixed: the system database must be set before the workspace is created, because the
// user and password are checked against it. The database is constructed on the workspace, which
// must therefore outlive it.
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

// Closes the database before the workspace it belongs to. The checks also cover an OpenDatabase
// that failed halfway, when the database object may exist without being open.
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

// The download is compared only if the version fits, so one pass puts at most one question to the
// official.
int CElectionDoc::CheckDatabase(const CElectionHeader& header) {
    int result = CheckDatabaseVersion();
    if (result == kDatabaseUsable)
        result = CheckDatabaseMatchesDownload(header);
    return result;
}

int CElectionDoc::CheckDatabaseVersion() {
    CAppVersion version;
    ReadAppVersion(version);
    // The upper 16 bits are the major number and the lower 16 the minor: 0x00050002 gives 5 and 2.
    // The build and revision numbers are not compared, so a change in them alone asks for no
    // rebuild.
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
    // A header with CounterBatchKey -1 accepts a database of any batch, while 3 against a stored 7
    // leads to the question. The other three values must always be equal.
    const bool matches = election.m_ElectionID == header.ElectionID && election.m_VoteCenterKey == header.VoteCenterKey &&
                         election.m_DownloadVersion == header.DownloadVersion &&
                         (header.CounterBatchKey == -1 || election.m_CounterBatchKey == header.CounterBatchKey);
    election.Close();
    if (matches)
        return kDatabaseUsable;
    return Ask("Database does not match DLD.  Rebuild?", 1) == IDOK ? kDatabaseRebuild : kDatabaseRefused;
}

// One and a half times the scale, rounded toward zero: 0x10000 gives 0x18000. The product is
// formed in 64 bits because three times a large 32-bit value would overflow. Scales that
// LoadStyleSheet lets through give 0x6000 to 0x60000.
std::int32_t CElectionDoc::BallotMagnification(std::int32_t scaleFactor) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(scaleFactor) * 3 / 2);
}

// Both bounds are included, so 16384 and 262144 pass; zero and negative values fail.
bool CElectionDoc::IsScaleFactorSane(std::int32_t scaleFactor) {
    return scaleFactor >= 0x4000 && scaleFactor <= 0x40000;
}

// Needs the open database, since the scale is read from its election record. An existing style
// sheet object is emptied and reused, so styles of an earlier load do not remain among the new
// ones.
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
    // Set on the renderer class and not on one object, so it must be in place before a ballot is
    // drawn.
    CRtfRenderer::SetMagnification(BallotMagnification(scale));
}
