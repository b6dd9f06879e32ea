// The card run of "Create Card": the voter-history check, the reader opened
// around one card, the voter's card record (and a challenged voter's
// registration block), the audit entries and the history row. The run is
// synchronous on the window thread; the card-wait box says what to do.

#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "checkin/CheckInDlg.h"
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
    const auto [party, level1, level2, level3] = ReadCardChoice();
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
    CCardCalls& card = CardCalls();
    if (card.OpenVekHandler(&m_hReader, m_nCardPort) != 0)
        throw CAPPException("Failed to open card reader");

    // 4. From here every way out closes the reader and resets the dialog.
    CCardWaitDlg box(nullptr);
    try {
        const unsigned short code = CardAccessCode();
        bool written = false;
        // 5 to 8. A card that may be written, or the worker gives up.
        if (WaitForWritableCard(box, &m_hReader, code, kCaption, this)) {
            // 10. The voter's card.
            int newType = m_bAudira ? (kTypeVoter | kTypeAudira) : kTypeVoter;
            if (challenged)
                newType |= kTypeChallenged;
            if (m_bMagnify)
                newType |= kTypeMagnify;
            const int electionId = m_pDoc->GetElectionInfo()->GetElectionId();
            bool ok = card.SetCardInfo(&m_hReader, code, newType, PASSLET_VOTER_CARD_PIN, 0,
                                       MakeCardId(cardId).data(), electionId, party, level1, level2, level3) == 0;
            if (ok && challenged) {
                const RegistrationRecord& r = m_registration;
                ok = card.SetRegInfo(&m_hReader, code, r.Field(0), r.Field(1), r.Field(2), r.Field(3), r.Field(4),
                                     r.Field(5), r.Field(6), r.Field(7)) == 0;
                // A voter card without its registration block must not vote.
                if (!ok)
                    card.DisableCard(&m_hReader, code);
            }
            written = ok;
            if (!ok) {
                card.EjectCard(&m_hReader);
                PlatformMessageBox("Programming card failed", kCaption, MB_OK);
            }
        }

        if (written) {
            // 11. The audit trail of a written card.
            m_pDoc->WriteAudit("Card Created: ID-" + cardId + ", Party-" + std::to_string(party) + ", Level1-" +
                               std::to_string(level1) + ", Level2-" + std::to_string(level2) + ", Level3-" +
                               std::to_string(level3));
            if (alreadyRecorded)
                m_pDoc->WriteAudit(UserText("ALERT: ", " created another passlet for a previously recorded voter."));
            // 12. The voter history.
            if (history && m_bCheckHistory && !alreadyRecorded) {
                try {
                    history->AddNew();
                    history->m_VoterID = cardId;
                    history->m_ElectionID = 0;
                    history->Update();
                    m_pDoc->WriteAudit("Update of voter history record completed successfully.");
                } catch (const CException&) {
                    m_pDoc->WriteAudit("Update of voter history record FAILED.");
                }
            }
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
}
