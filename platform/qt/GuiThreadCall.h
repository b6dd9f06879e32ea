#pragma once
// A worker never touches a widget. When it needs the GUI (a message box, a
// status refresh of its dialog) it asks the GUI thread through a queued call
// and waits for the answer; an exception thrown there reaches the worker.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// True on the thread that runs the application's event loop (or when there
// is no application, so that code without windows runs inline).
inline bool IsGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs fn on the GUI thread and returns its result. On the GUI thread itself
// fn runs at once. The call waits while the GUI thread handles it, so fn may
// use the caller's objects by reference. The GUI thread must not be waiting
// for the calling thread meanwhile.
template <typename Fn>
auto CallOnGuiThread(Fn&& fn) -> std::invoke_result_t<Fn&> {
    using Result = std::invoke_result_t<Fn&>;
    if (IsGuiThread())
        return fn();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    fn();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<Result> result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                try {
                    result.emplace(fn());
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}
