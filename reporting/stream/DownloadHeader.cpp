/*
 * Moves the header record between its fields and a download archive, and gives access to some of
 * the fields by enumerator. Read and Write name the fields in the same order, and that order is
 * the record's layout, because neither puts a name or tag beside a value. A field added, dropped
 * or moved in one must change the same way in the other. The two getters work on the fields in
 * memory and touch no archive.
 */
#include "reporting/stream/DownloadHeader.h"

#include "election/util/APPException.h"
#include "reporting/stream/DownloadArchive.h"

void CDownloadHeader::Read(CDownloadArchive& archive) {
    archive >> ElectionID;
    LoadArchiveString(Description, archive);
    LoadArchiveString(ElectionDate, archive);
    // Taken by reference so that each word lands in the member. Write sends the four back
    // unchanged.
    for (auto& reserved : Reserved1)
        archive >> reserved;
    archive >> VoteCenterKey >> VoteCenterId;
    LoadArchiveString(VoteCenterLabel, archive);
    archive >> DownloadVersion >> DownloadCopy >> Reserved2;
    archive >> CounterBatchKey >> CounterBatchId;
    LoadArchiveString(RepPhoneNumber, archive);
    LoadArchiveString(ServerIP, archive);
    archive >> PPPHint;
    LoadArchiveString(PPPUser, archive);
    LoadArchiveString(PPPPassword, archive);
}

// Each StoreArchiveString here stands where Read has its LoadArchiveString, and numbers use the
// stream operators on both sides.
void CDownloadHeader::Write(CDownloadArchive& archive) const {
    archive << ElectionID;
    StoreArchiveString(Description, archive);
    StoreArchiveString(ElectionDate, archive);
    for (auto reserved : Reserved1)
        archive << reserved;
    archive << VoteCenterKey << VoteCenterId;
    StoreArchiveString(VoteCenterLabel, archive);
    archive << DownloadVersion << DownloadCopy << Reserved2;
    archive << CounterBatchKey << CounterBatchId;
    StoreArchiveString(RepPhoneNumber, archive);
    StoreArchiveString(ServerIP, archive);
    archive << PPPHint;
    StoreArchiveString(PPPUser, archive);
    StoreArchiveString(PPPPassword, archive);
}

std::uint16_t CDownloadHeader::GetWordField(WordField field) const {
    switch (field) {
    case DownloadVersionField:
        return DownloadVersion;
    case DownloadCopyField:
        return DownloadCopy;
    case PPPHintField:
        return PPPHint;
    }
    // Reached only with a value outside the enumeration, since each enumerator returns above.
    ThrowInternalError();
}

// The reference points into this header, so it lasts no longer than the header and shows later
// changes to the field.
const std::string& CDownloadHeader::GetStringField(StringField field) const {
    switch (field) {
    case DescriptionField:
        return Description;
    case ElectionDateField:
        return ElectionDate;
    case VoteCenterLabelField:
        return VoteCenterLabel;
    case RepPhoneNumberField:
        return RepPhoneNumber;
    case ServerIPField:
        return ServerIP;
    case PPPUserField:
        return PPPUser;
    case PPPPasswordField:
        return PPPPassword;
    }
    ThrowInternalError();
}
