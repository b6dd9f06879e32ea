// The card holder's check (IsAuthorized) and the one-call voter's card
// writer (EncodePasslet), both on the reader the library's settings name.

#include <QApplication>
#include <chrono>
#include <cstring>
#include <thread>

#include "cardlib/CardSession.h"
#include "cardlib/LibrarySettings.h"
#include "cardlib/Passlet.h"
#include "cardlib/ReaderLine.h"
#include "cardlib/UserAuthDialog.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char kNotValidatedText[] =
    "The Polaren could not validate system access rights.\n\nPlease check with the system administrator to verify "
    "your access.";
constexpr const char kNoCardText[] =
    "You have requested an operation that requires an access card but a card was not detected.\n\nDo you wish to "
    "continue waiting for a card to be inserted?";
constexpr const char kRemoveCardText[] =
    "The operation requiring an access card is complete, but the card is still in the access reader.\n\nPlease "
    "remove the access card now.";

struct Verdict {
    bool verified = false;
    std::int32_t type = 0;
    char id[12] = {};
};

// One run of the PIN dialog. Without an application object it answers as
// Cancel (after the same port check).
Verdict RunPinDialog() {
    Verdict verdict;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const CLibrarySettings settings = CLibrarySettings::Read();
        if (settings.port == -1) {
            ShowNoReaderConfigured(settings.portFault);
            ThrowInternalError();
        }
        return verdict;
    }
    CUserAuthDialog dialog(nullptr, -1);
    verdict.verified = dialog.DoModal() == QDialog::Accepted;
    if (verdict.verified) {
        verdict.type = dialog.CardType();
        std::memcpy(verdict.id, dialog.CardId().data(), sizeof verdict.id);
    }
    return verdict;
}

// Polls CardStatus once a second while it gives status; after each waiting
// period of timeout polls, ask decides whether to wait another period.
// true when the status changed.
template <typename Ask>
bool WaitWhileStatus(std::int32_t* slot, std::int32_t status, std::int32_t timeout, Ask ask) {
    for (;;) {
        for (std::int32_t poll = 1; poll <= timeout; ++poll) {
            if (CardStatus(slot) != status)
                return true;
            if (poll < timeout)
                ReaderPause(1000);
        }
        if (!ask())
            return false;
    }
}

}  // namespace

PASSLET_API std::int32_t IsAuthorized(std::int32_t* rights, char* id) {
    return passlet::Guarded(
        "IsAuthorized",
        [&]() -> std::int32_t {
            if (!rights || !id)
                ThrowInternalError();
            // Each Retry runs a fresh dialog, so a failed read never meets an
            // earlier card's PIN.
            Verdict verdict;
            for (;;) {
                verdict = RunPinDialog();
                if (verdict.verified)
                    break;
                if (PlatformMessageBox(kNotValidatedText, kPassletCaption, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
                    break;
            }
            const bool allowed = *rights == 0 || (verdict.type & *rights) != 0;
            *rights = verdict.type;
            std::memcpy(id, verdict.id, sizeof verdict.id);
            return verdict.verified && allowed ? 0 : PASSLET_UNEXPECTED_REPLY;
        },
        []() -> std::int32_t { return PASSLET_UNEXPECTED_REPLY; });
}

PASSLET_API std::int32_t EncodePasslet(void* /*window*/, const char* id, std::int32_t reserved, std::int32_t party,
                                       std::int32_t level1, std::int32_t level2, std::int32_t level3) {
    std::int32_t slot = 0;
    bool opened = false;
    return passlet::Guarded(
        "EncodePasslet",
        [&]() -> std::int32_t {
            if (!id)
                ThrowInternalError();
            const CLibrarySettings settings = CLibrarySettings::Read();
            if (settings.port == -1) {
                ShowNoReaderConfigured(settings.portFault);
                return PASSLET_UNEXPECTED_REPLY;
            }
            if (settings.timeoutInvalid)
                ThrowInternalError();
            // A Timeout kept as text is no number of seconds (traced with its words).
            if (!settings.timeoutFault.empty())
                throw CAPPException(settings.timeoutFault);
            const std::int32_t code = CardAccessCode();
            if (OpenVekHandler(&slot, settings.port) != 0)
                return PASSLET_UNEXPECTED_REPLY;
            opened = true;

            const bool card = WaitWhileStatus(&slot, PASSLET_NO_CARD, settings.timeoutSeconds, [] {
                return PlatformMessageBox(kNoCardText, kPassletCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
            });
            std::int32_t written = PASSLET_UNEXPECTED_REPLY;
            if (card) {
                written = SetCardInfo(&slot, code, 1, PASSLET_VOTER_CARD_PIN, 0, id, reserved, party, level1,
                                      level2, level3);
                // The removal wait goes on only while the card is seen.
                if (settings.removeCard) {
                    WaitWhileStatus(&slot, PASSLET_OK, settings.timeoutSeconds, [] {
                        PlatformMessageBox(kRemoveCardText, kPassletCaption, MB_OK | MB_ICONINFORMATION);
                        return true;
                    });
                }
            }
            opened = false;
            CloseVekHandler(&slot);
            return written == 0 ? 0 : PASSLET_UNEXPECTED_REPLY;
        },
        [&]() -> std::int32_t {
            if (opened)
                CloseVekHandler(&slot);
            return PASSLET_UNEXPECTED_REPLY;
        });
}
