// Orlent JVP's Controller page in the program's sheet on the simulated JVP with its controller
// on (real server, fast clock, offscreen): the Monitor's polling fills it with the simulated
// process, Set Remote from manual mode goes to the device and the Monitor then puts the device
// into normal mode; pictures of it for people to look at.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "Jvp1LineFixture.h"
#include "Screenshots.h"
#include "controller/Jvp1ControllerPage.h"
#include "dialogs/CInputValueDlg.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "ui/HorizontalScale.h"
#include "ui/ScriptedModalRunner.h"
#include "ui/VerticalScale.h"

namespace kv::jvp::jvp1_controller_page_ui_test {
namespace {

constexpr int kWaitMs = 20000;
constexpr std::uint8_t kControllerOnBit = 0x20;  // ConfigFlags1
constexpr int kCmdWriteLocalRemote = 178;
constexpr int kCmdSetNormalMode = 153;

struct PageCase {
    const char* name;
    std::uint8_t mode;      // the device's at start
    std::uint8_t ctrlMode;  // CtrlMode
    int level;
    const char* modeText;
    const char* pv;  // shown once the process settled
    bool simulate;   // the Simulate button is there
};

const PageCase kPageCases[] = {
    {"LocalSimulatedPv", 3, 0x03, 8, "Local", "70", true},
    {"Manual", 4, 0x02, 9, "Manual", "25", false},
};

class Jvp1ControllerSheetTest : public test::Jvp1LineOn<> {
protected:
    void SetUp() override { ResetJvp1(); }
    void TearDown() override { ResetJvp1(); }

    void StartController(std::uint8_t mode, std::uint8_t ctrlMode) {
        kv::hartsim::JvpOptions options;
        options.mode = mode;
        options.xmtrSignalMa = 8.0F;  // the measured PV: 25 %
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        Device([ctrlMode](kv::hartsim::JvpModel& model) {
            auto& table = model.Table();
            table.SetNumber("ConfigFlags1", table.Number("ConfigFlags1") | kControllerOnBit);
            table.SetNumber("CtrlMode", ctrlMode);
            table.SetFloat("LocalSP", 70.0F);
        });
    }

    // The program's sheet on the line at access level `level`, as the program runs it, with the
    // Controller page active, until `body` returns.
    void RunSheet(int level,
                  const std::function<void(kv::appkit::MainSheet&, Jvp1ControllerPage&)>& body) {
        RunStartup(
            [&] {
                Jvp1().launch.userLevel = level;
                Jvp1Pages pages;
                InstallJvp1MonitorPage(pages);
                InstallJvp1Pages(pages);
                const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp1Sheet(pages);
                ASSERT_NE(sheet, nullptr);
                sheet->resize(900, 720);
                sheet->Create();
                sheet->show();
                auto* page = dynamic_cast<Jvp1ControllerPage*>(pages.Page(Jvp1Page::Controller));
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->GetPageCount() == 10; }, kWaitMs));
                pages.ActivatePage(Jvp1Page::Controller);
                ASSERT_TRUE(page->HasWindow());
                body(*sheet, *page);
                if (auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Page(Jvp1Page::Monitor))) {
                    monitor->Model().StopPollTimer();
                }
            },
            "-p000701200P");
    }

    static QString Field(QWidget& page, const char* name) {
        auto* edit = page.findChild<QLineEdit*>(QString::fromUtf8(name));
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }
    void Shot(QWidget& sheet, const std::string& name) {
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0)
                        .save(kv::ui::test::ShotsDir() + QStringLiteral("/jvp-controller-") +
                              QString::fromStdString(name) + QStringLiteral(".png")));
    }
};

class Jvp1ControllerPageUiTest : public Jvp1ControllerSheetTest,
                                 public ::testing::WithParamInterface<PageCase> {};

