#pragma once
// Each ballot boundary with its party's text per language, parties in their order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CBallotWithAffTextSet : public CDaoRecordset {
public:
    explicit CBallotWithAffTextSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    std::int32_t m_GPEntityID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Description;
    std::vector<std::uint8_t> m_DescriptionAudio;

    void OpenFiltered(std::int32_t ballot, std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t party, std::int32_t language);

    // A ballot boundary of a voter's levels under its party's text.
    struct PartyBallot {
        std::int32_t BallotID = 0;
        std::int32_t GPEntityID = 0;
        std::string Description;
    };
    // The ballot boundaries of the levels (-1 as in OpenFiltered), in the
    // parties' order, each under its party's text in language, or in
    // defaultLanguage where the party has none in language: a voter whose
    // language lacks a party's text is still offered its ballot. A boundary
    // whose party has a text in neither is left out. Opens and closes the set.
    std::vector<PartyBallot> ReadPartyBallots(std::int32_t level1, std::int32_t level2, std::int32_t level3,
                                              std::int32_t language, std::int32_t defaultLanguage);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
