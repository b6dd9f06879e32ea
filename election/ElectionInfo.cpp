/*
 * Fills the election summary in one pass over three recordsets, each closed off in its own block.
 * The order matters: the election row supplies the default language, which then selects the row of
 * texts. Nothing is read again after construction.
 */
#include "election/ElectionInfo.h"

#include "election/ElectionSet.h"
#include "election/ElectionTextRecSet.h"
#include "election/LanguagesSet.h"

CElectionInfo::CElectionInfo(CDaoDatabase* database) {
    {
        CElectionSet election(database);
        election.Open();
        // An empty [Election] is a broken database: this raises "No current record."
        election.MoveFirst();
        m_ElectionID = election.m_ElectionID;
        m_ElectionDescription = election.m_Description;
        m_VoteCenterKey = election.m_VoteCenterKey;
        m_VoteCenterId = election.m_VoteCenterId;
        m_VoteCenterLabel = election.m_VoteCenterLabel;
        m_ElectionDate = election.m_ElectionDate;
        // The column is a signed 16-bit number; the cast keeps ids above 32767 positive, so a
        // stored -1 becomes 65535 here and in the text lookup below.
        m_DefaultLanguageID = static_cast<std::uint16_t>(election.m_DefaultLanguageID);
        m_OpenPrimary = election.m_OpenPrimary;
        m_IsPrimary = election.m_IsPrimary;
        m_Status = election.m_Status;
    }
    {
        // The set's own defaults stand when the language has no row.
        CElectionTextRecSet text(database);
        text.OpenForLanguage(m_DefaultLanguageID);
        m_Description = text.m_Description;
        m_Level1Name = text.m_Level1Name;
        m_Level2Name = text.m_Level2Name;
        m_Level3Name = text.m_Level3Name;
    }
    {
        CLanguagesSet languages(database);
        languages.Open();
        m_LanguageCount = static_cast<int>(languages.GetRecordCount());
    }
}
