/*
 * Downloads one election from the host into the media folder and prints its label. The progress
 * worker reaches TransferStep, which hands the open stream to ReceiveElectionDownload; that free
 * function needs only a stream, a folder and a size limit, and reports progress through a
 * callback. The bytes pass from the stream through a gzip file into a staged file, which is then
 * read back for its header. That header supplies both the label file and the printed label, so
 * neither is made from data that failed to read.
 */
#include "reporting/transfer/TransferElectionDlg.h"

#include "platform/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "election/DownloadData.h"
#include "election/GzipFile.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/File.h"
#include "platform/FileException.h"
#include "platform/MessageBox.h"
#include "platform/PrinterPort.h"
#include "platform/Registry.h"
#include "reporting/stream/DownloadArchive.h"
#include "reporting/transfer/ElectionLabel.h"
#include "reporting/transfer/FormatText.h"
#include "reporting/transfer/UploadResults.h"

namespace {

constexpr std::size_t kChunk = 4096;

// A temporary file beside target, removed unless it was renamed into place.
class StagedFile {
public:
    explicit StagedFile(const std::string& target) : m_target(target) {
        const std::size_t slash = target.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        // For the target /m/election.dld the pattern is /m/.election.dld.XXXXXX. Staying in the
        // target's folder keeps both names on one file system, which the rename needs to replace
        // the target in one step.
        m_path = folder + "." + name + ".XXXXXX";
        const int fd = FileCalls::MakeTemporary(m_path);
        if (fd < 0)
            CFileException::ThrowErrno(errno, target);
        ::close(fd);
    }
    ~StagedFile() {
        if (!m_committed)
            FileCalls::Remove(m_path);
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    const std::string& path() const { return m_path; }

    // Brings the staged file to stable storage and renames it over the target.
    void Commit() {
        // The staged file is opened again by name because its writer has already closed it. It
        // must be flushed before the rename, or a power loss could leave the target's name on
        // incomplete content. Errors name the target, the file the official knows.
        CFile file;
        CFileException error;
        if (!file.Open(m_path, CFile::modeReadWrite | CFile::typeBinary, &error))
            CFileException::ThrowErrno(static_cast<int>(error.m_lOsError), m_target);
        file.Flush();
        file.Close();
        if (FileCalls::Rename(m_path, m_target) != 0)
            CFileException::ThrowErrno(errno, m_target);
        // Set as soon as the rename succeeds: the staged name is gone from then on, so the
        // destructor has nothing to remove even if syncing the folder throws.
        m_committed = true;
        CFile::SyncParentFolder(m_target);
    }

private:
    std::string m_target;
    std::string m_path;
    bool m_committed = false;
};

struct PrinterSettings {
    std::string port;
    bool reverse = true;
};

// The report printer of the program's settings: PrinterComPort (string) and
// PrintReverse (first byte; 1 when missing).
PrinterSettings ReadPrinterSettings() {
    // A missing key returns these defaults: an empty port, which PrintLabel treats as a failed
    // print, and reverse printing on.
    PrinterSettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_READ, &key) != ERROR_SUCCESS)
        return settings;
    std::uint8_t data[1024];
    DWORD size = sizeof data, type = 0;
    if (RegQueryValueEx(key, "PrinterComPort", &type, data, &size) == ERROR_SUCCESS && type == REG_SZ) {
        settings.port.assign(reinterpret_cast<const char*>(data), size);
        // The stored size may include the terminating zero, so the text is cut at its first zero
        // byte.
        settings.port.resize(std::char_traits<char>::length(settings.port.c_str()));
    }
    // The query for the port overwrote size with that value's length, so the full buffer size has
    // to be set again.
    size = sizeof data;
    if (RegQueryValueEx(key, "PrintReverse", &type, data, &size) == ERROR_SUCCESS && size >= 1)
        settings.reverse = data[0] != 0;
    RegCloseKey(key);
    return settings;
}

}  // namespace

// Folder and file name are joined with nothing between them, so GetMediaFolder has to end in a
// slash.
CTransferElectionDlg::CTransferElectionDlg(CElectionDoc& document, QWidget* parent)
    : CTransferDlg("Transfer Election", parent),
      m_mediaRoot(document.GetMediaFolder()),
      m_target(document.GetMediaFolder() + "election.dld") {
    m_format = 4;
    m_request = 0;
    m_params.source = CTransferParams::kFromRegistry;
}

