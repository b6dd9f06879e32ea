// Writing and reading a challenged voter's registration block (SetRegInfo,
// GetRegInfo): three blocks, at addresses that depend on the card's kind.

#include <cstring>

#include "cardlib/CardRecord.h"
#include "cardlib/CardSession.h"
#include "cardlib/Passlet.h"
#include "cardlib/ReaderState.h"
#include "cardlib/TestRegInfoDialog.h"
#include "election/util/APPException.h"

using namespace passlet;

namespace {

// Start addresses of the three registration blocks on one kind of card. The block sizes come from
// CRegistrationRecord and are the same for every kind.
struct BlockAddresses {
    unsigned names, details, street;
};

// Returns false and leaves at alone for a kind without a registration area. The gaps between
// blocks are 0x80 and 0x58 on the first two kinds but half that, 0x40 and 0x2C, on the plain
// memory card, so an address from one row must not be used with another kind.
bool AddressesOf(std::int32_t kind, BlockAddresses& at) {
    switch (kind) {
    case CARD_KIND_MEMORY_CODED: at = {0x0080, 0x0100, 0x0158}; return true;
    case CARD_KIND_FILE: at = {0x0050, 0x00D0, 0x0128}; return true;
    case CARD_KIND_MEMORY_PLAIN: at = {0x002A, 0x006A, 0x0096}; return true;
    default: return false;
    }
}

// The range spans 0x01E0 - 0x0080 = 352 addresses, 8 to each of the 44 blocks, and takes in all
// three start addresses of the coded memory card.
constexpr unsigned kRegistrationErasedBlocks = 44;  // 0080 to 01DF

template <std::size_t N>
void CopyIn(char (&field)[N], const char* from) {
    if (!from)
        ThrowInternalError();
    CopyFieldText(field, from);
}

// Copies all N bytes of the field, padding included, so the caller's buffer must be at least as
// wide as the field.
template <std::size_t N>
void CopyOut(char* to, const char (&field)[N]) {
    std::memcpy(to, field, N);
}

// The caller's eight output buffers, grouped by the card block that fills them. GetRegInfo
// initializes this by position, so the member order must stay in step with the list there.
struct RegFields {
    char *last, *first, *middle, *birthYear, *street, *city, *state, *zip;
    // Runs before the card is started, so the copying methods below can use the pointers without
    // testing them again.
    void CheckWritable() const {
        if (!last || !first || !middle || !birthYear || !street || !city || !state || !zip)
            ThrowInternalError();
    }
    void Names(const CRegistrationRecord& r) const {
        CopyOut(last, r.Last);
        CopyOut(first, r.First);
    }
    void Details(const CRegistrationRecord& r) const {
        CopyOut(middle, r.Middle);
        CopyOut(birthYear, r.BirthYear);
        CopyOut(city, r.City);
        CopyOut(state, r.State);
        CopyOut(zip, r.Zip);
    }
    void Street(const CRegistrationRecord& r) const { CopyOut(street, r.Street); }
};

// Opens the card for writing (kind 2: prepared if blank, both codes given).
std::int32_t OpenForWriting(CCardOrders& card, std::int32_t kind, unsigned short code) {
    std::int32_t step = 0;
    switch (kind) {
    case CARD_KIND_MEMORY_CODED:
        // The order matters: the erase comes last, after both codes were accepted, and clears the
        // whole area before WriteRegistration writes its blocks. Any nonzero step skips the rest.
        step = card.OpenMemoryCard(code);
        if (step == 0)
            step = card.VerifyShortCode(code);
        if (step == 0)
            step = card.VerifyLongCode(card.Codes().write);
        if (step == 0)
            step = card.Erase(0x0080, kRegistrationErasedBlocks);
        return step;
    case CARD_KIND_FILE: return card.OpenFileCard(code);
    // Only the plain memory card gets here, because WriteRegistration has already turned away
    // kinds that AddressesOf doesn't know.
    default: return card.BinSelectMemoryCard();
    }
}

// Opens the card for reading (kind 2: the short code only; a blank card is
// not prepared).
std::int32_t OpenForReading(CCardOrders& card, std::int32_t kind, unsigned short code) {
    switch (kind) {
    case CARD_KIND_MEMORY_CODED: return card.VerifyShortCode(code);
    case CARD_KIND_FILE: return card.OpenFileCard(code);
    default: return card.BinSelectMemoryCard();
    }
}

std::int32_t WriteRegistration(std::int32_t* slot, unsigned short code, const CRegistrationRecord& r) {
    const CCardCodes codes = CCardCodes::FromSettings();
    std::int32_t kind = 0;
    const std::int32_t start = StartCard(slot, kind);
    if (start != 0)
        return start;
    BusyLamp(slot, true);
    BlockAddresses at{};
    // With no reader attached, writing ends here with a status. Only reading falls back to a
    // dialog.
    if (!AddressesOf(kind, at))
        return Keep(PASSLET_NO_USABLE_CARD);
    CCardOrders card(slot, codes);
    std::uint8_t names[CRegistrationRecord::kNamesSize], details[CRegistrationRecord::kDetailsSize],
        street[CRegistrationRecord::kStreetSize];
    // All three blocks are packed before the first order goes to the card.
    r.PackNames(names);
    r.PackDetails(details);
    r.PackStreet(street);
    // The first failing step returns its status; the caller's eject powers
    // the card off.
    std::int32_t step = OpenForWriting(card, kind, code);
    // The blocks go out one after another with no undo: if the details fail, the names are already
    // on the card.
    if (step == 0)
        step = card.Write(kind, at.names, names, sizeof names);
    if (step == 0)
        step = card.Write(kind, at.details, details, sizeof details);
    if (step == 0)
        step = card.Write(kind, at.street, street, sizeof street);
    // FinishCard runs only when every step returned 0.
    return step != 0 ? step : FinishCard(slot);
}

std::int32_t ReadRegistration(std::int32_t* slot, unsigned short code, void* parent, const RegFields& out) {
    const CCardCodes codes = CCardCodes::FromSettings();
    std::int32_t kind = 0;
    const std::int32_t start = StartCard(slot, kind);
    if (start != 0)
        return start;
    BusyLamp(slot, true);
    CRegistrationRecord r;
    // Test mode: the answer comes from a person, and neither the code nor any address is used.
    if (kind == CARD_KIND_NONE) {
        // parent travels through the exported interface as void*, and the cast is unchecked, so it
        // must be null or point to a QWidget.
        r = CTestRegInfoDialog::Ask(static_cast<QWidget*>(parent));
        out.Names(r);
        out.Details(r);
        out.Street(r);
        return FinishCard(slot);
    }
    BlockAddresses at{};
    if (!AddressesOf(kind, at))
        return Keep(PASSLET_NO_USABLE_CARD);
    CCardOrders card(slot, codes);
    std::uint8_t names[CRegistrationRecord::kNamesSize], details[CRegistrationRecord::kDetailsSize],
        street[CRegistrationRecord::kStreetSize];
    // Each block's fields are given out as soon as that block was read.
    std::int32_t step = OpenForReading(card, kind, code);
    // Testing step first keeps a later block from being read after a failure. If the details read
    // returns -200, the caller has the last and first names, the other six buffers are untouched,
    // and -200 is returned.
    if (step == 0 && (step = card.Read(kind, at.names, sizeof names, names)) == 0) {
        r.UnpackNames(names);
        out.Names(r);
    }
    if (step == 0 && (step = card.Read(kind, at.details, sizeof details, details)) == 0) {
        r.UnpackDetails(details);
        out.Details(r);
    }
    if (step == 0 && (step = card.Read(kind, at.street, sizeof street, street)) == 0) {
        r.UnpackStreet(street);
        out.Street(r);
    }
    return step != 0 ? step : FinishCard(slot);
}

}  // namespace

