// Orlent JVP's Controller Config and Controller Settings pages in the program's sheet on the
// simulated JVP with its controller switched on (real server, fast clock, offscreen): both pages
// show the device's values, with pictures for people to look at; switching the controller off
// and on again in Configure mode takes the Controller and Controller Settings pages away and
// brings them back.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>

#include "Jvp1LineFixture.h"
#include "Jvp1ProgramSheet.h"
#include "Screenshots.h"
#include "controller/Jvp1ControllerConfigModel.h"
#include "controller/Jvp1ControllerSettingsModel.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "monitor/Jvp1MonitorModel.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_controller_pages_test {
namespace {

// Drives the program's sheet on the simulated line and checks values in both directions: what the
// pages show against the device model's table, and what Apply writes back into that table. Each
// test hands RunSheet a body that gets the sheet and its pages, and looks at m_notifier afterwards
// to see which boxes came up. Inside the body a page is activated, pending events are run, and
// only then are its controls looked up by object name. Answers to questions have to be queued
// before the call that asks them, because the question is answered inside that call.
constexpr int kPagesWithController = 10;
// Two pages fewer, not three: Controller Config stays in the sheet, and its check box is what
// switches the controller on again.
constexpr int kPagesWithoutController = 8;

class Jvp1ControllerPagesTest : public test::Jvp1Line {
protected:
    // The program's state is reached through the global Jvp1(), so it is reset on both sides of a
    // test; otherwise a mode or derived value from one test could reach the next.
    void SetUp() override { ResetJvp1(); }
    void TearDown() override { ResetJvp1(); }

