#pragma once
// The program version the database was made for.

#include <cstdint>

#include "platform/DaoRecordset.h"

class CVersionRecSet : public CDaoRecordset {
public:
    explicit CVersionRecSet(CDaoDatabase* database);

    std::int32_t m_Major{0};
    std::int32_t m_Minor{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
