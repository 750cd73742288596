/*
 * Exercises the boundary that turns exceptions into error boxes, both called directly through
 * RunGuarded and wrapped around a Qt slot by Guarded. A ScriptedNotifier in each test collects the
 * boxes, so the tests can read their text, caption and type.
 */
#include "ui/ExceptionBoundary.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <stdexcept>
#include <string>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"

namespace kv::ui {
namespace {

// Has no base class, so a handler for std::exception cannot catch it.
struct NotAnException {};

TEST(ExceptionBoundaryTest, ReportsEachKindOfExceptionAsAnErrorBox) {
    struct Case {
        const char* name;
        std::function<void()> body;
        std::string wantText;
    };
    // The failed result expects its code in hexadecimal after the message; the last case carries
    // no message, so a fixed text is expected.
    const Case cases[] = {
        {"std::exception", [] { throw std::runtime_error("Could not open the file a.dp1"); },
         "Could not open the file a.dp1"},
        {"failed result", [] { throw KvComError(E_FAIL, "Port is closed"); },
         "Port is closed (0x80004005)"},
        {"anything else", [] { throw NotAnException{}; }, "An unexpected error occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notifier for each case keeps the count at one box, free of those from earlier
        // cases.
        platform::ScriptedNotifier notifier;
        EXPECT_FALSE(RunGuarded("test", c.body));
        const auto boxes = notifier.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.wantText);
        EXPECT_EQ(boxes[0].caption, "Orlent Test") << "the application's name";
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    }
}

TEST(ExceptionBoundaryTest, ABodyThatReturnsIsNotReported) {
    platform::ScriptedNotifier notifier;
    int runs = 0;
    EXPECT_TRUE(RunGuarded("test", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(notifier.Boxes().empty());
}

TEST(ExceptionBoundaryTest, TheReportNamesTheHandlerInTheDebugOutput) {
    platform::ScriptedNotifier notifier;
    std::vector<std::string> lines;
    auto previous =
        platform::SetDebugSink([&](std::string_view text) { lines.emplace_back(text); });
    RunGuarded("Apply", [] { throw std::runtime_error("bad value"); });
    // Put back before the assertions: a failing ASSERT leaves the test at once, and the sink would
    // then still refer to the local vector after it is gone.
    platform::SetDebugSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ui] exception in Apply: bad value");
}

TEST(ExceptionBoundaryTest, AThrowingSlotIsReportedAndTheProgramKeepsRunning) {
    platform::ScriptedNotifier notifier;
    QPushButton button;
    int clicks = 0;
    // Throws on the first click only, so the second one shows whether the connection outlived the
    // exception, and the single box shows that the normal run reported nothing.
    QObject::connect(&button, &QPushButton::clicked, &button, Guarded("Send", [&](bool) {
        if (++clicks == 1) {
            throw std::runtime_error("Device did not answer");
        }
    }));

    button.click();
    button.click();

    EXPECT_EQ(clicks, 2) << "the slot ran again after the exception";
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Device did not answer");
}

}  // namespace
}  // namespace kv::ui
