/*
 * Declares the recordset whose fields receive the columns of a write-in row, and whose
 * OpenForBoundary sets the filter before opening.
 */
#pragma once
// The write-ins the accumulation found.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CWriteInSet : public CDaoRecordset {
public:
    explicit CWriteInSet(CDaoDatabase* database);

    std::int32_t m_BallotID{0};
    std::int32_t m_ElectionID{0};
    std::int32_t m_IssueID{0};
    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    std::string m_WriteInText;

    // Filters and opens in one call, with -1 for an issue that should not restrict the rows.
    void OpenForBoundary(std::int32_t issue, std::int32_t level1, std::int32_t level2, std::int32_t level3);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
