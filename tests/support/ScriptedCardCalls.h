#pragma once
// A scripted card reader for tests of the programs' card runs: one card in
// memory (present or not), results that can be forced per call, and a log of
// every call by name. Install it with SetCardCalls(&calls) and remove it with
// SetCardCalls(nullptr).

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "cardlib/client/CardCalls.h"

struct ScriptedCard {
    bool present = false;
    std::int32_t type = 1;
    std::string id;   // at most 12 bytes
    std::string pin;  // at most 4 bytes
    std::uint8_t byAccLevel = 0;
    std::int32_t party = -1;
    std::int32_t level1 = -1;
    std::int32_t level2 = -1;
    std::int32_t level3 = -1;
    // Registration block fields, in the card library's order.
    std::array<std::string, 8> registration;
};

class ScriptedCardCalls : public CCardCalls {
public:
    ScriptedCard card;
    std::vector<std::string> calls;  // names of the calls made, in order

    // The next call of `name` returns `status` (and changes nothing); queued
    // results are used in order before the card model answers again.
    void Force(const std::string& name, std::int32_t status) { m_forced[name].push_back(status); }
    int Count(const std::string& name) const;

    std::int32_t OpenVekHandler(std::int32_t* slot, std::int32_t port) override;
    std::int32_t CloseVekHandler(std::int32_t* slot) override;
    std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries) override;
    std::int32_t EjectCard(std::int32_t* slot) override;
    std::int32_t CardStatus(std::int32_t* slot) override;
    std::int32_t SetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t type,
                             const char* pin, std::uint8_t byAccLevel, const char* id,
                             std::int32_t reserved, std::int32_t party, std::int32_t level1,
                             std::int32_t level2, std::int32_t level3) override;
    std::int32_t GetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t* type, char* pin,
                             std::uint8_t* byAccLevel, char* id, std::int32_t* reserved,
                             std::int32_t* party, std::int32_t* level1, std::int32_t* level2,
                             std::int32_t* level3, QWidget* parent) override;
    std::int32_t SetRegInfo(std::int32_t* slot, std::int32_t code, const char* lastName,
                            const char* firstName, const char* middleInitial,
                            const char* birthYear, const char* street, const char* city,
                            const char* state, const char* zip) override;
    std::int32_t GetRegInfo(std::int32_t* slot, std::int32_t code, char* lastName,
                            char* firstName, char* middleInitial, char* birthYear, char* street,
                            char* city, char* state, char* zip, QWidget* parent) override;
    std::int32_t DisableCard(std::int32_t* slot, std::int32_t code) override;
    std::int32_t CancelCard(std::int32_t* slot, std::int32_t code) override;
    std::int32_t PLIsCardInserted(std::int32_t* slot) override;
    std::int32_t PLIsCardClear(std::int32_t* slot) override;
    std::int32_t IsAuthorized(std::int32_t* rights, char* id) override;

    // IsAuthorized answers with the card when its PIN equals this (the PIN the
    // holder "types"); otherwise -390 and rights 0.
    std::string typedPin;

private:
    // Logs the call and pops a forced result for it, if any.
    bool Forced(const std::string& name, std::int32_t& status);
    std::map<std::string, std::deque<std::int32_t>> m_forced;
};
