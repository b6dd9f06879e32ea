/*
 * Declares a recordset for the choices themselves, without their texts, which
 * CConsiderationTextSet holds per language.
 */
#pragma once
// The choices of each issue.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CConsiderationSet : public CDaoRecordset {
public:
    explicit CConsiderationSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::int32_t m_ConsiderationID{0};
    std::int32_t m_Sequence{0};
    // A 32-bit integer although it is exchanged with Bool, so test it against zero.
    std::int32_t m_KeepWithNext{0};
    CDaoDateTime m_FiledOn;
    std::string m_RegistrarID;
    std::int32_t m_CandidateId{0};
    std::int32_t m_Flags{0};

    void OpenForIssue(std::int32_t issue);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
