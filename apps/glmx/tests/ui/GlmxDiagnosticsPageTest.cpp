// Orlent GLMX's Transmitter Diagnostics page in the program's sheet on the simulated transmitter
// (fast clock, real server, offscreen): the page in the sheet's Diagnostics slot, shown with the
// transmitter's data when Diagnostic mode is entered, the meter's read-out on timer 4 with its
// lamp (and its picture), stopped by leaving the page, and a sensor test that leaves the
// transmitter in mode 8, which the Monitor shows while the page set of Diagnostic mode is left.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "GlmxLineFixture.h"
#include "GlmxProgramSheet.h"
#include "GlmxShots.h"
#include "diagnostics/GlmxDiagnosticsPage.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorPage.h"
#include "procedure/CL1RunningProcedureDlg.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgramPages.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::glmx::glmx_diagnostics_page_test {
namespace {

constexpr std::chrono::milliseconds kGdpProcedureTime{7000};
constexpr int kGdpMaxTicks = 20;

template <class T>
T* Child(const QWidget& page, const char* name) {
    T* child = page.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class GlmxDiagnosticsPageTest : public test::GlmxLineTest {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    struct Sheet {
        GlmxSheet& sheet;
        GlmxProgramPages& pages;
        GlmxDiagnosticsPage& page;
    };

    // The program's sheet on a transmitter that starts in Diagnostic mode, until `body` returns.
    void RunInDiagnostic(kv::hartsim::GlmxOptions options,
                         const std::function<void(Sheet&)>& body) {
        options.mode = kDiagnosticMode;
        options.procedureTime = kGdpProcedureTime;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        RunProgram([&](IKVHartIO&) {
            test::RunGlmxProgramSheet(QStringLiteral("Diagnostic"),
                                      [&](GlmxSheet& sheet, GlmxProgramPages& pages) {
                                          ASSERT_NE(pages.Diagnostics(), nullptr);
                                          Sheet s{sheet, pages, *pages.Diagnostics()};
                                          body(s);
                                      });
        });
    }
};

TEST_F(GlmxDiagnosticsPageTest, DiagnosticModeShowsThePageWithTheMeterReadOut) {
    kv::hartsim::GlmxOptions options;
    options.sgMeter = true;
    RunInDiagnostic(options, [&](Sheet& s) {
        GlmxDiagnosticsPage& page = s.page;
        EXPECT_EQ(s.pages.Page(GlmxPage::Diagnostics), &page);
        EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("notAvailableText")), nullptr);
        EXPECT_EQ(s.sheet.GetActivePage(), &page);
        EXPECT_EQ(Child<QLineEdit>(page, "wInteg")->text(), "0.5");
        EXPECT_EQ(Child<QLineEdit>(page, "deadZone")->text(), "0.1");
        EXPECT_EQ(Child<QLineEdit>(page, "wVal")->text(), "1.0");
        const QString continuous = Child<QPlainTextEdit>(page, "continuousData")->toPlainText();
        EXPECT_TRUE(continuous.startsWith(QStringLiteral("Maximum Level = ")))
            << continuous.toStdString();
        EXPECT_TRUE(continuous.contains(QStringLiteral("\nMinimum Level = ")))
            << continuous.toStdString();
        EXPECT_EQ(Child<QLineEdit>(page, "tag")->text().toStdString(),
                  Glmx().parameters.Text("Tag"));
        // The page's Tools menu.
        s.sheet.RebuildToolsMenu();
        QStringList entries;
        for (const QAction* action : s.sheet.ToolsMenu()->actions()) {
            entries << action->text();
        }
        EXPECT_EQ(entries, (QStringList{"Report Setup...", "Report", "", "Detach Trend", "Help"}));
        auto* meterOnOff = Child<QPushButton>(page, "meterOnOff");
        ASSERT_TRUE(meterOnOff->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(page, "saveCoef")->isEnabled());

        QTest::mouseClick(meterOnOff, Qt::LeftButton);
        EXPECT_TRUE(page.MeterLamp()->IsLit());
        EXPECT_TRUE(page.IsTimerActive(kMeterTimer));
        auto* reading = Child<QLineEdit>(page, "meterReading");
        // One tick of the meter's timer, as the page gets it, instead of waiting for the window
        // system's timer.
        s.page.Model().OnTimer();
        ASSERT_FALSE(reading->text().isEmpty());
        EXPECT_NEAR(reading->text().toDouble(), 1.0, 0.01);
        EXPECT_EQ(reading->text().size(), 5);  // "%.3f"
        EXPECT_TRUE(page.IsTimerActive(kMeterTimer));
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-diagnostics-meter.png"));

        // Leaving the page stops the read-out; the meter stays on for the page's return.
        s.sheet.SetActivePage(s.pages.Page(GlmxPage::Monitor));
        EXPECT_FALSE(page.IsTimerActive(kMeterTimer));
        EXPECT_TRUE(page.MeterLamp()->IsLit());
        s.sheet.SetActivePage(&page);
        EXPECT_TRUE(page.IsTimerActive(kMeterTimer));
        QTest::mouseClick(meterOnOff, Qt::LeftButton);
        EXPECT_FALSE(page.IsTimerActive(kMeterTimer));
        EXPECT_FALSE(page.MeterLamp()->IsLit());
        EXPECT_TRUE(reading->text().isEmpty());
    });
}

