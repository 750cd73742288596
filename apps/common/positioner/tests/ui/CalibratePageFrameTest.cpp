/*
 * Drives the calibrate page's frame through its dialog events and checks that they reach the
 * model's steps, that an exception from a step becomes one message box, and that a page without
 * hooks stays harmless. A recording model notes each step and can be told to throw in one of them,
 * while a small page makes the frame's handlers callable from the tests. The last test covers the
 * wait cursor, which lives in the application and not in the page.
 */
#include "positioner/CalibratePageFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kv/platform/Notifier.h"

namespace kv::appkit {
namespace {

// A model's steps, recorded; the step named in `failing` throws.
class RecordingSteps final : public CalibratePageSteps {
public:
    void OnSetActive() override { Step("setActive"); }
    bool OnKillActive() override {
        Step("killActive");
        return leave;
    }
    void OnTimer(int id) override { Step("timer " + std::to_string(id)); }
    void OnDestroy() override { Step("destroy"); }

    // Records before it throws, so a failed step is in the list as well.
    void Step(const std::string& name) {
        calls.push_back(name);
        if (name == failing) {
            throw std::runtime_error("lost the line in " + name);
        }
    }

    std::vector<std::string> calls;
    // Must match the recorded text in full, timer id included, as in "timer 3"; empty matches no
    // step.
    std::string failing;
    bool leave = true;
};

// A program's page in little: the frame with the recorded steps, or with no hooks at all.
class OwnCalibratePage final : public CalibratePageFrame {
public:
    // The hooks keep the bare pointer, so the steps must outlive the page; the tests declare them
    // before it. A null pointer leaves the hooks unset.
    explicit OwnCalibratePage(RecordingSteps* steps)
        : CalibratePageFrame(ContextMenuPlace::AtClick) {
        if (steps != nullptr) {
            SetHooks({steps, [steps] { steps->Step("init"); }, {}});
        }
    }

    using CalibratePageFrame::OnDestroy;
    using CalibratePageFrame::OnInitDialog;
    using CalibratePageFrame::OnKillActive;
    using CalibratePageFrame::OnSetActive;
    using CalibratePageFrame::OnTimer;
    using CalibratePageFrame::WaitCursor;
};

TEST(CalibratePageFrameTest, EachStepOfThePageReachesTheModelAndTheModelDecidesWhetherItLeaves) {
    kv::platform::ScriptedNotifier notifier;
    for (const bool leave : {true, false}) {
        RecordingSteps steps;
        steps.leave = leave;
        OwnCalibratePage page(&steps);
        page.OnInitDialog();
        page.OnSetActive();
        page.OnTimer(7);
        EXPECT_EQ(page.OnKillActive(), leave);
        page.OnDestroy();
        EXPECT_EQ(steps.calls, (std::vector<std::string>{"init", "setActive", "timer 7",
                                                         "killActive", "destroy"}));
    }
    EXPECT_TRUE(notifier.Boxes().empty());
}

TEST(CalibratePageFrameTest, AStepThatFailsIsToldOnceAndThePageGoesOn) {
    // Each name is the text its event records, so it serves both as the step to fail and as part
    // of the expected message.
    const std::vector<std::pair<std::string, std::function<void(OwnCalibratePage&)>>> cases = {
        {"init", [](OwnCalibratePage& page) { page.OnInitDialog(); }},
        {"setActive", [](OwnCalibratePage& page) { page.OnSetActive(); }},
        {"timer 3", [](OwnCalibratePage& page) { page.OnTimer(3); }},
        {"killActive", [](OwnCalibratePage& page) { (void)page.OnKillActive(); }},
        {"destroy", [](OwnCalibratePage& page) { page.OnDestroy(); }},
    };
    for (const auto& [step, run] : cases) {
        SCOPED_TRACE(step);
        // A new notifier for each case, so the count of boxes starts at zero.
        kv::platform::ScriptedNotifier notifier;
        RecordingSteps steps;
        steps.failing = step;
        OwnCalibratePage page(&steps);
        // The exception must end inside the frame and not reach the caller.
        EXPECT_NO_THROW(run(page));
        const std::vector<kv::platform::ScriptedNotifier::Box> boxes = notifier.Boxes();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_NE(boxes.front().text.find("lost the line in " + step), std::string::npos)
            << boxes.front().text;
        // The page still serves the steps after the failed one.
        steps.failing.clear();
        // The failure is switched off first, so this step runs normally even in the setActive
        // case, and the box count must stay at one.
        page.OnSetActive();
        EXPECT_EQ(steps.calls.back(), "setActive");
        EXPECT_EQ(notifier.Boxes().size(), 1U);
    }
}

TEST(CalibratePageFrameTest, APageWithoutHooksDoesNothingAndMayBeLeft) {
    kv::platform::ScriptedNotifier notifier;
    OwnCalibratePage page(nullptr);
    page.OnInitDialog();
    page.OnSetActive();
    page.OnTimer(7);
    // With no model to ask, the answer must be true, or the page could not be left.
    EXPECT_TRUE(page.OnKillActive());
    page.OnDestroy();
    EXPECT_TRUE(notifier.Boxes().empty());
}

TEST(CalibratePageFrameTest, TheWaitCursorStaysUntilEveryOnIsUndoneAndAnExtraOffChangesNothing) {
    // Qt keeps override cursors on a stack for the whole application. Emptying it makes the null
    // checks below speak of this page alone.
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    OwnCalibratePage page(nullptr);
    const std::function<void(bool)> cursor = page.WaitCursor();
    cursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two Ons need two Offs: the first Off leaves one On open and the wait cursor up, the second
    // takes it away.
    cursor(true);
    cursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    cursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // An Off without its On leaves a cursor another owner set.
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    cursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Takes the cross cursor off again so that it does not stay for later tests.
    QApplication::restoreOverrideCursor();
}

}  // namespace
}  // namespace kv::appkit
