/*
 * Adapts a QTimer to the silence timer interface, handing each timeout to the callback given at
 * construction.
 */
#include "terminal/audio/QtSilenceTimer.h"

CQtSilenceTimer::CQtSilenceTimer(std::function<void()> onExpiry) {
    m_timer.setSingleShot(false);
    QObject::connect(&m_timer, &QTimer::timeout, [onExpiry = std::move(onExpiry)] { onExpiry(); });
}

void CQtSilenceTimer::Start(std::chrono::milliseconds interval) {
    m_timer.start(interval);
}

void CQtSilenceTimer::Stop() {
    m_timer.stop();
}
