/*
 * Checks the fault status page against a simulated device on a line: when it polls with command
 * 136, and which rows, headers and lamps it shows for the faults reported. Each test opens a
 * two-page sheet with the other page in front, so polling starts only when the test activates the
 * status page. Timing is read from the recorded wire traffic, while display checks wait in the
 * event loop until the widgets have caught up.
 */
#include "faults/CQ2Faults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "JvpLineFixture.h"
#include "Screenshots.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertySheet.h"

namespace kv::jvp4000::status_page_test {
namespace {

using namespace std::chrono_literals;

// The limit for a single wait in real time. The spans given to LetTimePass are measured on the
// fixture's clock instead.
constexpr int kStatusWaitMs = 30000;
constexpr int kOtherPage = 0;
constexpr int kStatusPageIndex = 1;

class StatusPageTest : public test::JvpLineTest {
protected:
    // Assertions in a helper return from the helper alone, so tests wrap this call in
    // ASSERT_NO_FATAL_FAILURE. The pages are added in the order the index constants expect:
    // Monitor at 0, status at 1.
    void Open() {
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        m_sheet = std::make_unique<kv::ui::PropertySheet>(QStringLiteral("Orlent JVp4000"));
        m_sheet->AddPage(new kv::ui::PropertyPage(QStringLiteral("Monitor")));
        m_page = new CQ2Faults;
        m_sheet->AddPage(m_page);
        m_sheet->resize(720, 520);
        m_sheet->show();
        m_sheet->Create();
    }
    // The sheet and its page are destroyed before the base fixture takes down the line they use.
    void TearDown() override {
        m_sheet.reset();
        test::JvpLineTest::TearDown();
    }
    // Finds a child of the status page by type and object name, and gives null if none fits both.
    template <class T>
    T* Child(const QString& name) {
        return m_page->findChild<T*>(name);
    }
    // Waits until the fast clock passed `span` from now.
    void LetTimePass(std::chrono::milliseconds span) {
        const kv::platform::TimePoint until = m_clock.Now() + span;
        // qWaitFor keeps handling events while it waits, so the page's timers go on firing during
        // the span.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_clock.Now() >= until; }, kStatusWaitMs));
    }
    // Every 136 that reached the line: the fixture's TimesOf takes a request equal to the one
    // before as the server's retry, and every poll sends the same frame. This test injects no
    // fault, so there are no retries.
    std::vector<kv::platform::TimePoint> PollTimes() {
        // The lock covers both lists, whose entries belong together by index. Callers get a copy
        // and hold no lock afterwards.
        std::lock_guard guard(m_wireMutex);
        std::vector<kv::platform::TimePoint> times;
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (m_wire[i].command == 136) {
                times.push_back(m_wireTimes[i]);
            }
        }
        return times;
    }
    // The count is a total since the wire was last cleared, not a number of further polls; to wait
    // for one more, pass the current size plus one.
    bool WaitForPolls(std::size_t count) {
        return QTest::qWaitFor([&] { return PollTimes().size() >= count; }, kStatusWaitMs);
    }
    int ShownRows() {
        int shown = 0;
        for (int n = 0; n < kFaultRows; ++n) {
            // isVisible is also false while a parent is hidden, so rows count as shown only when
            // their page is in front.
            shown += Child<QLabel>(QStringLiteral("faultName%1").arg(n))->isVisible() ? 1 : 0;
        }
        return shown;
    }
    bool HeaderShown(int h) {
        return Child<QLabel>(QStringLiteral("faultHeader%1").arg(h))->isVisible();
    }
    void Shot(const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("jvp4000"));
        QDir().mkpath(folder);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0).save(folder + QStringLiteral("/") + name));
    }

    std::unique_ptr<kv::ui::PropertySheet> m_sheet;
    CQ2Faults* m_page = nullptr;
};

