#pragma once
// Acts on the modal windows that open while a command runs, one step per
// window, in order; progress dialogs are left to run. A window no step expects,
// or a step still waiting after the allowed time, is a failure and the window
// is cancelled so the test never hangs.
//
// A step may add further steps and run commands that open windows of their
// own: the script keeps watching inside every nested dialog's loop. The steps
// left when a command returns are failures and are dropped, so that no step
// waits for a window another command opens.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

class ModalScript {
public:
    // The next window is a Dialog: act on it.
    template <class Dialog>
    void Then(std::function<void(Dialog&)> act) {
        ThenWindow([](QWidget* window) { return dynamic_cast<Dialog*>(window) != nullptr; },
                   [act](QWidget* window) { act(*dynamic_cast<Dialog*>(window)); });
    }
    // The next window is one that matches.
    void ThenWindow(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act);

    // Runs command with the script watching; every step queued must have run
    // when it returns.
    void Run(const std::function<void()>& command);

    // How long a step may wait for its window.
    static constexpr int kAllowedMs = 20000;

private:
    void Tick();

    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    std::deque<Step> m_steps;
    std::vector<QWidget*> m_acting;
    std::vector<QPointer<QWidget>> m_refused;
    QElapsedTimer m_waiting;
    int m_running = 0;
    QObject m_context;
};
