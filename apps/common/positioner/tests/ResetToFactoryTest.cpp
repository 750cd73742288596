/*
 * Runs the factory reset through its three outcomes: cancelled, done and refused by the device. A
 * scripted notifier answers the question, and a callback stands for the device, recording the
 * command and returning whether it was taken.
 */
#include "positioner/ResetToFactory.h"

#include <gtest/gtest.h>

#include <vector>

#include "kv/platform/Notifier.h"

namespace kv::appkit::reset_to_factory_test {
namespace {

struct ResetCase {
    const char* name;
    int answer;
    // What the send callback returns; in the cancel case it is true, so only the answer can stop
    // the reset.
    bool deviceTakes;
    bool sent;
    bool reset;
    const char* lastText;  // null: only the question
};

TEST(ResetToFactoryTest, AsksSendsAndReportsTheOutcome) {
    const ResetCase cases[] = {
        {"cancel sends nothing", IDCANCEL, true, false, false, nullptr},
        {"ok resets", IDOK, true, true, true, "done"},
        {"a refused reset is no success", IDOK, false, true, false, kResetToFactoryFailed},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        // Queued first, because the question is asked inside ResetToFactory.
        notifier.QueueAnswer(c.answer);
        std::vector<int> sent;
        const bool reset = ResetToFactory({"question", "done", "title"}, [&](int command) {
            sent.push_back(command);
            return c.deviceTakes;
        });
        EXPECT_EQ(reset, c.reset);
        EXPECT_EQ(sent, c.sent ? std::vector<int>{kResetToFactoryCommand} : std::vector<int>{});
        const auto boxes = notifier.Boxes();
        // An assertion that stops the test, since front() on an empty list is undefined.
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().text, "question");
        EXPECT_EQ(boxes.front().type, MB_OKCANCEL);
        if (c.lastText == nullptr) {
            EXPECT_EQ(boxes.size(), 1U);
        } else {
            ASSERT_EQ(boxes.size(), 2U);
            EXPECT_EQ(boxes.back().text, c.lastText);
        }
    }
}

}  // namespace
}  // namespace kv::appkit::reset_to_factory_test
