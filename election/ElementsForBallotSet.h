/*
 * Declares a recordset with the columns of CElementTextSet plus a ballot id, so one ballot's texts
 * can be read in a single pass.
 */
#pragma once
// The text elements of each choice, in the order of the choices.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CElementsForBallotSet : public CDaoRecordset {
public:
    explicit CElementsForBallotSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    std::uint8_t m_ElementID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Text;
    std::string m_ByLine;
    std::vector<std::uint8_t> m_TextAudio;
    std::vector<std::uint8_t> m_ByLineAudio;

    // Opens the set as well as narrowing it, so no separate Open is needed.
    void OpenForBallot(std::int32_t ballot, std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
