#include "election/ui/ElectionDoc.h"

#include <sys/stat.h>

#include "election/DownloadData.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileCopy.h"
#include "election/util/FileUtils.h"
#include "platform/MessageBox.h"
#include "platform/RemovableMedium.h"

namespace {

const char* const kMediaFiles[] = {CElectionDoc::kResultsFile, CElectionDoc::kAuditFile, CElectionDoc::kDownloadFile,
                                   CElectionDoc::kLabelFile, CElectionDoc::kVoterHistoryFile};

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int DefaultPrompt(const std::string& text, int mode) {
    return PlatformMessageBox(text, "", mode == 1 ? MB_OKCANCEL : mode == 4 ? MB_YESNO : MB_OK);
}

}  // namespace

CElectionDoc::CElectionDoc() = default;
CElectionDoc::~CElectionDoc() = default;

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
