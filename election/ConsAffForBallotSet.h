/*
 * Declares a recordset with one party text per row, so a choice with two parties takes two rows.
 */
#pragma once
// The parties of each choice, in the order of the choices.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CConsAffForBallotSet : public CDaoRecordset {
public:
    explicit CConsAffForBallotSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    // Together with m_ConsiderationID this names the choice; the choice id alone is not enough
    // across issues.
    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    std::int32_t m_GPEntityID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Description;
    std::vector<std::uint8_t> m_DescriptionAudio;

    void OpenForBallot(std::int32_t ballot, std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