PASSLET_API std::int32_t SetRegInfo(std::int32_t* slot, std::int32_t code, const char* lastName,
                                    const char* firstName, const char* middleInitial,
                                    const char* birthYear, const char* street, const char* city,
                                    const char* state, const char* zip) {
    return Guarded(
        "SetRegInfo",
        [&] {
            CRegistrationRecord r;
            // Every text is copied before the card is started, so a null pointer stops the call
            // with nothing written.
            CopyIn(r.Last, lastName);
            CopyIn(r.First, firstName);
            CopyIn(r.Middle, middleInitial);
            CopyIn(r.BirthYear, birthYear);
            CopyIn(r.Street, street);
            CopyIn(r.City, city);
            CopyIn(r.State, state);
            CopyIn(r.Zip, zip);
            // Only the low 16 bits of code are used: 0x12345 becomes 0x2345.
            return WriteRegistration(slot, static_cast<unsigned short>(code), r);
        },
        [] { return PASSLET_CARD_REFUSED; });
}

PASSLET_API std::int32_t GetRegInfo(std::int32_t* slot, std::int32_t code, char* lastName,
                                    char* firstName, char* middleInitial, char* birthYear,
                                    char* street, char* city, char* state, char* zip, void* parent) {
    return Guarded(
        "GetRegInfo",
        [&] {
            const RegFields out{lastName, firstName, middleInitial, birthYear, street, city, state, zip};
            out.CheckWritable();
            return ReadRegistration(slot, static_cast<unsigned short>(code), parent, out);
        },
        [] { return PASSLET_CARD_REFUSED; });
}
