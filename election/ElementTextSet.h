/*
 * Declares the recordset that holds an element's text and byline, each with a recorded clip.
 */
#pragma once
// The texts of the choices' elements per language.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CElementTextSet : public CDaoRecordset {
public:
    explicit CElementTextSet(CDaoDatabase* database);

    std::int32_t m_IssueID{0};
    // One byte, 0 to 255, narrower than the 32-bit ConsiderationID in CDownloadChoice.
    std::uint8_t m_ConsiderationID{0};
    std::uint8_t m_ElementID{0};
    std::int16_t m_LanguageID{0};
    std::string m_Text;
    std::string m_ByLine;
    std::vector<std::uint8_t> m_TextAudio;
    std::vector<std::uint8_t> m_ByLineAudio;

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
