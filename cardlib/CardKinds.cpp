/*
 * Builds the card orders for each kind and sends them through the caller's slot. All of them go
 * through Send, except the memory-card select, which speaks to the reader directly. A card must be
 * opened or selected before Read, Write or Erase, and the open methods use refused codes as a
 * test: ours first, then new, then neither. A new card is prepared on the way, so opening may
 * write to it.
 */
#include "cardlib/CardKinds.h"

#include <cstring>

#include "cardlib/Passlet.h"
#include "cardlib/ProtocolA.h"
#include "cardlib/ReaderDispatch.h"
#include "cardlib/ReaderState.h"
#include "election/util/BuildSettings.h"

namespace {
// Code hex 1234 gives 12 34 12 34 12 34 12 34.
CardCode8 FileCode(unsigned short code) {
    CardCode8 bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = static_cast<unsigned char>(code >> 8);
        bytes[i + 1] = static_cast<unsigned char>(code);
    }
    return bytes;
}
}  // namespace

CCardCodes CCardCodes::FromSettings() {
    CCardCodes codes;
    codes.access = CardAccessCode();
    codes.write = MemoryCardWriteCode();
    codes.transport = FileCardTransportCode();
    return codes;
}

std::int32_t CCardOrders::Send(std::uint8_t cla, std::uint8_t ins, unsigned address, std::int32_t mode,
                               const std::uint8_t* data, std::uint8_t length, std::uint8_t* out) {
    IsoOrderRecord order{};
    order.Cla = cla;
    order.Ins = ins;
    order.Mode = mode;
    // The address travels in the two parameter bytes, high byte first: 0158 gives P1 01 and P2 58.
    order.P1 = static_cast<std::uint8_t>(address >> 8);
    order.P2 = static_cast<std::uint8_t>(address);
    order.Len = length;
    // Without data, as in a read, length is the number of bytes expected back.
    if (data)
        std::memcpy(order.Data, data, length);
    std::size_t received = 0;
    const std::int32_t result = passlet::Order(m_slot, order, received);
    // Orders that ask for nothing back end here, so the length of their reply is not checked.
    if (result != 0 || !out)
        return result;
    // Stale bytes never stand for card data.
    if (received < length)
        return passlet::Keep(PASSLET_CARD_REFUSED);
    std::memcpy(out, order.Data, length);
    return 0;
}

std::int32_t CCardOrders::VerifyShortCode(unsigned short code) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    return Send(0xFA, 0x20, 0x0020, ISO_MODE_TO_CARD, bytes, 2);
}

std::int32_t CCardOrders::VerifyLongCode(const CardCode8& code) {
    return Send(0xFA, 0x10, 0x0000, ISO_MODE_TO_CARD, code.data(), 8);
}

std::int32_t CCardOrders::SetLongCode(const CardCode8& code) {
    return Send(0xFA, 0x50, 0x0000, ISO_MODE_TO_CARD, code.data(), 8);
}

std::int32_t CCardOrders::WriteShortCode(unsigned short code) {
    // Works only when the card already holds the library's write code as its long code, which is
    // why OpenMemoryCard sets that first. The erase takes one block, 0020 to 0027, and stays clear
    // of the record at 0030. If the card is pulled between erase and write, its short code reads
    // 00 00, so the next OpenMemoryCard takes it for blank and starts again.
    std::int32_t result = VerifyLongCode(m_codes.write);
    if (result == 0)
        result = Erase(0x0020, 1);
    if (result == 0) {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
        result = Send(0xFA, 0xD0, 0x0020, ISO_MODE_TO_CARD, bytes, 2);
    }
    return result;
}

std::int32_t CCardOrders::OpenMemoryCard(unsigned short code) {
    if (VerifyShortCode(code) == 0)
        return 0;  // the card is ours
    std::int32_t result = VerifyShortCode(0x0000);
    if (result != 0)
        return result;  // neither ours nor blank
    if (VerifyLongCode(CardCode8{}) != 0) {
        // A preparation cut short after the long code was set.
        result = VerifyLongCode(m_codes.write);
        if (result != 0)
            return result;
    }
    // The long code is set while the short code is still the blank one, so a preparation that
    // stops here is recognised by the next call.
    result = SetLongCode(m_codes.write);
    if (result != 0)
        return result;
    // A prepared card always carries the library's own access code.
    return WriteShortCode(m_codes.access);
}

