#include "election/ui/ElectionDoc.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "election/util/APPException.h"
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

// Copies source over target and brings the copy to stable storage, so the
// main copies on the internal disk are whole before anything is added to them.
bool CopyFileReplacing(const std::string& source, const std::string& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return false;
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            ssize_t put = write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok)
            break;
    }
    ok = ok && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    if (ok) {
        std::string folder = target.substr(0, target.find_last_of('/') + 1);
        int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return ok;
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
        m_probe = std::make_shared<CSystemMediumProbe>(false);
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
