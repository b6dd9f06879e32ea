/*
 * Declares a recordset that carries both output and input: the strings are filled from the current
 * row, while the one parameter is supplied by the caller before opening.
 */
#pragma once
// The 34 screen texts of one language: set LanguageIDParam, open, read the
// first row. Nothing caches them.

#include <cstdint>
#include <string>

#include "platform/DaoRecordset.h"

// Unlike the sets with an OpenForBallot method, this one has no open method of its own, so nothing
// here sets the language for the caller.
class CCastwellTextSet : public CDaoRecordset {
public:
    explicit CCastwellTextSet(CDaoDatabase* database);

    // Empty until a row is read, so a caller should check that the language has a row before
    // showing these texts.
    std::string m_CounterLabel;
    std::string m_OPF_Text1;
    std::string m_OPF_Text2;
    std::string m_OPF_Text3;
    std::string m_LSF_Header;
    std::string m_LSF_LangButtonText;
    std::string m_LSF_ButtonText;
    std::string m_VIF_ElectionLabel;
    std::string m_VIF_Precinct;
    std::string m_VIF_Party;
    std::string m_VIF_Instructions;
    std::string m_VIF_ButtonHeader;
    std::string m_VIF_ButtonText;
    std::string m_BF_PreviousButtonText;
    std::string m_BF_NextButtonText;
    std::string m_BF_PageNumberText;
    std::string m_BF_WriteInText;
    std::string m_BF_WriteInWrapper;
    std::string m_WID_Instructions;
    std::string m_WID_Heading1Text;
    std::string m_WID_Heading2Text;
    std::string m_WID_BackSpaceText;
    std::string m_WID_SpaceText;
    std::string m_WID_ButtonText;
    std::string m_RVD_Instructions;
    std::string m_RVD_NoVotesInstructions;
    std::string m_RVD_CancelingText;
    std::string m_RVD_RecordingText;
    std::string m_RVD_ReviewButtonText;
    std::string m_RVD_RecordButtonText;
    std::string m_RVD_NoVotesRecordButtonText;
    std::string m_RVD_CancelButtonText;
    std::string m_VEF_RecordedText;
    std::string m_VEF_CanceledText;
    // Parameters:
    std::int16_t m_LanguageIDParam{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
