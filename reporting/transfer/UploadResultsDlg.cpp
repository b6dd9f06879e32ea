/*
 * Turns the election folder's results files into upload entries on the worker, then sends one of
 * them per transfer step. AccumulateResults has to finish before the first TransferStep, because
 * the step number is an index into the entries it leaves in m_results. The connection parameters
 * are read once, in the constructor, through the document's database, while the worker opens a
 * connection of its own. A file that fails to load and an entry the host refuses both become a
 * question to the official, and declining either one sets the abort flag.
 */
#include "reporting/transfer/UploadResultsDlg.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "election/ElectionSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/ui/MessageDlg.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileUtils.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/MessageBox.h"
#include "platform/ProtectedData.h"
#include "platform/qt/GuiThreadCall.h"
#include "reporting/stream/DownloadArchive.h"

namespace {

// A text built from a fixed pattern and outside strings, of any length.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The first vsnprintf only measures, and it uses up args, so the copy for the second pass has to
// be taken before it. The buffer gets one character more for the terminating zero, which the last
// resize cuts off again: "VC1 CB2 DL3.brs" measures 15, is written into 16 and ends as 15.
std::string Format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text;
    // A zero length and the negative one of a formatting error both give an empty text.
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

// The upload's own connection to the election database, on the worker.
class UploadDatabase {
public:
    explicit UploadDatabase(const std::string& electionFolder) {
        m_workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
        m_workspace.Append();
        m_database = std::make_unique<CDaoDatabase>(&m_workspace);
        m_database->Open(electionFolder + "election.mdb", false, false, "");
    }
    ~UploadDatabase() {
        try {
            // The database was opened on the workspace, so it goes first.
            m_database.reset();
            m_workspace.Close();
        } catch (...) {
            // Closing a connection that only read cannot lose anything.
        }
    }
    CDaoDatabase& db() { return *m_database; }

private:
    // Declared before the database so that it is destroyed after it, also when Open throws in the
    // constructor and the destructor does not run.
    CDaoWorkspace m_workspace;
    std::unique_ptr<CDaoDatabase> m_database;
};

}  // namespace

bool IsLoadedResultsFileName(const std::string& name) {
    int vc = 0, cb = 0, dl = 0, end = 0;
    // %n is not part of sscanf's count: when ".brs" does not follow the third number the result is
    // still 3, but end stays 0 and the length test below fails.
    if (std::sscanf(name.c_str(), "VC%d CB%d DL%d.brs%n", &vc, &cb, &dl, &end) != 3)
        return false;
    // Rebuilding the name rejects spellings that %d tolerates, such as leading zeros or extra
    // blanks: "VC01 CB2 DL3.brs" reads as 1, 2, 3 but rebuilds as "VC1 CB2 DL3.brs".
    return static_cast<std::size_t>(end) == name.size() && name == Format("VC%d CB%d DL%d.brs", vc, cb, dl);
}

std::vector<std::string> ListUploadFiles(const std::string& folder) {
    std::vector<std::string> names = ListFilesWithExtension(folder, ".brs");
    if (IsCheckInStation())
        std::erase_if(names, [](const std::string& name) { return !IsLoadedResultsFileName(name); });
    return names;
}

CUploadResultsDlg::CUploadResultsDlg(CElectionDoc& document, QWidget* parent)
    : CTransferDlg("Transfer Results", parent), m_document(document) {
    m_format = 4;
    m_request = 1;
    m_params.source = CTransferParams::kFromElection;
    ReadParamsFromElection();
}

CUploadResultsDlg::~CUploadResultsDlg() = default;

void CUploadResultsDlg::ReadParamsFromElection() {
    CDaoDatabase* database = m_document.GetDatabase();
    if (!database)
        ThrowInternalError();
    CElectionSet election(database);
    election.Open();
    // Without a row the parameters keep the values they had.
    if (!election.IsEOF()) {
        m_params.Host = election.m_ServerIP;
        m_params.Phone = election.m_RepPhoneNumber;
        m_params.UserName = election.m_PPPUser;
        // The stored password may be protected or plain. The try covers nothing else, so a
        // password that cannot be opened still leaves the host, phone and user name filled in.
        try {
            m_params.Password = IsProtectedSecret(election.m_PPPPassword)
                                    ? UnprotectSecret(election.m_PPPPassword, "PPPPassword")
                                    : election.m_PPPPassword;
        } catch (const CException&) {
            m_params.Password.clear();  // cannot be opened: the official types it
        }
    }
    election.Close();
}