    // The program's sheet on the controller's line, once the Monitor shows the device.
    void RunSheet(const std::function<void(kv::appkit::MainSheet&, Jvp1Pages&)>& body) {
        // A fatal failure while the line starts returns from here, so body is never called without
        // a device. The PCount of 7 set here is what the period field is later checked against.
        ASSERT_NO_FATAL_FAILURE(StartControllerLine(
            [](kv::hartsim::JvpModel& model) { model.Table().SetNumber("PCount", 7); }));
        RunStartup([&] {
            // The user level is set before the sheet is built and shown, so the pages come up with
            // it already in force.
            Jvp1().launch.userLevel = 4;
            test::RunJvp1ProgramSheet({1100, 640}, true, body);
        });
    }
    static QString Field(QWidget& page, const char* name) {
        auto* edit = page.findChild<QLineEdit*>(QString::fromUtf8(name));
        // A missing field gives a text that no expected value equals, so the comparison fails with
        // a readable message instead of dereferencing null.
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }
    static void Shot(QWidget& sheet, const char* name) {
        // Only the saving is checked; the picture is not compared with a reference.
        EXPECT_TRUE(
            kv::ui::test::Render(sheet, 1.0)
                .save(kv::ui::test::ShotsDir() + QStringLiteral("/") + QString::fromUtf8(name)));
    }
    // The page's Tools menu: its items' command numbers, separators as 0.
    static std::vector<int> MenuCommands(Jvp1Pages& pages, Jvp1Page page) {
        QMenu menu;
        pages.BuildToolsMenu(pages.Page(page), menu);
        std::vector<int> commands;
        for (QAction* action : menu.actions()) {
            // An item's number is the tail of its object name: "command32900" without its first 7
            // characters gives 32900. A name without a number would also give 0 and so look like a
            // separator in the list.
            commands.push_back(
                action->isSeparator()
                    ? 0
                    : action->objectName().mid(QStringLiteral("command").size()).toInt());
        }
        return commands;
    }
    std::int16_t DeviceInt16(const char* name) {
        // The table hands out unsigned numbers, so the cast brings back the sign of a 16-bit
        // value: 0xFFFF becomes -1, as the page's text would show it.
        return static_cast<std::int16_t>(m_model->Table().Number(name));
    }
};

TEST_F(Jvp1ControllerPagesTest, BothPagesShowTheDevicesController) {
    RunSheet([&](kv::appkit::MainSheet& sheet, Jvp1Pages& pages) {
        EXPECT_EQ(sheet.GetPageCount(), kPagesWithController);
        pages.ActivatePage(Jvp1Page::ControllerConfig);
        QCoreApplication::processEvents();
        QWidget& config = *pages.Page(Jvp1Page::ControllerConfig);
        // The period counts in steps of 0.05, so the PCount of 7 set in RunSheet reads 7 x 0.05 =
        // 0.35.
        EXPECT_EQ(Field(config, "controllerPeriod"), QStringLiteral("0.35"));
        EXPECT_EQ(Field(config, "identity0").trimmed(), QStringLiteral("JVP"));
        EXPECT_FALSE(config.findChild<QLineEdit*>(QStringLiteral("controllerPeriod"))->isEnabled())
            << "editing only in Configure mode";
        Shot(sheet, "jvp-controller-config-online.png");

        pages.ActivatePage(Jvp1Page::ControllerSettings);
        QCoreApplication::processEvents();
        QWidget& settings = *pages.Page(Jvp1Page::ControllerSettings);
        // The expected gains are read from the model instead of being written here, so the check
        // holds whatever tuning the simulated device starts with.
        EXPECT_EQ(Field(settings, "proportionalGain"), QString::number(DeviceInt16("KP")));
        EXPECT_EQ(Field(settings, "derivativeGain"), QString::number(DeviceInt16("KD")));
        EXPECT_TRUE(settings.findChild<QLineEdit*>(QStringLiteral("proportionalGain"))->isEnabled())
            << "the tuning is edited while the controller runs";
        EXPECT_NE(Jvp1().derived.g_PvDecimals, 0);
        Shot(sheet, "jvp-controller-settings-online.png");

        // Report Setup, Report, Detach Trend and each page's own Help command.
        EXPECT_EQ(MenuCommands(pages, Jvp1Page::ControllerConfig),
                  (std::vector<int>{32900, 32780, 0, 32824, kCmdControllerConfigHelp}));
        EXPECT_EQ(MenuCommands(pages, Jvp1Page::ControllerSettings),
                  (std::vector<int>{32900, 32780, 0, 32824, kCmdControllerSettingsHelp}));
    });
    // The message is evaluated only when the check fails, and then there is at least one box, so
    // front() has an element.
    EXPECT_TRUE(m_notifier.Boxes().empty()) << BoxTexts().front();
}

TEST_F(Jvp1ControllerPagesTest, TheControllerSwitchInConfigureModeTakesThePagesAndBringsThem) {
    RunSheet([&](kv::appkit::MainSheet& sheet, Jvp1Pages& pages) {
        MonitorHooks& monitor = *pages.Hooks().monitor;
        auto* config = pages.Page(Jvp1Page::ControllerConfig);
        // A fatal assertion inside this lambda leaves only the lambda, which is why both calls are
        // wrapped in ASSERT_NO_FATAL_FAILURE. It has to return void for the ASSERT macros to
        // compile.
        const auto switchController = [&](bool on) {
            // The first call starts in Normal mode and has to answer its question on the way to
            // Manual; a call that starts from another mode must not queue that answer, or it would
            // be left for a later question.
            if (*BoundBytes("Mode") == kModeOperating) {
                m_notifier.QueueAnswer(IDOK);  // leave Normal mode
                ASSERT_EQ(monitor.OnSetManualMode(), 1);
            }
            monitor.OnSetConfigureMode();
            ASSERT_EQ(*BoundBytes("Mode"), kModeConfigure);
            pages.ActivatePage(Jvp1Page::ControllerConfig);
            QCoreApplication::processEvents();
            auto* box = config->findChild<QCheckBox*>(QStringLiteral("controllerOnCheck"));
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->isEnabled());
            // The box must show the opposite state first, since click() toggles: only then does
            // the click lead to the wanted state.
            ASSERT_NE(box->isChecked(), on);
            box->click();
            m_notifier.QueueAnswer(IDYES);  // write the changes on leaving Configure mode
            ASSERT_EQ(monitor.OnSetManualMode(), 1);
        };
        ASSERT_NO_FATAL_FAILURE(switchController(false));
        EXPECT_EQ(sheet.GetPageCount(), kPagesWithoutController);
        // The flag is read from the device's own table, so this shows that the change was written
        // and not just displayed.
        EXPECT_EQ(m_model->Table().Number("ConfigFlags1") & test::kControllerOnBit, 0U);
        // A negative index means that the page is not in the sheet, although pages.Page can still
        // be asked for it.
        EXPECT_LT(sheet.GetPageIndex(pages.Page(Jvp1Page::ControllerSettings)), 0);
        EXPECT_GE(sheet.GetPageIndex(config), 0) << "the option keeps Controller Config";
        ASSERT_NO_FATAL_FAILURE(switchController(true));
        EXPECT_EQ(sheet.GetPageCount(), kPagesWithController);
        EXPECT_NE(m_model->Table().Number("ConfigFlags1") & test::kControllerOnBit, 0U);
    });
    EXPECT_EQ(m_notifier.Unexpected(), 0) << BoxTexts().back();
}

