/*
 * Plays the host's side of the transfer protocol on the loopback address and records what clients
 * send. One thread accepts connections and handles them one at a time: handshake, request, then a
 * download or an upload whose totals are recounted from its ballots. Scripted faults can replace
 * the reply of a named step. Each conversation ends with a ConnectionEnded, whose text becomes the
 * logged outcome. Settings and results are shared under m_mutex, and the readers of results wait
 * for the current connection to finish.
 */
#include "HostSimulator.h"

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace hostsim {

namespace {

// The client went away, or the host chose to end the connection.
struct ConnectionEnded {
    // Goes into the log as the outcome, for a normal end such as "download served" as well as for
    // a failure.
    std::string why;
};

// Little-endian reply bytes.
class Reply {
public:
    // Shifting the unsigned value is well defined for negative numbers too: -1 gives four FF
    // bytes.
    Reply& I32(std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // A string: u16 count, then the bytes.
    Reply& Str(const std::string& text) {
        // The count has 16 bits, so a longer text is cut to 65535 bytes to keep count and bytes in
        // step.
        const std::size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
        bytes.push_back(static_cast<char>(n & 0xFF));
        bytes.push_back(static_cast<char>(n >> 8));
        bytes.append(text, 0, n);
        return *this;
    }
    std::string bytes;
};

// Writes 32 bytes to a line and ends a partly filled last line too. No bytes give an empty string.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char cell[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02X", bytes[i]);
        out += cell;
        out += (i % 32 == 31) ? '\n' : ' ';
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

}  // namespace

// One accepted connection: exact reads, replies shaped by the fault of their
// step, and a log of every byte.
class HostSimulator::Connection {
public:
    // Holds references to the log and the stop flag, which must outlive it. Serve closes the
    // socket, not this class.
    Connection(int fd, ConnectionLog& log, const std::atomic<bool>& stop) : m_fd(fd), m_log(log), m_stop(stop) {}

    // Returns exactly n bytes or throws. Bytes are logged as they arrive, so the log also shows a
    // message that broke off half way. When the receive timeout set in Serve runs out, recv fails
    // and this ends the connection.
    std::string Read(std::size_t n) {
        std::string out;
        out.resize(n);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = recv(m_fd, out.data() + got, n - got, 0);
            if (r > 0) {
                m_log.received.insert(m_log.received.end(), out.begin() + static_cast<std::ptrdiff_t>(got),
                                      out.begin() + static_cast<std::ptrdiff_t>(got + static_cast<std::size_t>(r)));
                got += static_cast<std::size_t>(r);
            } else if (r == 0) {
                throw ConnectionEnded{"client closed"};
            } else if (errno != EINTR) {
                throw ConnectionEnded{"receive failed"};
            }
        }
        return out;
    }
    // The lowest byte comes first on the wire, so the loop starts from the last one: 02 01 00 00
    // gives 258.
    std::int32_t I32() {
        const std::string b = Read(4);
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(b[static_cast<std::size_t>(i)]);
        return static_cast<std::int32_t>(v);
    }
    std::uint16_t U16() {
        const std::string b = Read(2);
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint8_t>(b[1]) << 8));
    }
    std::string Str() { return Read(U16()); }
    std::vector<std::uint8_t> ByteArray() {
        const std::int32_t n = I32();
        // Checked before the read, because a negative length would turn into a huge size. The
        // limit is 1048576 bytes.
        if (n < 0 || n > (1 << 20))
            throw ConnectionEnded{"byte array length out of range"};
        const std::string b = Read(static_cast<std::size_t>(n));
        return {b.begin(), b.end()};
    }

    // With a pause the bytes go out one by one, so four bytes at 10 ms take about 40 ms. Bytes are
    // logged after send has taken them, which keeps unsent ones out of the log.
    void SendRaw(const std::string& bytes, int pauseMs = 0) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t piece = pauseMs > 0 ? 1 : bytes.size() - done;
            // MSG_NOSIGNAL turns a client that has gone into an error instead of a signal that
            // would end the process.
            const ssize_t w = send(m_fd, bytes.data() + done, piece, MSG_NOSIGNAL);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                throw ConnectionEnded{"send failed"};
            }
            m_log.sent.insert(m_log.sent.end(), bytes.begin() + static_cast<std::ptrdiff_t>(done),
                              bytes.begin() + static_cast<std::ptrdiff_t>(done + static_cast<std::size_t>(w)));
            done += static_cast<std::size_t>(w);
            if (pauseMs > 0)
                Pause(pauseMs);
        }
    }

    // Sends a normal reply, or what the fault makes of it. A refusal text
    // ends the connection once sent.
    void Answer(const Reply& normal, const Fault* fault) {
        using A = Fault::Action;
        // Without a fault the normal reply goes out. So it does for the length actions, which have
        // no case here and take effect in the download step of Handle.
        const A action = fault ? fault->action : A::None;
        switch (action) {
        case A::Refuse:
            // A 0 stands where an accepting reply has 1, and the reason follows as a string.
            SendRaw(Reply().I32(0).Str(fault->text).bytes);
            throw ConnectionEnded{"refused: " + fault->text};
        case A::LongText:
            // The longest text a 16-bit count can announce.
            SendRaw(Reply().I32(0).Str(std::string(0xFFFF, 'x')).bytes);
            throw ConnectionEnded{"refused with a text of 65535 bytes"};
        case A::Cut:
            // A count beyond the reply's length sends it whole, but the connection ends all the
            // same.
            SendRaw(normal.bytes.substr(0, fault->bytes));
            throw ConnectionEnded{"cut after " + std::to_string(fault->bytes) + " bytes"};
        case A::Delay:
            Pause(fault->ms);
            SendRaw(normal.bytes);
            return;
        case A::Trickle:
            // At least 1 ms, since a pause of 0 would make SendRaw send the reply in one go.
            SendRaw(normal.bytes, fault->ms > 0 ? fault->ms : 1);
            return;
        case A::Withhold:
            WaitForClose();
            throw ConnectionEnded{"reply withheld"};
        default:
            SendRaw(normal.bytes);
            return;
        }
    }

    // Waits until the client closes (or the simulator stops).
    void WaitForClose() {
        char byte;
        while (!m_stop) {
            pollfd entry{m_fd, POLLIN, 0};
            // Wakes every 20 ms to look at the stop flag. Bytes that still arrive are logged; an
            // end of stream or an error ends the wait.
            if (poll(&entry, 1, 20) > 0) {
                const ssize_t r = recv(m_fd, &byte, 1, 0);
                if (r <= 0)
                    return;
                m_log.received.push_back(static_cast<std::uint8_t>(byte));
            }
        }
    }

    // Sleeps in slices of at most 5 ms, so a long delay does not hold up Stop.
    void Pause(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms < 5 ? ms : 5));
    }

