#include "ReaderSimulator.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace readersim {

namespace {
constexpr std::uint8_t kEtx = 0x03;

std::uint8_t Xor(const Bytes& bytes, std::size_t size) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < size; ++i)
        x ^= bytes[i];
    return x;
}

bool IsUpperHex(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
}  // namespace

Bytes BinaryFrame(const Bytes& payload) {
    Bytes frame = {0x01, 0x00, 0x00, static_cast<std::uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Xor(frame, frame.size()));
    return frame;
}

Bytes HexFrame(std::uint8_t first, std::uint8_t code, const Bytes& data) {
    Bytes frame = {first, static_cast<std::uint8_t>(data.size() + 1), code};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(Xor(frame, frame.size()));
    return frame;
}

Bytes HexText(const Bytes& frame) {
    static const char digits[] = "0123456789ABCDEF";
    Bytes text;
    for (std::uint8_t b : frame) {
        text.push_back(static_cast<std::uint8_t>(digits[b >> 4]));
        text.push_back(static_cast<std::uint8_t>(digits[b & 0x0F]));
    }
    text.push_back(kEtx);
    return text;
}

std::optional<Bytes> DecodeHexText(const Bytes& text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes frame;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!IsUpperHex(text[i]) || !IsUpperHex(text[i + 1]))
            return std::nullopt;
        auto value = [](std::uint8_t c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        frame.push_back(static_cast<std::uint8_t>(value(text[i]) << 4 | value(text[i + 1])));
    }
    return frame;
}

bool IsBinary(Kind kind) {
    return kind == Kind::BinaryMotor || kind == Kind::BinaryPlain;
}

ReaderModel::ReaderModel(Kind k) : kind(k) {
    if (kind == Kind::HexId0700)
        identity = {0x03, 0x00, 0x07, 0x00};
}

Bytes ReaderModel::Answer(const Bytes& request) {
    if (kind == Kind::Silent)
        return {};
    return IsBinary(kind) ? AnswerBinary(request) : AnswerHex(request);
}

Bytes ReaderModel::GarbledInputReply() const {
    // Error bit set, status E6 (command not understood).
    return HexText(HexFrame(0xE0, 0xE6, {}));
}

// A card order: header CLA INS P1 P2 Lc. Reads (B0) answer the memory from
// address P1 P2; writes (D0, D6) store data there.
Bytes ReaderModel::Order(const Bytes& header, const Bytes& data, bool& ok, std::uint16_t& sw) {
    ok = cardPresent && powered;
    sw = 0x9000;
    if (!ok)
        return {};
    if (refuseOrders) {
        sw = static_cast<std::uint16_t>(refuseOrders->first << 8 | refuseOrders->second);
        return {};
    }
    const std::size_t address = static_cast<std::size_t>(header[2]) << 8 | header[3];
    const std::size_t length = header[4];
    if (address + length > memory.size()) {
        sw = 0x6A82;
        return {};
    }
    if (header[1] == 0xB0)
        return Bytes(memory.begin() + static_cast<long>(address), memory.begin() + static_cast<long>(address + length));
    if (header[1] == 0xD0 || header[1] == 0xD6) {
        for (std::size_t i = 0; i < length && i < data.size(); ++i)
            memory[address + i] = data[i];
        return {};
    }
    sw = 0x6D00;
    return {};
}

Bytes ReaderModel::AnswerBinary(const Bytes& request) {
    auto status = [](char c) { return BinaryFrame({static_cast<std::uint8_t>(c)}); };
    if (request.size() < 6 || request[request.size() - 1] != Xor(request, request.size() - 1))
        return status('?');
    const Bytes payload(request.begin() + 4, request.end() - 1);
    if (payload.size() >= 5) {
        bool ok = false;
        std::uint16_t sw = 0;
        const Bytes out = Order(payload, Bytes(payload.begin() + 5, payload.end()), ok, sw);
        if (!ok)
            return status('*');
        if (sw != 0x9000 || out.empty())
            return BinaryFrame({static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)});
        return BinaryFrame(out);
    }
    if (payload.size() == 2 && payload[0] == 'T' && payload[1] == 0x04)
        return status('^');
    if (payload.size() != 1)
        return status('?');
    switch (payload[0]) {
    case 'N':
        if (!cardPresent || refusePowerOn)
            return status('*');
        powered = true;
        return BinaryFrame(answerToReset);
    case 'n':
        powered = false;
        return status('^');
    case '$':
        return BinaryFrame({static_cast<std::uint8_t>((cardPresent ? 0x02 : 0) | (doorOpen ? 0x04 : 0))});
    case '}':
        cardPresent = false;
        doorOpen = true;
        return status('^');
    case '{':
        doorOpen = false;
        return status('^');
    case '8':
        if (kind == Kind::BinaryPlain)
            return status('!');  // no switches to report
        return BinaryFrame({binarySwitches});
    case 'L': case 'l': case 'M': case 'm': case 'A': case 'a': case 'B':
        lamps.push_back(std::string(1, static_cast<char>(payload[0])));
        return status('^');
    default:
        return status('?');
    }
}

