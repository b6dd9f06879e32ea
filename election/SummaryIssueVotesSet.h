#pragma once
// Under-, over- and blank votes summed and write-ins counted per issue over
// the boundaries the level parameters match.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CSummaryIssueVotesSet : public CDaoRecordset {
public:
    explicit CSummaryIssueVotesSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::int32_t m_SumOfTotal_Undervotes{0};
    std::int32_t m_SumOfTotal_Overvotes{0};
    std::int32_t m_SumOfTotal_Blankvotes{0};
    std::int32_t m_CountOfWriteInText{0};
    // Parameters:
    std::int32_t m_Level1{0};
    std::int32_t m_Level2{0};
    std::int32_t m_Level3{0};

    void OpenForIssue(std::int32_t issue, std::int32_t level1, std::int32_t level2, std::int32_t level3);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