private:
    int m_fd;
    ConnectionLog& m_log;
    const std::atomic<bool>& m_stop;
};

// The thread works on this object's members and must be joined before they go; destroying a
// running std::thread would also end the program.
HostSimulator::~HostSimulator() {
    Stop();
}

// Port 0 lets the system choose a free port, which m_port then holds. After a failure the
// exception leaves no socket open.
void HostSimulator::Start(std::uint16_t port) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        throw std::runtime_error("hostsim: socket failed");
    // Allows a new start on the same port while old connections are still in their closing wait.
    const int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || listen(m_listen, 8) < 0) {
        close(m_listen);
        m_listen = -1;
        throw std::runtime_error("hostsim: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    socklen_t size = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // Must come before the thread starts, or after an earlier Stop the new Serve would return at
    // once.
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
}

// The thread is joined before the listening socket is closed, so it does not poll a closed
// descriptor. A client in mid-message can hold the join until its receive timeout. Calling this
// twice does nothing more.
void HostSimulator::Stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0) {
        close(m_listen);
        m_listen = -1;
    }
}

// Handle copies the body when a download reaches its data step, so a later change applies to later
// downloads.
void HostSimulator::SetDownloadBody(std::string body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_body = std::move(body);
}

void HostSimulator::SetElectionModel(ElectionModel model) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_model = std::move(model);
}

// The first three keys are compared with an upload's header, the download key with the key of each
// ballot record.
void HostSimulator::SetKnownKeys(std::int32_t electionId, std::int32_t voteCenterKey, std::int32_t counterBatchKey,
                                 std::int32_t downloadKey) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_haveKeys = true;
    m_electionId = electionId;
    m_voteCenterKey = voteCenterKey;
    m_counterBatchKey = counterBatchKey;
    m_downloadKey = downloadKey;
}

