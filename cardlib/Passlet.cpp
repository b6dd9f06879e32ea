// The library's frame: module-wide reader type and last status, opening and
// closing the reader port, reader detection and the per-reader dispatch of
// the exported reader functions.

#include "cardlib/Passlet.h"

#include <string>

#include "cardlib/ProtocolA.h"
#include "cardlib/ProtocolB.h"
#include "cardlib/ReaderLine.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"

namespace {

// Shared by every caller in the process; the system calls the library from
// one thread only.
std::int32_t g_readerType = READER_NONE;
std::int32_t g_lastStatus = 0;

const char kPortBusyText[] =
    "The access card reader is not available right now.  It is probably in use by another "
    "application.  Press Retry to try again or Cancel to exit.";
const char kCaption[] = "Passlet";

std::int32_t Handle(const std::int32_t* slot) {
    return slot ? *slot : -1;
}

std::int32_t Keep(std::int32_t status) {
    g_lastStatus = status;
    return status;
}

bool IsHexReader(std::int32_t type) {
    return type == READER_HEX_PLAIN || type == READER_HEX_MOTOR || type == READER_HEX_ID_0700;
}

bool IsBinaryReader(std::int32_t type) {
    return type == READER_BINARY_PLAIN || type == READER_BINARY_MOTOR;
}

// The escape-command track reader's requests are not part of this library
// build: every operation that would talk to it reports "not supported".
std::int32_t EscapeReaderMissing() {
    return PASSLET_NOT_SUPPORTED;
}

// Indicator 0 is on while the port is open, indicator 1 while a record
// function works on the card.
std::int32_t SetIndicator(std::int32_t* slot, int which, bool on) {
    if (IsBinaryReader(g_readerType))
        return Keep(CProtocolA(Handle(slot)).Indicator(which, on));
    if (g_readerType == READER_ESCAPE_TRACK)
        return Keep(EscapeReaderMissing());
    if (g_readerType == READER_NONE)
        return Keep(0);
    return Keep(PASSLET_NOT_SUPPORTED);
}

std::int32_t ShutdownReader(std::int32_t* /*slot*/) {
    if (g_readerType == READER_ESCAPE_TRACK)
        return Keep(EscapeReaderMissing());
    return Keep(0);
}

void DetectReader(std::int32_t* slot) {
    std::uint8_t flags = 0;
    g_readerType = READER_BINARY_MOTOR;
    const std::int32_t first = MotorSwitchStatus(slot, &flags);
    if (first == PASSLET_CHECKSUM) {
        // Something answered, but not in binary frames: a hex-text reader.
        g_readerType = READER_HEX_MOTOR;
        if (MotorSwitchStatus(slot, &flags) == PASSLET_UNEXPECTED_REPLY) {
            g_readerType = READER_HEX_PLAIN;
            return;
        }
        std::uint8_t id[4] = {};
        if (ReaderId(slot, id) == 0 && id[0] == 0x00 && id[1] == 0x07 && id[2] == 0x00 && id[3] == 0x03)
            g_readerType = READER_HEX_ID_0700;
        else
            g_readerType = READER_HEX_MOTOR;
    } else if (first == PASSLET_UNEXPECTED_REPLY) {
        g_readerType = READER_BINARY_PLAIN;
    } else if (first == PASSLET_PORT_FAILURE) {
        g_readerType = READER_ESCAPE_TRACK;
        MotorSwitchStatus(slot, &flags);
    } else {
        g_readerType = READER_BINARY_MOTOR;
    }
}

}  // namespace

PASSLET_API std::int32_t OpenVekHandler(std::int32_t* slot, std::int32_t port) {
    if (port == -1) {
        g_readerType = READER_NONE;
        g_lastStatus = 0;
        return 0;
    }
    // Ports 0 to 7 are COM1 to COM8; any other number names no device.
    const std::string path = port >= 0 && port <= 7 ? CSerialPort::DevicePathForPort(port + 1) : std::string();
    CSerialPort serial;
    while (path.empty() || !serial.Open(path)) {
        if (PlatformMessageBox(kPortBusyText, kCaption, MB_RETRYCANCEL | MB_ICONINFORMATION) != IDRETRY)
            return Keep(PASSLET_PORT_FAILURE);
    }
    serial.SetTimeouts(CReaderLine::Timeouts());
    if (!serial.SetLine(9600, 8, SerialParity::None, 1) || !serial.Purge())
        return Keep(PASSLET_PORT_FAILURE);  // the port closes as serial goes out of scope
    if (!slot)
        return Keep(PASSLET_PORT_FAILURE);
    *slot = serial.Detach();

    DetectReader(slot);
    // The escape reader's initialisation would follow here for type 5.
    SetIndicator(slot, 0, true);
    g_lastStatus = 0;
    return 0;
}

