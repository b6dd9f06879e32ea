/*
 * Handles modal dialogs from a timer while the code that opened them waits inside the dialog's own
 * event loop. Expect puts a match and an action on a stack and runs the opener; Poll offers a
 * newly active modal to that stack. Failures and dialogs left open are stored and thrown from
 * Expect once the opener returns. Polling needs a running Qt event loop, which WaitFor also
 * provides while it waits.
 */
#include "ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kPollMs = 5;
constexpr auto kLongestModal = std::chrono::seconds(60);

void Close(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

}  // namespace

CModalWatch::CModalWatch() : m_context(std::make_unique<QObject>()) {
    // Each poll books the next one first, so a dialog that an action opens
    // inside another dialog is watched too.
    QTimer::singleShot(kPollMs, m_context.get(), [this] { Poll(); });
}

CModalWatch::~CModalWatch() = default;

void CModalWatch::Poll() {
    // m_context is the timer's receiver: once it is destroyed, no pending poll calls into this
    // object.
    QTimer::singleShot(kPollMs, m_context.get(), [this] { Poll(); });
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != m_lastModal) {
        // Recorded before acting, since an action that runs an event loop polls again and must not
        // be started twice on the same dialog.
        m_lastModal = modal;
        m_modalSince = std::chrono::steady_clock::now();
        // The innermost expectation first: an action may open a dialog of its own.
        for (auto it = m_expected.rbegin(); modal && it != m_expected.rend(); ++it) {
            Expectation* expected = *it;
            if (expected->match(modal)) {
                ++expected->acted;
                // Nothing may be thrown through the dialog's event loop:
                // the failure closes the dialog and waits for Expect.
                try {
                    expected->act(modal);
                } catch (const std::exception& e) {
                    if (m_failure.empty())
                        m_failure = expected->what + ": " + e.what();
                    Close(modal);
                }
                // The action may have deleted the dialog, so modal is not used again.
                return;
            }
        }
    }
    if (modal && std::chrono::steady_clock::now() - m_modalSince > kLongestModal) {
        m_stray = modal->windowTitle().toStdString() + " (" + modal->metaObject()->className() + ")";
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            m_stray += ": " + box->text().toStdString();
        std::fprintf(stderr, "closing a dialog left open: %s\n", m_stray.c_str());
        Close(modal);
    }
}

void CModalWatch::Expect(const std::string& what, Match match, Act act, const std::function<void()>& open) {
    Expectation expected{what, std::move(match), std::move(act)};
    // The stack holds a pointer to this local, so it is erased both when open returns and when it
    // throws.
    m_expected.push_back(&expected);
    try {
        open();
    } catch (...) {
        std::erase(m_expected, &expected);
        throw;
    }
    std::erase(m_expected, &expected);
    if (!m_failure.empty()) {
        const std::string failure = m_failure;
        m_failure.clear();
        throw std::runtime_error(failure);
    }
    if (!m_stray.empty()) {
        const std::string stray = m_stray;
        m_stray.clear();
        throw std::runtime_error("a dialog was left open: " + stray);
    }
    if (expected.acted == 0)
        throw std::runtime_error(what + " did not open");
}

void CModalWatch::WaitFor(const std::string& what, const std::function<bool()>& done,
                          std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // Tested after done(), so a condition that already holds passes even with a zero timeout.
        if (std::chrono::steady_clock::now() > end)
            throw std::runtime_error("waited in vain for " + what);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

void CModalWatch::Settle() {
    // Handling one event can post another, so one pass may not be enough. Three is the limit, and
    // timers due later are not waited for.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}
