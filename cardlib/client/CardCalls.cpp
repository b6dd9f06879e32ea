/*
 * Puts one replaceable object between a program and the card library. CardCalls() picks that
 * object anew on each call: the installed one if there is one, else a single CPassletCardCalls
 * that lives as long as the process. That default keeps no state and passes arguments and status
 * codes through unchanged, so the caller owns the reader slot and the buffers it points to.
 */
#include "cardlib/client/CardCalls.h"

#include "cardlib/Passlet.h"

namespace {
// Null selects the library object. The pointer has no lock, so it must be set before another
// thread makes card calls.
CCardCalls* g_installed = nullptr;
}

CCardCalls& CardCalls() {
    // Built on the first call, even when another object is installed, so a reference to it stays
    // valid until the process exits.
    static CPassletCardCalls library;
    // A caller that keeps the returned reference misses a later SetCardCalls; fetch it again for
    // each call.
    return g_installed ? *g_installed : library;
}

void SetCardCalls(CCardCalls* calls) {
    // The installed object must outlive its use here: replace it or pass nullptr before destroying
    // it.
    g_installed = calls;
}

CardIdField MakeCardId(const std::string& text) {
    CardIdField id{};
    // copy() writes at most 12 bytes and adds no terminator, so the zero fill comes from the
    // braces above. "ABC" gives three letters and nine zeros; a 12-character text fills the field
    // with no zero at the end, so read it by length.
    text.copy(id.data(), id.size());
    return id;
}

std::int32_t CPassletCardCalls::OpenVekHandler(std::int32_t* slot, std::int32_t port) {
    // The leading :: is essential here and in the forwards below: without it the name finds this
    // member again and the call recurses without end.
    return ::OpenVekHandler(slot, port);
}
std::int32_t CPassletCardCalls::CloseVekHandler(std::int32_t* slot) {
    return ::CloseVekHandler(slot);
}
std::int32_t CPassletCardCalls::LoadCard(std::int32_t* slot, std::int32_t tries) {
    return ::LoadCard(slot, tries);
}
std::int32_t CPassletCardCalls::EjectCard(std::int32_t* slot) {
    return ::EjectCard(slot);
}
std::int32_t CPassletCardCalls::CardStatus(std::int32_t* slot) {
    return ::CardStatus(slot);
}
std::int32_t CPassletCardCalls::SetCardInfo(std::int32_t* slot, std::int32_t code,
                                            std::int32_t type, const char* pin,
                                            std::uint8_t byAccLevel, const char* id,
                                            std::int32_t reserved, std::int32_t party,
                                            std::int32_t level1, std::int32_t level2,
                                            std::int32_t level3) {
    return ::SetCardInfo(slot, code, type, pin, byAccLevel, id, reserved, party, level1, level2,
                         level3);
}
std::int32_t CPassletCardCalls::GetCardInfo(std::int32_t* slot, std::int32_t code,
                                            std::int32_t* type, char* pin,
                                            std::uint8_t* byAccLevel, char* id,
                                            std::int32_t* reserved, std::int32_t* party,
                                            std::int32_t* level1, std::int32_t* level2,
                                            std::int32_t* level3, QWidget* parent) {
    return ::GetCardInfo(slot, code, type, pin, byAccLevel, id, reserved, party, level1, level2,
                         level3, parent);
}
std::int32_t CPassletCardCalls::SetRegInfo(std::int32_t* slot, std::int32_t code,
                                           const char* lastName, const char* firstName,
                                           const char* middleInitial, const char* birthYear,
                                           const char* street, const char* city,
                                           const char* state, const char* zip) {
    return ::SetRegInfo(slot, code, lastName, firstName, middleInitial, birthYear, street, city,
                        state, zip);
}
std::int32_t CPassletCardCalls::GetRegInfo(std::int32_t* slot, std::int32_t code,
                                           char* lastName, char* firstName,
                                           char* middleInitial, char* birthYear, char* street,
                                           char* city, char* state, char* zip, QWidget* parent) {
    return ::GetRegInfo(slot, code, lastName, firstName, middleInitial, birthYear, street, city,
                        state, zip, parent);
}
std::int32_t CPassletCardCalls::DisableCard(std::int32_t* slot, std::int32_t code) {
    return ::DisableCard(slot, code);
}
std::int32_t CPassletCardCalls::CancelCard(std::int32_t* slot, std::int32_t code) {
    return ::CancelCard(slot, code);
}
std::int32_t CPassletCardCalls::PLIsCardInserted(std::int32_t* slot) {
    return ::PLIsCardInserted(slot);
}
std::int32_t CPassletCardCalls::PLIsCardClear(std::int32_t* slot) {
    return ::PLIsCardClear(slot);
}
std::int32_t CPassletCardCalls::IsAuthorized(std::int32_t* rights, char* id) {
    return ::IsAuthorized(rights, id);
}