PASSLET_API std::int32_t CloseVekHandler(std::int32_t* slot) {
    EjectCard(slot);
    SetIndicator(slot, 0, false);
    ShutdownReader(slot);
    // In test mode no port was opened and the slot holds nothing of ours.
    if (g_readerType == READER_NONE || Handle(slot) < 0)
        return 0;
    CSerialPort port = CSerialPort::Borrow(Handle(slot), CReaderLine::Timeouts());
    const bool closed = port.Close();
    // A closed descriptor's number is soon reused; the slot must not keep it.
    *slot = -1;
    return closed ? 1 : 0;
}

PASSLET_API std::int32_t PowerOnCard(std::int32_t* slot, std::uint8_t* answer) {
    if (IsHexReader(g_readerType))
        return Keep(CProtocolB(Handle(slot)).PowerOn(answer));
    if (IsBinaryReader(g_readerType))
        return Keep(CProtocolA(Handle(slot)).PowerOn(answer));
    return Keep(0);
}

PASSLET_API std::int32_t PowerOffCard(std::int32_t* slot) {
    if (IsHexReader(g_readerType))
        return Keep(CProtocolB(Handle(slot)).PowerOff());
    if (IsBinaryReader(g_readerType))
        return Keep(CProtocolA(Handle(slot)).PowerOff());
    return Keep(0);
}

PASSLET_API std::int32_t IsoOrder(std::int32_t* slot, IsoOrderRecord* order) {
    if (!order)
        return Keep(PASSLET_UNEXPECTED_REPLY);
    if (IsHexReader(g_readerType))
        return Keep(CProtocolB(Handle(slot)).Order(*order));
    if (IsBinaryReader(g_readerType)) {
        std::int32_t modeStatus = 0;
        CProtocolA reader(Handle(slot));
        const std::int32_t result = reader.Order(*order, modeStatus);
        return Keep(result);
    }
    return Keep(0);
}

PASSLET_API std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries) {
    const unsigned polls = static_cast<std::uint8_t>(tries);
    switch (g_readerType) {
    case READER_HEX_PLAIN: return Keep(PASSLET_NOT_SUPPORTED);
    case READER_HEX_MOTOR: return Keep(CProtocolB(Handle(slot)).Load(static_cast<std::uint8_t>(polls)));
    case READER_NONE: return Keep(0);
    case READER_ESCAPE_TRACK: return Keep(EscapeReaderMissing());
    default: break;
    }
    for (unsigned i = 0; i < polls; ++i) {
        const std::int32_t status = IsHexReader(g_readerType) ? CProtocolB(Handle(slot)).CardStatus()
                                                              : CProtocolA(Handle(slot)).CardStatus();
        if (status == 0) {
            if (g_readerType == READER_BINARY_MOTOR)
                return Keep(CProtocolA(Handle(slot)).Load());
            return Keep(0);
        }
        ReaderPause(750);
    }
    return Keep(PASSLET_NO_CARD);
}

PASSLET_API std::int32_t EjectCard(std::int32_t* slot) {
    const std::int32_t off = PowerOffCard(slot);
    if (off != 0)
        return Keep(off);
    std::int32_t result = PASSLET_NOT_SUPPORTED;
    for (int attempt = 0; attempt < 10; ++attempt) {
        switch (g_readerType) {
        case READER_HEX_MOTOR:
        case READER_HEX_ID_0700: result = CProtocolB(Handle(slot)).Eject(); break;
        case READER_BINARY_MOTOR: result = CProtocolA(Handle(slot)).Eject(); break;
        case READER_BINARY_PLAIN:
        case READER_NONE: result = 0; break;
        case READER_ESCAPE_TRACK: result = EscapeReaderMissing(); break;
        default: result = PASSLET_NOT_SUPPORTED; break;
        }
        if (result == 0 || result == PASSLET_NOT_SUPPORTED)
            break;
    }
    return Keep(result);
}

