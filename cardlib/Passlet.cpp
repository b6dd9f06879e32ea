// The library's frame: opening and closing the reader port, reader detection
// and the per-reader dispatch of the exported reader functions.

#include "cardlib/Passlet.h"

#include <string>

#include "cardlib/ProtocolA.h"
#include "cardlib/ProtocolB.h"
#include "cardlib/ProtocolC.h"
#include "cardlib/ReaderDispatch.h"
#include "cardlib/ReaderLine.h"
#include "cardlib/ReaderState.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "election/util/FileTrace.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"

using passlet::Keep;
using passlet::LastStatus;
using passlet::ReaderType;
using passlet::SlotHandle;

namespace {

const char kPortBusyText[] =
    "The access card reader is not available right now.  It is probably in use by another "
    "application.  Press Retry to try again or Cancel to exit.";
const char kCaption[] = "Passlet";

// A detection that found no reader at all.
constexpr std::int32_t kNoReader = -1;

// A new hex type belongs here and also in the switches below that name reader types one by one.
bool IsHexReader(std::int32_t type) {
    return type == READER_HEX_PLAIN || type == READER_HEX_MOTOR || type == READER_HEX_ID_0700;
}

bool IsBinaryReader(std::int32_t type) {
    return type == READER_BINARY_PLAIN || type == READER_BINARY_MOTOR;
}

// Protocol objects are built for each call from the slot's current handle, so none has to be kept
// between exported calls.
CProtocolA BinaryReader(const std::int32_t* slot) { return CProtocolA(SlotHandle(slot)); }
CProtocolB HexReader(const std::int32_t* slot) { return CProtocolB(SlotHandle(slot)); }
CProtocolC EscapeReader(const std::int32_t* slot) { return CProtocolC(SlotHandle(slot)); }

// The type of the reader on the line, or kNoReader when nothing answered.
std::int32_t DetectReader(std::int32_t* slot) {
    std::uint8_t flags = 0;
    // The probes are the exported functions themselves, which dispatch on the reader type, so a
    // type has to be assumed before each one. The first status picks the branch; anything not
    // tested for, 0 included, means a binary motor reader. The assumed type stays set afterwards,
    // and the caller replaces it with the result.
    passlet::SetReaderType(READER_BINARY_MOTOR);
    const std::int32_t first = MotorSwitchStatus(slot, &flags);
    if (first == PASSLET_CHECKSUM) {
        // Something answered, but not in binary frames: a hex-text reader.
        passlet::SetReaderType(READER_HEX_MOTOR);
        // Refusing the motor switch query marks a hex reader without a motor. Any other status,
        // even another failure, goes on to the identity check.
        if (MotorSwitchStatus(slot, &flags) == PASSLET_UNEXPECTED_REPLY)
            return READER_HEX_PLAIN;
        std::uint8_t id[4] = {};
        passlet::SetReaderType(READER_HEX_MOTOR);
        // All four bytes must match; a failed query or another identity leaves the general hex
        // motor type.
        if (ReaderId(slot, id) == 0 && id[0] == 0x00 && id[1] == 0x07 && id[2] == 0x00 && id[3] == 0x03)
            return READER_HEX_ID_0700;
        return READER_HEX_MOTOR;
    }
    if (first == PASSLET_UNEXPECTED_REPLY)
        return READER_BINARY_PLAIN;
    if (first == PASSLET_PORT_FAILURE) {
        // The escape reader ignores binary frames. It stands only when it
        // answers its first request with STX: a silent line is no reader.
        std::string text;
        bool framed = false;
        // Two separate results: framing alone proves that a reader is there, while a full answer
        // is needed before its status can be recorded.
        const bool answered = EscapeReader(slot).Request('S', text, &framed);
        if (!framed)
            return kNoReader;
        if (answered)
            Keep(CProtocolC::EscParseStatus(text));
        return READER_ESCAPE_TRACK;
    }
    return READER_BINARY_MOTOR;
}

// The time scale of every serial time-out and pause; a bad setting is traced
// and the full time used.
void TakeTimeScale() {
    try {
        passlet::SetTimePercent(ReaderTimePercent());
    } catch (const CException& e) {
        TraceNoThrow("Passlet: %s\n", e.GetMessage().c_str());
        passlet::SetTimePercent(100);
    }
}

bool AskRetry() {
    return PlatformMessageBox(kPortBusyText, kCaption, MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY;
}

}  // namespace

namespace passlet {

// Hex readers fall through to not supported. For the escape reader the lamp request's own result
// is not taken; the last status is returned instead, so a nonzero value may stem from an earlier
// call.
std::int32_t SetIndicator(std::int32_t* slot, int which, bool on) {
    const std::int32_t type = ReaderType();
    if (IsBinaryReader(type))
        return Keep(BinaryReader(slot).Indicator(which, on));
    if (type == READER_ESCAPE_TRACK) {
        EscapeReader(slot).Lamp(which, on);
        return LastStatus();
    }
    if (type == READER_NONE)
        return Keep(0);
    return Keep(PASSLET_NOT_SUPPORTED);
}

std::int32_t ShutdownReader(std::int32_t* slot) {
    if (ReaderType() == READER_ESCAPE_TRACK)
        return Keep(EscapeReader(slot).Close());
    return Keep(0);
}

// The count is zeroed first because escape readers and the no-reader mode send nothing yet return
// 0. A status of 0 alone therefore does not prove that a card answered.
std::int32_t Order(std::int32_t* slot, IsoOrderRecord& order, std::size_t& received) {
    received = 0;
    const std::int32_t type = ReaderType();
    if (IsHexReader(type))
        return Keep(HexReader(slot).Order(order, received));
    if (IsBinaryReader(type)) {
        std::int32_t modeStatus = 0;
        const std::int32_t result = BinaryReader(slot).Order(order, modeStatus, received);
        return Keep(result);
    }
    return Keep(0);
}

}  // namespace passlet

PASSLET_API std::int32_t OpenVekHandler(std::int32_t* slot, std::int32_t port) {
    // Runs the library without a device: the slot is not written, and many later calls simply
    // answer 0.
    if (port == -1) {
        passlet::SetReaderType(READER_NONE);
        return Keep(0);
    }
    // Has to precede the CReaderLine::Timeouts() call below, so that the port gets scaled times.
    TakeTimeScale();
    // Ports 0 to 7 are COM1 to COM8; any other number names no device.
    const std::string path = port >= 0 && port <= 7 ? CSerialPort::DevicePathForPort(port + 1) : std::string();
    // Failing to open the port and finding no reader both ask the user and start over with a new
    // port object. Failing to set up the line ends the call without asking.
    for (;;) {
        CSerialPort serial;
        if (path.empty() || !serial.Open(path)) {
            if (!AskRetry())
                return Keep(PASSLET_PORT_FAILURE);
            continue;
        }
        serial.SetTimeouts(CReaderLine::Timeouts());
        // The null slot is refused here, while serial still owns the port and closes it on return.
        if (!slot || !serial.SetLine(9600, 8, SerialParity::None, 1) || !serial.Purge())
            return Keep(PASSLET_PORT_FAILURE);  // the port closes as serial goes out of scope

        // Detection talks through a slot of its own: the caller's slot is
        // written only once a reader has answered.
        std::int32_t handle = serial.Detach();
        // Registered before detection, because the probes reach the port through SlotHandle, which
        // accepts only descriptors the library opened.
        passlet::TrustHandle(handle);
        const std::int32_t type = DetectReader(&handle);
        if (type == kNoReader) {
            // Forgotten before it is closed, since the system may give the same number to another
            // file right after.
            passlet::ForgetHandle(handle);
            CSerialPort::Borrow(handle, CReaderLine::Timeouts()).Close();
            if (!AskRetry())
                return Keep(PASSLET_PORT_FAILURE);
            continue;
        }
        // Detection can end with another type still assumed: a plain binary reader is recognised
        // while the motor type is set. The calls below dispatch on the type, so it is corrected
        // first.
        passlet::SetReaderType(type);
        *slot = handle;
        if (type == READER_ESCAPE_TRACK) {
            // A negative state does not undo the opening; the reader has already answered during
            // detection.
            const std::int32_t state = EscapeReader(slot).Initialise();
            if (state >= 0)
                Keep(state);
        }
        // The lamp's status is overwritten by the 0 below, so readers without indicators open
        // successfully too.
        passlet::SetIndicator(slot, 0, true);
        return Keep(0);
    }
}

// Returns 1 when the port was closed and 0 when there was nothing to close or closing failed,
// unlike the status codes of the other exports. Eject, lamp and shutdown need the open line, so
// they come before the handle is forgotten; their failures do not stop the closing.
PASSLET_API std::int32_t CloseVekHandler(std::int32_t* slot) {
    EjectCard(slot);
    passlet::SetIndicator(slot, 0, false);
    passlet::ShutdownReader(slot);
    // Only a descriptor the library opened is closed; whatever else the slot
    // holds stays as it is.
    const int handle = SlotHandle(slot);
    if (handle < 0)
        return 0;
    passlet::ForgetHandle(handle);
    CSerialPort port = CSerialPort::Borrow(handle, CReaderLine::Timeouts());
    const bool closed = port.Close();
    // A closed descriptor's number is soon reused; the slot must not keep it.
    *slot = -1;
    return closed ? 1 : 0;
}

// Escape readers and the no-reader mode answer 0 without touching the answer buffer, so a caller
// that goes on to examine it must clear it first, as StartCard does.
PASSLET_API std::int32_t PowerOnCard(std::int32_t* slot, std::uint8_t* answer) {
    const std::int32_t type = ReaderType();
    if (IsHexReader(type))
        return Keep(HexReader(slot).PowerOn(answer));
    if (IsBinaryReader(type))
        return Keep(BinaryReader(slot).PowerOn(answer));
    return Keep(0);
}

PASSLET_API std::int32_t PowerOffCard(std::int32_t* slot) {
    const std::int32_t type = ReaderType();
    if (IsHexReader(type))
        return Keep(HexReader(slot).PowerOff());
    if (IsBinaryReader(type))
        return Keep(BinaryReader(slot).PowerOff());
    return Keep(0);
}

// The number of bytes received is dropped here; code inside the library that needs it calls
// passlet::Order.
PASSLET_API std::int32_t IsoOrder(std::int32_t* slot, IsoOrderRecord* order) {
    if (!order)
        return Keep(PASSLET_UNEXPECTED_REPLY);
    std::size_t received = 0;
    return passlet::Order(slot, *order, received);
}

PASSLET_API std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries) {
    // Only the low byte counts: -1 means 255 polls, and 256 means none.
    const unsigned polls = static_cast<std::uint8_t>(tries);
    const std::int32_t type = ReaderType();
    switch (type) {
    case READER_HEX_PLAIN: return Keep(PASSLET_NOT_SUPPORTED);
    case READER_HEX_MOTOR: return Keep(HexReader(slot).Load(static_cast<std::uint8_t>(polls)));
    case READER_NONE: return Keep(0);
    default: break;
    }
    // Any nonzero status is polled again, not just a missing card, and the final answer is
    // PASSLET_NO_CARD whatever the last status was. The pause also follows the last poll, so 4
    // tries take at least 3 seconds at full time scale.
    for (unsigned i = 0; i < polls; ++i) {
        const std::int32_t status = CardStatus(slot);
        if (status == 0) {
            // The motor reader still has to draw the card in; for the others its presence is
            // enough.
            if (type == READER_BINARY_MOTOR)
                return Keep(BinaryReader(slot).Load());
            return Keep(0);
        }
        ReaderPause(750);
    }
    return Keep(PASSLET_NO_CARD);
}

