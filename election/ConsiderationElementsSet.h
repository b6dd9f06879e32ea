/*
 * Declares a recordset in which a choice may span several rows, told apart by their element id.
 */
#pragma once
// The elements (names) of each choice.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CConsiderationElementsSet : public CDaoRecordset {
public:
    explicit CConsiderationElementsSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    std::uint8_t m_ElementID{0};
    std::uint8_t m_state_id{0};
    std::string m_Description;

    // Pass -1 as consideration for all choices of the issue, or -1 as issue for the whole table.
    void OpenForConsideration(std::int32_t issue, std::int32_t consideration);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
