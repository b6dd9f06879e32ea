/*
 * Declares a recordset that joins the election's settings and its texts in a single row, chosen by
 * a language parameter that has to be set before opening.
 */
#pragma once
// The election row with its texts in the language of LangParam; set it, then Open.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CElectionInfoSet : public CDaoRecordset {
public:
    explicit CElectionInfoSet(CDaoDatabase* database);

    std::int32_t m_ElectionID{0};
    std::string m_Description;
    // Exchanged as a Bool but held as a 32-bit integer, like m_OpenPrimary and m_CanCrossover; 0
    // stands until a row is read.
    std::int32_t m_IsPrimary{0};
    std::string m_ElectionDate;
    std::int32_t m_NumberOfIssues{0};
    std::int32_t m_NumRegVoters{0};
    std::int32_t m_Status{0};
    std::int32_t m_OpenPrimary{0};
    std::string m_Level1Name;
    std::string m_Level2Name;
    std::string m_Level3Name;
    std::int32_t m_CanCrossover{0};
    std::int32_t m_Level1Default{0};
    std::int32_t m_Level2Default{0};
    std::int32_t m_Level3Default{0};
    std::string m_RepPhoneNumber;
    std::string m_ServerIP;
    std::int32_t m_PPPHint{0};
    std::string m_PPPUser;
    std::string m_PPPPassword;
    // Parameters:
    std::int16_t m_LangParam{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
