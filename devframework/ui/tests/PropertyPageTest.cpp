/*
 * Checks the timers of a property page and its modified flag. SetTimer creates or re-arms one
 * timer per id, KillTimer stops it, and a timeout calls OnTimer, whose exceptions end up in a
 * message box. The tests fire timeouts by hand instead of waiting. The last test puts a page into
 * a sheet, because the flag shows in the sheet's Apply button.
 */
#include "ui/PropertyPage.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <vector>

#include "kv/platform/Notifier.h"
#include "ui/PropertySheet.h"
#include "ui/TimerSet.h"
#include "ui/tests/UiTestSupport.h"

namespace kv::ui {
namespace {

using std::chrono::milliseconds;

// A page with the refresh pattern of the programs: the handler kills its timer, does the work and
// sets the timer again.
class RefreshPage : public PropertyPage {
public:
    RefreshPage() : PropertyPage("Overview") {}

    std::vector<int> ticks;
    bool throwOnTick = false;
    bool rearm = true;

    // Ask only for ids that were set before: a missing timer fails the check, but the null pointer
    // is still dereferenced after it. A killed timer is still found.
    QTimer& Timer(int id) const {
        QTimer* timer = Timers().Find(id);
        EXPECT_NE(timer, nullptr);
        return *timer;
    }

protected:
    void OnTimer(int id) override {
        // Killing comes first, so a handler that throws or does not re-arm leaves its timer
        // stopped.
        KillTimer(id);
        ticks.push_back(id);
        if (throwOnTick) {
            throw std::runtime_error("refresh failed");
        }
        if (rearm) {
            SetTimer(id, milliseconds{3000});
        }
    }
};

TEST(PropertyPageTest, SetTimerArmsOneRepeatingTimerPerId) {
    RefreshPage page;
    page.SetTimer(1, milliseconds{3000});
    page.SetTimer(3, milliseconds{80});

    EXPECT_TRUE(page.IsTimerActive(1));
    EXPECT_TRUE(page.IsTimerActive(3));
    EXPECT_EQ(page.Timer(1).interval(), 3000);
    EXPECT_EQ(page.Timer(3).interval(), 80);
    EXPECT_FALSE(page.Timer(1).isSingleShot());
    EXPECT_FALSE(page.IsTimerActive(2));
}

TEST(PropertyPageTest, SettingAnIdAgainReArmsTheSameTimer) {
    RefreshPage page;
    page.SetTimer(1, milliseconds{3000});
    // The address is kept to show that the second SetTimer changes the existing timer; a second
    // timer for the same id would tick twice.
    QTimer* first = &page.Timer(1);
    page.SetTimer(1, milliseconds{9000});
    EXPECT_EQ(&page.Timer(1), first);
    EXPECT_EQ(first->interval(), 9000);
}

TEST(PropertyPageTest, IntervalsBelowTheMinimumAreRaised) {
    RefreshPage page;
    page.SetTimer(1, milliseconds{0});
    EXPECT_EQ(page.Timer(1).interval(), TimerSet::kMinimumInterval.count());
}

TEST(PropertyPageTest, KillAndReArmInsideTheHandler) {
    struct Case {
        const char* name;
        bool rearm;
        bool wantActive;
    };
    const Case cases[] = {{"re-armed", true, true}, {"killed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefreshPage page;
        page.rearm = c.rearm;
        // 500 differs from the 3000 set in the handler, so the interval checked below shows which
        // call armed the timer.
        page.SetTimer(1, milliseconds{500});
        ASSERT_TRUE(test::FireTimer(page.Timer(1)));
        EXPECT_EQ(page.ticks, std::vector<int>{1});
        EXPECT_EQ(page.IsTimerActive(1), c.wantActive);
        if (c.wantActive) {
            EXPECT_EQ(page.Timer(1).interval(), 3000);
        }
    }
}

TEST(PropertyPageTest, AKilledTimerDoesNotTick) {
    RefreshPage page;
    page.SetTimer(1, milliseconds{500});
    page.KillTimer(1);
    // The timer object outlives KillTimer, so it can still be looked up, but firing it is refused.
    EXPECT_FALSE(test::FireTimer(page.Timer(1)));
    EXPECT_TRUE(page.ticks.empty());
}

TEST(PropertyPageTest, AnExceptionInOnTimerIsReportedAndLaterTicksStillRun) {
    platform::ScriptedNotifier notifier;
    RefreshPage page;
    page.throwOnTick = true;
    page.SetTimer(1, milliseconds{500});

    // True although the handler throws: the exception is caught on the way and does not reach the
    // event loop.
    ASSERT_TRUE(test::FireTimer(page.Timer(1)));
    const auto boxes = notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "refresh failed");

    page.throwOnTick = false;
    // The handler threw after killing the timer and before re-arming it, so it has to be set
    // again. The id was noted before the throw, hence two ticks in the end.
    page.SetTimer(1, milliseconds{500});
    ASSERT_TRUE(test::FireTimer(page.Timer(1)));
    EXPECT_EQ(page.ticks, (std::vector<int>{1, 1}));
}

TEST(PropertyPageTest, ModifiedFlagEnablesApplyOfItsSheet) {
    PropertySheet sheet("Sheet");
    auto* page = new RefreshPage;
    sheet.AddPage(page);
    sheet.Create();
    page->SetModified();
    EXPECT_TRUE(sheet.GetButton(PropertySheet::Button::Apply)->isEnabled());
    page->SetModified(false);
    EXPECT_FALSE(sheet.GetButton(PropertySheet::Button::Apply)->isEnabled());
}

}  // namespace
}  // namespace kv::ui