// Read once for each upload, right after its header.
void HostSimulator::SetRefuseUnknownKeys(bool refuse) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseUnknown = refuse;
}

// Call this while no connection is being handled: Handle works with pointers into this list after
// it has released the lock.
void HostSimulator::SetFaults(std::vector<ScriptedFault> faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = std::move(faults);
}

// Returns a copy. Without the wait, an upload whose client has just finished could still be
// missing.
std::vector<Entry> HostSimulator::Entries() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitUntilIdle(lock);
    return m_entries;
}

std::vector<ConnectionLog> HostSimulator::Connections() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitUntilIdle(lock);
    return m_connections;
}

// Does not wait, so the count includes a connection still in progress.
std::size_t HostSimulator::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

// Adds up what the ballots say, not the totals the clients sent. Entries refused at the header had
// no ballots read and add nothing.
Totals HostSimulator::RecomputedTotals() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitUntilIdle(lock);
    Totals sum;
    for (const Entry& entry : m_entries) {
        for (const auto& [key, n] : entry.recomputed.ballotsCast)
            sum.ballotsCast[key] += n;
        for (const auto& [key, t] : entry.recomputed.issueTallies) {
            Tally& s = sum.issueTallies[key];
            s.timesCounted += t.timesCounted;
            s.overvotes += t.overvotes;
            s.blank += t.blank;
            s.undervotes += t.undervotes;
        }
        for (const auto& [key, n] : entry.recomputed.candidateVotes)
            sum.candidateVotes[key] += n;
    }
    return sum;
}

// The caller must hold m_mutex. The first match in the list wins, so a fault for one connection
// has to stand before one with connection -1, which fits them all. The pointer is good until the
// list is replaced.
const Fault* HostSimulator::FaultFor(int connection, const std::string& step) const {
    for (const ScriptedFault& f : m_faults) {
        if ((f.connection == -1 || f.connection == connection) && f.step == step)
            return &f.fault;
    }
    return nullptr;
}

