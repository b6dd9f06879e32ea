/*
 * Runs a transfer from confirmation to result. DoModal confirms the parameters, prepares the phone
 * book entry for a modem and calls RunModal, whose progress dialog has a worker that executes Run.
 * Run dials if needed and then makes a new connection for each step, with a handshake before
 * TransferStep, until a step reports the end or the official aborts. A failed attempt leads back
 * to the confirmation. m_progress links the worker to the dialog for status lines and aborting,
 * and m_dialled records whether there is a line to hang up.
 */
#include "reporting/transfer/TransferDlg.h"

#include <QLabel>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "election/ui/AnimateProgressDlg.h"
#include "election/util/APPException.h"
#include "election/util/BufferedSocket.h"
#include "election/util/IOException.h"
#include "election/util/SocketFile.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "reporting/stream/DownloadArchive.h"
#include "reporting/transfer/TransferConfirmDlg.h"

namespace {

// The progress dialog of one attempt: its worker runs the transfer's Run.
class CTransferProgressDlg : public CAnimateProgressDlg {
public:
    CTransferProgressDlg(CTransferDlg& owner, std::string caption, QWidget* parent)
        : CAnimateProgressDlg(std::move(caption), parent), m_owner(owner) {
        // Status lines carry host names and file names: plain text only.
        for (int id : {IDC_STATUS1, IDC_STATUS2, IDC_CAPTION}) {
            if (auto* label = qobject_cast<QLabel*>(Control(id)))
                label->setTextFormat(Qt::PlainText);
        }
    }
    // The worker calls this class's Run and uses m_owner, so it has to be finished before this
    // part of the object is gone. Joining only in the base destructor would be too late.
    ~CTransferProgressDlg() override { JoinWorker(); }
    void Abandon() { EndWithCancel(); }

protected:
    void Run() override { m_owner.Run(); }

private:
    CTransferDlg& m_owner;
};

// A value that is missing, of another type or not four bytes long gives the fallback.
std::uint32_t SettingDWORD(HKEY key, const char* name, std::uint32_t fallback) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<std::uint8_t*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return fallback;
    return value;
}

std::string Formatted(const char* format, const std::string& text) {
    // The 256 extra bytes are for the pattern's fixed text and the terminator, so format needs to
    // be short and to take exactly one string.
    std::vector<char> buffer(text.size() + 256);
    std::snprintf(buffer.data(), buffer.size(), format, text.c_str());
    return buffer.data();
}

}  // namespace

CTransferSettings ReadTransferSettings() {
    CTransferSettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_READ, &key) != ERROR_SUCCESS)
        return settings;
    settings.port = SettingDWORD(key, "TransferPort", settings.port);
    settings.timeoutMs = SettingDWORD(key, "TransferTimeout", settings.timeoutMs);
    settings.downloadMaxBytes = SettingDWORD(key, "DownloadMaxBytes", settings.downloadMaxBytes);
    RegCloseKey(key);
    // ConnectToHost narrows the port to 16 bits, where 65536 would become 0, so a value out of
    // range is replaced by the default here.
    if (settings.port == 0 || settings.port > 65535)
        settings.port = 3032;
    // The timeout is later passed on as an int, and a larger value such as 0xFFFFFFFF would turn
    // negative.
    if (settings.timeoutMs > 0x7FFFFFFF)
        settings.timeoutMs = 0x7FFFFFFF;
    return settings;
}

CTransferDlg::CTransferDlg(std::string caption, QWidget* parent)
    : m_caption(std::move(caption)), m_settings(ReadTransferSettings()), m_parent(parent) {}

CTransferDlg::~CTransferDlg() {
    HangUp();
}

// Loops until a transfer completes or the confirmation is not accepted; the latter's result is
// returned as it is. After a failure the official sees the parameters again and can change them
// before the next attempt.
int CTransferDlg::DoModal() {
    const std::string operation = m_request == 1 ? "Transfer Results" : "Download Election";
    for (;;) {
        int confirmed;
        if (m_confirm) {
            confirmed = m_confirm(m_params, operation);
        } else {
            CTransferConfirmDlg dialog(m_params, operation, m_parent);
            confirmed = dialog.DoModal();
        }
        if (confirmed != IDOK)
            return confirmed;
        if (!m_params.IsLocalNetwork()) {
            const RasEntry entry{m_params.Phone, m_params.TypeName};
            // Written anew on each round, since the phone number or modem may just have been
            // changed. It has to precede RunModal, because DialRas dials through this same entry.
            // A failure here leaves DoModal as an exception instead of offering another attempt.
            if (const RASCODE code = RasSetEntryProperties(kPhoneBookEntry, entry); code != RAS_SUCCESS)
                throw CAPPException(RasFailedText(code));
        }
        if (RunModal() == IDOK) {
            PlatformMessageBox("Transfer Completed", m_caption, MB_OK | MB_ICONINFORMATION);
            return IDOK;
        }
        PlatformMessageBox("Transfer Failed", m_caption, MB_OK | MB_ICONWARNING);
    }
}

int CTransferDlg::RunModal() {
    CTransferProgressDlg dialog(*this, m_caption, m_parent);
    // Points to a local dialog, so it may be used only while DoModal below is running and is
    // cleared afterwards. SetStatus and the abort functions accept null.
    m_progress = &dialog;
    if (m_progressShown)
        QTimer::singleShot(0, &dialog, [this, &dialog] { m_progressShown(dialog); });
    const int result = dialog.DoModal();
    m_progress = nullptr;
    return result;
}

void CTransferDlg::SetStatus(int line, const std::string& text) {
    if (!m_progress)
        return;
    (line == 1 ? m_progress->m_status1 : m_progress->m_status2) = text;
    m_progress->RefreshStatus();
}

