#pragma once
// The card library's exported functions. Every program owns one 32-bit slot
// for the reader handle and passes its address to every call; the library
// keeps no handle of its own. Results are 32-bit status codes (see below);
// no function throws.

#include <cstdint>

#if defined(PASSLET_BUILDING)
#define PASSLET_API extern "C" __attribute__((visibility("default")))
#else
#define PASSLET_API extern "C"
#endif

// Status codes.
enum : std::int32_t {
    PASSLET_OK = 0,                 // success; for status queries: a card is present
    PASSLET_CARD_REFUSED = 231,     // the card refused an order, or a record step failed
    PASSLET_NO_CARD = 234,
    PASSLET_DOOR_OPEN = 242,
    PASSLET_PORT_FAILURE = -200,    // port failure, no reply, or the reader answered '?'
    PASSLET_NO_USABLE_CARD = -389,
    PASSLET_UNEXPECTED_REPLY = -390,
    PASSLET_NOT_SUPPORTED = -391,   // the attached reader does not offer the operation
    PASSLET_CHECKSUM = -397,        // the reply's checksum is wrong
    PASSLET_READER_ERROR = -398,    // the reply carries the reader's error bit
};

// Reader types, as detected when the port opens.
enum : std::int32_t {
    READER_HEX_PLAIN = 0,       // hex-text reader without card transport
    READER_HEX_MOTOR = 1,       // hex-text motorised reader
    READER_HEX_ID_0700 = 2,     // hex-text reader whose identity is 00 07 00 03
    READER_BINARY_PLAIN = 3,    // binary-frame reader without motor switch
    READER_BINARY_MOTOR = 4,    // binary-frame motorised reader
    READER_ESCAPE_TRACK = 5,    // escape-command track reader
    READER_NONE = 6,            // no reader: test mode
};

// IsoOrder modes.
enum : std::int32_t {
    ISO_MODE_TO_CARD = 256,
    ISO_MODE_FROM_CARD = 257,
    ISO_MODE_MEMORY = 258,  // data to the card when Ins is D0, from it when Ins is B0
};

// One card order (CLA INS P1 P2 Lc and its data), in and out.
struct IsoOrderRecord {
    std::uint8_t Cla;
    std::uint8_t Ins;
    std::int32_t Mode;
    std::uint8_t P1;
    std::uint8_t P2;
    std::uint8_t Len;
    std::uint8_t Data[128];
};

PASSLET_API std::int32_t OpenVekHandler(std::int32_t* slot, std::int32_t port);
PASSLET_API std::int32_t CloseVekHandler(std::int32_t* slot);
PASSLET_API std::int32_t PowerOnCard(std::int32_t* slot, std::uint8_t* answer);
PASSLET_API std::int32_t PowerOffCard(std::int32_t* slot);
PASSLET_API std::int32_t IsoOrder(std::int32_t* slot, IsoOrderRecord* order);
PASSLET_API std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries);
PASSLET_API std::int32_t EjectCard(std::int32_t* slot);
PASSLET_API std::int32_t RetainCard(std::int32_t* slot);
PASSLET_API std::int32_t CardStatus(std::int32_t* slot);
PASSLET_API std::int32_t OpenDoor(std::int32_t* slot);
PASSLET_API std::int32_t CloseDoor(std::int32_t* slot);
PASSLET_API std::int32_t DoorStatus(std::int32_t* slot, std::int32_t* open);
PASSLET_API std::int32_t SetC4(std::int32_t* slot, std::int32_t on);
PASSLET_API std::int32_t ReaderId(std::int32_t* slot, std::uint8_t* id);
PASSLET_API std::int32_t MotorSwitchStatus(std::int32_t* slot, std::uint8_t* flags);
PASSLET_API std::int32_t GetHandlerStatus(std::int32_t* slot);

// Card record functions. A record is 37 bytes on the card: Type, ID[12],
// Party, Level1, Level2, Level3 (32-bit little-endian), PIN[4], ByAccLevel.
// Text fields are fixed-width byte fields, NUL-padded, never terminated;
// when writing, a field's text ends at its first zero byte and the rest of
// the field is written as zero bytes.
// `code` is the card access code (low 16 bits count). `parent` is the
// caller's window (a QWidget*), used only by test mode's dialogs.
PASSLET_API std::int32_t SetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t type,
                                     const char* pin, std::uint8_t byAccLevel, const char* id,
                                     std::int32_t reserved, std::int32_t party, std::int32_t level1,
                                     std::int32_t level2, std::int32_t level3);
PASSLET_API std::int32_t GetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t* type,
                                     char* pin, std::uint8_t* byAccLevel, char* id,
                                     std::int32_t* reserved, std::int32_t* party,
                                     std::int32_t* level1, std::int32_t* level2,
                                     std::int32_t* level3, void* parent);
// The registration block of a challenged voter: last name 32, first name 32,
// middle initial 1, year of birth 4, street 64, city 32, state 2, zip 5 bytes.
PASSLET_API std::int32_t SetRegInfo(std::int32_t* slot, std::int32_t code, const char* lastName,
                                    const char* firstName, const char* middleInitial,
                                    const char* birthYear, const char* street, const char* city,
                                    const char* state, const char* zip);
PASSLET_API std::int32_t GetRegInfo(std::int32_t* slot, std::int32_t code, char* lastName,
                                    char* firstName, char* middleInitial, char* birthYear,
                                    char* street, char* city, char* state, char* zip, void* parent);
PASSLET_API std::int32_t DisableCard(std::int32_t* slot, std::int32_t code);
PASSLET_API std::int32_t CancelCard(std::int32_t* slot, std::int32_t code);
PASSLET_API std::int32_t PLIsCardInserted(std::int32_t* slot);
PASSLET_API std::int32_t PLIsCardClear(std::int32_t* slot);

// The PIN written on every voter's card.
#define PASSLET_VOTER_CARD_PIN "9264"

// The card holder's check in the library's own PIN dialog (no slot: the
// library opens the reader named by the CardComPort setting), and the
// one-call voter's card writer.
PASSLET_API std::int32_t IsAuthorized(std::int32_t* rights, char* id);
PASSLET_API std::int32_t EncodePasslet(void* window, const char* id, std::int32_t reserved,
                                       std::int32_t party, std::int32_t level1,
                                       std::int32_t level2, std::int32_t level3);