// The index counts accepted connections from 0 and is the number that scripted faults refer to. A
// client that connects meanwhile waits in the listen queue.
void HostSimulator::Serve() {
    for (int index = 0; !m_stop;) {
        // The 20 ms limit lets the loop notice Stop when no client comes.
        pollfd entry{m_listen, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0)
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A client that stops talking must not hold the simulator for ever.
        timeval wait{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        Handle(fd, index++);
        close(fd);
    }
}

void HostSimulator::Handle(int fd, int index) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The slot stays empty until the log is moved in at the end. This thread alone adds slots,
        // so back() is still the same one then.
        m_connections.emplace_back();
        m_handling = true;
    }
    ConnectionLog log;
    Connection c(fd, log, m_stop);
    auto fault = [&](const char* step) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return FaultFor(index, step);
    };
    try {
        // Handshake: magic and protocol version 1.
        if (static_cast<std::uint32_t>(c.I32()) != kMagic)
            throw ConnectionEnded{"no magic in the handshake"};
        if (c.I32() != 1)
            throw ConnectionEnded{"protocol version is not 1"};
        c.Answer(Reply().I32(1), fault("handshake"));
        // Read after the handshake reply, so a client refused there leaves both fields at their
        // defaults.
        log.format = c.I32();
        log.request = c.I32();

        // The step's first message: the magic and 1 (upload) or 3 (download).
        const std::uint32_t magic = static_cast<std::uint32_t>(c.I32());
        const std::int32_t kind = c.I32();
        // A request other than 0 or 1 passes here if its magic is right, and is turned away after
        // the download branch.
        if (magic != kMagic || (log.request == 1 && kind != 1) || (log.request == 0 && kind != 3))
            throw ConnectionEnded{"unexpected first message of the step"};
        c.Answer(Reply().I32(1), fault("request"));

        if (log.request == 0) {
            if (c.I32() != 0)
                throw ConnectionEnded{"download request is not 0"};
            c.Answer(Reply().I32(1), fault("confirm"));
            std::string body;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                body = m_body;
            }
            // The length faults are handled here because they change the length in front of the
            // body, which Answer knows nothing of.
            const Fault* data = fault("data");
            using A = Fault::Action;
            const A action = data ? data->action : A::None;
            if (action == A::NegativeLength) {
                c.SendRaw(Reply().I32(-1).bytes);
                c.WaitForClose();
                throw ConnectionEnded{"sent N = -1"};
            }
            if (action == A::HugeLength) {
                // The real body follows, so the client gets data but then waits for a rest that
                // does not come.
                c.SendRaw(Reply().I32(0x7FFFFFFF).bytes + body);
                c.WaitForClose();
                throw ConnectionEnded{"sent a huge N"};
            }
            if (action == A::LengthPastData) {
                // A body of 1000 bytes is announced as 1100. The connection then closes at once,
                // and the client meets the end of the stream 100 bytes early.
                c.SendRaw(Reply().I32(static_cast<std::int32_t>(body.size() + 100)).bytes + body);
                throw ConnectionEnded{"sent N past the data"};
            }
            if (action == A::ZeroLength) {
                c.SendRaw(Reply().I32(0).bytes);
                c.WaitForClose();
                throw ConnectionEnded{"sent N = 0"};
            }
            // Length and body form one reply, so a cut counts the length too: a cut after 10 bytes
            // sends the length and six bytes of body.
            Reply reply;
            reply.I32(static_cast<std::int32_t>(body.size()));
            reply.bytes += body;
            c.Answer(reply, data);
            // Leaves it to the client to close first, so the end of the connection cannot overtake
            // its reading.
            c.WaitForClose();
            throw ConnectionEnded{"download served"};
        }
        if (log.request != 1)
            throw ConnectionEnded{"unknown request"};

        // Upload: the entry header.
        Entry entry;
        // The reads follow the order on the wire, and moving one would shift the fields after it.
        entry.electionId = c.I32();
        entry.voteCenterKey = c.I32();
        entry.voteCenterId = c.I32();
        entry.counterBatchKey = c.I32();
        entry.counterBatchId = c.I32();
        entry.downloadVersion = c.I32();
        entry.kind = c.I32();
        entry.recordCount = c.I32();
        entry.text = c.Str();
        bool refuseUnknown = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The two keys and the election id decide; the vote center and counter batch ids are
            // just recorded.
            if (m_haveKeys)
                entry.keysKnown = entry.electionId == m_electionId && entry.voteCenterKey == m_voteCenterKey &&
                                  entry.counterBatchKey == m_counterBatchKey;
            refuseUnknown = m_refuseUnknown;
        }
        if (entry.kind != 2)
            entry.problems.push_back("kind is not 2");
        // Stores a copy, so changes made to the entry afterwards would be lost. A client that
        // breaks off within the totals leaves no entry, just its connection log.
        auto keep = [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(entry);
        };
        const Fault unknownKey{Fault::Action::Refuse, "Unknown key", 0, 0};
        if (!entry.keysKnown && refuseUnknown) {
            keep();
            // The empty reply is not used: a refusal builds its own and throws, so the code below
            // is not reached.
            c.Answer(Reply(), &unknownKey);
        }
        // A fault at this step ends the connection by an exception. The entry is kept first, so a
        // refused upload still shows among the entries.
        try {
            c.Answer(Reply().I32(1), fault("header"));
        } catch (...) {
            keep();
            throw;
        }

        // The totals and the ballots.
        Totals& sent = entry.sent;
        // Four lists follow, each with a 16-bit count in front. A key sent twice in a totals list
        // keeps its last value.
        for (std::uint16_t n = c.U16(); n > 0; --n) {
            // Declarators are evaluated from left to right, which fixes the order of the reads. As
            // arguments of one function call they could run in another order.
            const std::int32_t key = c.I32(), level2 = c.I32(), ballot = c.I32();
            sent.ballotsCast[{key, level2, ballot}] = c.I32();
        }
        for (std::uint16_t n = c.U16(); n > 0; --n) {
            const std::int32_t key = c.I32(), level2 = c.I32(), issue = c.I32();
            Tally t;
            t.timesCounted = c.I32();
            t.overvotes = c.I32();
            t.blank = c.I32();
            t.undervotes = c.I32();
            sent.issueTallies[{key, level2, issue}] = t;
        }
        for (std::uint16_t n = c.U16(); n > 0; --n) {
            const std::int32_t key = c.I32(), level2 = c.I32(), candidate = c.I32();
            sent.candidateVotes[{key, level2, candidate}] = c.I32();
        }
        for (std::uint16_t n = c.U16(); n > 0; --n) {
            BallotRecord b;
            b.key = c.I32();
            b.level2Id = c.I32();
            b.ballotId = c.I32();
            b.serial = c.I32();
            b.reserved = c.U16();
            b.flags = c.U16();
            // The voter's serial and text are on the wire only when one of the two low flag bits
            // is set. Reading them without a flag would swallow the vote bits.
            if (b.flags & 3) {
                b.voterSerial = c.I32();
                b.voterText = c.Str();
            }
            b.voteBits = c.ByteArray();
            for (std::uint16_t w = c.U16(); w > 0; --w) {
                WriteInRecord record;
                record.candidateId = c.I32();
                record.slot = c.U16();
                record.text = c.Str();
                b.writeIns.push_back(record);
            }
            entry.ballots.push_back(std::move(b));
        }
        entry.totalsReceived = true;
        {
            // The lock covers m_model and the known keys, which the setters may change from
            // another thread.
            std::lock_guard<std::mutex> lock(m_mutex);
            entry.recomputed = RecomputeTotals(entry.ballots, m_model, &entry.problems);
            for (const BallotRecord& b : entry.ballots) {
                // One ballot with another key marks the whole entry as unknown.
                if (m_haveKeys && b.key != m_downloadKey)
                    entry.keysKnown = false;
            }
        }
        if (entry.recomputed != entry.sent)
            entry.problems.push_back("sent totals differ from the totals of the ballots");
        // A negative record count becomes a huge number in the cast and so differs as well.
        if (static_cast<std::size_t>(entry.recordCount) != entry.ballots.size())
            entry.problems.push_back("record count differs from the ballots sent");
        // After the checks, so their problems are in the copy, and before the reply, since a
        // refusal or a fault there throws.
        keep();
        if (!entry.keysKnown && refuseUnknown)
            c.Answer(Reply(), &unknownKey);
        c.Answer(Reply().I32(1), fault("totals"));
        c.WaitForClose();
        throw ConnectionEnded{"entry received"};
    } catch (const ConnectionEnded& ended) {
        log.outcome = ended.why;
    }
    // The log is stored and m_handling cleared under one lock, so a waiting reader wakes to a
    // complete log.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.back() = std::move(log);
    m_handling = false;
    m_idle.notify_all();
}

