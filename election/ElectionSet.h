/*
 * Declares the recordset over the whole election row: identity, voting settings, dial-up details,
 * vote centre, download and counter batch. Its members hold the current row and are zero or empty
 * until one is read.
 */
#pragma once
// The one election row. [PPPPassword] holds the protected form of the password.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CElectionSet : public CDaoRecordset {
public:
    explicit CElectionSet(CDaoDatabase* database);

    std::int32_t m_ElectionID{0};
    std::string m_Description;
    std::int32_t m_IsPrimary{0};
    std::string m_ElectionDate;
    std::int32_t m_NumberOfIssues{0};
    std::int32_t m_NumRegVoters{0};
    std::int32_t m_Status{0};
    std::int32_t m_OpenPrimary{0};
    std::int32_t m_CanCrossover{0};
    std::vector<std::uint8_t> m_SignaturePanel;
    // Signed, so an id above 32767 shows up negative here; CElectionInfo casts it to uint16_t
    // before using it.
    std::int16_t m_DefaultLanguageID{0};
    std::int32_t m_Level1Default{0};
    std::int32_t m_Level2Default{0};
    std::int32_t m_Level3Default{0};
    std::string m_RepPhoneNumber;
    std::string m_ServerIP;
    std::int32_t m_PPPHint{0};
    std::string m_PPPUser;
    std::string m_PPPPassword;
    // The key and the id below come from separate columns and are not interchangeable.
    std::int32_t m_VoteCenterKey{0};
    std::int32_t m_VoteCenterId{0};
    std::string m_VoteCenterLabel;
    std::int32_t m_DownloadVersion{0};
    std::int32_t m_DownloadCopy{0};
    std::int32_t m_CounterBatchKey{0};
    std::int32_t m_CounterBatchId{0};
    std::int32_t m_ScaleFactor{0};

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;
};
