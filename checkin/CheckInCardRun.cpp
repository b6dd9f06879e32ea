// The card run of "Create Card": the voter-history check, the reader opened
// around one card, the voter's card record (and a challenged voter's
// registration block), the audit entries and the history row. The run is
// synchronous on the window thread; the card-wait box says what to do.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "checkin/CardPause.h"
#include "checkin/CheckInDlg.h"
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
constexpr int kCardPolls = 40;
constexpr int kPollPauseMs = 250;

// The voter's PIN is the card library's one constant; the station keeps no
// copy. A library that does not publish it writes its own when given none.
#ifdef PASSLET_VOTER_CARD_PIN
const char* const kLibraryVoterPin = PASSLET_VOTER_CARD_PIN;
#else
const char* const kLibraryVoterPin = nullptr;
#endif

int SelectedData(QComboBox* combo, int none) {
    return combo->currentIndex() < 0 ? none : combo->itemData(combo->currentIndex()).toInt();
}

}  // namespace

bool CCheckInDlg::WaitForCard(CCardWaitDlg& box) {
    CCardCalls& card = CardCalls();
    for (;;) {
        box.SetStatus("Insert the Passlet for Processing");
        if (card.LoadCard(&m_hReader, 10) == 0)
            return true;
        for (int poll = 0; poll < kCardPolls; ++poll) {
            if (card.CardStatus(&m_hReader) == 0)
                return true;
            CardRunPause(kPollPauseMs);
        }
        if (PlatformMessageBox("No card inserted", kCaption, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
            return false;
    }
}

void CCheckInDlg::WaitForRemoval() {
    CCardCalls& card = CardCalls();
    card.EjectCard(&m_hReader);
    while (card.CardStatus(&m_hReader) == 0)
        CCardWaitDlg::PumpPaintEvents();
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
    const int party = SelectedData(Combo(IDC_PARTY), -1);
    const int level1 = SelectedData(Combo(IDC_LEVEL1), -1);
    const int level2 = SelectedData(Combo(IDC_LEVEL2), -1);
    const int level3 = SelectedData(Combo(IDC_LEVEL3), -1);
    if (level1 == -1 || level2 == -1)
        ThrowInternalError();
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
        for (;;) {
            // 5, 6. A card in the reader, or the worker gives up.
            if (!WaitForCard(box))
                break;
            // 7. What the card holds now.
            box.SetStatus("Processing the Passlet");
            std::int32_t type = 0, reserved = 0, oldParty = 0, oldLevel1 = 0, oldLevel2 = 0, oldLevel3 = 0;
            char pin[5] = {}, id[13] = {};
            std::uint8_t byAccLevel = 0;
            if (card.GetCardInfo(&m_hReader, code, &type, pin, &byAccLevel, id, &reserved, &oldParty, &oldLevel1,
                                 &oldLevel2, &oldLevel3, this) != 0) {
                PlatformMessageBox("Programming card failed.", kCaption, MB_OK | MB_ICONERROR);
                break;
            }
            // 8. Another kind of card is erased only when the worker says so.
            if ((type & 0x0F) != 0 && (type & 0x0F) != 1 &&
                PlatformMessageBox("This access card is not a voter or challenge card.\nOkay to erase?", kCaption,
                                   MB_YESNO | MB_ICONERROR) != IDYES) {
                box.SetStatus("Remove card from reader");
                WaitForRemoval();
                continue;
            }
            // 10. The voter's card.
            int newType = m_bAudira ? (kTypeVoter | kTypeAudira) : kTypeVoter;
            if (challenged)
                newType |= kTypeChallenged;
            if (m_bMagnify)
                newType |= kTypeMagnify;
            const int electionId = m_pDoc->GetElectionInfo()->GetElectionId();
            bool ok = card.SetCardInfo(&m_hReader, code, newType, kLibraryVoterPin, 0, cardId.c_str(), electionId, party,
                                       level1, level2, level3) == 0;
            if (ok && challenged) {
                const RegistrationRecord& r = m_registration;
                ok = card.SetRegInfo(&m_hReader, code, r.Field(0), r.Field(1), r.Field(2), r.Field(3), r.Field(4),
                                     r.Field(5), r.Field(6), r.Field(7)) == 0;
                // A voter card without its registration block must not vote.
                if (!ok)
                    card.DisableCard(&m_hReader, code);
            }
            if (!ok) {
                card.EjectCard(&m_hReader);
                PlatformMessageBox("Programming card failed", kCaption, MB_OK);
                break;
            }
            written = true;
            break;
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
