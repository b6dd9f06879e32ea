// Writing and reading the card record (SetCardInfo, GetCardInfo).

#include <cstring>

#include "cardlib/CardRecord.h"
#include "cardlib/CardSession.h"
#include "cardlib/Passlet.h"
#include "cardlib/ProtocolC.h"
#include "cardlib/ReaderState.h"
#include "cardlib/TestCardInfoDialog.h"
#include "election/util/APPException.h"

using namespace passlet;

namespace {

constexpr unsigned kRecordAddress2 = 0x0030;
// 10 blocks of 8 bytes are 80 (hex 50), so the erase ends just before 0080, where the names begin.
constexpr unsigned kRecordErasedBlocks = 10;  // 0030 to 007F

void Unpack(const CCardRecord& r, std::int32_t* type, char* pin, std::uint8_t* byAccLevel, char* id,
            std::int32_t* party, std::int32_t* level1, std::int32_t* level2, std::int32_t* level3) {
    *type = r.Type;
    // Copies the whole field whatever the length of its text, so the caller's id needs room for
    // all of r.ID, and pin likewise for r.PIN.
    std::memcpy(id, r.ID, sizeof r.ID);
    *party = r.Party;
    *level1 = r.Level1;
    *level2 = r.Level2;
    *level3 = r.Level3;
    std::memcpy(pin, r.PIN, sizeof r.PIN);
    *byAccLevel = r.ByAccLevel;
}

std::int32_t WriteRecord(std::int32_t* slot, unsigned short code, const CCardRecord& record) {
    // A malformed setting throws here, before the card is started or the lamp lit.
    const CCardCodes codes = CCardCodes::FromSettings();
    std::uint8_t bytes[CCardRecord::kSize];
    record.Pack(bytes);

    std::int32_t kind = 0;
    const std::int32_t start = StartCard(slot, kind);
    if (start != 0)
        return start;
    BusyLamp(slot, true);
    CCardOrders card(slot, codes);
    switch (kind) {
    case CARD_KIND_MEMORY_CODED: {
        // The short code is checked again because OpenMemoryCard also succeeds on a blank card,
        // which it prepares with the library's own access code. If that is 1234 and the caller
        // gave 5678, the card opens but this second check refuses it. The long code is presented
        // before the erase and the write, as in WriteShortCode.
        if (card.OpenMemoryCard(code) != 0 || card.VerifyShortCode(code) != 0 || card.VerifyLongCode(codes.write) != 0)
            return FailCard(slot);
        const std::int32_t erased = card.Erase(kRecordAddress2, kRecordErasedBlocks);
        if (erased != 0)
            return erased;
        if (card.Write(kind, kRecordAddress2, bytes, CCardRecord::kSize) != 0)
            return FailCard(slot);
        return FinishCard(slot);
    }
    case CARD_KIND_MEMORY_PLAIN:
    case CARD_KIND_FILE: {
        // A plain memory card has no codes, so the caller's code plays no part for it.
        const std::int32_t opened = kind == CARD_KIND_FILE ? card.OpenFileCard(code) : card.BinSelectMemoryCard();
        if (opened != 0 || card.Write(kind, 0x0000, bytes, CCardRecord::kSize) != 0)
            return FailCard(slot);
        return FinishCard(slot);
    }
    // Reached for unknown cards, and also for track cards and test mode, which ReadRecord can read
    // but this function does not write.
    default:
        return Keep(PASSLET_NO_USABLE_CARD);
    }
}

// The kind-5 read without power-on, tried first.
bool ReadPlainMemoryCard(std::int32_t* slot, const CCardCodes& codes, std::uint8_t* bytes) {
    // The lamp goes out again on success and failure alike, so ReadRecord can go on to the full
    // start after a miss.
    BusyLamp(slot, true);
    CCardOrders card(slot, codes);
    const bool read = card.BinSelectMemoryCard() == 0 && card.Read(CARD_KIND_MEMORY_PLAIN, 0x0000, CCardRecord::kSize, bytes) == 0;
    BusyLamp(slot, false);
    return read;
}

// Reads the record: 0 with record, or the status to return.
std::int32_t ReadRecord(std::int32_t* slot, unsigned short code, void* parent, CCardRecord& record) {
    const CCardCodes codes = CCardCodes::FromSettings();
    std::uint8_t bytes[128] = {};
    // Test mode has no port to try the first read on.
    if (ReaderType() != READER_NONE && ReadPlainMemoryCard(slot, codes, bytes)) {
        // StartCard has not run on this path, so there is no FinishCard to match it.
        record = CCardRecord::Unpack(bytes);
        return Keep(0);
    }

    std::int32_t kind = 0;
    const std::int32_t start = StartCard(slot, kind);
    if (start != 0)
        return start;
    BusyLamp(slot, true);
    CCardOrders card(slot, codes);
    std::int32_t step = 0;
    switch (kind) {
    case CARD_KIND_MEMORY_CODED:
        // Reading can change the card: a blank one is prepared here first. The short code is then
        // checked again for the same reason as in WriteRecord; the long code is not needed for a
        // card already prepared.
        step = card.OpenMemoryCard(code);
        if (step == 0)
            step = card.VerifyShortCode(code);
        if (step == 0)
            step = card.Read(kind, kRecordAddress2, CCardRecord::kSize, bytes);
        break;
    case CARD_KIND_TRACK:
        // A track card is read in one go, without a code or an address.
        step = Keep(CProtocolC(SlotHandle(slot)).ReadTrackCard(bytes));
        break;
    case CARD_KIND_FILE:
        step = card.OpenFileCard(code);
        if (step == 0)
            step = card.Read(kind, 0x0000, CCardRecord::kSize, bytes);
        break;
    case CARD_KIND_MEMORY_PLAIN:
        step = card.BinSelectMemoryCard();
        if (step == 0)
            step = card.Read(kind, 0x0000, CCardRecord::kSize, bytes);
        break;
    case CARD_KIND_NONE:
        // The record typed into the dialog is packed into the same bytes a card would deliver, so
        // the one Unpack below serves every kind. The caller's parent must really be a QWidget or
        // null, since the cast cannot check it.
        CTestCardInfoDialog::Ask(static_cast<QWidget*>(parent)).Pack(bytes);
        break;
    default:
        return Keep(PASSLET_NO_USABLE_CARD);
    }
    // A step that failed leaves record untouched, and GetCardInfo then fills none of the caller's
    // variables.
    if (step != 0)
        return FailCard(slot);
    record = CCardRecord::Unpack(bytes);
    return FinishCard(slot);
}

}  // namespace

