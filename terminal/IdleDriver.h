#pragma once
// Idle-time processing for the terminal: runs a turn function between events
// of the main event loop, with the contract of the platform's idle call.
//
// - A turn never runs inside a modal loop (a dialog's or a message box's
//   exec(), or any modal run through CModalScope) and is never re-entered: a
//   timer that fires while a turn's PIN dialog is open does not start a second
//   turn.
// - While turns return true they go on: at once when the turn took
//   kPaceMs or more (the card reader paces itself), else after kPaceMs, so an
//   idle terminal does not keep the processor busy.
// - After a turn returns false, or when a turn was refused inside a modal
//   loop, the next event of the application arms a turn again.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class CIdleDriver : public QObject {
public:
    static constexpr int kPaceMs = 50;

    using Turn = std::function<bool()>;
    using Clock = std::function<std::chrono::milliseconds()>;

    // Watches every event of the application (an event filter on it).
    CIdleDriver(Turn turn, Clock clock);
    ~CIdleDriver() override;

    // Arms the first turn.
    void Start();
    void Stop();

    // True inside a modal loop (an open modal window or a CModalScope).
    static bool InsideModalLoop();

    // The delay before the next turn after one that asked for more and took elapsed.
    static int NextDelayMs(std::chrono::milliseconds elapsed) { return elapsed.count() >= kPaceMs ? 0 : kPaceMs; }

    bool IsArmed() const { return m_timer.isActive(); }
    int ArmedDelayMs() const { return m_timer.isActive() ? m_timer.interval() : -1; }
    bool InTurn() const { return m_inTurn; }

    // Runs a turn now, as the timer does (tests drive turns by hand).
    void RunTurn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arm(int delayMs);

    Turn m_turn;
    Clock m_clock;
    QTimer m_timer;
    bool m_running = false;
    bool m_inTurn = false;
};

// Marks a modal run that the idle driver cannot see as an open modal window.
class CModalScope {
public:
    CModalScope();
    ~CModalScope();
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;
    static int Depth();
};
