// The central host's replies, arbitrary: the handshake and the step of the
// results upload and of the election download read whatever the host sends
// and end in success or in an exception the transfer reports, never in a
// crash, a hang or a sanitizer report. A download that fails leaves no file
// on the medium. The first byte picks the official's answer to a refused entry.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "election/util/ProgramVariant.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "reporting/stream/DownloadArchive.h"
#include "reporting/transfer/TransferDlg.h"
#include "reporting/transfer/TransferElectionDlg.h"
#include "reporting/transfer/UploadResultsDlg.h"

namespace {

// The host's side of one connection: replies from the input, requests dropped.
class HostReplies : public CFile {
public:
    HostReplies(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        const std::size_t n = std::min<std::size_t>(count, m_size - m_position);
        if (n > 0)
            std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return static_cast<std::uint32_t>(n);
    }
    void Write(const void*, std::uint32_t) override {}
    void Flush() override {}
    void Close() override {}
    void Abort() noexcept override {}
    bool IsOpen() const override { return true; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

struct ScratchMedium {
    ScratchMedium() {
        char pattern[] = "/tmp/fuzz-transfer-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        path = std::string(pattern) + "/";
    }
    ~ScratchMedium() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Medium() {
    static const ScratchMedium medium;
    return medium.path;
}

CUploadEntry SampleEntry() {
    CUploadEntry entry;
    entry.ElectionID = 20260512;
    entry.VoteCenterKey = 3101;
    entry.recordCount = 1;
    entry.ballotsCast[CIdTriple(CIdPair(CId(710001), CId(101)), CId(1))] = 1;
    CUploadBallot ballot;
    ballot.voteBits = {0x05};
    ballot.writeIns.push_back({39, 3, "Ann Lee"});
    entry.ballots.push_back(ballot);
    return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetProgramVariant(ProgramVariant::Terminal);
    const bool answerYes = size > 0 && (data[0] & 1);
    const std::uint8_t* replies = size > 0 ? data + 1 : data;
    const std::size_t length = size > 0 ? size - 1 : 0;

    {
        HostReplies host(replies, length);
        CDownloadArchive stream(host);
        try {
            TransferHandshake(stream, 4, 1);
            static const CUploadEntry entry = SampleEntry();
            SendUploadEntry(stream, entry, [&](const std::string&) { return answerYes; });
        } catch (const CException&) {
        }
    }
    {
        HostReplies host(replies, length);
        CDownloadArchive stream(host);
        bool received = false;
        try {
            TransferHandshake(stream, 4, 0);
            ReceiveElectionDownload(stream, Medium(), 1 << 20);
            received = true;
        } catch (const CException&) {
        }
        // Nothing stays behind a failed download; a complete one is removed
        // here for the next input.
        for (const auto& file : std::filesystem::directory_iterator(Medium())) {
            if (!received)
                abort();
            std::filesystem::remove(file.path());
        }
    }
    return 0;
}
