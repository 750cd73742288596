// Orlent JVP's Calibrate page in the program's sheet on the simulated JVP in Calibrate mode (real
// server, fast clock, offscreen): the sheet opens it editable with the device's values, an edit
// enables Apply and Apply's button writes it, the controller's rows follow the controller, the
// Tools menu, and pictures of the page for people to look at.

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "Jvp1LineFixture.h"
#include "Screenshots.h"
#include "calibrate/Jvp1CalibratePage.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_calibrate_page_test {
namespace {

// Opens the program's sheet on a simulated device and works the Calibrate page through its
// widgets. RunSheet builds pages and sheet, waits until the page is active and editing, runs the
// test's body and then stops the Monitor's poll timer. The one test runs with the controller off
// and on: it checks the values shown, waits for the polled signal, edits P, builds the menu and
// applies the edit. The wait time is an upper limit, since a wait ends as soon as its condition
// holds.
constexpr int kWaitMs = 20000;
constexpr std::uint8_t kControllerOnBit = 0x20;  // ConfigFlags1

struct PageCase {
    const char* name;
    bool controllerOn;
};

class Jvp1CalibratePageTest : public test::Jvp1LineWith<PageCase> {
protected:
    // Reset on both sides of each case, so that neither starts from values the other left behind.
    void SetUp() override { ResetJvp1(); }
    void TearDown() override { ResetJvp1(); }

    void RunSheet(const std::function<void(kv::appkit::MainSheet&, Jvp1CalibratePage&)>& body) {
        RunStartup([&] {
            // Declared before the sheet and therefore destroyed after it, so the pages object
            // outlives the sheet built from it.
            Jvp1Pages pages;
            InstallJvp1MonitorPage(pages);
            InstallJvp1Pages(pages);
            const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp1Sheet(pages);
            // A failed ASSERT leaves only this lambda: the body is then skipped, and RunStartup
            // still returns in the normal way.
            ASSERT_NE(sheet, nullptr);
            sheet->resize(900, 640);
            sheet->Create();
            sheet->show();
            auto* page = dynamic_cast<Jvp1CalibratePage*>(pages.Page(Jvp1Page::Calibrate));
            ASSERT_NE(page, nullptr);
            // qWaitFor keeps processing events, which lets the timers and the opening of the page
            // go on while the test waits.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return sheet->GetActivePage() == page && page->Model().Editing(); },
                kWaitMs));
            body(*sheet, *page);
            // Stopped before the sheet goes out of scope, so the timer starts no further poll
            // while it is being taken down.
            if (auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Page(Jvp1Page::Monitor))) {
                monitor->Model().StopPollTimer();
            }
        });
    }
    template <class W>
    static W* Child(QWidget& page, const char* name) {
        // Searches by object name, so the names in the test must match those the page gives its
        // widgets.
        return page.findChild<W*>(QString::fromUtf8(name));
    }
};

TEST_P(Jvp1CalibratePageTest, TheSheetOpensThePageInCalibrateMode) {
    const PageCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = 6;
    options.signalMa = 8.25F;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    if (c.controllerOn) {
        Device([](kv::hartsim::JvpModel& model) {
            // The OR keeps the other flags of the byte. It is done before RunSheet, so the program
            // finds the controller on from its start.
            model.Table().SetNumber("ConfigFlags1",
                                    model.Table().Number("ConfigFlags1") | kControllerOnBit);
        });
    }
    RunSheet([&](kv::appkit::MainSheet& sheet, Jvp1CalibratePage& page) {
        EXPECT_EQ(Child<QLineEdit>(page, "highSignal")->text(), QStringLiteral("20.00"));
        EXPECT_EQ(Child<QLineEdit>(page, "tag")->text().trimmed(), QStringLiteral("JVP"));
        EXPECT_TRUE(Child<QLineEdit>(page, "p")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(page, "calibSignalButton")->isEnabled());
        // The second signal's button and the scaling group come with the controller, while the low
        // signal end is shown only without it.
        EXPECT_EQ(Child<QPushButton>(page, "calibSecondSignalButton")->isEnabled(), c.controllerOn);
        EXPECT_EQ(Child<QGroupBox>(page, "controllerScaling")->isVisible(), c.controllerOn);
        EXPECT_EQ(Child<QLabel>(page, "lowSignalEnd")->isVisible(), !c.controllerOn);
        // Timer 3 shows the signal the Monitor's poll read.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Child<QLineEdit>(page, "primaryInputSignal")->text().trimmed() ==
                       QStringLiteral("8.25");
            },
            kWaitMs));
        QPushButton* apply = Child<QPushButton>(page, "applyButton");
        EXPECT_FALSE(apply->isEnabled());
        Child<QLineEdit>(page, "p")->setText(QStringLiteral("2600"));
        EXPECT_TRUE(apply->isEnabled());

        QMenu menu;
        page.BuildToolsMenu(menu);
        QStringList items;
        for (QAction* action : menu.actions()) {
            // Separators become "-", so one string checks the items, their order and their
            // grouping.
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(),
                  "Run Find Stops|Manual Find Stops|-|Run Auto Tune|-|Full Open|Full Closed|-|"
                  "Reset to Factory|-|Report Setup|Report|-|Detach Trend|Help");

        // Taken before Apply is clicked, so the picture shows the edited P and the enabled button.
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/jvp-calibrate-online-") +
                              QString::fromUtf8(c.name) + QStringLiteral(".png")));
        apply->click();
        EXPECT_FALSE(apply->isEnabled());
        // Reads the device's own table and not the page, which proves that the value arrived
        // there. There is no wait after the click, so the write must be finished when click()
        // returns.
        EXPECT_EQ(static_cast<std::int16_t>(m_model->Table().Number("P")), 2600);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The names also go into the picture files, so two equal names would overwrite one picture.
const PageCase kPageCases[] = {
    {"ControllerOff", false},
    {"ControllerOn", true},
};

INSTANTIATE_TEST_SUITE_P(Controller, Jvp1CalibratePageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::jvp1_calibrate_page_test
