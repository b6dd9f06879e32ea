#pragma once
// A card reader on a pseudo-terminal, for tests and the demo. It speaks the
// three reader protocols as the readers themselves do: binary frames
// (01 00 00 n payload XOR), hex-text frames (60 n command data XOR, sent as
// upper-case hexadecimal and ETX) and escape commands (ESC and a letter,
// answered by STX text ETX). ReaderModel answers one request at a time
// without any I/O; PtyReader serves a model on a pseudo-terminal from a
// thread. The card in the reader is a SimCard.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <set>
#include <vector>

#include "SimCard.h"

namespace readersim {

// 01 00 00 n payload checksum.
Bytes BinaryFrame(const Bytes& payload);
// first n status/command data checksum (n counts from status/command to the end of data).
Bytes HexFrame(std::uint8_t first, std::uint8_t code, const Bytes& data);
// Upper-case hexadecimal text of frame, ended by ETX.
Bytes HexText(const Bytes& frame);
// Decodes hex text (without its ETX); nothing when a character is not an upper-case hex digit.
std::optional<Bytes> DecodeHexText(const Bytes& text);

enum class Kind {
    BinaryMotor,   // binary frames, motorised with door and path switches
    BinaryPlain,   // binary frames, no motor switches
    HexPlain,      // hex text, no card transport
    HexMotor,      // hex text, motorised
    HexId0700,     // hex text, identity 03 00 07 00
    EscapeTrack,   // escape commands, track cards
    Silent,        // never answers
};

bool IsBinary(Kind kind);

class ReaderModel {
public:
    explicit ReaderModel(Kind kind);

    // The reply to one complete request (a binary frame, the decoded frame
    // of a hex-text request, or the letter of an escape request); empty when
    // the reader stays silent.
    Bytes Answer(const Bytes& request);
    // The error reply a hex-text reader gives to characters it cannot read.
    Bytes GarbledInputReply() const;

    // Puts a card in the reader (it is present and unpowered).
    void Insert(const SimCard& card);
    // Someone takes the card, from the slot or from the mouth.
    void Take();

    Kind kind;
    SimCard card;  // the card in the reader, when cardPresent
    bool cardPresent = false;
    bool doorOpen = false;
    bool powered = false;
    bool mute = false;  // answers nothing from now on (an unplugged reader)
    std::uint8_t binarySwitches = 0x70;  // path clear
    std::uint8_t hexSwitches = 0x07;
    // An ejected card stays in the reader's mouth, the card path blocked,
    // until it is taken (as at a kiosk); otherwise it is gone at once.
    bool holdEjectedCard = false;
    bool cardInMouth = false;
    Bytes identity = {0x01, 0x00, 0x05, 0x00};  // reply bytes 3 to 6
    std::vector<std::string> lamps;  // lamp and mode letters received, in order

    // The escape reader. Its status text (answer to 'S' and 'V') is, unless
    // set here, twelve columns: 'A', then '0's, with column 4 and column 8
    // '1' while a card is in and column 11 '1' while none is.
    std::optional<std::string> escStatus;
    std::set<char> escNak;      // letters answered with NAK
    bool escAckFirst = false;   // 'S' is answered with ACK, then the status text

private:
    void Eject();
    Bytes AnswerBinary(const Bytes& request);
    Bytes AnswerHex(const Bytes& frame);
    Bytes AnswerEscape(char letter);
    std::string EscStatusText() const;
    // A card order. answered: the card answered (only when it is powered);
    // sw its status word; the result is read data.
    Bytes Order(const Bytes& header, const Bytes& data, bool& answered, std::uint16_t& sw);
};

class PtyReader {
public:
    explicit PtyReader(Kind kind);
    ~PtyReader();
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    // The terminal a program opens as its serial port.
    const std::string& DevicePath() const { return m_path; }

    // Runs f on the model under the simulator's lock.
    template <typename F>
    auto With(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_model);
    }
    // The next request is answered with these raw line bytes instead of the
    // model's reply (an empty entry: no reply at all).
    void Script(const Bytes& raw);
    // Every complete request received so far, as it came on the line.
    std::vector<Bytes> Requests();

private:
    void Serve();
    void Handle(Bytes& pending);
    void Reply(const Bytes& request, const Bytes& modelRequest);

    ReaderModel m_model;
    std::mutex m_mutex;
    std::deque<Bytes> m_script;
    std::vector<Bytes> m_requests;
    int m_master = -1;
    int m_slave = -1;
    int m_stop = -1;
    std::string m_path;
    std::thread m_thread;
};

}  // namespace readersim