CDownloadHeader ReceiveElectionDownload(CDownloadArchive& stream, const std::string& mediaRoot,
                                        std::uint32_t maxBytes, const std::function<void(const std::string&)>& status) {
    auto show = [&](const std::string& text) {
        if (status)
            status(text);
    };
    const std::string target = mediaRoot + "election.dld";
    show("Receiving Data");
    stream << static_cast<std::int32_t>(CTransferDlg::kMagic) << std::int32_t{3};
    stream.Flush();
    // A refusal throws here or at the second status below, before any temporary file has been
    // made.
    ReadTransferStatus(stream);
    stream << std::int32_t{0};
    stream.Flush();
    ReadTransferStatus(stream);

    show(FormatText("Saving to file %s", target.c_str()));
    StagedFile body(target);
    {
        // The inner block ends the gzip file and its archive before the staged file is opened
        // again for checking.
        CGzipFile file(body.path(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        CDownloadArchive out(file, 4);
        out << static_cast<std::int32_t>(CTransferDlg::kMagic) << std::int32_t{3};
        std::int32_t length = 0;
        stream >> length;
        // The sign is tested first because -1 cast to unsigned is 4294967295, which a limit set
        // that high would let through. A length equal to maxBytes is accepted, and 0 skips the
        // copy loop.
        if (length < 0 || static_cast<std::uint32_t>(length) > maxBytes)
            ThrowInternalError();
        std::uint8_t chunk[kChunk];
        // Copies in pieces so memory use does not grow with the download: 10000 bytes go as 4096,
        // 4096 and 1808.
        for (std::size_t left = static_cast<std::size_t>(length); left > 0;) {
            const std::size_t size = left < kChunk ? left : kChunk;
            stream.Read(chunk, size);
            out.Write(chunk, size);
            left -= size;
        }
        file.Close();
    }

    // A download the host sent cut short is named as the file it was to become.
    const CDownloadHeader header = CTransferElectionDlg::VerifyDownload(body.path(), target);
    StagedFile label(mediaRoot + "label.txt");
    show("Writing label file");
    CTransferElectionDlg::WriteLabelFile(label.path(), header);
    // If the label cannot be committed, the throw leaves the old election.dld in place, so a new
    // election never stands beside an older label.
    label.Commit();
    body.Commit();
    return header;
}

// The step number is ignored because one connection does the whole job, and 1 ends the transfer.
// The result of PrintLabel is dropped since the files are already in place.
int CTransferElectionDlg::TransferStep(CDownloadArchive& stream, int) {
    const CDownloadHeader header = ReceiveElectionDownload(stream, m_mediaRoot, m_settings.downloadMaxBytes,
                                                           [this](const std::string& text) { SetStatus(2, text); });
    PrintLabel(header);
    return 1;
}

// A damaged file shows itself by an exception, so a normal return means the whole file was
// readable. Only the header outlives the call.
CDownloadHeader CTransferElectionDlg::VerifyDownload(const std::string& path, const std::string& shownName) {
    CDownloadData data;
    ReadDownloadFileOnly(path, data, shownName);
    return data.Header;
}

void CTransferElectionDlg::WriteLabelFile(const std::string& path, const CDownloadHeader& header) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error))
        CFileException::ThrowErrno(static_cast<int>(error.m_lOsError), path);
    const std::string text = LabelFileText(header);
    file.Write(text.data(), static_cast<std::uint32_t>(text.size()));
    file.Close();
}

bool CTransferElectionDlg::PrintLabel(const CDownloadHeader& header) {
    SetStatus(2, "Printing Label");
    const PrinterSettings settings = ReadPrinterSettings();
    const std::string label = BuildPrintedLabel(header, settings.reverse);
    CPrinterPort port;
    // The conditions run in order and stop at the first failure, so an empty port name is never
    // opened. A failing Close also counts as a failed print.
    if (settings.port.empty() || !port.Open(settings.port) || !port.Write(label.data(), label.size()) ||
        !port.Close()) {
        PlatformMessageBox("Unable to open printer port.", m_caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