Bytes ReaderModel::AnswerHex(const Bytes& frame) {
    auto reply = [](std::uint8_t code, const Bytes& data = {}) { return HexText(HexFrame(0x60, code, data)); };
    if (frame.size() < 4 || frame[0] != 0x60 || frame[1] + 3u != frame.size() ||
        frame.back() != Xor(frame, frame.size() - 1))
        return GarbledInputReply();
    const std::uint8_t command = frame[2];
    const Bytes data(frame.begin() + 3, frame.end() - 1);
    const bool transport = kind != Kind::HexPlain;
    switch (command) {
    case 0x30: return reply(cardPresent ? 0x00 : 0xFB);
    case 0x31: return reply(cardPresent ? 0x00 : 0xFB);
    case 0x32: case 0x33:
        if (!transport)
            return reply(0x16);
        cardPresent = false;
        return reply(0x00);
    case 0x34: doorOpen = true; return reply(0x00);
    case 0x35: doorOpen = false; return reply(0x00);
    case 0x36: return reply(doorOpen ? 0x17 : 0x00);
    case 0x37: case 0x38: return reply(0x00);
    case 0x39: return reply(0x00, identity);
    case 0x3A:
        if (!transport)
            return reply(0x16);  // no switches to report
        return reply(0x00, {hexSwitches});
    case 0x4D: powered = false; return reply(0x00);
    case 0x6E: {
        if (!cardPresent || refusePowerOn)
            return reply(cardPresent ? 0xA0 : 0xFB);
        powered = true;
        Bytes out = {0x00, 0x00, static_cast<std::uint8_t>(answerToReset.size())};
        out.insert(out.end(), answerToReset.begin(), answerToReset.end());
        return reply(0x00, out);
    }
    case 0xDA: case 0xDB: {
        if (data.size() < 5)
            return reply(0x16);
        bool ok = false;
        std::uint16_t sw = 0;
        Bytes out = Order(Bytes(data.begin(), data.begin() + 5), Bytes(data.begin() + 5, data.end()), ok, sw);
        if (!ok)
            return reply(cardPresent ? 0xA0 : 0xFB);
        if (sw != 0x9000)
            return reply(0xE7, {static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)});
        out.push_back(0x90);
        out.push_back(0x00);
        return reply(0x00, out);
    }
    default:
        return reply(0x16);
    }
}

PtyReader::PtyReader(Kind kind) : m_model(kind) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("cannot make a pseudo-terminal");
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        throw std::runtime_error("cannot name the pseudo-terminal");
    m_path = name;
    // Hold the terminal side open so the line exists while no program has it
    // open, and keep it raw so nothing is echoed back.
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0)
        throw std::runtime_error("cannot open the pseudo-terminal");
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    m_stop = eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { Serve(); });
}

PtyReader::~PtyReader() {
    const std::uint64_t one = 1;
    if (write(m_stop, &one, sizeof one) < 0) {
    }
    if (m_thread.joinable())
        m_thread.join();
    close(m_stop);
    close(m_slave);
    close(m_master);
}

void PtyReader::Script(const Bytes& raw) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back(raw);
}

std::vector<Bytes> PtyReader::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void PtyReader::Reply(const Bytes& request, const Bytes& modelRequest) {
    Bytes out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        if (!m_script.empty()) {
            out = m_script.front();
            m_script.pop_front();
        } else {
            out = m_model.Answer(modelRequest);
        }
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(m_master, out.data() + done, out.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

void PtyReader::Handle(Bytes& pending) {
    if (IsBinary(m_model.kind) || m_model.kind == Kind::Silent) {
        while (!pending.empty()) {
            if (pending[0] != 0x01) {
                pending.erase(pending.begin());
                continue;
            }
            if (pending.size() < 4 || pending.size() < 5u + pending[3])
                return;
            const Bytes request(pending.begin(), pending.begin() + 5 + pending[3]);
            pending.erase(pending.begin(), pending.begin() + 5 + pending[3]);
            Reply(request, request);
        }
        return;
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const std::uint8_t c = pending[i];
        if (c == kEtx) {
            const Bytes request(pending.begin(), pending.begin() + static_cast<long>(i) + 1);
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(i) + 1);
            const auto frame = DecodeHexText(Bytes(request.begin(), request.end() - 1));
            if (frame) {
                Reply(request, *frame);
            } else {
                Script(m_model.GarbledInputReply());
                Reply(request, {});
            }
            i = static_cast<std::size_t>(-1);
            continue;
        }
        if (!IsUpperHex(c)) {
            // Characters the reader cannot read: one error reply, and the
            // rest of what came with them is dropped.
            const Bytes request = pending;
            pending.clear();
            Script(m_model.GarbledInputReply());
            Reply(request, {});
            return;
        }
    }
}

void PtyReader::Serve() {
    Bytes pending;
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop, POLLIN, 0}};
    for (;;) {
        const int rc = poll(fds, 2, 100);
        if (rc < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        if (rc <= 0 || !(fds[0].revents & POLLIN))
            continue;
        std::uint8_t buffer[512];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.insert(pending.end(), buffer, buffer + n);
        Handle(pending);
    }
}

}  // namespace readersim