// The Monitor's polling fills the page with the simulated process: the PV settles at the local
// setpoint with the simulated PV, or shows the measured second input in manual mode.
TEST_P(Jvp1ControllerPageUiTest, TheMonitorsPollingFillsThePage) {
    const PageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartController(c.mode, c.ctrlMode));
    RunSheet(c.level, [&](kv::appkit::MainSheet& sheet, Jvp1ControllerPage& page) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Field(page, "processVariable") == QString::fromLatin1(c.pv); }, kWaitMs))
            << Field(page, "processVariable").toStdString();
        EXPECT_EQ(Field(page, "mode"), QString::fromLatin1(c.modeText));
        EXPECT_EQ(Field(page, "identity0").trimmed(), QStringLiteral("JVP"));
        EXPECT_FALSE(Field(page, "outputPercent").isEmpty());
        EXPECT_EQ(page.Scale()->PointersDraggable(), c.mode == 3 && (c.ctrlMode & 0x02) != 0);
        EXPECT_EQ(page.OutputBar()->PointersDraggable(), c.mode == 4);
        auto* simulate = page.findChild<QWidget*>(QStringLiteral("simulate"));
        ASSERT_NE(simulate, nullptr);
        EXPECT_EQ(simulate->isVisible(), c.simulate);
        Shot(sheet, c.name);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(States, Jvp1ControllerPageUiTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Set Remote in manual mode: 178 goes to the device, then the posted Set Normal Mode runs on the
// Monitor, which brings the device into normal mode with its controller on the remote setpoint.
TEST_F(Jvp1ControllerSheetTest, SetRemoteThenTheMonitorSetsNormalMode) {
    ASSERT_NO_FATAL_FAILURE(StartController(4, 0x03));
    RunSheet(9, [&](kv::appkit::MainSheet& sheet, Jvp1ControllerPage& page) {
        ASSERT_EQ(page.Model().Mode(), Jvp1ControllerMode::Manual);
        ClearWire();
        page.Model().RunCommand(kCtrlCmdSetRemote);
        EXPECT_EQ(page.Model().Mode(), Jvp1ControllerMode::Remote);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sheet.StatusText()->text() == QStringLiteral("Normal"); }, kWaitMs));
        const std::vector<int> wire = Commands();
        const auto write = std::find(wire.begin(), wire.end(), kCmdWriteLocalRemote);
        const auto normal = std::find(wire.begin(), wire.end(), kCmdSetNormalMode);
        ASSERT_NE(write, wire.end());
        ASSERT_NE(normal, wire.end());
        EXPECT_LT(write, normal);
        Device([](kv::hartsim::JvpModel& model) {
            EXPECT_EQ(model.CurrentMode(), 3);
            EXPECT_EQ(model.Table().Number("CtrlMode") & 0x02, 0U);
        });
    });
    // Normal mode is left for none of the commands: no question.
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Set Output asks for the output in the input dialog; the value typed there goes to the device
// held to 110 % (21.6 mA), and the page shows it once its refreshes after the write have passed.
TEST_F(Jvp1ControllerSheetTest, SetOutputSendsTheEnteredValue) {
    ASSERT_NO_FATAL_FAILURE(StartController(4, 0x02));
    RunSheet(9, [&](kv::appkit::MainSheet&, Jvp1ControllerPage& page) {
        kv::ui::ScriptedModalRunner runner;
        runner.QueueResult(IDOK, [](QDialog& dialog) {
            auto* edit =
                dialog.findChild<QLineEdit*>(kv::dialogs::ControlName(CInputValueDlg::kIdValue));
            auto* ok = dialog.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK));
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(ok, nullptr);
            edit->setText(QStringLiteral("120"));
            ok->click();
        });
        page.Model().RunCommand(kCtrlCmdSetOutput);
        EXPECT_EQ(runner.Records().size(), 1U);
        EXPECT_EQ(runner.Unexpected(), 0);
        Device([](kv::hartsim::JvpModel& model) {
            EXPECT_FLOAT_EQ(model.Table().Float("ManualSig"), 21.6F);
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Field(page, "outputPercent") == QStringLiteral("110"); }, kWaitMs))
            << Field(page, "outputPercent").toStdString();
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::jvp::jvp1_controller_page_ui_test