PASSLET_API std::int32_t EjectCard(std::int32_t* slot) {
    // A card that cannot be powered off is not moved; the power-off status is returned instead.
    const std::int32_t off = PowerOffCard(slot);
    if (off != 0)
        return Keep(off);
    std::int32_t result = PASSLET_NOT_SUPPORTED;
    // Repeats a failing eject up to ten times without a pause; success or an unsupported request
    // ends the loop early.
    for (int attempt = 0; attempt < 10; ++attempt) {
        switch (ReaderType()) {
        case READER_HEX_MOTOR:
        case READER_HEX_ID_0700: result = HexReader(slot).Eject(); break;
        case READER_BINARY_MOTOR: result = BinaryReader(slot).Eject(); break;
        case READER_BINARY_PLAIN:
        case READER_NONE: result = 0; break;
        case READER_ESCAPE_TRACK: result = EscapeReader(slot).Eject(); break;
        default: result = PASSLET_NOT_SUPPORTED; break;
        }
        if (result == 0 || result == PASSLET_NOT_SUPPORTED)
            break;
    }
    return Keep(result);
}

// PLIsCardClear calls this when its wait runs out and ignores the status, so a reader that cannot
// retain cards does not make that call fail.
PASSLET_API std::int32_t RetainCard(std::int32_t* slot) {
    switch (ReaderType()) {
    case READER_HEX_MOTOR: return Keep(HexReader(slot).Retain());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    case READER_NONE: return Keep(0);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

// LoadCard takes 0 to mean that a card is present.
PASSLET_API std::int32_t CardStatus(std::int32_t* slot) {
    const std::int32_t type = ReaderType();
    if (IsHexReader(type))
        return Keep(HexReader(slot).CardStatus());
    if (IsBinaryReader(type))
        return Keep(BinaryReader(slot).CardStatus());
    if (type == READER_ESCAPE_TRACK) {
        // A failed query leaves the last status as it stood.
        const std::int32_t status = EscapeReader(slot).QueryStatus('S');
        return status < 0 ? LastStatus() : Keep(status);
    }
    return Keep(0);
}

PASSLET_API std::int32_t OpenDoor(std::int32_t* slot) {
    switch (ReaderType()) {
    case READER_HEX_MOTOR: return Keep(HexReader(slot).OpenDoor());
    // The door calls map to card movements on this reader: opening ejects and closing loads.
    // Unlike EjectCard, this neither powers the card off first nor retries.
    case READER_BINARY_MOTOR: return Keep(BinaryReader(slot).Eject());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    case READER_NONE: return Keep(0);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

PASSLET_API std::int32_t CloseDoor(std::int32_t* slot) {
    switch (ReaderType()) {
    case READER_HEX_MOTOR: return Keep(HexReader(slot).CloseDoor());
    case READER_BINARY_MOTOR: return Keep(BinaryReader(slot).Load());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    case READER_NONE: return Keep(0);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

// Only the hex motor reader writes the open flag, and any status other than PASSLET_DOOR_OPEN,
// failures included, makes it 0. For other types the caller's variable stays unchanged and the
// status must be used.
PASSLET_API std::int32_t DoorStatus(std::int32_t* slot, std::int32_t* open) {
    switch (ReaderType()) {
    case READER_HEX_MOTOR: {
        const std::int32_t status = HexReader(slot).DoorStatus();
        if (open)
            *open = status == PASSLET_DOOR_OPEN ? 1 : 0;
        return Keep(status);
    }
    case READER_BINARY_MOTOR: return Keep(BinaryReader(slot).DoorStatus());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

PASSLET_API std::int32_t SetC4(std::int32_t* slot, std::int32_t on) {
    // Just the value 1 switches on; any other number switches off.
    if (IsHexReader(ReaderType()))
        return Keep(HexReader(slot).SetC4(on == 1));
    return Keep(PASSLET_NOT_SUPPORTED);
}

PASSLET_API std::int32_t ReaderId(std::int32_t* slot, std::uint8_t* id) {
    const std::int32_t type = ReaderType();
    if (IsHexReader(type)) {
        // Stands in for a null id, so the protocol has four bytes to write to; a caller's own
        // buffer needs the same room.
        std::uint8_t bytes[4];
        return Keep(HexReader(slot).ReaderId(id ? id : bytes));
    }
    if (type == READER_ESCAPE_TRACK)
        return Keep(PASSLET_UNEXPECTED_REPLY);
    return Keep(PASSLET_NOT_SUPPORTED);
}

PASSLET_API std::int32_t MotorSwitchStatus(std::int32_t* slot, std::uint8_t* flags) {
    std::uint8_t scratch = 0;
    std::uint8_t* out = flags ? flags : &scratch;
    switch (ReaderType()) {
    case READER_HEX_MOTOR:
    case READER_HEX_ID_0700: return Keep(HexReader(slot).MotorSwitches(out));
    // This reader's flags are derived from the card status. No card gives 0x0F, which
    // PLIsCardClear reads as a clear path because the low three bits are set; a present card or a
    // failed query gives 0x00, not clear.
    case READER_BINARY_PLAIN: {
        const std::int32_t result = CardStatus(slot);
        *out = result == PASSLET_NO_CARD ? 0x0F : 0x00;
        return Keep(result);
    }
    case READER_BINARY_MOTOR: return Keep(BinaryReader(slot).MotorSwitches(out));
    case READER_ESCAPE_TRACK: {
        std::string text;
        if (!EscapeReader(slot).Request('S', text))
            return Keep(PASSLET_UNEXPECTED_REPLY);  // no text to take flags from
        *out = CProtocolC::SwitchFlags(text);
        return Keep(CProtocolC::EscParseStatus(text));
    }
    // Flags stay unwritten here, and PLIsCardClear counts this status as a clear path.
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

// The slot is ignored: Keep records one status without regard to the slot, so this reports the
// latest kept result, whichever slot it came from.
PASSLET_API std::int32_t GetHandlerStatus(std::int32_t* /*slot*/) {
    return LastStatus();
}
