#pragma once
// The results upload ("Transfer Results"): before connecting, every results
// file of the election folder becomes one upload entry (CUploadResults); then
// each entry goes to the host on a connection of its own:
//
//   client: i32 0x012CC098, i32 1; flush      host: i32 ack (0: string text)
//   client: the entry header; flush           host: i32 ack (0: string text)
//   client: the entry totals; flush           host: i32 ack (0: string text)
//
// A refusal of the first message ends the transfer with the host's text. A
// refusal of the header or the totals asks the official whether to go on with
// the rest of the upload.
//
// The voting terminal uploads every "*.brs" of its election folder; the
// check-in station the terminals' files it has loaded, "VC%d CB%d DL%d.brs".
// The connection parameters come from the election's [Election] row and are
// never saved; the confirmation fills what the row leaves empty from the
// settings.

#include <functional>
#include <string>
#include <vector>

#include "reporting/transfer/TransferDlg.h"
#include "reporting/transfer/UploadResults.h"

class CElectionDoc;

// The results files an upload sends, in name order: in the voting terminal
// every "*.brs" of folder, in the check-in station only the loaded
// terminals' files named "VC%d CB%d DL%d.brs".
std::vector<std::string> ListUploadFiles(const std::string& folder);

// True for a name "VC<n> CB<n> DL<n>.brs" of a loaded terminal's file.
bool IsLoadedResultsFileName(const std::string& name);

// Sends one entry on a handshaken stream (messages 1 to 6). A refusal of the
// header or the totals is put to askContinue with the host's text in the
// question; true from it goes on. Returns true to go on with the next entry
// (or to finish), false when the official stopped the upload.
// accepted is called once the host has accepted the first message.
bool SendUploadEntry(CDownloadArchive& stream, const CUploadEntry& entry,
                     const std::function<bool(const std::string& question)>& askContinue,
                     const std::function<void()>& accepted = {});

class CUploadResultsDlg : public CTransferDlg {
public:
    // The touch message dialog's question (OK/Cancel mode 1); the result of
    // the button. The default asks on the GUI thread.
    using Prompt = std::function<int(const std::string& text, int mode)>;

    // The document's election must be open: the parameters are read from its
    // [Election] row.
    explicit CUploadResultsDlg(CElectionDoc& document, QWidget* parent = nullptr);
    ~CUploadResultsDlg() override;

    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    // Worker: rebuilds every entry from the results files.
    void AccumulateResults();
    const CUploadResults& Results() const { return m_results; }

protected:
    void Prepare() override { AccumulateResults(); }
    int TransferStep(CDownloadArchive& stream, int step) override;

private:
    void ReadParamsFromElection();
    int Ask(const std::string& text, int mode);

    CElectionDoc& m_document;
    CUploadResults m_results;
    Prompt m_prompt;
};
