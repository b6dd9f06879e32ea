/*
 * Answers the card library's calls from one card held in memory, so that tests can set up any card
 * and any failure. Each call first goes through Forced, which logs its name and may supply a
 * queued result; without one, the answer comes from the public card, which the setters change and
 * the getters read. Slot and code arguments are not checked, and no call needs OpenVekHandler to
 * have run first.
 */
#include "ScriptedCardCalls.h"

#include <algorithm>
#include <cstring>

#include "cardlib/Passlet.h"

namespace {

// Field widths of the registration block.
constexpr std::size_t kRegWidths[8] = {32, 32, 1, 4, 64, 32, 2, 5};

// Fills a fixed-width field: the target must hold width bytes, and a null target is skipped. In a
// width of 4, "12" becomes two characters and two zeros, while "1234" fills the field and leaves
// no terminator.
void CopyOut(char* target, const std::string& value, std::size_t width) {
    if (!target)
        return;
    std::memset(target, 0, width);
    std::memcpy(target, value.data(), std::min(width, value.size()));
}

// Stops at the first zero byte or at width, so a full field needs no terminator. Null gives an
// empty string, so a setter called with null clears the stored value.
std::string CopyIn(const char* source, std::size_t width) {
    if (!source)
        return {};
    return std::string(source, strnlen(source, width));
}

}  // namespace

// Forced calls count too, since they are logged before their result is looked up.
int ScriptedCardCalls::Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// Leaves status alone when it returns false. A used-up queue stays in the map, hence the test for
// empty. With two results queued for LoadCard, the first two calls take them in order and the
// third is answered from the card.
bool ScriptedCardCalls::Forced(const std::string& name, std::int32_t& status) {
    calls.push_back(name);
    auto found = m_forced.find(name);
    if (found == m_forced.end() || found->second.empty())
        return false;
    status = found->second.front();
    found->second.pop_front();
    return true;
}

std::int32_t ScriptedCardCalls::OpenVekHandler(std::int32_t* slot, std::int32_t) {
    std::int32_t status = 0;
    if (Forced("OpenVekHandler", status))
        return status;
    if (slot)
        *slot = 1000;
    return 0;
}

std::int32_t ScriptedCardCalls::CloseVekHandler(std::int32_t* slot) {
    // Success is 1 for this call, where OpenVekHandler gives 0.
    std::int32_t status = 1;
    if (Forced("CloseVekHandler", status))
        return status;
    if (slot)
        *slot = 0;
    return 1;
}

std::int32_t ScriptedCardCalls::LoadCard(std::int32_t*, std::int32_t) {
    std::int32_t status = 0;
    if (Forced("LoadCard", status))
        return status;
    return card.present ? PASSLET_OK : PASSLET_NO_CARD;
}

std::int32_t ScriptedCardCalls::EjectCard(std::int32_t*) {
    std::int32_t status = 0;
    if (Forced("EjectCard", status))
        return status;
    // The card stays present after this; a test that wants it gone clears card.present itself.
    return 0;
}

std::int32_t ScriptedCardCalls::CardStatus(std::int32_t*) {
    std::int32_t status = 0;
    if (Forced("CardStatus", status))
        return status;
    return card.present ? PASSLET_OK : PASSLET_NO_CARD;
}

std::int32_t ScriptedCardCalls::SetCardInfo(std::int32_t*, std::int32_t, std::int32_t type,
                                            const char* pin, std::uint8_t byAccLevel,
                                            const char* id, std::int32_t, std::int32_t party,
                                            std::int32_t level1, std::int32_t level2,
                                            std::int32_t level3) {
    std::int32_t status = 0;
    if (Forced("SetCardInfo", status))
        return status;
    if (!card.present)
        return PASSLET_NO_CARD;
    card.type = type;
    // Longer input is cut to the field: a PIN of "12345" is stored as "1234".
    card.pin = CopyIn(pin, 4);
    card.byAccLevel = byAccLevel;
    card.id = CopyIn(id, 12);
    card.party = party;
    card.level1 = level1;
    card.level2 = level2;
    card.level3 = level3;
    return 0;
}