// The caller must hold the lock; the wait releases it so that Handle can finish. After 10 seconds
// it gives up, and the caller gets what is there.
void HostSimulator::WaitUntilIdle(std::unique_lock<std::mutex>& lock) const {
    m_idle.wait_for(lock, std::chrono::seconds(10), [this] { return !m_handling; });
}

// The vote bits follow the ballot's issues in model order: one bit for each candidate, then, if
// the issue takes write-ins, one for each allowed selection. With three candidates, two selections
// and a write-in an issue fills five bits, and the next starts at bit 5.
Totals RecomputeTotals(const std::vector<BallotRecord>& ballots, const ElectionModel& model,
                       std::vector<std::string>* problems) {
    Totals totals;
    auto note = [&](const std::string& text) {
        if (problems)
            problems->push_back(text);
    };
    for (const BallotRecord& b : ballots) {
        // Such a ballot adds nothing to the totals, not even to the ballots cast.
        if (b.flags & 1) {
            if (!b.writeIns.empty())
                note("an uncounted ballot carries write-ins");
            continue;
        }
        const auto found = model.find(b.ballotId);
        if (found == model.end()) {
            note("ballot " + std::to_string(b.ballotId) + " is not in the election");
            continue;
        }
        auto bit = [&](std::size_t position) {
            // Bits count from the lowest of each byte: position 10 is bit 2 of byte 1. Positions
            // past the end read as unmarked.
            return position / 8 < b.voteBits.size() && ((b.voteBits[position / 8] >> (position % 8)) & 1);
        };
        totals.ballotsCast[{b.key, b.level2Id, b.ballotId}] += 1;
        std::size_t start = 0;
        std::vector<std::int32_t> overvotedWriteIns;  // write-in candidates of overvoted issues
        for (const HostIssue& issue : found->second) {
            int marks = 0;
            for (std::size_t c = 0; c < issue.candidateIds.size(); ++c)
                marks += bit(start + c) ? 1 : 0;
            std::size_t size = issue.candidateIds.size();
            // A candidate of -1 means that the issue takes no write-in and has no bits for one.
            if (issue.writeInCandidate != -1) {
                for (int s = 0; s < issue.maxSelections; ++s)
                    marks += bit(start + size + static_cast<std::size_t>(s)) ? 1 : 0;
                size += static_cast<std::size_t>(issue.maxSelections);
            }
            Tally& tally = totals.issueTallies[{b.key, b.level2Id, issue.issueId}];
            tally.timesCounted += 1;
            if (marks > issue.maxSelections) {
                // More marks than the issue allows: one overvote, nothing else.
                tally.overvotes += 1;
                // This is -1 for an issue without a write-in, which is why the check on the
                // write-ins below leaves -1 out.
                overvotedWriteIns.push_back(issue.writeInCandidate);
            } else {
                for (std::size_t c = 0; c < issue.candidateIds.size(); ++c) {
                    if (bit(start + c))
                        totals.candidateVotes[{b.key, b.level2Id, issue.candidateIds[c]}] += 1;
                }
                // An empty issue counts as blank and adds no undervotes. With three selections
                // allowed, one mark adds two undervotes.
                if (marks == 0)
                    tally.blank += 1;
                else
                    tally.undervotes += issue.maxSelections - marks;
            }
            // Moves on after an overvote too, or the issues behind it would be read from the wrong
            // bits.
            start += size;
        }
        // The bits rounded up to whole bytes, and at least one byte: 8 bits need one, 9 need two.
        // A wrong length is noted, but the ballot has been counted by now.
        if (b.voteBits.size() != (start == 0 ? 1 : (start - 1) / 8 + 1))
            note("ballot " + std::to_string(b.serial) + " carries " + std::to_string(b.voteBits.size()) +
                 " vote bytes");
        // Write-in votes are counted from these records; the write-in bits above served for the
        // number of marks.
        for (const WriteInRecord& w : b.writeIns) {
            if (w.candidateId != -1 &&
                std::find(overvotedWriteIns.begin(), overvotedWriteIns.end(), w.candidateId) != overvotedWriteIns.end())
                note("ballot " + std::to_string(b.serial) + " carries a write-in of an overvoted issue");
            else
                totals.candidateVotes[{b.key, b.level2Id, w.candidateId}] += 1;
        }
    }
    return totals;
}

