/*
 * Holds a card run until a card is in the reader, out of it, or accepted for writing.
 * WaitForWritableCard drives the other waits: it waits for a card, reads its type and either
 * accepts it, gives up, or has it taken out and starts again. Timed pauses go through
 * CardRunPause, which a replacement function can take over.
 */
#include "checkin/cardwait/CardRunWaits.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "cardlib/client/CardCalls.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "election/util/BuildSettings.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kLoadCardTries = 10;
// With the 250 ms pause this gives about 10 seconds before scaling, on top of the load tries.
constexpr int kCardPolls = 40;
constexpr int kPollPauseMs = 250;

// Returned by reference, so SetCardRunPause can assign to the one stored function.
std::function<void(int)>& InstalledPause() {
    static std::function<void(int)> pause;
    return pause;
}

// Only the low four bits count: 0x11 gives 1 and passes, 0x14 gives 4 and does not.
bool IsVoterOrBlankCard(std::int32_t type) {
    const std::int32_t kind = type & 0x0F;
    return kind == 0 || kind == 1;
}

// At 20 percent, 250 ms become 50 ms. The time is slept in slices of at most 20 ms, with painting
// between them, and windows are painted at least once even for a pause of zero.
void PaintingPause(int milliseconds) {
    QDeadlineTimer deadline(static_cast<qint64>(milliseconds) * ReaderTimePercent() / 100);
    do {
        CCardWaitDlg::PumpPaintEvents();
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, std::max<qint64>(0, deadline.remainingTime()))));
    } while (!deadline.hasExpired());
}

}  // namespace

void CardRunPause(int milliseconds) {
    if (InstalledPause())
        InstalledPause()(milliseconds);
    else
        PaintingPause(milliseconds);
}

void SetCardRunPause(std::function<void(int)> pause) {
    InstalledPause() = std::move(pause);
}

// The slot is passed to the library by pointer, in the load and in each poll alike.
bool WaitForCardInserted(std::int32_t* slot) {
    CCardCalls& card = CardCalls();
    if (card.LoadCard(slot, kLoadCardTries) == 0)
        return true;
    for (int poll = 0; poll < kCardPolls; ++poll) {
        if (card.CardStatus(slot) == 0)
            return true;
        CardRunPause(kPollPauseMs);
    }
    return false;
}

void WaitForCardRemoved(std::int32_t* slot) {
    CCardCalls& card = CardCalls();
    while (card.CardStatus(slot) == 0)
        CCardWaitDlg::PumpPaintEvents();
}

bool WaitForWritableCard(CCardWaitDlg& box, std::int32_t* slot, std::int32_t code, const char* caption,
                         QWidget* parent) {
    CCardCalls& card = CardCalls();
    for (;;) {
        box.SetStatus("Insert the Passlet for Processing");
        if (!WaitForCardInserted(slot)) {
            if (PlatformMessageBox("No card inserted", caption, MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY)
                continue;
            return false;
        }
        // What the card holds now.
        box.SetStatus("Processing the Passlet");
        std::int32_t type = 0, reserved = 0, party = 0, level1 = 0, level2 = 0, level3 = 0;
        char pin[5] = {}, id[13] = {};
        std::uint8_t byAccLevel = 0;
        if (card.GetCardInfo(slot, code, &type, pin, &byAccLevel, id, &reserved, &party, &level1, &level2, &level3,
                             parent) != 0) {
            PlatformMessageBox("Programming card failed.", caption, MB_OK | MB_ICONERROR);
            return false;
        }
        // Another kind of card is erased only when the worker says so.
        if (IsVoterOrBlankCard(type) ||
            PlatformMessageBox("This access card is not a voter or challenge card.\nOkay to erase?", caption,
                               MB_YESNO | MB_ICONERROR) == IDYES)
            return true;
        // The refused card must be out before the loop starts over, or the next wait would find
        // the same card at once and ask again.
        box.SetStatus("Remove card from reader");
        card.EjectCard(slot);
        WaitForCardRemoved(slot);
    }
}