std::int32_t ScriptedCardCalls::GetCardInfo(std::int32_t*, std::int32_t, std::int32_t* type,
                                            char* pin, std::uint8_t* byAccLevel, char* id,
                                            std::int32_t*, std::int32_t* party,
                                            std::int32_t* level1, std::int32_t* level2,
                                            std::int32_t* level3, QWidget*) {
    std::int32_t status = 0;
    if (Forced("GetCardInfo", status))
        return status;
    if (!card.present)
        return PASSLET_NO_CARD;
    // Each output may be null and is then skipped, so a caller can ask for just the fields it
    // needs. When the result is forced or no card is present, no output is written.
    if (type)
        *type = card.type;
    CopyOut(pin, card.pin, 4);
    if (byAccLevel)
        *byAccLevel = card.byAccLevel;
    CopyOut(id, card.id, 12);
    if (party)
        *party = card.party;
    if (level1)
        *level1 = card.level1;
    if (level2)
        *level2 = card.level2;
    if (level3)
        *level3 = card.level3;
    return 0;
}

std::int32_t ScriptedCardCalls::SetRegInfo(std::int32_t*, std::int32_t, const char* lastName,
                                           const char* firstName, const char* middleInitial,
                                           const char* birthYear, const char* street,
                                           const char* city, const char* state,
                                           const char* zip) {
    std::int32_t status = 0;
    if (Forced("SetRegInfo", status))
        return status;
    if (!card.present)
        return PASSLET_NO_CARD;
    const char* fields[8] = {lastName, firstName, middleInitial, birthYear, street, city, state, zip};
    // The field order must match kRegWidths and GetRegInfo, as the index alone ties a value to its
    // width and its place in the card.
    for (int i = 0; i < 8; ++i)
        card.registration[i] = CopyIn(fields[i], kRegWidths[i]);
    return 0;
}

std::int32_t ScriptedCardCalls::GetRegInfo(std::int32_t*, std::int32_t, char* lastName,
                                           char* firstName, char* middleInitial, char* birthYear,
                                           char* street, char* city, char* state, char* zip,
                                           QWidget*) {
    std::int32_t status = 0;
    if (Forced("GetRegInfo", status))
        return status;
    if (!card.present)
        return PASSLET_NO_CARD;
    char* fields[8] = {lastName, firstName, middleInitial, birthYear, street, city, state, zip};
    for (int i = 0; i < 8; ++i)
        CopyOut(fields[i], card.registration[i], kRegWidths[i]);
    return 0;
}

std::int32_t ScriptedCardCalls::DisableCard(std::int32_t*, std::int32_t) {
    std::int32_t status = 0;
    if (Forced("DisableCard", status))
        return status;
    if (!card.present)
        return PASSLET_NO_CARD;
    // Only the type changes; id, PIN and registration stay readable. With type 0, IsAuthorized
    // finds no matching right and accepts only a request for 0.
    card.type = 0;
    return 0;
}

std::int32_t ScriptedCardCalls::CancelCard(std::int32_t*, std::int32_t) {
    std::int32_t status = 0;
    if (Forced("CancelCard", status))
        return status;
    if (!card.present)
        return PASSLET_NO_CARD;
    // As in DisableCard the rest of the card stays, but IsAuthorized still accepts a request that
    // includes bit 8.
    card.type = 8;
    return 0;
}

std::int32_t ScriptedCardCalls::PLIsCardInserted(std::int32_t*) {
    std::int32_t status = 0;
    if (Forced("PLIsCardInserted", status))
        return status;
    return card.present ? PASSLET_OK : PASSLET_NO_CARD;
}

std::int32_t ScriptedCardCalls::PLIsCardClear(std::int32_t*) {
    std::int32_t status = 0;
    if (Forced("PLIsCardClear", status))
        return status;
    // Answers 0 whether or not a card is present.
    return 0;
}

std::int32_t ScriptedCardCalls::IsAuthorized(std::int32_t* rights, char* id) {
    std::int32_t status = 0;
    // The argument carries the wanted rights in and the card's type out, so it is read before
    // anything overwrites it.
    const std::int32_t wanted = rights ? *rights : 0;
    if (Forced("IsAuthorized", status)) {
        // A forced result gives no rights, even when the status is 0, and leaves id untouched.
        if (rights)
            *rights = 0;
        return status;
    }
    if (!card.present || card.pin != typedPin) {
        if (rights)
            *rights = 0;
        // Blanks all 12 bytes, so no id from an earlier call is left in the buffer.
        CopyOut(id, "", 12);
        return PASSLET_UNEXPECTED_REPLY;
    }
    if (rights)
        *rights = card.type;
    CopyOut(id, card.id, 12);
    // One shared bit is enough: type 1 meets a wanted 5, but not a wanted 4. On that refusal the
    // rights and id of the card have already been handed out, unlike after a wrong PIN.
    return (wanted == 0 || (card.type & wanted) != 0) ? 0 : PASSLET_UNEXPECTED_REPLY;
}
