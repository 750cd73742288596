// Orlent GLMX's calibration pages in the program's sheet on the simulated transmitter (fast clock,
// real server, offscreen): the page set built in Calibration mode, leaving it through Manual
// (Cancel stays, No shows the transmitter's values again, Yes writes the range data and the
// gravities in order and ends the fixed current with 40 at 0 mA), a transmitter that leaves the
// mode by itself (the pages read it again and go read-only), the Calibration Tools' coupling
// monitor stopped by leaving the page, and pictures of the three pages editing and read-only.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <iterator>

#include "GlmxLineFixture.h"
#include "GlmxProgramSheet.h"
#include "GlmxShots.h"
#include "calibrate/GlmxCalParametersPage.h"
#include "calibrate/GlmxCalToolsPage.h"
#include "calibrate/GlmxCalibrationPage.h"
#include "hart/TableCommand.h"
#include "helpers/NumericEntry.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorPage.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgramPages.h"
#include "ui/IndicatorLamp.h"

namespace kv::glmx::glmx_calibration_pages_test {
namespace {

using CommandList = std::vector<int>;

// The Monitor's start and ticks run on real timers.
constexpr int kWaitMs = 20000;

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

template <class T>
T* Child(const QWidget& page, const char* name) {
    T* child = page.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The commands without the Monitor's poll and mode reads, which its timer sends meanwhile.
CommandList WithoutPolls(const CommandList& commands) {
    CommandList kept;
    std::copy_if(commands.begin(), commands.end(), std::back_inserter(kept),
                 [](int command) { return command != 3 && command != 160; });
    return kept;
}

// The commands from the first `from` on, up to (not with) the first `to` after it.
CommandList Between(const CommandList& commands, int from, int to) {
    const auto first = std::find(commands.begin(), commands.end(), from);
    const auto last = std::find(first, commands.end(), to);
    return CommandList(first, last);
}

class GlmxCalibrationPagesTest : public test::GlmxLineTest {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    // The data bytes of the first request of `command` on the wire.
    std::vector<std::uint8_t> FirstRequestData(int command) {
        for (const kv::hartsim::FrameLogEntry& request : RecordedRequests()) {
            if (kv::pallas::test::DecodeRequest(request.bytes).command == command) {
                return kv::pallas::test::RequestData(request.bytes);
            }
        }
        return {};
    }

    struct Sheet {
        GlmxSheet& sheet;
        GlmxProgramPages& pages;
    };

    // The program's sheet on a transmitter that starts in Calibration mode, until `body` returns.
    void RunInCalibration(const std::function<void(Sheet&)>& body,
                          kv::hartsim::GlmxOptions options = {}) {
        options.mode = kCalibrateMode;
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        RunProgram([&](IKVHartIO&) {
            test::RunGlmxProgramSheet(QStringLiteral("Calibration"),
                                      [&](GlmxSheet& sheet, GlmxProgramPages& pages) {
                                          Sheet s{sheet, pages};
                                          body(s);
                                      });
        });
    }
};

TEST_F(GlmxCalibrationPagesTest, CalibrationModeMakesTheSetEditableWithTheTransmittersValues) {
    RunInCalibration([&](Sheet& s) {
        GlmxCalibrationPage& calibration = *s.pages.Calibration();
        GlmxCalParametersPage& parameters = *s.pages.CalibrationParameters();
        GlmxCalToolsPage& tools = *s.pages.CalibrationTools();
        EXPECT_EQ(s.sheet.GetActivePage(), &calibration);
        EXPECT_EQ(Child<QLineEdit>(calibration, "sgCal")->text(), "1.000");
        EXPECT_TRUE(Child<QPushButton>(calibration, "levelZero")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(calibration, "interfaceZero")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(calibration, "resetToFactory")->isEnabled());
        EXPECT_EQ(Child<QLineEdit>(calibration, "tag")->text().toStdString(),
                  Glmx().parameters.Text("Tag"));
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-calibration-editing.png"));

        s.sheet.SetActivePage(&parameters);
        EXPECT_EQ(Child<QLineEdit>(parameters, "highLevel")->text(), "14");
        EXPECT_EQ(Child<QLineEdit>(parameters, "lowCurrent")->text(), "4");
        EXPECT_EQ(Child<QLineEdit>(parameters, "sgLowerSer")->text(), "0.800");
        EXPECT_TRUE(Child<QLineEdit>(parameters, "sgSer")->isEnabled());
        EXPECT_FALSE(Child<QLineEdit>(parameters, "sgLowerSer")->isEnabled());
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-calparameters-editing.png"));

        s.sheet.SetActivePage(&tools);
        Child<QLineEdit>(tools, "current")->setText(QStringLiteral("12"));
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-caltools-editing.png"));

        // The pages' Tools menu.
        s.sheet.RebuildToolsMenu();
        QStringList entries;
        for (const QAction* action : s.sheet.ToolsMenu()->actions()) {
            entries << action->text();
        }
        EXPECT_EQ(entries, (QStringList{"Report Setup...", "Report", "", "Detach Trend", "Help"}));
    });
}

// In interface service the interface fields are the editable ones; the meter's Reset to Factory
// follows SGCalibrate.
TEST_F(GlmxCalibrationPagesTest, InterfaceServiceEditsTheInterfaceGravities) {
    kv::hartsim::GlmxOptions options;
    options.interfaceService = true;
    options.sgCalibrate = 1;
    RunInCalibration(
        [&](Sheet& s) {
            GlmxCalibrationPage& calibration = *s.pages.Calibration();
            GlmxCalParametersPage& parameters = *s.pages.CalibrationParameters();
            EXPECT_FALSE(Child<QPushButton>(calibration, "levelZero")->isEnabled());
            EXPECT_FALSE(Child<QLineEdit>(calibration, "sgCal")->isEnabled());
            EXPECT_TRUE(Child<QPushButton>(calibration, "interfaceSpan")->isEnabled());
            EXPECT_TRUE(Child<QLineEdit>(calibration, "sgUpperCal")->isEnabled());
            EXPECT_TRUE(Child<QPushButton>(calibration, "resetToFactory")->isEnabled());
            test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-calibration-interface.png"));
            s.sheet.SetActivePage(&parameters);
            EXPECT_FALSE(Child<QLineEdit>(parameters, "sgSer")->isEnabled());
            EXPECT_TRUE(Child<QLineEdit>(parameters, "sgLowerSer")->isEnabled());
            EXPECT_TRUE(Child<QLineEdit>(parameters, "sgUpperSer")->isEnabled());
            // A text that is not a number is refused by its field, and nothing is written.
            Child<QLineEdit>(parameters, "sgUpperSer")->setText(QStringLiteral("abc"));
            ClearWire();
            m_notifier.QueueAnswer(IDOK);
            EXPECT_FALSE(parameters.ValidateEntries());
            EXPECT_EQ(WithoutPolls(Commands()), CommandList{});
            EXPECT_EQ(BoxTexts().size(), 1U);
        },
        options);
}

// The coupling monitor on the Calibration Tools page: its lamp and timer 6; leaving the page
// switches it off and clears the reading.
TEST_F(GlmxCalibrationPagesTest, LeavingTheToolsPageStopsTheCouplingMonitor) {
    kv::hartsim::GlmxOptions options;
    options.coupling = 20971;
    RunInCalibration(
        [&](Sheet& s) {
            GlmxCalToolsPage& tools = *s.pages.CalibrationTools();
            s.sheet.SetActivePage(&tools);
            QTest::mouseClick(Child<QPushButton>(tools, "couplingMethod"), Qt::LeftButton);
            EXPECT_TRUE(tools.CouplingLamp()->IsLit());
            EXPECT_TRUE(tools.IsTimerActive(kCouplingTimer));
            auto* coupling = Child<QLineEdit>(tools, "coupling");
            ASSERT_TRUE(QTest::qWaitFor([&] { return coupling->text() == "1.00"; }, kWaitMs));
            test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-caltools-coupling.png"));
            s.sheet.SetActivePage(s.pages.Calibration());
            EXPECT_FALSE(tools.CouplingLamp()->IsLit());
            EXPECT_FALSE(tools.IsTimerActive(kCouplingTimer));
            EXPECT_TRUE(coupling->text().isEmpty());
        },
        options);
}

struct LeaveCase {
    const char* name;
    int answer;
    bool left;
};

const LeaveCase kLeaveCases[] = {
    {"CancelStays", IDCANCEL, false},
    {"NoShowsTheTransmittersValues", IDNO, true},
    {"YesWritesInOrder", IDYES, true},
};

class GlmxCalibrationLeaveTest : public GlmxCalibrationPagesTest,
                                 public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(GlmxCalibrationLeaveTest, LeavingAsksAboutTheChangedPages) {
    const LeaveCase& c = GetParam();
    RunInCalibration([&](Sheet& s) {
        GlmxCalParametersPage& parameters = *s.pages.CalibrationParameters();
        s.sheet.SetActivePage(&parameters);
        auto* damping = Child<QLineEdit>(parameters, "damping");
        ASSERT_EQ(damping->text(), "1");
        damping->setText(QStringLiteral("2.5"));
        ClearWire();
        m_notifier.QueueAnswer(c.answer);
        s.sheet.ChangeMode(kManualMode);
        const CommandList commands = WithoutPolls(Commands());
        EXPECT_EQ(*BoundBytes("Mode"), c.left ? kManualMode : kCalibrateMode);
        EXPECT_EQ(s.pages.Monitor()->Model().ShownMode(), c.left ? kManualMode : kCalibrateMode);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCL5_42")});
        switch (c.answer) {
            case IDCANCEL:
                EXPECT_TRUE(commands.empty());
                EXPECT_EQ(damping->text(), "2.5");
                EXPECT_TRUE(damping->isEnabled());
                break;
            case IDNO:
                EXPECT_EQ(Between(commands, 40, 163), CommandList{40});
                EXPECT_EQ(damping->text(), "1");
                EXPECT_EQ(Bound<float>("Damping"), 1.0f);
                break;
            default:
                EXPECT_EQ(Between(commands, 34, 163),
                          (CommandList{34, 201, 44, 156, 203, 135, 202, 40}));
                EXPECT_EQ(Bound<float>("Damping"), 2.5f);
                break;
        }
        if (c.left) {
            EXPECT_FALSE(damping->isEnabled());
            EXPECT_EQ(s.sheet.GetActivePage(), s.pages.Monitor());
            // The fixed current ended with 0 mA before Manual mode was asked for.
            const CommandList tail = Between(commands, 40, 163);
            EXPECT_EQ(tail, CommandList{40});
            EXPECT_EQ(FirstRequestData(40), (std::vector<std::uint8_t>{0, 0, 0, 0}));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Answers, GlmxCalibrationLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A field that holds no number is a change: the leave asks, and on Yes the field's refusal is told
// once (the change test reads quietly); nothing is written and Calibration mode stays.
TEST_F(GlmxCalibrationPagesTest, AnEntryThatIsNoNumberIsToldOnceOnTheLeave) {
    RunInCalibration([&](Sheet& s) {
        GlmxCalParametersPage& parameters = *s.pages.CalibrationParameters();
        s.sheet.SetActivePage(&parameters);
        Child<QLineEdit>(parameters, "damping")->setText(QStringLiteral("abc"));
        EXPECT_TRUE(parameters.IsModified());
        EXPECT_TRUE(BoxTexts().empty());
        ClearWire();
        m_notifier.QueueAnswer(IDYES);
        m_notifier.QueueAnswer(IDOK);
        s.sheet.ChangeMode(kManualMode);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2U);
        EXPECT_EQ(boxes[0], Rc("sCL5_42"));
        EXPECT_EQ(boxes[1], kv::devframework::kNumberEntryMessage);
        EXPECT_EQ(WithoutPolls(Commands()), CommandList{});
        EXPECT_EQ(*BoundBytes("Mode"), kCalibrateMode);
        EXPECT_EQ(Child<QLineEdit>(parameters, "damping")->text(), "abc");
    });
}

// The transmitter leaves Calibration mode by itself: the mode watch lets the pages read it again,
// ends the fixed current and makes them read-only, without a question.
TEST_F(GlmxCalibrationPagesTest, ATransmitterLeavingByItselfIsReadAgain) {
    RunInCalibration([&](Sheet& s) {
        GlmxCalibrationPage& calibration = *s.pages.Calibration();
        SetBound("SGCal", 7.5f);
        calibration.LoadDeviceValues();
        ASSERT_EQ(Child<QLineEdit>(calibration, "sgCal")->text(), "7.500");
        CmdCtrlBlock block(1, 1);
        kv::appkit::SendTableCommand(163, block);
        ClearWire();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return s.sheet.ModeText()->text() == "Manual"; }, kWaitMs));
        const CommandList commands = Commands();
        for (const int read : {15, 200, 202, 134, 136, 152, 40}) {
            EXPECT_NE(std::find(commands.begin(), commands.end(), read), commands.end()) << read;
        }
        EXPECT_EQ(Child<QLineEdit>(calibration, "sgCal")->text(), "1.000");
        EXPECT_FALSE(Child<QPushButton>(calibration, "levelZero")->isEnabled());
        EXPECT_TRUE(BoxTexts().empty());
        s.sheet.SetActivePage(&calibration);
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-calibration-readonly.png"));
        s.sheet.SetActivePage(s.pages.CalibrationParameters());
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-calparameters-readonly.png"));
        s.sheet.SetActivePage(s.pages.CalibrationTools());
        test::GlmxSaveShot(s.sheet, QStringLiteral("glmx-caltools-readonly.png"));
    });
}

}  // namespace
}  // namespace kv::glmx::glmx_calibration_pages_test
