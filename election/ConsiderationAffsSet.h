/*
 * Declares a recordset of bare links, where a choice is named by issue and consideration id
 * together.
 */
#pragma once
// The parties of each choice.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CConsiderationAffsSet : public CDaoRecordset {
public:
    explicit CConsiderationAffsSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    std::uint8_t m_ConsiderationID{0};
    // The party linked to that choice.
    std::int32_t m_GPEntityID{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