// Lists the connections with their bytes in hex, then the entries with their problems. The lock is
// held while the text is built, so both parts belong to the same moment.
std::string HostSimulator::LogText() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitUntilIdle(lock);
    std::string out;
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        const ConnectionLog& log = m_connections[i];
        out += "connection " + std::to_string(i) + ": request " + std::to_string(log.request) + ", format " +
               std::to_string(log.format) + ", " + log.outcome + "\n";
        out += "  from client (" + std::to_string(log.received.size()) + " bytes):\n" + Hex(log.received);
        out += "  to client (" + std::to_string(log.sent.size()) + " bytes):\n" + Hex(log.sent);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        out += "entry " + std::to_string(i) + ": election " + std::to_string(e.electionId) + ", VC " +
               std::to_string(e.voteCenterKey) + " (" + std::to_string(e.voteCenterId) + "), CB " +
               std::to_string(e.counterBatchKey) + " (" + std::to_string(e.counterBatchId) + "), download " +
               std::to_string(e.downloadVersion) + ", " + std::to_string(e.recordCount) + " ballots, " +
               (e.totalsReceived ? "totals received" : "no totals") + (e.keysKnown ? "" : ", unknown keys") + "\n";
        for (const std::string& p : e.problems)
            out += "  problem: " + p + "\n";
    }
    return out;
}

// Replaces an existing file. LogText takes the lock itself, so the caller must not hold it.
void HostSimulator::WriteLog(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << LogText();
}

}  // namespace hostsim
