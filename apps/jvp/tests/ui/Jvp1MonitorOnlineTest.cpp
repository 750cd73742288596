// Orlent JVP's sheet with the program's pages on the simulated JVP (real server, fast clock,
// offscreen), with the controller option off, on, and the controller switched on: the Monitor
// starts, adds the other pages, shows the device's mode, identity and live values, and pictures of
// it for people to look at.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>

#include "Jvp1LineFixture.h"
#include "Jvp1ProgramSheet.h"
#include "Screenshots.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "monitor/Jvp1MonitorModel.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "ui/HorizontalScale.h"

namespace kv::jvp::jvp1_monitor_online_test {
namespace {

// The Monitor's start and its ticks run on the page's own timer.
constexpr int kWaitMs = 20000;
constexpr std::uint8_t kControllerOnBit = 0x20;  // ConfigFlags1
constexpr std::size_t kSignalMarker = 3;         // the scale's marker of the signal's setpoint
// Both the signal (60 %) and the controller's output (12.5 %) lie above this.
constexpr double kMarkerAtRest = 1.0;

struct OnlineCase {
    const char* name;
    bool option;        // CtrlEnable: the controller option
    bool controllerOn;  // ConfigFlags1 bit 5: the controller drives the valve
    int pages;
};

class Jvp1MonitorOnlineTest : public test::Jvp1LineWith<OnlineCase> {
protected:
    void SetUp() override { ResetJvp1(); }
    void TearDown() override { ResetJvp1(); }

    // The program's sheet on the line, as the program runs it, until `body` returns.
    void RunSheet(const std::function<void(kv::appkit::MainSheet&, Jvp1Pages&)>& body) {
        RunStartup([&] { test::RunJvp1ProgramSheet({860, 700}, false, body); });
    }
    static QString Field(QWidget& page, const char* name) {
        auto* edit = page.findChild<QLineEdit*>(QString::fromUtf8(name));
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }
};

// Without the option the sheet has its seven pages; the option adds Controller Config; the
// controller switched on adds the Controller and Controller Settings pages and its output takes
// the signal's place.
TEST_P(Jvp1MonitorOnlineTest, TheMonitorShowsTheLiveDevice) {
    const OnlineCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.controller = c.option;
    options.signalMa = 13.6F;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    if (c.controllerOn) {
        Device([](kv::hartsim::JvpModel& model) {
            model.Table().SetNumber("ConfigFlags1",
                                    model.Table().Number("ConfigFlags1") | kControllerOnBit);
        });
    }
    RunSheet([&](kv::appkit::MainSheet& sheet, Jvp1Pages& pages) {
        auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Page(Jvp1Page::Monitor));
        ASSERT_NE(monitor, nullptr);
        // The signal's marker leaves 0 with the first display (with the controller on, a
        // display later: it shows the setpoint the display before computed).
        const kv::ui::HorizontalScale& scale = *monitor->Scale();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return sheet.StatusText()->text() == QStringLiteral("Normal") &&
                       !Field(*monitor, "position").trimmed().isEmpty() &&
                       scale.Markers().size() > kSignalMarker &&
                       scale.Markers()[kSignalMarker].enabled &&
                       scale.Markers()[kSignalMarker].value > kMarkerAtRest;
            },
            kWaitMs))
            << sheet.StatusText()->text().toStdString();
        EXPECT_FALSE(Field(*monitor, "pressure").trimmed().isEmpty());
        EXPECT_EQ(monitor->DisplayedMode(), kModeOperating);
        // The simulated device's tag.
        EXPECT_EQ(Field(*monitor, "tag").trimmed(), QStringLiteral("JVP"));
        EXPECT_EQ(Field(*monitor, "signalMa").isEmpty(), c.controllerOn);
        if (!c.controllerOn) {
            EXPECT_EQ(Field(*monitor, "signalMa"), QStringLiteral("13.60"));
        }
        EXPECT_EQ(sheet.GetPageCount(), c.pages);
        EXPECT_FALSE(monitor->Scale()->PointersDraggable());
        EXPECT_TRUE(sheet.windowTitle().contains(QStringLiteral("JVP")));
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/jvp-monitor-online-") +
                              QString::fromUtf8(c.name) + QStringLiteral(".png")));
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

const OnlineCase kOnlineCases[] = {
    {"ControllerOptionOff", false, false, 7},
    {"ControllerOptionOn", true, false, 8},
    {"ControllerSwitchedOn", true, true, 10},
};

INSTANTIATE_TEST_SUITE_P(Controller, Jvp1MonitorOnlineTest, ::testing::ValuesIn(kOnlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::jvp1_monitor_online_test