// What the user sets on the Controller Config page in Configure mode reaches the device with
// the page's Apply.
TEST_F(Jvp1ControllerPagesTest, TheConfigPagesControlsGoToTheDeviceWithApply) {
    RunSheet([&](kv::appkit::MainSheet&, Jvp1Pages& pages) {
        MonitorHooks& monitor = *pages.Hooks().monitor;
        m_notifier.QueueAnswer(IDOK);  // leave Normal mode
        ASSERT_EQ(monitor.OnSetManualMode(), 1);
        monitor.OnSetConfigureMode();
        // Checked before any control is touched, because the period field is disabled outside
        // Configure mode.
        ASSERT_EQ(*BoundBytes("Mode"), kModeConfigure);
        pages.ActivatePage(Jvp1Page::ControllerConfig);
        QCoreApplication::processEvents();
        QWidget& page = *pages.Page(Jvp1Page::ControllerConfig);
        page.findChild<QLineEdit*>(QStringLiteral("controllerPeriod"))
            ->setText(QStringLiteral("0.55"));
        page.findChild<QRadioButton*>(QStringLiteral("action0"))->click();   // direct
        page.findChild<QRadioButton*>(QStringLiteral("startup2"))->click();  // last mode
        // Both lists get the same unit, so PVUnits and SPUnits must both end up as 12 below. If
        // findText did not find "kPa" it would return -1, which clears the selection, and those
        // checks would fail.
        for (const char* list : {"pvUnits", "spUnits"}) {
            auto* units = page.findChild<QComboBox*>(QString::fromUtf8(list));
            units->setCurrentIndex(units->findText(QStringLiteral("kPa")));
        }
        auto* apply = page.findChild<QPushButton*>(QStringLiteral("applyButton"));
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
        // The reverse of the display: 0.55 / 0.05 = 11 steps.
        EXPECT_EQ(m_model->Table().Number("PCount"), 11U);
        EXPECT_EQ(m_model->Table().Number("PVUnits"), 12U);
        EXPECT_EQ(m_model->Table().Number("SPUnits"), 12U);
        const std::uint32_t flags4 = m_model->Table().Number("ConfigFlags4");
        // The mask 0x78 covers bits 3 to 6, which must hold exactly 0x20, so bit 5 is set and the
        // other three are clear after the two radio buttons. Bits outside the mask are not judged.
        EXPECT_EQ(flags4 & 0x78U, 0x20U) << flags4;
        // With everything written, the page has no pending change and the button goes back to
        // disabled.
        EXPECT_FALSE(apply->isEnabled());
    });
    EXPECT_EQ(m_notifier.Unexpected(), 0) << BoxTexts().back();
}

