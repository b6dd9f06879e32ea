#pragma once
// The card reader of a screen tour: one card that the tour puts in and that
// comes out when a program ejects it. It answers the card calls the programs
// make as a reader with that card would; a read can be made to fail, and a
// tour can look at the screen while a card is being read.

#include <cstdint>
#include <functional>
#include <string>

#include "cardlib/client/CardCalls.h"

class CCardInHand : public CCardCalls {
public:
    struct Card {
        std::int32_t type = 0;
        std::string id;
        std::string pin;
        std::int32_t party = -1;
        std::int32_t level1 = -1;
        std::int32_t level2 = -1;
        std::int32_t level3 = -1;
    };

    // A card in the reader.
    void Insert(const Card& card);
    void Remove() { m_present = false; }
    bool HasCard() const { return m_present; }
    // The next reads of the card fail, as a damaged card's do.
    void FailReads(bool fail) { m_failReads = fail; }
    // Called as a card is read, before the read answers.
    void OnRead(std::function<void()> watch) { m_onRead = std::move(watch); }

    std::int32_t OpenVekHandler(std::int32_t* slot, std::int32_t port) override;
    std::int32_t CloseVekHandler(std::int32_t* slot) override;
    std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries) override;
    std::int32_t EjectCard(std::int32_t* slot) override;
    std::int32_t CardStatus(std::int32_t* slot) override;
    std::int32_t SetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t type, const char* pin,
                             std::uint8_t byAccLevel, const char* id, std::int32_t reserved, std::int32_t party,
                             std::int32_t level1, std::int32_t level2, std::int32_t level3) override;
    std::int32_t GetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t* type, char* pin,
                             std::uint8_t* byAccLevel, char* id, std::int32_t* reserved, std::int32_t* party,
                             std::int32_t* level1, std::int32_t* level2, std::int32_t* level3,
                             QWidget* parent) override;
    std::int32_t SetRegInfo(std::int32_t* slot, std::int32_t code, const char* lastName, const char* firstName,
                            const char* middleInitial, const char* birthYear, const char* street, const char* city,
                            const char* state, const char* zip) override;
    std::int32_t GetRegInfo(std::int32_t* slot, std::int32_t code, char* lastName, char* firstName,
                            char* middleInitial, char* birthYear, char* street, char* city, char* state, char* zip,
                            QWidget* parent) override;
    std::int32_t DisableCard(std::int32_t* slot, std::int32_t code) override;
    std::int32_t CancelCard(std::int32_t* slot, std::int32_t code) override;
    std::int32_t PLIsCardInserted(std::int32_t* slot) override;
    std::int32_t PLIsCardClear(std::int32_t* slot) override;
    std::int32_t IsAuthorized(std::int32_t* rights, char* id) override;

private:
    std::int32_t Present() const;

    Card m_card;
    bool m_present = false;
    bool m_failReads = false;
    std::function<void()> m_onRead;
};
