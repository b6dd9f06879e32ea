#pragma once
// The central election-management host, simulated on a loopback port, for
// the results upload and the election download. Written from the transfer
// protocol's description and byte examples, independently of the product's
// client code. See README.md beside this file.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace hostsim {

// One issue of a ballot as the host defines it: its candidates in list order
// (the order of their consideration ids), MaxSelections, and the write-in
// candidate (-1: no write-ins).
struct HostIssue {
    std::int32_t issueId = 0;
    std::vector<std::int32_t> candidateIds;
    std::int32_t maxSelections = 1;
    std::int32_t writeInCandidate = -1;
};
// BallotID -> the ballot's issues in ballot order.
using ElectionModel = std::map<std::int32_t, std::vector<HostIssue>>;

// (key, Level2ID, id) of a total.
using TotalKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
struct Tally {
    std::int32_t timesCounted = 0, overvotes = 0, blank = 0, undervotes = 0;
    bool operator==(const Tally&) const = default;
};
struct Totals {
    std::map<TotalKey, std::int32_t> ballotsCast;
    std::map<TotalKey, Tally> issueTallies;
    std::map<TotalKey, std::int32_t> candidateVotes;
    bool operator==(const Totals&) const = default;
};

struct WriteInRecord {
    std::int32_t candidateId = 0;
    std::uint16_t slot = 0;
    std::string text;
};
struct BallotRecord {
    std::int32_t key = 0, level2Id = 0, ballotId = 0, serial = 0;
    std::uint16_t reserved = 0, flags = 0;
    std::int32_t voterSerial = 0;
    std::string voterText;
    std::vector<std::uint8_t> voteBits;
    std::vector<WriteInRecord> writeIns;
};

// One results entry as it arrived.
struct Entry {
    std::int32_t electionId = 0, voteCenterKey = 0, voteCenterId = 0, counterBatchKey = 0, counterBatchId = 0,
                 downloadVersion = 0, kind = 0, recordCount = 0;
    std::string text;
    bool totalsReceived = false;
    Totals sent;  // the totals the client sent
    std::vector<BallotRecord> ballots;
    Totals recomputed;  // the totals the host computes from the ballots
    bool keysKnown = true;
    std::vector<std::string> problems;  // keys, counts and totals that do not agree
};

// What the host does instead of (or while) answering at one step.
struct Fault {
    enum class Action {
        None,
        Refuse,          // status 0 and the text
        Cut,             // send the first `bytes` bytes of the reply, then close
        Delay,           // wait `ms`, then answer normally
        Trickle,         // answer one byte every `ms`
        Withhold,        // answer nothing; keep the connection until the client closes it
        NegativeLength,  // data step: N = -1
        HugeLength,      // data step: N = 0x7FFFFFFF, then the body
        LengthPastData,  // data step: N = body + 100, the body, then close
        ZeroLength,      // data step: N = 0
        LongText,        // refuse with a text of 65,535 bytes
    };
    Action action = Action::None;
    std::string text;
    std::size_t bytes = 0;
    int ms = 0;
};

// Steps, in the order of the host's replies:
//   "handshake"  the status after the magic and 1
//   "request"    the status after the step's first message (magic and 1 or 3)
//   "header"     upload: the ack after the entry header
//   "totals"     upload: the ack after the entry totals
//   "confirm"    download: the status after the client's 0
//   "data"       download: N and the body
struct ScriptedFault {
    int connection = -1;  // 0 for the first connection accepted; -1 every connection
    std::string step;
    Fault fault;
};

// Bytes of one connection, in the order they went.
struct ConnectionLog {
    std::int32_t request = -1;  // 1 upload, 0 download, -1 unknown
    std::int32_t format = 0;
    std::vector<std::uint8_t> received;
    std::vector<std::uint8_t> sent;
    std::string outcome;  // how the connection ended
};

class HostSimulator {
public:
    static constexpr std::uint32_t kMagic = 0x012CC098;

    HostSimulator() = default;
    ~HostSimulator();
    HostSimulator(const HostSimulator&) = delete;
    HostSimulator& operator=(const HostSimulator&) = delete;

    // Listens on 127.0.0.1:port (0: any free port) and serves in a thread.
    void Start(std::uint16_t port = 0);
    void Stop();
    std::uint16_t Port() const { return m_port; }

    // The download data: the download file's bytes after its magic and version.
    void SetDownloadBody(std::string body);
    void SetElectionModel(ElectionModel model);
    // Entries whose ElectionID, VoteCenterKey, CounterBatchKey or ballot keys
    // are not these are refused at the header ("Unknown key") when refusing
    // is on; they are noted as unknown either way.
    void SetKnownKeys(std::int32_t electionId, std::int32_t voteCenterKey, std::int32_t counterBatchKey,
                      std::int32_t downloadKey);
    void SetRefuseUnknownKeys(bool refuse);
    void SetFaults(std::vector<ScriptedFault> faults);

    std::vector<Entry> Entries() const;
    std::vector<ConnectionLog> Connections() const;
    // Every entry's recomputed totals added together.
    Totals RecomputedTotals() const;
    // A readable log of every connection's bytes and every entry.
    std::string LogText() const;
    void WriteLog(const std::string& path) const;

private:
    class Connection;
    void Serve();
    void Handle(int fd, int index);
    const Fault* FaultFor(int connection, const std::string& step) const;

    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_current{-1};

    mutable std::mutex m_mutex;
    std::string m_body;
    ElectionModel m_model;
    bool m_haveKeys = false;
    std::int32_t m_electionId = 0, m_voteCenterKey = 0, m_counterBatchKey = 0, m_downloadKey = 0;
    bool m_refuseUnknown = false;
    std::vector<ScriptedFault> m_faults;
    std::vector<Entry> m_entries;
    std::vector<ConnectionLog> m_connections;
};

// Recomputes an entry's totals from its ballots under the model; problems
// names a ballot the model does not know or bits that do not fit.
Totals RecomputeTotals(const std::vector<BallotRecord>& ballots, const ElectionModel& model,
                       std::vector<std::string>* problems = nullptr);

}  // namespace hostsim
