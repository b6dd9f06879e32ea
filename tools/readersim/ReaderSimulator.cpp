/*
 * Frames, parses and answers card-reader requests, with the protocol logic kept apart from the
 * line. A worker thread running Serve collects bytes from the pseudo-terminal, Handle cuts them
 * into complete requests, and Reply records each request and sends back either a scripted entry or
 * what ReaderModel::Answer returns. Answer picks the protocol from kind, and the card orders
 * inside requests go on to the SimCard. The model, the script queue and the request log are shared
 * with the owner's threads, so With, Script, Requests and Reply take m_mutex around them.
 */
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

// XORs just the first size bytes, so a builder can pass a whole unfinished frame and a checker can
// leave off the trailing checksum. size must not exceed bytes.size(), since nothing here checks
// it.
std::uint8_t Xor(const Bytes& bytes, std::size_t size) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < size; ++i)
        x ^= bytes[i];
    return x;
}

// Lower-case digits fail on purpose: DecodeHexText and the byte scan in PtyReader::Handle both
// rely on this to reject them as unreadable.
bool IsUpperHex(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
}  // namespace

Bytes BinaryFrame(const Bytes& payload) {
    // The length is a single byte, so a payload may hold at most 255 bytes. The one-byte payload
    // 5E gives 01 00 00 01 5E and then checksum 5E, because the two 01 bytes cancel out.
    Bytes frame = {0x01, 0x00, 0x00, static_cast<std::uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Xor(frame, frame.size()));
    return frame;
}

Bytes HexFrame(std::uint8_t first, std::uint8_t code, const Bytes& data) {
    // The length counts the code as well as the data, hence the + 1, which leaves room for 254
    // data bytes. With first 60, code 00 and no data the frame is 60 01 00 61.
    Bytes frame = {first, static_cast<std::uint8_t>(data.size() + 1), code};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(Xor(frame, frame.size()));
    return frame;
}

Bytes HexText(const Bytes& frame) {
    static const char digits[] = "0123456789ABCDEF";
    Bytes text;
    for (std::uint8_t b : frame) {
        // High nibble first, so 6F becomes the characters '6' and 'F'.
        text.push_back(static_cast<std::uint8_t>(digits[b >> 4]));
        text.push_back(static_cast<std::uint8_t>(digits[b & 0x0F]));
    }
    text.push_back(kEtx);
    return text;
}

std::optional<Bytes> DecodeHexText(const Bytes& text) {
    // Two characters make one byte, so an odd count cannot be a frame. Empty text passes and gives
    // an empty frame, which AnswerHex then turns down for its size.
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes frame;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!IsUpperHex(text[i]) || !IsUpperHex(text[i + 1]))
            return std::nullopt;
        auto value = [](std::uint8_t c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        // The shift binds tighter than the OR, so "4F" becomes 4 << 4 | 15, which is 4F.
        frame.push_back(static_cast<std::uint8_t>(value(text[i]) << 4 | value(text[i + 1])));
    }
    return frame;
}

bool IsBinary(Kind kind) {
    return kind == Kind::BinaryMotor || kind == Kind::BinaryPlain;
}

// The other kinds keep the identity given by the member's initializer. It is only sent in the
// answer to hex command 39.
ReaderModel::ReaderModel(Kind k) : kind(k) {
    if (kind == Kind::HexId0700)
        identity = {0x03, 0x00, 0x07, 0x00};
}

void ReaderModel::Insert(const SimCard& inserted) {
    card = inserted;
    // The copy may come from a card that has already been used, so selections and presented codes
    // are dropped before the reader sees it. Its memory and stored codes stay as they were.
    card.Reset();
    cardPresent = true;
    cardInMouth = false;
    powered = false;
}

// powered is left alone: Order also demands cardPresent, and Insert clears powered for the next
// card.
void ReaderModel::Take() {
    cardPresent = false;
    cardInMouth = false;
}