std::int32_t CCardOrders::VerifyFileCode(const CardCode8& code) {
    return Send(0x00, 0x20, 0x0080, ISO_MODE_TO_CARD, code.data(), 8);
}

std::int32_t CCardOrders::OpenFileCard(unsigned short code) {
    const std::uint8_t directory[] = {0x3D, 0x00};
    const std::uint8_t file[] = {0x3D, 0x40};
    // The directory has to be selected first, as the file is then looked up within it.
    std::int32_t result = Send(0x00, 0xA4, 0x4000, ISO_MODE_TO_CARD, directory, 2);
    if (result == 0)
        result = Send(0x00, 0xA4, 0x4000, ISO_MODE_TO_CARD, file, 2);
    if (result != 0)
        return result;
    const CardCode8 fileCode = FileCode(code);
    if (VerifyFileCode(fileCode) == 0)
        return 0;
    result = VerifyFileCode(m_codes.transport);
    if (result != 0)
        return result;  // neither ours nor new
    // 19 bytes: a leading 00, the length 08 and the transport code at 2 to 9, then the length 08
    // at 10 and the new file code at 11 to 18.
    std::uint8_t change[19] = {0x00, 0x08};
    std::memcpy(change + 2, m_codes.transport.data(), 8);
    change[10] = 0x08;
    std::memcpy(change + 11, fileCode.data(), 8);
    result = Send(0x90, 0x1A, 0x0080, ISO_MODE_TO_CARD, change, sizeof change);
    if (result != 0)
        return result;
    // A newly prepared card's Type is 0.
    const std::uint8_t zero[4] = {};
    return Send(0x00, 0xD6, 0x0000, ISO_MODE_TO_CARD, zero, 4);
}

std::int32_t CCardOrders::BinSelectMemoryCard() {
    return passlet::Keep(CProtocolA(passlet::SlotHandle(m_slot)).SelectMemoryCard());
}

// Each kind has its own class byte, and the plain memory card its own mode as well. Kinds without
// addressed memory are turned away before anything is sent.
std::int32_t CCardOrders::Read(std::int32_t kind, unsigned address, const std::uint8_t length, std::uint8_t* out) {
    switch (kind) {
    case CARD_KIND_MEMORY_CODED: return Send(0xFA, 0xB0, address, ISO_MODE_FROM_CARD, nullptr, length, out);
    case CARD_KIND_FILE: return Send(0x00, 0xB0, address, ISO_MODE_FROM_CARD, nullptr, length, out);
    case CARD_KIND_MEMORY_PLAIN: return Send(0xDA, 0xB0, address, ISO_MODE_MEMORY, nullptr, length, out);
    default: return PASSLET_NO_USABLE_CARD;
    }
}

// Does not erase: on kind 2 the callers clear the area first, as WriteRecord and WriteShortCode
// do.
std::int32_t CCardOrders::Write(std::int32_t kind, unsigned address, const std::uint8_t* data, std::uint8_t length) {
    switch (kind) {
    case CARD_KIND_MEMORY_CODED: return Send(0xFA, 0xD0, address, ISO_MODE_TO_CARD, data, length);
    case CARD_KIND_FILE: return Send(0x00, 0xD6, address, ISO_MODE_TO_CARD, data, length);
    case CARD_KIND_MEMORY_PLAIN: return Send(0xDA, 0xD0, address, ISO_MODE_MEMORY, data, length);
    default: return PASSLET_NO_USABLE_CARD;
    }
}

std::int32_t CCardOrders::Erase(unsigned address, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // From 0030 with count 10 this erases 0030, 0038 and so on up to 0078. The first failure
        // ends the loop, and the blocks before it stay erased.
        const std::int32_t result = Send(0xFA, 0x0E, address + 8 * i, ISO_MODE_TO_CARD, nullptr, 0);
        if (result != 0)
            return result;
    }
    return 0;
}