// Called on the worker, which waits for the answer. A prompt that was set replaces the dialog and
// runs on the calling thread.
int CUploadResultsDlg::Ask(const std::string& text, int mode) {
    if (m_prompt)
        return m_prompt(text, mode);
    QWidget* owner = ProgressWindow();
    return CallOnGuiThread([&] {
        CMessageDlg dialog(owner);
        return dialog.DoModalWithMode(text, mode);
    });
}

void CUploadResultsDlg::AccumulateResults() {
    const std::string folder = m_document.GetElectionFolder();
    UploadDatabase database(folder);
    // A repeated run starts from nothing; otherwise the entries of the run before would be sent a
    // second time.
    m_results.Entries().clear();
    m_results.LoadMaps(database.db());
    m_results.ReadDownloadKey(folder);
    if (IsAborted())
        return;

    // Stays 0 when the election table has no row.
    std::int32_t voteCenterId = 0;
    {
        CElectionSet election(&database.db());
        election.Open();
        if (!election.IsEOF())
            voteCenterId = election.m_VoteCenterId;
        election.Close();
    }

    const std::vector<std::string> names = ListUploadFiles(folder);
    if (names.empty())
        throw CAPPException("No results loaded to transfer");
    for (const std::string& name : names) {
        if (IsAborted())
            return;
        SetStatus(1, Format("Loading file %s", name.c_str()));
        try {
            m_results.AccumulateFile(
                m_document.GetElectionHeader(), folder, name, voteCenterId,
                [this](int line, const std::string& text) { SetStatus(line, text); }, [this] { return IsAborted(); });
        } catch (const CException& e) {
            const std::string text = CaughtErrorText(e, 254);
            const std::string question =
                Format("Failed to accumulate results from file %s\nError: %s\nDo you want to continue?", name.c_str(),
                       text.c_str());
            // Anything but OK stops the upload; OK goes on with the next file.
            if (Ask(question, 1) != IDOK) {
                // Nothing is sent once the official stops at a failed file.
                SetAborted();
                return;
            }
        }
    }
    // Reached with files in the folder when each one failed before it had an entry and the
    // official chose to go on.
    if (m_results.Entries().empty())
        throw CAPPException("No results loaded to transfer");
}

bool SendUploadEntry(CDownloadArchive& stream, const CUploadEntry& entry,
                     const std::function<bool(const std::string& question)>& askContinue,
                     const std::function<void()>& accepted) {
    stream << static_cast<std::int32_t>(CTransferDlg::kMagic) << std::int32_t{1};
    // The host answers a message it has received, so each message is flushed before its answer is
    // read; otherwise both ends would wait.
    stream.Flush();
    ReadTransferStatus(stream);
    if (accepted)
        accepted();

    std::int32_t ack = 0;
    entry.WriteHeader(stream);
    stream.Flush();
    stream >> ack;
    if (ack != 0) {
        entry.WriteTotals(stream);
        stream.Flush();
        stream >> ack;
        if (ack != 0)
            return true;
    }
    // Both refusals arrive here: a zero after the header, with the totals left unsent, or a zero
    // after the totals. Either way the next thing in the stream is the host's text.
    std::string text;
    stream >> text;
    return askContinue(Format("Error sending VC %d MC %d\n%s\nContinue with rest of upload?", entry.VoteCenterKey,
                              entry.CounterBatchKey, text.c_str()));
}

// Returns 1 when there is nothing more to send and 0 when another entry follows: with three
// entries, steps 0 and 1 return 0 and step 2 returns 1.
int CUploadResultsDlg::TransferStep(CDownloadArchive& stream, int step) {
    std::vector<CUploadEntry>& entries = m_results.Entries();
    if (step < 0 || static_cast<std::size_t>(step) >= entries.size())
        ThrowInternalError();
    const CUploadEntry& entry = entries[static_cast<std::size_t>(step)];
    const bool last = static_cast<std::size_t>(step) + 1 == entries.size();
    const bool goOn = SendUploadEntry(
        stream, entry,
        [](const std::string& question) {
            return PlatformMessageBox(question, "Upload", MB_YESNO | MB_ICONQUESTION) == IDYES;
        },
        [&] { SetStatus(2, Format("Sending VC %d MC %d", entry.VoteCenterKey, entry.CounterBatchKey)); });
    if (goOn)
        return last ? 1 : 0;
    // The return value is the same as after the last entry, so the abort flag is what tells a
    // stopped upload from a finished one.
    SetAborted();
    return 1;
}