TEST_F(StatusPageTest, Command136RunsEvery3000MsOnlyWhileThePageIsActive) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClearWire();
    // Long enough for two polls at 3000 ms, so a timer running too early would be caught.
    LetTimePass(7000ms);
    EXPECT_TRUE(PollTimes().empty()) << "no poll before the page is shown";

    ASSERT_TRUE(m_sheet->SetActivePage(kStatusPageIndex));
    ASSERT_TRUE(WaitForPolls(3));
    const auto times = PollTimes();
    // Three polls give two intervals. The upper bound is looser than the lower one, since a poll
    // may come late but should hardly come early.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 2900ms) << i;
        EXPECT_LE(times[i] - times[i - 1], 4500ms) << i;
    }

    ASSERT_TRUE(m_sheet->SetActivePage(kOtherPage));
    // A pass that had already begun may still finish.
    LetTimePass(500ms);
    const std::size_t pausedAt = PollTimes().size();
    LetTimePass(7000ms);
    EXPECT_EQ(PollTimes().size(), pausedAt) << "the poll pauses while the page is not active";

    ASSERT_TRUE(m_sheet->SetActivePage(kStatusPageIndex));
    EXPECT_TRUE(WaitForPolls(pausedAt + 1));
}

TEST_F(StatusPageTest, NoFaultShowsNoErrorAndNoLamps) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(m_sheet->SetActivePage(kStatusPageIndex));
    ASSERT_TRUE(WaitForPolls(1));
    // A poll on the wire comes before its answer on the screen, so the header needs its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeaderShown(3); }, kStatusWaitMs));
    EXPECT_EQ(Child<QLabel>(QStringLiteral("faultHeader3"))->text(), QStringLiteral("No Error"));
    EXPECT_EQ(ShownRows(), 0);
    for (int h : {0, 1, 2, 4, 5}) {
        EXPECT_FALSE(HeaderShown(h)) << h;
    }
    Shot("jvp4000-status-no-error.png");
}

TEST_F(StatusPageTest, ThirteenActiveFaultsFillColumnOneAndOneRowOfColumnTwo) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Fourteen bits are raised and the unnamed one drops out, leaving 13 rows: 12 in the first
    // column, and row index 12 alone at the top of the second. This happens before the page is
    // activated, so its first poll already finds the faults.
    for (std::size_t bit : {0U, 1U, 2U, 3U, 4U, 5U, 6U, 7U, 8U, 9U, 10U, 13U, 15U, 16U}) {
        m_jvp->RaiseFault(bit);
    }
    ASSERT_TRUE(m_sheet->SetActivePage(kStatusPageIndex));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownRows() == 13; }, kStatusWaitMs))
        << ShownRows() << " rows (bit 15 has no name and never shows)";
    for (int h : {0, 1, 3, 4}) {
        EXPECT_TRUE(HeaderShown(h)) << h;
    }
    EXPECT_FALSE(HeaderShown(2));
    EXPECT_FALSE(HeaderShown(5));
    EXPECT_EQ(Child<QLabel>(QStringLiteral("faultHeader3"))->text(), QStringLiteral("H"));
    EXPECT_EQ(Child<QLabel>(QStringLiteral("faultName12"))->text(),
              QStringLiteral("Bias Out Of Range"));
    auto* reset = Child<kv::ui::IndicatorLamp>(QStringLiteral("faultCurrent0"));
    EXPECT_TRUE(reset->IsLit());
    EXPECT_EQ(reset->LitColor(), QColor(0, 0, 255)) << "Reset is class 3: blue";
    Shot("jvp4000-status-active.png");

    // Clear All: the device clears current and history; the next poll shows No Error.
    Child<QPushButton>(QStringLiteral("clearAllFaults"))->click();
    // Checked without a wait, so the command must be on the wire when the click returns, sent
    // exactly once with first byte 1.
    EXPECT_EQ(FirstBytesOf(138), std::vector<int>{1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownRows() == 0; }, kStatusWaitMs));
    EXPECT_TRUE(m_notifier.Boxes().empty());

    m_page->Tabs()->setCurrentIndex(6);
    // The faults were just cleared, so these rows must come from the tab's own list of names and
    // not from active faults.
    EXPECT_EQ(ShownRows(), 6) << "Electronics names six faults";
    Shot("jvp4000-status-electronics.png");
}

}  // namespace
}  // namespace kv::jvp4000::status_page_test
