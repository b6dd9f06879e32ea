#pragma once
// The election download ("Transfer Election"): one step on one connection
// after the handshake:
//
//   client: i32 0x012CC098, i32 3; flush      host: i32 status (0: string text)
//   client: i32 0; flush                      host: i32 status (0: string text)
//                                             host: i32 N, then N bytes: the
//                                             download file after its magic
//                                             and version
//
// The medium's "election.dld" becomes a gzip stream of the magic, 3 and the N
// bytes. The body and "label.txt" are written to temporary files beside their
// targets, the download is read back whole, and only then are both renamed
// into place, "election.dld" last: a failure or an abort leaves no partial
// file. The label is printed after the renames; a failed print is shown and
// the download still counts.

#include <cstdint>
#include <functional>
#include <string>

#include "reporting/stream/DownloadHeader.h"
#include "reporting/transfer/TransferDlg.h"

class CElectionDoc;

// The download step on a handshaken stream into mediaRoot: messages 1 to 6,
// the staged body and label file checked and renamed into place ("label.txt"
// first, "election.dld" last). status gets the status-line texts. Any failure
// removes what was staged and is thrown; N < 0 or N above maxBytes is the
// internal error. Returns the download's header, for the printed label.
CDownloadHeader ReceiveElectionDownload(CDownloadArchive& stream, const std::string& mediaRoot,
                                        std::uint32_t maxBytes,
                                        const std::function<void(const std::string&)>& status = {});

class CTransferElectionDlg : public CTransferDlg {
public:
    explicit CTransferElectionDlg(CElectionDoc& document, QWidget* parent = nullptr);

    const std::string& TargetPath() const { return m_target; }

    // Reads the download at path back whole (writing nothing into the system
    // folder): "Unrecognized DLD", "Wrong DLD version", or the reader's error,
    // which names a damaged file as shownName (the path when empty).
    static CDownloadHeader VerifyDownload(const std::string& path, const std::string& shownName = {});
    // Writes the label file's lines to path.
    static void WriteLabelFile(const std::string& path, const CDownloadHeader& header);
    // Prints the label on the report printer port of the settings; false
    // after "Unable to open printer port." was shown.
    bool PrintLabel(const CDownloadHeader& header);

protected:
    int TransferStep(CDownloadArchive& stream, int step) override;

private:
    std::string m_mediaRoot;
    std::string m_target;
};
