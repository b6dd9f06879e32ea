#pragma once
// The card calls a program makes, behind one interface. `CPassletCardCalls`
// forwards each to the card library's export of the same name; tests install
// a scripted stand-in with SetCardCalls. Arguments and results are those of
// the exports (cardlib/Passlet.h): status codes, never exceptions.

#include <array>
#include <cstdint>
#include <string>

class QWidget;

// A card record's ID as SetCardInfo takes it: a fixed 12-byte field, the
// text cut to 12 bytes and filled up with zero bytes. A caller never hands
// the library a shorter buffer.
using CardIdField = std::array<char, 12>;
CardIdField MakeCardId(const std::string& text);

class CCardCalls {
public:
    virtual ~CCardCalls() = default;

    virtual std::int32_t OpenVekHandler(std::int32_t* slot, std::int32_t port) = 0;
    virtual std::int32_t CloseVekHandler(std::int32_t* slot) = 0;
    virtual std::int32_t LoadCard(std::int32_t* slot, std::int32_t tries) = 0;
    virtual std::int32_t EjectCard(std::int32_t* slot) = 0;
    virtual std::int32_t CardStatus(std::int32_t* slot) = 0;
    virtual std::int32_t SetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t type,
                                     const char* pin, std::uint8_t byAccLevel, const char* id,
                                     std::int32_t reserved, std::int32_t party,
                                     std::int32_t level1, std::int32_t level2,
                                     std::int32_t level3) = 0;
    virtual std::int32_t GetCardInfo(std::int32_t* slot, std::int32_t code, std::int32_t* type,
                                     char* pin, std::uint8_t* byAccLevel, char* id,
                                     std::int32_t* reserved, std::int32_t* party,
                                     std::int32_t* level1, std::int32_t* level2,
                                     std::int32_t* level3, QWidget* parent) = 0;
    virtual std::int32_t SetRegInfo(std::int32_t* slot, std::int32_t code, const char* lastName,
                                    const char* firstName, const char* middleInitial,
                                    const char* birthYear, const char* street, const char* city,
                                    const char* state, const char* zip) = 0;
    virtual std::int32_t GetRegInfo(std::int32_t* slot, std::int32_t code, char* lastName,
                                    char* firstName, char* middleInitial, char* birthYear,
                                    char* street, char* city, char* state, char* zip,
                                    QWidget* parent) = 0;
    virtual std::int32_t DisableCard(std::int32_t* slot, std::int32_t code) = 0;
    virtual std::int32_t CancelCard(std::int32_t* slot, std::int32_t code) = 0;
    virtual std::int32_t PLIsCardInserted(std::int32_t* slot) = 0;
    virtual std::int32_t PLIsCardClear(std::int32_t* slot) = 0;
    virtual std::int32_t IsAuthorized(std::int32_t* rights, char* id) = 0;
};

// The card library itself.
class CPassletCardCalls : public CCardCalls {
public:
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
};

// The process's card calls: the card library unless a test installed others.
CCardCalls& CardCalls();

// Installs calls (not owned; nullptr restores the card library). Tests only.
void SetCardCalls(CCardCalls* calls);
