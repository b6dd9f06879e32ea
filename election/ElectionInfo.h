#pragma once
// The summary of the open election that the screens read: identity, vote
// centre, default language and its texts, primary flags, status and the
// number of languages. Read once from the open database when the election
// is opened; kept until it is closed.

#include <cstdint>
#include <string>

class CDaoDatabase;

class CElectionInfo {
public:
    // Reads the open election database. A missing table or column, or an
    // empty [Election], passes out as CDaoException.
    explicit CElectionInfo(CDaoDatabase* database);

    int GetElectionId() const { return m_ElectionID; }
    int GetDefaultLanguageId() const { return m_DefaultLanguageID; }
    int GetVoteCenterId() const { return m_VoteCenterId; }
    std::string GetVoteCenterLabel() const { return m_VoteCenterLabel; }
    std::string GetElectionDate() const { return m_ElectionDate; }
    // The default language's description.
    std::string GetDescription() const { return m_Description; }
    bool IsOpenPrimary() const { return m_OpenPrimary != 0; }
    // Any count other than one leads the voter through language choice.
    int GetLanguageCount() const { return m_LanguageCount; }
    std::string GetLevel1Name() const { return m_Level1Name; }
    std::string GetLevel2Name() const { return m_Level2Name; }
    std::string GetLevel3Name() const { return m_Level3Name; }
    bool IsPrimary() const { return m_IsPrimary != 0; }

private:
    int m_ElectionID = 0;
    std::string m_ElectionDescription;
    int m_VoteCenterKey = 0;
    int m_VoteCenterId = 0;
    std::string m_VoteCenterLabel;
    std::string m_ElectionDate;
    int m_DefaultLanguageID = 0;
    std::string m_Description;
    std::string m_Level1Name;
    std::string m_Level2Name;
    std::string m_Level3Name;
    int m_OpenPrimary = 0;
    int m_IsPrimary = 0;
    int m_Status = 0;
    int m_LanguageCount = 0;
};