void ReaderModel::Eject() {
    // This must come before cardPresent is cleared, because only a card that was in the reader can
    // end up in the mouth. From then on the model reports no card present, and only the path
    // switches show the one in the mouth.
    cardInMouth = holdEjectedCard && cardPresent;
    cardPresent = false;
    powered = false;
}

Bytes ReaderModel::Answer(const Bytes& request) {
    // An empty result means that nothing is written to the line, which a program sees as a
    // timeout.
    if (kind == Kind::Silent || mute)
        return {};
    // PtyReader::Handle strips the ESC and passes the letter alone, so a request of another size
    // gets no answer.
    if (kind == Kind::EscapeTrack)
        return request.size() == 1 ? AnswerEscape(static_cast<char>(request[0])) : Bytes{};
    return IsBinary(kind) ? AnswerBinary(request) : AnswerHex(request);
}

Bytes ReaderModel::GarbledInputReply() const {
    // Error bit set, status E6 (command not understood).
    return HexText(HexFrame(0xE0, 0xE6, {}));
}

// A card order: header CLA INS P1 P2 Lc, answered by the card when it is
// powered.
Bytes ReaderModel::Order(const Bytes& header, const Bytes& data, bool& answered, std::uint16_t& sw) {
    answered = false;
    sw = 0x9000;
    if (!cardPresent || !powered)
        return {};
    // An empty optional means the card stayed silent, which is different from an answer without
    // data. The callers need answered to tell the two apart, since the returned bytes are empty in
    // both cases.
    const auto out = card.Order(header, data, sw);
    answered = out.has_value();
    return out.value_or(Bytes{});
}

Bytes ReaderModel::AnswerBinary(const Bytes& request) {
    auto status = [](char c) { return BinaryFrame({static_cast<std::uint8_t>(c)}); };
    // Four header bytes, at least one payload byte and the checksum make six the smallest usable
    // frame. The size test comes first so that the index of the last byte and the payload range
    // below are valid.
    if (request.size() < 6 || request[request.size() - 1] != Xor(request, request.size() - 1))
        return status('?');
    const Bytes payload(request.begin() + 4, request.end() - 1);
    // Five or more bytes are a card order, and anything shorter is a command to the reader itself.
    // The whole payload is passed as the header because the card reads only its first five bytes;
    // the rest is passed again as data.
    if (payload.size() >= 5) {
        bool answered = false;
        std::uint16_t sw = 0;
        const Bytes out = Order(payload, Bytes(payload.begin() + 5, payload.end()), answered, sw);
        if (!answered)
            return status('*');
        // An order that yields no data, such as a successful write, is answered with its status
        // word, here 90 00. A read that succeeds returns its data alone, without a status word.
        if (sw != 0x9000 || out.empty())
            return BinaryFrame({static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)});
        return BinaryFrame(out);
    }
    if (payload.size() == 2 && payload[0] == 'T' && payload[1] == 0x04) {
        // Memory-card mode: the card in the reader is powered as a memory card.
        if (!cardPresent)
            return status('*');
        card.Reset();
        powered = true;
        return status('^');
    }
    if (payload.size() != 1)
        return status('?');
    switch (payload[0]) {
    case 'N':
        // Power-on fails without a card, with a card set to refuse it, and with a track card. The
        // reset before powered is set makes the card forget codes presented in an earlier session.
        if (!cardPresent || card.refusePowerOn || card.kind == CardKind::Track)
            return status('*');
        card.Reset();
        powered = true;
        return BinaryFrame(card.answerToReset);
    case 'n':
        powered = false;
        card.Reset();
        return status('^');
    case '$':
        // Both states share one byte: a card with the door open gives 06, and an empty reader with
        // the door closed gives 00.
        return BinaryFrame({static_cast<std::uint8_t>((cardPresent ? 0x02 : 0) | (doorOpen ? 0x04 : 0))});
    case '}':
        Eject();
        doorOpen = true;
        return status('^');
    case '{':
        doorOpen = false;
        return status('^');
    case '8':
        if (kind == Kind::BinaryPlain)
            return status('!');  // no switches to report
        // Bit value 1 marks a blocked card path.
        return BinaryFrame({static_cast<std::uint8_t>(binarySwitches | (cardInMouth ? 0x01 : 0x00))});
    case 'L': case 'l': case 'M': case 'm': case 'A': case 'a': case 'B':
        lamps.push_back(std::string(1, static_cast<char>(payload[0])));
        return status('^');
    default:
        return status('?');
    }
}

