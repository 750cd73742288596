#include "hart/WaitWithMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include "kv/platform/Clock.h"
#include "kv/platform/TestClocks.h"

namespace kv::appkit::wait_with_messages_test {
namespace {

struct WaitCase {
    const char* name;
    int milliseconds;
    std::uint32_t atLeast;
};

TEST(WaitWithMessagesTest, ReturnsOnceTheClockHasAdvancedByTheTime) {
    kv::platform::FastTimeSource clock(1000.0);
    kv::platform::ScopedTimeSource inForce(clock);
    const WaitCase cases[] = {{"a second", 1000, 1000}, {"zero", 0, 0}, {"negative", -5, 0}};
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t start = kv::platform::GetTickCount();
        WaitWithMessages(c.milliseconds);
        const std::uint32_t passed = kv::platform::GetTickCount() - start;
        EXPECT_GE(passed, c.atLeast);
        if (c.milliseconds <= 0) {
            EXPECT_LT(passed, 50U) << "returns at once";
        }
        EXPECT_FALSE(IsWaitingWithMessages());
    }
}

TEST(WaitWithMessagesTest, AQueuedCallRunsInsideTheWaitAndATimerDoesNot) {
    // Real time runs ten times slower than the wait's clock: 300 ms of clock take 30 ms, in
    // which a timer of 1 ms falls due many times.
    kv::platform::FastTimeSource clock(10.0);
    kv::platform::ScopedTimeSource inForce(clock);
    QObject context;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &context, [&] { ++ticks; });
    timer.start();
    bool queuedRan = false;
    bool waitingWhenQueued = false;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            queuedRan = true;
            waitingWhenQueued = IsWaitingWithMessages();
        },
        Qt::QueuedConnection);
    WaitWithMessages(300);
    EXPECT_TRUE(queuedRan);
    EXPECT_TRUE(waitingWhenQueued);
    EXPECT_EQ(ticks, 0) << "timer events are dropped while waiting";
    // After the wait the timer runs again (the running timer wakes the loop).
    for (int i = 0; i < 100 && ticks == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    EXPECT_GT(ticks, 0);
}

}  // namespace
}  // namespace kv::appkit::wait_with_messages_test
