#pragma once
// Lets the program work (its events, its timers, its worker threads'
// replies) until something has happened, for a few seconds at most.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace day {

inline bool ProcessEventsUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace day