Bytes ReaderModel::AnswerHex(const Bytes& frame) {
    auto reply = [](std::uint8_t code, const Bytes& data = {}) { return HexText(HexFrame(0x60, code, data)); };
    // The length byte covers command and data, so first byte, length and checksum add three. For
    // 60 01 30 51 that is 1 + 3 = 4 bytes, and 60 ^ 01 ^ 30 = 51 matches the checksum. The size
    // test runs first and guarantees that frame[2] exists and that the data range is not reversed.
    if (frame.size() < 4 || frame[0] != 0x60 || frame[1] + 3u != frame.size() ||
        frame.back() != Xor(frame, frame.size() - 1))
        return GarbledInputReply();
    const std::uint8_t command = frame[2];
    const Bytes data(frame.begin() + 3, frame.end() - 1);
    // HexPlain is the one hex kind without a transport, so it answers the eject and switch
    // commands with 16.
    const bool transport = kind != Kind::HexPlain;
    switch (command) {
    case 0x30: return reply(cardPresent ? 0x00 : 0xFB);
    case 0x31: return reply(cardPresent ? 0x00 : 0xFB);
    case 0x32: case 0x33:
        if (!transport)
            return reply(0x16);
        Eject();
        return reply(0x00);
    case 0x34: doorOpen = true; return reply(0x00);
    case 0x35: doorOpen = false; return reply(0x00);
    case 0x36: return reply(doorOpen ? 0x17 : 0x00);
    case 0x37: case 0x38: return reply(0x00);
    case 0x39: return reply(0x00, identity);
    case 0x3A:
        if (!transport)
            return reply(0x16);  // no switches to report
        // A clear path has flags 7; the card in the mouth clears bit value 1.
        return reply(0x00, {static_cast<std::uint8_t>(cardInMouth ? hexSwitches & ~0x01 : hexSwitches)});
    case 0x4D: powered = false; card.Reset(); return reply(0x00);
    case 0x6E: {
        // Memory cards without codes do not answer this reader's power-on.
        if (!cardPresent || card.refusePowerOn || card.kind == CardKind::MemoryPlain || card.kind == CardKind::Track)
            return reply(cardPresent ? 0xA0 : 0xFB);
        card.Reset();
        powered = true;
        // The answer to reset follows two zero bytes and its own length, so a four-byte answer
        // makes seven data bytes.
        Bytes out = {0x00, 0x00, static_cast<std::uint8_t>(card.answerToReset.size())};
        out.insert(out.end(), card.answerToReset.begin(), card.answerToReset.end());
        return reply(0x00, out);
    }
    case 0xDA: case 0xDB: {
        if (data.size() < 5)
            return reply(0x16);
        bool answered = false;
        std::uint16_t sw = 0;
        // The first five data bytes are the order header and the remainder is what the card is to
        // receive. The size test above keeps both ranges valid.
        Bytes out = Order(Bytes(data.begin(), data.begin() + 5), Bytes(data.begin() + 5, data.end()), answered, sw);
        if (!answered)
            return reply(cardPresent ? 0xA0 : 0xFB);
        // A status other than 90 00 travels as the data of an E7 reply, so 69 82 is sent as E7 69
        // 82. A success puts 90 00 after the read data instead, unlike the binary reader.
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

std::string ReaderModel::EscStatusText() const {
    if (escStatus)
        return *escStatus;
    // With a card in, the default text is "A00010001000"; without one it is "A00000000001".
    std::string text(12, '0');
    text[0] = 'A';
    text[4] = cardPresent ? '1' : '0';
    text[8] = cardPresent ? '1' : '0';
    text[11] = cardPresent ? '0' : '1';
    return text;
}

Bytes ReaderModel::AnswerEscape(char letter) {
    auto framed = [](const std::string& text) {
        Bytes out = {0x02};
        for (char c : text)
            out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(kEtx);
        return out;
    };
    // This is tested before the switch, so a listed letter gets NAK and has no effect: 'E' leaves
    // the card in and lamp letters are not logged.
    if (escNak.count(letter))
        return framed(std::string(1, '\x15'));
    switch (letter) {
    case 'S': {
        // The ACK is a framed answer of its own, 02 06 03, sent in the same write just ahead of
        // the status frame.
        Bytes out = escAckFirst ? framed(std::string(1, '\x06')) : Bytes{};
        const Bytes status = framed(EscStatusText());
        out.insert(out.end(), status.begin(), status.end());
        return out;
    }
    case 'V': return framed(EscStatusText());
    case 'I':
        // Only a track card has text to read; a chip card counts as a read failure, just like an
        // empty reader.
        if (!cardPresent || card.kind != CardKind::Track)
            return framed(std::string(1, '\x15'));
        return framed(card.track);
    case 'E':
        cardPresent = false;
        return framed("");
    case 'X': case 'Y': case 'Z':
        lamps.push_back(std::string(1, letter));
        return framed("");
    case 'T': case 'A': case 'R': case 'D': return framed("");
    default: return framed(std::string(1, '\x15'));
    }
}

PtyReader::PtyReader(Kind kind) : m_model(kind) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the process.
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
    // The thread starts last because Serve uses both m_master and m_stop as soon as it runs.
    m_thread = std::thread([this] { Serve(); });
}

PtyReader::~PtyReader() {
    const std::uint64_t one = 1;
    // An eventfd takes exactly eight bytes, and the nonzero count makes it readable, which wakes
    // the poll in Serve. The thread is joined before the descriptors are closed so that it never
    // polls or reads a closed one.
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
    // Entries are used in the order they were added, one for each request.
    m_script.push_back(raw);
}

std::vector<Bytes> PtyReader::Requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void PtyReader::Reply(const Bytes& request, const Bytes& modelRequest) {
    Bytes out;
    {
        // The request is logged and its answer chosen under one lock, so Requests and With see
        // both or neither. The lock is released before writing, so a slow line does not hold up
        // other threads. A scripted answer bypasses the model, whose state then does not change.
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
        // A write may accept only part of the reply, so the loop goes on from the bytes already
        // sent and gives up on an error.
        const ssize_t n = write(m_master, out.data() + done, out.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

void PtyReader::Handle(Bytes& pending) {
    if (m_model.kind == Kind::EscapeTrack) {
        // ESC and a letter; every other byte is ignored.
        while (!pending.empty()) {
            if (pending[0] != 0x1B) {
                pending.erase(pending.begin());
                continue;
            }
            if (pending.size() < 2)
                return;
            const Bytes request(pending.begin(), pending.begin() + 2);
            pending.erase(pending.begin(), pending.begin() + 2);
            Reply(request, Bytes{request[1]});
        }
        return;
    }
    if (IsBinary(m_model.kind) || m_model.kind == Kind::Silent) {
        while (!pending.empty()) {
            if (pending[0] != 0x01) {
                pending.erase(pending.begin());
                continue;
            }
            // A partial frame stays in pending until more bytes arrive. The first test makes sure
            // the length byte is there before it is read; n = 1 then needs 5 + 1 = 6 bytes in all.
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
            // The ETX is logged as part of the request but is not a hex digit, so it is left off
            // before decoding.
            const auto frame = DecodeHexText(Bytes(request.begin(), request.end() - 1));
            if (frame) {
                Reply(request, *frame);
            } else {
                Script(m_model.GarbledInputReply());
                Reply(request, {});
            }
            // The erased bytes shift the rest to the front, so scanning restarts there: the loop's
            // ++i wraps this value round to 0.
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
        // pending lives outside the loop because one read may end in the middle of a request or
        // bring several. The stop event is looked at before the line, so shutdown does not wait
        // for input to run dry.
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
