#pragma once
// The audio ballot dialog's silence timer on a QTimer: it repeats until
// stopped and runs its expiry on the GUI thread.

#include <QTimer>

#include <functional>

#include "terminal/audio/AudioVote.h"

class CQtSilenceTimer : public CSilenceTimer {
public:
    explicit CQtSilenceTimer(std::function<void()> onExpiry);
    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;
    bool IsActive() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
