/*
 * Declares a recordset whose members hold the current row and are refilled as the set moves, so
 * copy what must outlast a move.
 */
#pragma once
// The header and footer of each ballot per language.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CBallotTextSet : public CDaoRecordset {
public:
    explicit CBallotTextSet(CDaoDatabase* database);

    std::int32_t m_ElectionID{0};
    std::int32_t m_BallotID{0};
    // Narrower than the 32-bit language that OpenForBallot takes.
    std::int16_t m_LanguageID{0};
    std::string m_Header;
    std::string m_Footer;
    std::vector<std::uint8_t> m_HeaderAudio;
    std::vector<std::uint8_t> m_FooterAudio;

    void OpenForBallot(std::int32_t ballot, std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
