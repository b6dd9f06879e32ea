/*
 * Checks that a worker thread can have a function run on the GUI thread and get back its result or
 * its exception. The worker's calls are served while PumpUntil turns the event loop, and the done
 * flag ends the pumping.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/qt/GuiThreadCall.h"

namespace {
// Keeps the GUI thread's event loop turning until the worker is done.
void PumpUntil(const std::atomic<bool>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace

TEST(GuiThreadCall, AWorkerGetsTheAnswerComputedOnTheGuiThread) {
    std::atomic<bool> done{false};
    Qt::HANDLE guiThread = QThread::currentThreadId();
    Qt::HANDLE ranOn = nullptr;
    int answer = 0;
    bool failureReachedWorker = false;
    std::thread worker([&] {
        EXPECT_FALSE(IsGuiThread());
        answer = CallOnGuiThread([&] {
            ranOn = QThread::currentThreadId();
            return 42;
        });
        try {
            CallOnGuiThread([] { throw std::runtime_error("no"); });
        } catch (const std::runtime_error&) {
            failureReachedWorker = true;
        }
        done = true;
    });
    // Pumping must come before join(): a GUI thread blocked in join() could not serve the call the
    // worker is waiting for.
    PumpUntil(done);
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn, guiThread);
    EXPECT_TRUE(failureReachedWorker);
    // On the GUI thread the call runs inline.
    EXPECT_TRUE(IsGuiThread());
    EXPECT_EQ(CallOnGuiThread([] { return 7; }), 7);
}