// The sensor test ends with the transmitter in mode 8: the Monitor shows it, the page set of
// Diagnostic mode is left and the page is read-only.
TEST_F(GlmxDiagnosticsPageTest, ASensorTestLeftInMode8GoesToTheMonitor) {
    kv::hartsim::GlmxOptions options;
    options.sensorTest = kv::hartsim::GlmxSensorTest::Failure;
    RunInDiagnostic(options, [&](Sheet& s) {
        GlmxDiagnosticsPage& page = s.page;
        ASSERT_EQ(s.sheet.GetActivePage(), &page);
        kv::ui::ScriptedModalRunner runner;
        std::string dialogText;
        // The Running Procedure dialog: its model's ticks on the fast clock.
        runner.QueueResult(IDCANCEL, [&dialogText](QDialog& dialog) {
            auto& procedure = dynamic_cast<kv::appkit::CL1RunningProcedureDlg&>(dialog);
            dialogText =
                procedure.findChild<QLabel*>(QStringLiteral("idc1043"))->text().toStdString();
            kv::appkit::RunningProcedureModel& model = procedure.Model();
            for (int tick = 0; tick < kGdpMaxTicks; ++tick) {
                kv::platform::Sleep(static_cast<std::uint32_t>(model.Options().nextTickMs));
                if (model.Tick() != kv::appkit::RunningProcedureModel::TickEnd::Again) {
                    return;
                }
            }
            ADD_FAILURE() << "the procedure dialog did not end";
        });
        m_notifier.QueueAnswer(IDOK);
        QTest::mouseClick(Child<QPushButton>(page, "sensorTest"), Qt::LeftButton);
        EXPECT_EQ(runner.Records().size(), 1U);
        EXPECT_EQ(dialogText, std::string(kv::rc::ProgramText("sLDIAG2")));
        EXPECT_EQ(Bound<std::uint8_t>("Mode"), 8);
        EXPECT_EQ(s.sheet.ModeText()->text(), "Procedure");
        EXPECT_EQ(s.sheet.GetActivePage(), s.pages.Page(GlmxPage::Monitor));
        EXPECT_FALSE(Child<QPushButton>(page, "sensorTest")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(page, "meterOnOff")->isEnabled());
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{std::string(kv::rc::ProgramText("sLDIAG1"))});
    });
}

}  // namespace
}  // namespace kv::glmx::glmx_diagnostics_page_test
