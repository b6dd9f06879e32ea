#pragma once
// The common base of the results upload and the election download: confirm
// the connection with the official, write the dial-up entry for a modem, then
// on the worker thread of a progress dialog (dialog 504): prepare, dial, and
// for each step open one TCP connection to the host, shake hands, run the
// step, close; hang up. "Transfer Completed" ends it; after "Transfer Failed"
// the official may retry from the confirmation or cancel.
//
// Handshake on every connection (little-endian): the client sends the magic
// 0x012CC098 and 1 and flushes; the host answers a status word, 0 followed by
// its text to refuse; the client sends the format (4) and the request
// (1 upload, 0 download) and flushes. The step's own messages follow.
//
// The transfer is plain TCP to a host that does not authenticate itself: the
// host protocol has no other form.
//
// Settings (DWORD, key Software\Quorvane\Marvessa, optional):
//   "TransferPort"     the host's TCP port (3032)
//   "TransferTimeout"  ms for the connect and every socket wait (30000);
//                      Abort ends any of them at once
//   "DownloadMaxBytes" the largest election download accepted (268435456)

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/RasDialup.h"
#include "reporting/transfer/TransferParams.h"

class CDownloadArchive;
class CProgressThreadDlg;

// The handshake on stream: the magic and 1, flush, the host's status (0
// throws its text), the format and the request, flush.
void TransferHandshake(CDownloadArchive& stream, std::int32_t format, std::int32_t request);
// Reads a status word; 0 is a refusal whose text is thrown as CAPPException.
void ReadTransferStatus(CDownloadArchive& stream);

struct CTransferSettings {
    std::uint32_t port = 3032;
    std::uint32_t timeoutMs = 30000;
    std::uint32_t downloadMaxBytes = 268435456;
};
CTransferSettings ReadTransferSettings();

class CTransferDlg {
public:
    static constexpr std::uint32_t kMagic = 0x012CC098;
    static constexpr const char* kPhoneBookEntry = "OrvelHOST";

    // How the official confirms the parameters: IDOK goes on. The default
    // runs CTransferConfirmDlg.
    using Confirm = std::function<int(CTransferParams& params, const std::string& operation)>;
    // Called on the GUI thread once the progress dialog shows (tests press
    // Abort or take a picture there).
    using ProgressShown = std::function<void(CProgressThreadDlg& dialog)>;

    CTransferDlg(std::string caption, QWidget* parent = nullptr);
    // Hangs up a dial-up connection that is still up.
    virtual ~CTransferDlg();
    CTransferDlg(const CTransferDlg&) = delete;
    CTransferDlg& operator=(const CTransferDlg&) = delete;

    // The whole transfer on the GUI thread: IDOK after "Transfer Completed",
    // IDCANCEL when the official cancels the confirmation. A dial-up entry
    // that cannot be written throws "RAS Failed - ...".
    virtual int DoModal();

    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void SetProgressShown(ProgressShown shown) { m_progressShown = std::move(shown); }

    CTransferParams& Params() { return m_params; }
    const CTransferSettings& Settings() const { return m_settings; }
    std::int32_t Request() const { return m_request; }

    // The worker (public for the progress dialog that runs it).
    virtual void Run();

protected:
    // Runs the progress dialog, whose worker calls Run: IDOK or IDCANCEL.
    virtual int RunModal();
    // Work before any connection.
    virtual void Prepare() {}
    // Step `step` on an open, handshaken stream; non-zero when the transfer
    // is complete.
    virtual int TransferStep(CDownloadArchive& stream, int step) = 0;

    void DialRas();
    void HangUp();
    // A connected socket to the host.
    int ConnectToHost();
    void Handshake(CDownloadArchive& stream);
    // Reads a status word; 0 is a refusal whose text is thrown as CAPPException.
    void ReadStatus(CDownloadArchive& stream);

    // For the worker.
    void SetStatus(int line, const std::string& text);
    bool IsAborted() const;
    // Ends the progress dialog as aborted once the worker returns.
    void SetAborted();
    // Waits of the worker also end on this.
    const class CEvent* AbortEvent() const;
    QWidget* ProgressWindow() const;
    QWidget* Parent() const { return m_parent; }

    std::string m_caption;
    CTransferParams m_params;
    std::int32_t m_format = 4;
    std::int32_t m_request = 1;
    CTransferSettings m_settings;

private:
    QPointer<QWidget> m_parent;
    CProgressThreadDlg* m_progress = nullptr;
    RasConnection m_connection;
    bool m_dialled = false;
    Confirm m_confirm;
    ProgressShown m_progressShown;
};
