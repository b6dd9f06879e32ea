/*
 * The three level ids and the issue id say what a row counts, and the three totals are its counts;
 * DoFieldExchange ties them to the columns.
 */
#pragma once
// Under-, over- and blank votes per issue and boundary.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CIssueVoteRecSet : public CDaoRecordset {
public:
    explicit CIssueVoteRecSet(CDaoDatabase* database);

    std::int32_t m_Level1ID{0};
    std::int32_t m_Level2ID{0};
    std::int32_t m_Level3ID{0};
    std::int32_t m_IssueID{0};
    std::int32_t m_Total_Undervotes{0};
    std::int32_t m_Total_Overvotes{0};
    std::int32_t m_Total_Blankvotes{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
