#pragma once
// The check-in station's voter history: the rows of one voter id and election
// (set VoterIDParam and ElectionIDParam, then Open); AddNew adds a row.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CVoterHistorySet : public CDaoRecordset {
public:
    explicit CVoterHistorySet(CDaoDatabase* database);

    std::string m_VoterID;
    std::int32_t m_ElectionID{0};
    std::int32_t m_BallotID{0};
    std::string m_VoteType;
    std::int32_t m_Register_Line{0};
    std::int32_t m_Election_Offical_ID{0};
    // Parameters:
    std::string m_VoterIDParam;
    std::int32_t m_ElectionIDParam{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;

protected:
    // The six columns of a row, without the parameters.
    void ExchangeRow(CDaoFieldExchange& fx);
};
