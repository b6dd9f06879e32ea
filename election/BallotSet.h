/*
 * Declares a recordset row describing a ballot, with its creation details, party and style ids;
 * the numeric members are 0 until a row is read.
 */
#pragma once
// The ballots of the election.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CBallotSet : public CDaoRecordset {
public:
    explicit CBallotSet(CDaoDatabase* database);

    std::int32_t m_ElectionID{0};
    std::int32_t m_BallotID{0};
    std::string m_Description;
    CDaoDateTime m_CreatedOn;
    std::string m_CreatedBy;
    std::int32_t m_GPEntityID{0};
    std::int32_t m_StyleID{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