PASSLET_API std::int32_t SetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t type,
                                     const char* pin, std::uint8_t byAccLevel, const char* id,
                                     std::int32_t /*reserved*/, std::int32_t party, std::int32_t level1,
                                     std::int32_t level2, std::int32_t level3) {
    return Guarded(
        "SetCardInfo",
        [&] {
            if (!pin || !id)
                ThrowInternalError();
            CCardRecord record;
            record.Type = type;
            CopyFieldText(record.ID, id);
            record.Party = party;
            record.Level1 = level1;
            record.Level2 = level2;
            record.Level3 = level3;
            CopyFieldText(record.PIN, pin);
            record.ByAccLevel = byAccLevel;
            // Only the low 16 bits of code count: hex 12345 is used as 2345.
            return WriteRecord(slot, static_cast<unsigned short>(code), record);
        },
        [] { return PASSLET_CARD_REFUSED; });
}

PASSLET_API std::int32_t GetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t* type,
                                     char* pin, std::uint8_t* byAccLevel, char* id,
                                     std::int32_t* /*reserved*/, std::int32_t* party,
                                     std::int32_t* level1, std::int32_t* level2,
                                     std::int32_t* level3, void* parent) {
    return Guarded(
        "GetCardInfo",
        [&] {
            // The reserved pointer and parent are not checked, so callers may pass null for them.
            if (!type || !pin || !byAccLevel || !id || !party || !level1 || !level2 || !level3)
                ThrowInternalError();
            CCardRecord record;
            const std::int32_t result = ReadRecord(slot, static_cast<unsigned short>(code), parent, record);
            if (result == 0)
                Unpack(record, type, pin, byAccLevel, id, party, level1, level2, level3);
            return result;
        },
        [slot] {
            // An exception skips the steps that normally end the read, so the lamp is put out
            // here.
            BusyLamp(slot, false);
            return PASSLET_CARD_REFUSED;
        });
}
