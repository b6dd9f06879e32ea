/*
 * Waits during a card run while the windows repaint. CardRunPause calls the installed function
 * when there is one, else PaintingPause, which scales the wait by CardRunTimePercent.
 */
#include "checkin/CardPause.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "checkin/cardwait/CardWaitDlg.h"
#include "election/util/RegistryKey.h"
#include "platform/Exception.h"

namespace {

std::function<void(int)>& InstalledPause() {
    static std::function<void(int)> pause;
    return pause;
}

void PaintingPause(int milliseconds) {
    // At 25 percent, 1000 ms become 250.
    QDeadlineTimer deadline(milliseconds * CardRunTimePercent() / 100);
    // The body runs before the first test, so even a wait of zero paints once.
    do {
        CCardWaitDlg::PumpPaintEvents();
        // Sleeps of at most 20 ms keep the painting going; the last is cut to the time left.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, std::max<qint64>(0, deadline.remainingTime()))));
    } while (!deadline.hasExpired());
}

}  // namespace

int CardRunTimePercent() {
    try {
        CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_READ);
        DWORD percent = 100;
        if (key.QueryDWORD("ReaderTimePercent", percent, false) && percent >= 1 && percent <= 100)
            return static_cast<int>(percent);
    } catch (const CException&) {
        // No settings or an unreadable value: real time.
    }
    return 100;
}

void CardRunPause(int milliseconds) {
    if (InstalledPause())
        InstalledPause()(milliseconds);
    else
        PaintingPause(milliseconds);
}

void SetCardRunPause(std::function<void(int)> pause) {
    InstalledPause() = std::move(pause);
}
