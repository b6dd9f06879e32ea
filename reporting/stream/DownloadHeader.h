#pragma once
// The download file's header record: which election, vote centre and counter
// batch the file was made for, and the host's dial-up settings for the results
// transfer. It follows the file's magic and version word.

#include <cstdint>
#include <string>

class CDownloadArchive;

class CDownloadHeader {
public:
    enum WordField { DownloadVersionField, DownloadCopyField, PPPHintField };
    enum StringField {
        DescriptionField,
        ElectionDateField,
        VoteCenterLabelField,
        RepPhoneNumberField,
        ServerIPField,
        PPPUserField,
        PPPPasswordField,
    };

    // Reads the record in stream order.
    void Read(CDownloadArchive& archive);
    void Write(CDownloadArchive& archive) const;

    std::uint16_t GetWordField(WordField field) const;
    const std::string& GetStringField(StringField field) const;

    bool operator==(const CDownloadHeader&) const = default;

    std::int32_t ElectionID = 0;
    std::string Description;
    std::string ElectionDate;
    std::uint16_t Reserved1[4] = {0, 0, 0, 0};  // kept, not interpreted
    std::int32_t VoteCenterKey = 0;
    std::int32_t VoteCenterId = 0;
    std::string VoteCenterLabel;
    std::uint16_t DownloadVersion = 0;
    std::uint16_t DownloadCopy = 0;
    std::uint16_t Reserved2 = 0;  // kept, not interpreted
    std::int32_t CounterBatchKey = 0;
    std::int32_t CounterBatchId = 0;
    std::string RepPhoneNumber;
    std::string ServerIP;
    std::uint16_t PPPHint = 0;
    std::string PPPUser;
    std::string PPPPassword;
};