PASSLET_API std::int32_t RetainCard(std::int32_t* slot) {
    switch (g_readerType) {
    case READER_HEX_MOTOR: return Keep(CProtocolB(Handle(slot)).Retain());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    case READER_NONE: return Keep(0);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

PASSLET_API std::int32_t CardStatus(std::int32_t* slot) {
    if (IsHexReader(g_readerType))
        return Keep(CProtocolB(Handle(slot)).CardStatus());
    if (IsBinaryReader(g_readerType))
        return Keep(CProtocolA(Handle(slot)).CardStatus());
    if (g_readerType == READER_ESCAPE_TRACK)
        return Keep(EscapeReaderMissing());
    return Keep(0);
}

PASSLET_API std::int32_t OpenDoor(std::int32_t* slot) {
    switch (g_readerType) {
    case READER_HEX_MOTOR: return Keep(CProtocolB(Handle(slot)).OpenDoor());
    case READER_BINARY_MOTOR: return Keep(CProtocolA(Handle(slot)).Eject());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    case READER_NONE: return Keep(0);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

PASSLET_API std::int32_t CloseDoor(std::int32_t* slot) {
    switch (g_readerType) {
    case READER_HEX_MOTOR: return Keep(CProtocolB(Handle(slot)).CloseDoor());
    case READER_BINARY_MOTOR: return Keep(CProtocolA(Handle(slot)).Load());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    case READER_NONE: return Keep(0);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

PASSLET_API std::int32_t DoorStatus(std::int32_t* slot, std::int32_t* open) {
    switch (g_readerType) {
    case READER_HEX_MOTOR: {
        const std::int32_t status = CProtocolB(Handle(slot)).DoorStatus();
        if (open)
            *open = status == PASSLET_DOOR_OPEN ? 1 : 0;
        return Keep(status);
    }
    case READER_BINARY_MOTOR: return Keep(CProtocolA(Handle(slot)).DoorStatus());
    case READER_ESCAPE_TRACK: return Keep(PASSLET_UNEXPECTED_REPLY);
    default: return Keep(PASSLET_NOT_SUPPORTED);
    }
}

PASSLET_API std::int32_t SetC4(std::int32_t* slot, std::int32_t on) {
    if (IsHexReader(g_readerType))
        return Keep(CProtocolB(Handle(slot)).SetC4(on == 1));
    return Keep(PASSLET_NOT_SUPPORTED);
}

PASSLET_API std::int32_t ReaderId(std::int32_t* slot, std::uint8_t* id) {
    if (IsHexReader(g_readerType)) {
        std::uint8_t bytes[4];
        return Keep(CProtocolB(Handle(slot)).ReaderId(id ? id : bytes));
    }
    if (g_readerType == READER_ESCAPE_TRACK)
        return Keep(PASSLET_UNEXPECTED_REPLY);
    return Keep(PASSLET_NOT_SUPPORTED);
}

PASSLET_API std::int32_t MotorSwitchStatus(std::int32_t* slot, std::uint8_t* flags) {
    std::uint8_t path = 0;
    std::int32_t result = PASSLET_NOT_SUPPORTED;
    bool written = false;
    switch (g_readerType) {
    case READER_HEX_MOTOR:
    case READER_HEX_ID_0700: result = CProtocolB(Handle(slot)).MotorSwitches(&path); written = result == 0; break;
    case READER_BINARY_PLAIN:
        result = CardStatus(slot);
        path = result == PASSLET_NO_CARD ? 0x0F : 0x00;
        written = true;
        break;
    case READER_BINARY_MOTOR: result = CProtocolA(Handle(slot)).MotorSwitches(&path); written = result == 0; break;
    case READER_ESCAPE_TRACK: result = EscapeReaderMissing(); break;
    default: break;
    }
    if (written && flags)
        *flags = path;
    return Keep(result);
}

PASSLET_API std::int32_t GetHandlerStatus(std::int32_t* /*slot*/) {
    return g_lastStatus;
}
