#pragma once
// The election's texts per language. Until a row is read the level names are
// "Precinct", "Split" and "Block" and the description is empty.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

class CElectionTextRecSet : public CDaoRecordset {
public:
    explicit CElectionTextRecSet(CDaoDatabase* database);

    std::int32_t m_ElectionID{0};
    std::int32_t m_LanguageID{0};
    std::string m_Description;
    std::string m_Level1Name = "Precinct";
    std::string m_Level2Name = "Split";
    std::string m_Level3Name = "Block";

    void OpenForLanguage(std::int32_t language);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
