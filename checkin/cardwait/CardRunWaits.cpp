#include "checkin/cardwait/CardRunWaits.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "cardlib/client/CardCalls.h"
#include "checkin/cardwait/CardWaitDlg.h"
#include "election/util/BuildSettings.h"

namespace {

constexpr int kLoadCardTries = 10;
constexpr int kCardPolls = 40;
constexpr int kPollPauseMs = 250;

std::function<void(int)>& InstalledPause() {
    static std::function<void(int)> pause;
    return pause;
}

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
