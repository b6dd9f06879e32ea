/*
 * Reads the screen texts of one language through a parameter instead of a filter built at opening.
 * The caller sets the parameter member first, and DoFieldExchange then hands it to the query along
 * with the text columns.
 */
#include "election/CastwellTextSet.h"

CCastwellTextSet::CCastwellTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Counts the Text calls only; the language parameter belongs to m_nParams, and mixing the two
    // would put the counts out of step with the exchange.
    m_nFields = 34;
    m_nParams = 1;
}

std::string CCastwellTextSet::GetDefaultSQL() {
    return "[Castwell Screen Text]";
}

void CCastwellTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    // Every column is bound by name to the member of the same name, so a renamed column has to be
    // changed here too.
    fx.Text("[CounterLabel]", m_CounterLabel);
    fx.Text("[OPF_Text1]", m_OPF_Text1);
    fx.Text("[OPF_Text2]", m_OPF_Text2);
    fx.Text("[OPF_Text3]", m_OPF_Text3);
    fx.Text("[LSF_Header]", m_LSF_Header);
    fx.Text("[LSF_LangButtonText]", m_LSF_LangButtonText);
    fx.Text("[LSF_ButtonText]", m_LSF_ButtonText);
    fx.Text("[VIF_ElectionLabel]", m_VIF_ElectionLabel);
    fx.Text("[VIF_Precinct]", m_VIF_Precinct);
    fx.Text("[VIF_Party]", m_VIF_Party);
    fx.Text("[VIF_Instructions]", m_VIF_Instructions);
    fx.Text("[VIF_ButtonHeader]", m_VIF_ButtonHeader);
    fx.Text("[VIF_ButtonText]", m_VIF_ButtonText);
    fx.Text("[BF_PreviousButtonText]", m_BF_PreviousButtonText);
    fx.Text("[BF_NextButtonText]", m_BF_NextButtonText);
    fx.Text("[BF_PageNumberText]", m_BF_PageNumberText);
    fx.Text("[BF_WriteInText]", m_BF_WriteInText);
    fx.Text("[BF_WriteInWrapper]", m_BF_WriteInWrapper);
    fx.Text("[WID_Instructions]", m_WID_Instructions);
    fx.Text("[WID_Heading1Text]", m_WID_Heading1Text);
    fx.Text("[WID_Heading2Text]", m_WID_Heading2Text);
    fx.Text("[WID_BackSpaceText]", m_WID_BackSpaceText);
    fx.Text("[WID_SpaceText]", m_WID_SpaceText);
    fx.Text("[WID_ButtonText]", m_WID_ButtonText);
    fx.Text("[RVD_Instructions]", m_RVD_Instructions);
    fx.Text("[RVD_NoVotesInstructions]", m_RVD_NoVotesInstructions);
    fx.Text("[RVD_CancelingText]", m_RVD_CancelingText);
    fx.Text("[RVD_RecordingText]", m_RVD_RecordingText);
    fx.Text("[RVD_ReviewButtonText]", m_RVD_ReviewButtonText);
    fx.Text("[RVD_RecordButtonText]", m_RVD_RecordButtonText);
    fx.Text("[RVD_NoVotesRecordButtonText]", m_RVD_NoVotesRecordButtonText);
    fx.Text("[RVD_CancelButtonText]", m_RVD_CancelButtonText);
    fx.Text("[VEF_RecordedText]", m_VEF_RecordedText);
    fx.Text("[VEF_CanceledText]", m_VEF_CanceledText);
    // From here on the calls bind query parameters, not columns. A new column must therefore go
    // above this line, and a new parameter below it with m_nParams raised.
    fx.SetFieldType(CDaoFieldExchange::param);
    fx.Short("LanguageIDParam", m_LanguageIDParam);
}
