/*
 * Answers the card calls from one card held in memory and a flag that says whether it is in the
 * reader. Insert and SetCardInfo fill the card, GetCardInfo copies it out, and ejecting only
 * clears the flag, so the values stay behind. Slot handles and card codes are ignored: no call
 * depends on an earlier open, and no code is refused.
 */
#include "CardInHand.h"

#include <algorithm>
#include <cstring>

#include "cardlib/Passlet.h"

namespace {

// Fills exactly width bytes, so the target must hold that many. A two-letter id at width 12 leaves
// ten zeros; a four-digit PIN at width 4 leaves no terminator.
void CopyOut(char* target, const std::string& value, std::size_t width) {
    if (!target)
        return;
    std::memset(target, 0, width);
    std::memcpy(target, value.data(), std::min(width, value.size()));
}

// T is deduced from both arguments, so callers spell constants as std::int32_t{1} to match the
// pointer.
template <class T>
void Put(T* target, T value) {
    if (target)
        *target = value;
}

}  // namespace

void CCardInHand::Insert(const Card& card) {
    m_card = card;
    m_present = true;
}

std::int32_t CCardInHand::Present() const {
    return m_present ? PASSLET_OK : PASSLET_NO_CARD;
}

std::int32_t CCardInHand::OpenVekHandler(std::int32_t* slot, std::int32_t) {
    Put(slot, std::int32_t{1});
    return PASSLET_OK;
}

std::int32_t CCardInHand::CloseVekHandler(std::int32_t* slot) {
    Put(slot, std::int32_t{0});
    return 1;
}

std::int32_t CCardInHand::LoadCard(std::int32_t*, std::int32_t) {
    return Present();
}

std::int32_t CCardInHand::EjectCard(std::int32_t*) {
    m_present = false;
    return PASSLET_OK;
}

std::int32_t CCardInHand::CardStatus(std::int32_t*) {
    return Present();
}

std::int32_t CCardInHand::SetCardInfo(std::int32_t*, std::int32_t, std::int32_t type, const char* pin, std::uint8_t,
                                      const char* id, std::int32_t, std::int32_t party, std::int32_t level1,
                                      std::int32_t level2, std::int32_t level3) {
    if (!m_present)
        return PASSLET_NO_CARD;
    // The order is that of Card's fields, id before pin, unlike the parameters. The access level
    // is not kept; reads answer 0 for it.
    m_card = {type, id ? id : "", pin ? pin : "", party, level1, level2, level3};
    return PASSLET_OK;
}

std::int32_t CCardInHand::GetCardInfo(std::int32_t*, std::int32_t, std::int32_t* type, char* pin,
                                      std::uint8_t* byAccLevel, char* id, std::int32_t* reserved,
                                      std::int32_t* party, std::int32_t* level1, std::int32_t* level2,
                                      std::int32_t* level3, QWidget*) {
    // Runs before the checks, so a watcher that inserts or removes the card changes what this read
    // answers.
    if (m_onRead)
        m_onRead();
    if (!m_present)
        return PASSLET_NO_CARD;
    if (m_failReads)
        return PASSLET_CARD_REFUSED;
    Put(type, m_card.type);
    CopyOut(pin, m_card.pin, 4);
    Put(byAccLevel, std::uint8_t{0});
    CopyOut(id, m_card.id, 12);
    Put(reserved, std::int32_t{0});
    Put(party, m_card.party);
    Put(level1, m_card.level1);
    Put(level2, m_card.level2);
    Put(level3, m_card.level3);
    return PASSLET_OK;
}

std::int32_t CCardInHand::SetRegInfo(std::int32_t*, std::int32_t, const char*, const char*, const char*, const char*,
                                     const char*, const char*, const char*, const char*) {
    return Present();
}

std::int32_t CCardInHand::GetRegInfo(std::int32_t*, std::int32_t, char* lastName, char* firstName,
                                     char* middleInitial, char* birthYear, char* street, char* city, char* state,
                                     char* zip, QWidget*) {
    // Same order as fields: each width is the number of bytes cleared at the pointer of the same
    // index, card or no card.
    const std::size_t widths[8] = {32, 32, 1, 4, 64, 32, 2, 5};
    char* fields[8] = {lastName, firstName, middleInitial, birthYear, street, city, state, zip};
    for (int i = 0; i < 8; ++i)
        CopyOut(fields[i], "", widths[i]);
    return Present();
}

// The type is set whether or not the card is in, so the values kept after an eject change too.
std::int32_t CCardInHand::DisableCard(std::int32_t*, std::int32_t) {
    m_card.type = 0;
    return Present();
}

std::int32_t CCardInHand::CancelCard(std::int32_t*, std::int32_t) {
    m_card.type = 0x08;
    return Present();
}

std::int32_t CCardInHand::PLIsCardInserted(std::int32_t*) {
    return Present();
}

std::int32_t CCardInHand::PLIsCardClear(std::int32_t*) {
    return PASSLET_OK;
}

std::int32_t CCardInHand::IsAuthorized(std::int32_t*, char* id) {
    CopyOut(id, "POLLWORKER", 24);
    return PASSLET_OK;
}
