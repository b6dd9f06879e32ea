/*
 * Binds [IssuesForBallot], which combines an issue's place on a ballot, its voting rules and its
 * texts with audio, to members, and opens it for a ballot and language.
 */
#include "election/IssuesForBallotSet.h"

#include "election/RecordsetFilters.h"

CIssuesForBallotSet::CIssuesForBallotSet(CDaoDatabase* database) : CDaoRecordset(database) {
    // Has to equal the number of exchanges below; a column added or removed there changes this
    // count too.
    m_nFields = 25;
    m_nParams = 0;
}

std::string CIssuesForBallotSet::GetDefaultSQL() {
    return "[IssuesForBallot]";
}

void CIssuesForBallotSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[IssueID]", m_IssueID);
    fx.Long("[Sequence]", m_Sequence);
    fx.Byte("[RotationIndex]", m_RotationIndex);
    fx.Byte("[IssueTypeID]", m_IssueTypeID);
    fx.Text("[Description]", m_Description);
    fx.Bool("[IsRotatable]", m_IsRotatable);
    fx.Byte("[ConsiderationGranularity]", m_ConsiderationGranularity);
    // A byte here, matching the member; CIssueSet exchanges MaxSelections as a 32-bit value.
    fx.Byte("[MaxSelections]", m_MaxSelections);
    fx.Bool("[CanWriteIn]", m_CanWriteIn);
    fx.Long("[TicketID]", m_TicketID);
    fx.Byte("[NumMoveOn]", m_NumMoveOn);
    fx.Bool("[KeepWithNext]", m_KeepWithNext);
    fx.Bool("[RotateT2B]", m_RotateT2B);
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Long("[WriteInCandidate]", m_WriteInCandidate);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Title]", m_Title);
    fx.Text("[Header]", m_Header);
    fx.Text("[Body]", m_Body);
    fx.Text("[Footer]", m_Footer);
    fx.LongBinary("[TitleAudio]", m_TitleAudio);
    fx.LongBinary("[HeaderAudio]", m_HeaderAudio);
    // The body audio alone goes through Binary, with a fixed size argument of 2048; the other
    // three clips use LongBinary, which takes no size.
    fx.Binary("[BodyAudio]", m_BodyAudio, 2048);
    fx.LongBinary("[FooterAudio]", m_FooterAudio);
}

void CIssuesForBallotSet::OpenForBallot(std::int32_t ballot, std::int32_t language) {
    // The shared helper does the filtering and opening, so the handling of special ids is decided
    // there.
    OpenForBallotAndLanguage(*this, ballot, language);
}
