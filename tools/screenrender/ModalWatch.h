#pragma once
// Acts on the modal dialogs of a screen tour as they open. A tour says which
// dialog it expects and what to do with it (picture it, answer it), then
// does what opens it: the action runs inside the dialog's own event loop, as
// the worker's touches would. Dialogs nobody expects are left alone (a
// progress dialog ends by itself); one left open for a minute is closed and
// the tour fails.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class CModalWatch {
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    CModalWatch();
    ~CModalWatch();

    // Runs open, during which each modal dialog matching `match` gets `act`,
    // which is expected to close it. Throws std::runtime_error naming `what`
    // when no such dialog opened, or a dialog was left open.
    void Expect(const std::string& what, Match match, Act act, const std::function<void()>& open);

    // As Expect, for the dialogs of class Dialog.
    template <class Dialog>
    void ExpectDialog(const std::string& what, std::function<void(Dialog&)> act, const std::function<void()>& open) {
        Expect(
            what, [](QWidget* w) { return dynamic_cast<Dialog*>(w) != nullptr; },
            [act](QWidget* w) { act(*dynamic_cast<Dialog*>(w)); }, open);
    }

    // Lets events run until done() holds; throws naming `what` after the time-out.
    static void WaitFor(const std::string& what, const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Lets pending events run.
    static void Settle();

private:
    struct Expectation {
        std::string what;
        Match match;
        Act act;
        int acted = 0;
    };
    void Poll();

    // Owns the booked polls: they go with the watch.
    std::unique_ptr<QObject> m_context;
    std::deque<Expectation*> m_expected;
    QPointer<QWidget> m_lastModal;
    std::chrono::steady_clock::time_point m_modalSince;
    std::string m_stray;
    std::string m_failure;
};
