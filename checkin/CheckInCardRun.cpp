// The card run of "Create Card": the voter-history check, the reader opened
// around one card, the voter's card record (and a challenged voter's
// registration block), the audit entries and the history row. The run is
// synchronous on the window thread; the card-wait box says what to do.

#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "checkin/CheckInDlg.h"
#include "checkin/CardRunAudit.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "cardlib/Passlet.h"
#include "cardlib/client/CardCalls.h"
#include "election/ElectionInfo.h"
#include "election/VoterHistorySet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "platform/MessageBox.h"

namespace {

const char kCaption[] = "Vurododazu Rollwright";
const char kChallengeId[] = "Challenge";

std::string CardLevelsText(const CCheckInDlg::CardChoice& choice) {
    return "Party-" + std::to_string(choice.party) + ", Level1-" + std::to_string(choice.level1) + ", Level2-" +
           std::to_string(choice.level2) + ", Level3-" + std::to_string(choice.level3);
}

}  // namespace

void CCheckInDlg::WaitForRemoval() {
    CardCalls().EjectCard(&m_hReader);
    WaitForCardRemoved(&m_hReader);
}

void CCheckInDlg::CloseCardRun(CCardWaitDlg& box) {
    CCardCalls& card = CardCalls();
    if (card.CardStatus(&m_hReader) == 0) {
        box.SetStatus("Remove card from reader");
        WaitForRemoval();
    }
    card.CloseVekHandler(&m_hReader);
    m_bChallenged = false;
    m_bMagnify = false;
    m_strVoterId = m_bCheckHistory ? "" : "Disabled";
    UpdateData(false);
    Control(m_bCheckHistory ? IDC_VOTER_ID : IDC_LEVEL1)->setFocus();
}

void CCheckInDlg::OnCreateCard() {
    // 1. The values of the controls; levels and party first, so that a run
    //    that cannot write a card never opens the reader.
    UpdateData(true);
    if (m_strVoterId.empty())
        ThrowInternalError();
    const CardChoice choice = ReadCardChoice();
    const bool challenged = m_bChallenged;
    const std::string cardId = challenged ? kChallengeId : m_strVoterId;

    // 2. The voter history; a challenged voter has none.
    std::unique_ptr<CVoterHistorySet> history;
    bool alreadyRecorded = false;
    if (!challenged) {
        history = std::make_unique<CVoterHistorySet>(m_pDoc->GetDatabase());
        history->m_VoterIDParam = cardId;
        history->m_ElectionIDParam = 0;
        history->Open();
        alreadyRecorded = !history->IsEOF();
        if (alreadyRecorded && m_bCheckHistory &&
            PlatformMessageBox("A card has already been created for this voter ID.  Do you wish to continue?",
                               kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }

    // 3. The reader, open for this card only.
    if (CardCalls().OpenVekHandler(&m_hReader, m_nCardPort) != 0)
        throw CAPPException("Failed to open card reader");

    // 4. From here every way out closes the reader and resets the dialog.
    //    An audit entry that cannot be written stops nothing: its failure is
    //    reported once the run is over.
    CCardWaitDlg box(nullptr);
    CCardRunAudit audit(*m_pDoc);
    std::string historyFailure;
    try {
        // 5 to 8. A card that may be written, or the worker gives up.
        if (WaitForWritableCard(box, &m_hReader, CardAccessCode(), kCaption, this) &&
            WriteVotersCard(cardId, choice, audit)) {
            historyFailure = RecordWrittenCard(cardId, choice, history.get(), alreadyRecorded, audit);
            // 13. The card goes back to the worker.
            box.SetStatus("Processing Complete. Remove the Passlet");
            QApplication::beep();
            WaitForRemoval();
        }
    } catch (...) {
        CloseCardRun(box);
        throw;
    }
    if (history && history->IsOpen())
        history->Close();
    // 14.
    CloseCardRun(box);
    // A voter whose history row is missing could be given a second card
    // unasked: the worker must know.
    if (!historyFailure.empty()) {
        std::string text =
            "The voter's card was written, but the voter history could not be updated: " + historyFailure;
        if (!audit.Failure().empty())
            text += "\n" + audit.Failure();
        throw CAPPException(text);
    }
    audit.ReportFailure();
}

bool CCheckInDlg::WriteVotersCard(const std::string& cardId, const CardChoice& choice, CCardRunAudit& audit) {
    CCardCalls& card = CardCalls();
    const std::int32_t code = CardAccessCode();
    int type = m_bAudira ? (kTypeVoter | kTypeAudira) : kTypeVoter;
    if (m_bChallenged)
        type |= kTypeChallenged;
    if (m_bMagnify)
        type |= kTypeMagnify;
    const int electionId = m_pDoc->GetElectionInfo()->GetElectionId();
    if (card.SetCardInfo(&m_hReader, code, type, PASSLET_VOTER_CARD_PIN, 0, MakeCardId(cardId).data(), electionId,
                         choice.party, choice.level1, choice.level2, choice.level3) != 0) {
        card.EjectCard(&m_hReader);
        PlatformMessageBox("Programming card failed", kCaption, MB_OK);
        return false;
    }
    if (!m_bChallenged)
        return true;
    const RegistrationRecord& r = m_registration;
    if (card.SetRegInfo(&m_hReader, code, r.Field(0), r.Field(1), r.Field(2), r.Field(3), r.Field(4), r.Field(5),
                        r.Field(6), r.Field(7)) == 0)
        return true;
    // A challenged voter's card without its registration block must not
    // vote: it is disabled, and when even that fails the worker keeps it back.
    const bool disabled = card.DisableCard(&m_hReader, code) == 0;
    card.EjectCard(&m_hReader);
    if (disabled) {
        PlatformMessageBox("Programming card failed", kCaption, MB_OK);
        return false;
    }
    audit.Write(UserText("ALERT: ", " could not disable a card written without its registration block: ID-" + cardId +
                                        ", " + CardLevelsText(choice) + ". It must not be handed out."));
    PlatformMessageBox("Programming card failed. The card could not be disabled and can still be used to vote: do "
                       "not hand it out.",
                       kCaption, MB_OK | MB_ICONERROR);
    return false;
}

std::string CCheckInDlg::RecordWrittenCard(const std::string& cardId, const CardChoice& choice,
                                           CVoterHistorySet* history, bool alreadyRecorded, CCardRunAudit& audit) {
    // 12. The voter history first, whatever becomes of the audit entries: a
    //     voter who holds a card must be found when a second one is asked
    //     for, also when the station stops between the two, so the audit log
    //     never names a card the history does not hold.
    const bool addRow = history && m_bCheckHistory && !alreadyRecorded;
    std::string failure;
    if (addRow) {
        try {
            history->AddNew();
            history->m_VoterID = cardId;
            history->m_ElectionID = 0;
            history->Update();
        } catch (const CException& e) {
            failure = e.GetMessage().empty() ? "Internal Error" : e.GetMessage();
        }
    }
    // 11. The audit trail of a written card.
    audit.WriteForWrittenCard("Card Created: ID-" + cardId + ", " + CardLevelsText(choice));
    if (alreadyRecorded)
        audit.WriteForWrittenCard(UserText("ALERT: ", " created another passlet for a previously recorded voter."));
    if (addRow)
        audit.WriteForWrittenCard(failure.empty() ? "Update of voter history record completed successfully."
                                                  : "Update of voter history record FAILED.");
    return failure;
}
