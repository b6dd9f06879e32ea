/*
 * Checks that an event keeps its signal through repeated waits until it is reset, and that its
 * descriptor can be polled beside another one from a second thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <thread>

#include "platform/Event.h"

using namespace std::chrono_literals;

TEST(Event, StaysSignalledForEveryWaiterUntilReset) {
    CEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(10ms));
    event.Set();
    event.Set();  // setting twice is still one signalled state
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_TRUE(event.Wait());  // waiting does not consume the signal
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    event.Reset();  // resetting a clear event is harmless
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, WakesAThreadWaitingOnItsDescriptorBesideAnother) {
    CEvent abort;
    int never[2];
    ASSERT_EQ(pipe(never), 0);
    bool woke = false;
    std::thread waiter([&] {
        pollfd entries[2] = {{never[0], POLLIN, 0}, {abort.Descriptor(), POLLIN, 0}};
        // Exactly one descriptor may be ready within five seconds, and it must be the event's,
        // since nothing is written to the pipe.
        woke = poll(entries, 2, 5000) == 1 && (entries[1].revents & POLLIN);
    });
    std::this_thread::sleep_for(20ms);
    abort.Set();
    waiter.join();
    EXPECT_TRUE(woke);
    close(never[0]);
    close(never[1]);
}