bool CTransferDlg::IsAborted() const {
    return m_progress && m_progress->IsAborted();
}

void CTransferDlg::SetAborted() {
    if (m_progress)
        static_cast<CTransferProgressDlg*>(m_progress)->Abandon();
}

const CEvent* CTransferDlg::AbortEvent() const {
    return m_progress ? &m_progress->AbortEvent() : nullptr;
}

QWidget* CTransferDlg::ProgressWindow() const {
    return m_progress;
}

// Executed by the progress dialog's worker. An abort between steps ends the loop without an
// exception, while an error passes to the caller after the line is hung up.
void CTransferDlg::Run() {
    Prepare();
    if (IsAborted())
        return;
    try {
        DialRas();
        for (int step = 0; !IsAborted(); ++step) {
            const int socket = ConnectToHost();
            CBufferedSocket buffered;
            // ConnectToHost returns a bare descriptor, and until Attach has succeeded nothing else
            // will close it, so a failure has to do it here.
            try {
                buffered.Attach(socket, AbortEvent(), static_cast<int>(m_settings.timeoutMs));
            } catch (...) {
                close(socket);
                throw;
            }
            CSocketFile file(buffered, false);
            // The archive writes into the file and the file into the buffered socket. At the end
            // of a step they are finished in that order: flush the archive, detach the file, then
            // close the socket.
            CDownloadArchive stream(file, m_format);
            SetStatus(1, "Transferring Data");
            Handshake(stream);
            const int done = TransferStep(stream, step);
            stream.Flush();
            file.Detach();
            // Closed even when more steps follow; the next round connects and shakes hands again
            // with a higher step number.
            buffered.Close(true);
            if (done)
                break;
        }
    } catch (...) {
        HangUp();
        throw;
    }
    HangUp();
}

void CTransferDlg::DialRas() {
    if (m_params.IsLocalNetwork())
        return;
    SetStatus(1, "Starting RAS Connection");
    const RasDialParams params{kPhoneBookEntry, m_params.Phone, m_params.UserName, m_params.Password};
    RasConnection connection;
    const RASCODE code = RasDial(params, connection);
    if (code != RAS_SUCCESS) {
        // A failed dial can leave a half-made connection, which is released here. m_dialled is
        // still false at this point, so HangUp will not release it a second time.
        RasHangUp(connection);
        throw CAPPException(RasFailedText(code));
    }
    m_connection = connection;
    m_dialled = true;
}

// Can be called repeatedly: Run calls it on both of its ways out and the destructor calls it
// again, but only the first call after a successful dial has an effect.
void CTransferDlg::HangUp() {
    if (!m_dialled)
        return;
    RasHangUp(m_connection);
    m_connection = RasConnection{};
    m_dialled = false;
}

int CTransferDlg::ConnectToHost() {
    SetStatus(1, "Looking Up Host " + m_params.Host);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Used for the status line only. The connection is made to address, and this starts as the
    // name that was entered in case no better one is found.
    std::string official = m_params.Host;
    if (inet_pton(AF_INET, m_params.Host.c_str(), &address.sin_addr) == 1) {
        // A dotted address is connected to as given; its name only tells the official.
        char name[NI_MAXHOST];
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name, sizeof name, nullptr, 0,
                        NI_NAMEREQD) == 0)
            official = name;
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        const int result = getaddrinfo(m_params.Host.c_str(), nullptr, &hints, &found);
        // A lookup that succeeds but returns no entry is reported as an unknown name, so the
        // message carries an error number in either case.
        if (result != 0 || !found) {
            char text[64];
            std::snprintf(text, sizeof text, "Couldn't Find Host - %d",
                          static_cast<int>(NameLookupErrorCode(result != 0 ? result : EAI_NONAME)));
            throw CAPPException(text);
        }
        // Only the first address found is tried. Both it and the canonical name have to be copied
        // before freeaddrinfo releases the list.
        address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        if (found->ai_canonname)
            official = found->ai_canonname;
        freeaddrinfo(found);
    }
    SetStatus(1, Formatted("Connecting to %s", official));
    // The cast loses nothing for a port from ReadTransferSettings, which keeps it within 1 to
    // 65535.
    address.sin_port = htons(static_cast<std::uint16_t>(m_settings.port));
    return ConnectStreamSocket(address, AbortEvent(), static_cast<int>(m_settings.timeoutMs));
}

// Zero means refusal and is followed by the host's message, which becomes the exception's text.
// For other values nothing more is read, and the stream stands right after the status.
void ReadTransferStatus(CDownloadArchive& stream) {
    std::int32_t status = 0;
    stream >> status;
    if (status == 0) {
        std::string text;
        stream >> text;
        throw CAPPException(text);
    }
}

// Sends the magic and a one, waits for the host's status, and only then sends the format and the
// request. No answer to this second part is read here, so whatever the host sends next is left in
// the stream for the caller.
void TransferHandshake(CDownloadArchive& stream, std::int32_t format, std::int32_t request) {
    stream << static_cast<std::int32_t>(CTransferDlg::kMagic) << std::int32_t{1};
    // Without this flush the opening words could still sit in the buffer while the next line waits
    // for an answer to them.
    stream.Flush();
    ReadTransferStatus(stream);
    stream << format << request;
    stream.Flush();
}

void CTransferDlg::ReadStatus(CDownloadArchive& stream) {
    ReadTransferStatus(stream);
}

void CTransferDlg::Handshake(CDownloadArchive& stream) {
    SetStatus(2, "Connecting");
    TransferHandshake(stream, m_format, m_request);
}