// The tuning set on the Controller Settings page while the controller runs reaches the device
// with Apply Settings.
TEST_F(Jvp1ControllerPagesTest, TheSettingsPagesControlsGoToTheDeviceWithApplySettings) {
    RunSheet([&](kv::appkit::MainSheet&, Jvp1Pages& pages) {
        pages.ActivatePage(Jvp1Page::ControllerSettings);
        QCoreApplication::processEvents();
        QWidget& page = *pages.Page(Jvp1Page::ControllerSettings);
        const std::pair<const char*, const char*> entries[] = {{"proportionalGain", "250"},
                                                               {"derivativeGain", "9"},
                                                               {"rateLimit", "20"},
                                                               {"highAlarm", "90.5"}};
        for (const auto& [name, text] : entries) {
            // setText emits textChanged but not textEdited, so a page that listened only for
            // textEdited would leave Apply Settings disabled here.
            page.findChild<QLineEdit*>(QString::fromUtf8(name))->setText(QString::fromUtf8(text));
        }
        page.findChild<QRadioButton*>(QStringLiteral("derivativeSource1"))->click();
        page.findChild<QRadioButton*>(QStringLiteral("alarmType1"))->click();
        page.findChild<QCheckBox*>(QStringLiteral("freezeCheck"))->click();
        auto* apply = page.findChild<QPushButton*>(QStringLiteral("applySettingsButton"));
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
        EXPECT_EQ(DeviceInt16("KP"), 250);
        EXPECT_EQ(DeviceInt16("KD"), 9);
        // 90.5 has an exact binary form, so the float can be compared for equality without a
        // tolerance.
        EXPECT_EQ(m_model->Table().Float("HighAlarm"), 90.5F);
        // The three clicks above must together leave bits 1, 2 and 3 set; 0x0E is 2 + 4 + 8.
        EXPECT_EQ(m_model->Table().Number("CtrlFlags") & 0x0EU, 0x0EU);
        // Only the sign is checked here, not a number worked out from the entered 20.
        EXPECT_GT(DeviceInt16("OutRateLimit"), 0);
        EXPECT_FALSE(apply->isEnabled());
    });
    EXPECT_TRUE(m_notifier.Boxes().empty()) << BoxTexts().front();
}

// The simulated JVP's own tuning passes the page's checks: with one entry changed, Apply Settings
// writes the device's other values back as they were, without a box.
TEST_F(Jvp1ControllerPagesTest, ApplySettingsOfTheDevicesOwnValuesIsTaken) {
    RunSheet([&](kv::appkit::MainSheet&, Jvp1Pages& pages) {
        pages.ActivatePage(Jvp1Page::ControllerSettings);
        QCoreApplication::processEvents();
        QWidget& page = *pages.Page(Jvp1Page::ControllerSettings);
        // The values are taken before the write, so the comparisons after Apply Settings show that
        // a pass through the page's text fields and back changed none of them.
        const std::int16_t kp = DeviceInt16("KP");
        const std::int16_t ti = DeviceInt16("TI");
        const std::int16_t kd = DeviceInt16("KD");
        const std::int16_t rate = Jvp1().derived.g_OutputRateLimit;
        EXPECT_EQ(Field(page, "derivativeGain"), QString::number(kd));
        auto* apply = page.findChild<QPushButton*>(QStringLiteral("applySettingsButton"));
        EXPECT_FALSE(apply->isEnabled()) << "the loaded page is unchanged";
        // One changed entry is needed because the button is disabled on an unchanged page, and
        // without a write there would be nothing to compare.
        page.findChild<QLineEdit*>(QStringLiteral("highAlarm"))->setText(QStringLiteral("90"));
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
        EXPECT_EQ(m_model->Table().Float("HighAlarm"), 90.0F);
        EXPECT_EQ(DeviceInt16("KP"), kp);
        EXPECT_EQ(DeviceInt16("TI"), ti);
        EXPECT_EQ(DeviceInt16("KD"), kd);
        EXPECT_EQ(Jvp1().derived.g_OutputRateLimit, rate);
        EXPECT_GT(rate, 0);
        EXPECT_FALSE(apply->isEnabled()) << "taken";
    });
    EXPECT_TRUE(m_notifier.Boxes().empty()) << BoxTexts().front();
}

}  // namespace
}  // namespace kv::jvp::jvp1_controller_pages_test
