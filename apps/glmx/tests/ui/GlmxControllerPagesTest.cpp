// Orlent GLMX's controller pages in the program's sheet on the simulated transmitter (fast clock,
// real server, offscreen): the pages join only with the controller fitted and on, after reading
// 184, 186, 180 and 182; the setpoint written with 191 inside its limits, in level units with
// ratio control, following the level in manual with tracking; Set Local writing the tracked
// setpoint before the sheet's change to mode 3; Set Manual through the Monitor's 32772; the
// parameters' Apply walk and Apply PID on the frame log; the rate and setpoint-limit edges from
// the transmitter's values; a setpoint write that meets a lost, busy or stray reply.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <bit>
#include <iterator>

#include "GlmxLineFixture.h"
#include "GlmxShots.h"
#include "controller/ControllerPage.h"
#include "controller/CtrlParamPage.h"
#include "controller/GlmxControllerPages.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorPage.h"
#include "positioner/CurveDialogs.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgramPages.h"

namespace kv::glmx::glmx_controller_pages_test {
namespace {

using kv::appkit::ControllerPage;
using kv::appkit::CtrlParamPage;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using CommandList = std::vector<int>;

// The Monitor's start and ticks run on real timers.
constexpr int kWaitMs = 20000;
// The server's tries of a command that gets no answer.
constexpr int kCommandTries = 3;
constexpr std::uint8_t kTracking = 0x01;
constexpr std::uint8_t kRatio = 0x20;

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

std::string Format(float value) {
    return kv::appkit::FormatNumber("%.2f", value);
}

QLineEdit* Edit(const QWidget& page, const char* name) {
    auto* edit = page.findChild<QLineEdit*>(QString::fromUtf8(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

std::string EditText(const QWidget& page, const char* name) {
    const QLineEdit* edit = Edit(page, name);
    return edit != nullptr ? edit->text().toStdString() : std::string();
}

// The commands without the Monitor's poll (3), and runs of mode reads (160) as one.
CommandList WithoutRepeats(const CommandList& commands) {
    CommandList kept;
    for (const int command : commands) {
        if (command == 3 || (command == 160 && !kept.empty() && kept.back() == 160)) {
            continue;
        }
        kept.push_back(command);
    }
    return kept;
}

// The sheet's picture once its layouts have taken the pages' last changes.
void Shot(GlmxSheet& sheet, const QString& name) {
    QCoreApplication::processEvents();
    test::GlmxSaveShot(sheet, name);
}

class GlmxControllerPagesTest : public test::GlmxLineTest {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    struct Sheet {
        GlmxSheet& sheet;
        GlmxProgramPages& pages;
        ControllerPage& controller;
        CtrlParamPage& parameters;
    };

    // The program's sheet on a transmitter with the controller fitted and on (unless `options`
    // say otherwise), whose table `prepare` edits before the start; `body` runs after the
    // Monitor's start with its polling stopped and a clean wire. m_startCommands holds what the
    // start sent.
    void RunSheet(kv::hartsim::GlmxOptions options,
                  const std::function<void(kv::hartsim::table::TableDevice&)>& prepare,
                  const std::function<void(Sheet&)>& body) {
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        if (prepare) {
            WithModel([&](kv::hartsim::GlmxModel& model) { prepare(model.Table()); });
        }
        RunProgram([&](IKVHartIO&) {
            GlmxProgramPages pages;
            GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
            sheet.resize(900, 620);
            sheet.show();
            sheet.Create();
            GlmxMonitorModel& monitor = pages.Monitor()->Model();
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return monitor.ShownMode() == options.mode; }, kWaitMs));
            monitor.StopPolling();
            // No poll or mode read still under way.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return monitor.PollStatus() != 0 && monitor.ModeStatus() != 0; }, kWaitMs));
            m_startCommands = Commands();
            ClearWire();
            Sheet s{sheet, pages, *pages.ControllerPages().Controller(),
                    *pages.ControllerPages().Parameters()};
            body(s);
        });
    }
    static kv::hartsim::GlmxOptions WithController(std::uint8_t mode = kOperatingMode) {
        kv::hartsim::GlmxOptions options;
        options.controllerOption = true;
        options.controllerOn = true;
        options.mode = mode;
        return options;
    }
    // The poll's variables (level, signal, setpoint) read now.
    static void ReadVariables() {
        CmdCtrlBlock block(1, 1);
        kv::appkit::SendTableCommand(3, block);
    }
    float DeviceFloat(const char* name) {
        float value = 0;
        WithModel([&](kv::hartsim::GlmxModel& model) { value = model.Table().Float(name); });
        return value;
    }
    // The float the first request of `command` carried at `offset`.
    float SentFloat(int command, std::size_t offset = 0) {
        for (const kv::hartsim::FrameLogEntry& request : RecordedRequests()) {
            if (kv::pallas::test::DecodeRequest(request.bytes).command == command) {
                const std::vector<std::uint8_t> d = kv::pallas::test::RequestData(request.bytes);
                if (d.size() < offset + 4) {
                    break;
                }
                return std::bit_cast<float>(static_cast<std::uint32_t>(
                    d[offset] << 24 | d[offset + 1] << 16 | d[offset + 2] << 8 | d[offset + 3]));
            }
        }
        ADD_FAILURE() << "no request of " << command;
        return 0;
    }

    CommandList m_startCommands;
};

struct ShownCase {
    const char* name;
    bool option;
    bool on;
    bool shown;
};

const ShownCase kShownCases[] = {
    {"FittedAndOn", true, true, true},
    {"FittedOff", true, false, false},
    {"NotFittedTheFlagOn", false, true, false},
};

class GlmxControllerShownTest : public GlmxControllerPagesTest,
                                public ::testing::WithParamInterface<ShownCase> {};

TEST_P(GlmxControllerShownTest, ThePagesJoinOnlyWithTheControllerFittedAndOn) {
    const ShownCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.controllerOption = c.option;
    options.controllerOn = c.on;
    RunSheet(options, {}, [&](Sheet& s) {
        EXPECT_EQ(s.sheet.ControllerPagesShown(), c.shown);
        EXPECT_EQ(s.sheet.findChild<QTabWidget*>()->count(), c.shown ? 10 : 8);
        // The start's reads without the Monitor's polls and mode reads.
        CommandList start;
        std::copy_if(m_startCommands.begin(), m_startCommands.end(), std::back_inserter(start),
                     [](int command) { return command != 3 && command != 160; });
        ASSERT_GE(start.size(), 5U);
        if (!c.shown) {
            EXPECT_EQ(start.back(), 138);  // the Monitor's last read
            return;
        }
        // After the Monitor's last read the Controller Parameters page reads its data.
        EXPECT_EQ(CommandList(start.end() - 5, start.end()),
                  (CommandList{138, 184, 186, 180, 182}));
        s.sheet.SetActivePage(&s.parameters);
        // 184's and 186's conversions: Kp 100 and Ti 50 counts.
        EXPECT_EQ(EditText(s.parameters, "pGain"), "1.00");
        EXPECT_EQ(EditText(s.parameters, "integralTime"), "5.0");
        EXPECT_EQ(EditText(s.parameters, "spHighLimit"), "14");
        EXPECT_TRUE(Edit(s.parameters, "pGain")->isEnabled());
    });
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Options, GlmxControllerShownTest, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& info) {
                             return std::string(info.param.name);
                         });

struct SetpointCase {
    const char* typed;
    float written;
};

TEST_F(GlmxControllerPagesTest, ATypedSetpointIsWrittenWith191WithinItsLimits) {
    const auto prepare = [](kv::hartsim::table::TableDevice& t) { t.SetFloat("LSPLimit", 2.0F); };
    RunSheet(WithController(), prepare, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        ASSERT_FALSE(Rc("sCTL_3").empty());  // the program's library carries the page's texts
        EXPECT_EQ(EditText(s.controller, "modeText"), Rc("sCTL_3"));
        EXPECT_TRUE(Edit(s.controller, "setpoint")->isEnabled());
        ReadVariables();
        s.controller.Model().OnTimer();
        EXPECT_EQ(EditText(s.controller, "level"), Format(Bound<float>("Level")));
        ClearWire();
        Shot(s.sheet, QStringLiteral("glmx-controller-mode3.png"));
        const SetpointCase cases[] = {{"-5", 2.0F}, {"abc", 2.0F}, {"20", 14.0F}, {"7.5", 7.5F}};
        for (const SetpointCase& c : cases) {
            SCOPED_TRACE(c.typed);
            ClearWire();
            Edit(s.controller, "setpoint")->setText(QString::fromUtf8(c.typed));
            s.controller.Model().OnSetpointKillFocus();
            EXPECT_EQ(Commands(), CommandList{191});
            EXPECT_EQ(SentFloat(191), c.written);
            EXPECT_EQ(DeviceFloat("SPSet"), c.written);
            EXPECT_EQ(EditText(s.controller, "setpoint"), Format(c.written));
            EXPECT_EQ(EditText(s.controller, "setpointLevel"), Format(c.written));
            EXPECT_EQ(Glmx().setpointLevel, c.written);
        }
    });
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GlmxControllerPagesTest, WithRatioControlTheSetpointShowsInLevelUnits) {
    const auto prepare = [](kv::hartsim::table::TableDevice& t) {
        t.SetNumber("LCFlags", kRatio);
        t.SetFloat("RatioGain", 2.0F);
        t.SetFloat("RatioBias", 1.0F);
    };
    RunSheet(WithController(), prepare, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        Edit(s.controller, "setpoint")->setText(QStringLiteral("10"));
        s.controller.Model().OnSetpointKillFocus();
        EXPECT_EQ(SentFloat(191), 10.0F);
        EXPECT_EQ(EditText(s.controller, "setpoint"), "10.00");
        EXPECT_EQ(EditText(s.controller, "setpointLevel"), "21.00");
        EXPECT_EQ(Glmx().setpointLevel, 21.0F);

        // From the scale, a level: (15 - 1) / 2.
        ClearWire();
        s.controller.Model().OnScaleSetpoint(15.0F);
        EXPECT_EQ(Commands(), CommandList{191});
        EXPECT_EQ(SentFloat(191), 7.0F);
        EXPECT_EQ(EditText(s.controller, "setpointLevel"), "15.00");
    });
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GlmxControllerPagesTest, InManualWithTrackingTheSetpointFollowsTheLevel) {
    const auto prepare = [](kv::hartsim::table::TableDevice& t) {
        t.SetNumber("LCFlags", kTracking);
        t.SetFloat("SPSet", 2.0F);  // far from the level in the middle of the range
    };
    RunSheet(WithController(kManualMode), prepare, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        EXPECT_EQ(EditText(s.controller, "modeText"), Rc("sCTL_4"));
        EXPECT_FALSE(Edit(s.controller, "setpoint")->isEnabled());
        for (int tick = 0; tick < 3; ++tick) {
            SCOPED_TRACE(tick);
            ReadVariables();
            const float level = Bound<float>("Level");
            ASSERT_NE(Format(level), "2.00");
            s.controller.Model().OnTimer();
            EXPECT_EQ(EditText(s.controller, "setpoint"), Format(level));
            EXPECT_EQ(EditText(s.controller, "setpointLevel"), Format(level));
            EXPECT_EQ(EditText(s.controller, "level"), Format(level));
            EXPECT_EQ(Glmx().setpointLevel, level);
        }
        Shot(s.sheet, QStringLiteral("glmx-controller-mode4.png"));

        // Without tracking the device's setpoint stays.
        *BoundBytes("LCFlags") = 0;
        s.controller.Model().OnTimer();
        EXPECT_EQ(EditText(s.controller, "setpoint"), "2.00");
    });
}

TEST_F(GlmxControllerPagesTest, SetLocalWithTrackingWritesTheLevelBeforeTheModeChange) {
    const auto prepare = [](kv::hartsim::table::TableDevice& t) {
        t.SetNumber("LCFlags", kTracking);
    };
    RunSheet(WithController(kManualMode), prepare, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        ReadVariables();
        const float level = Bound<float>("Level");
        ClearWire();
        s.controller.Model().RunCommand(kv::appkit::kCmdSetLocal);
        const CommandList sent = WithoutRepeats(Commands());
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), 191);
        EXPECT_EQ(SentFloat(191), level);
        const auto normal = std::find(sent.begin(), sent.end(), 161);
        ASSERT_NE(normal, sent.end());
        EXPECT_EQ(std::count(sent.begin(), normal, 163), 0);  // no other mode command before
        EXPECT_EQ(*BoundBytes("Mode"), kOperatingMode);
        EXPECT_EQ(s.sheet.ModeText()->text(), "Operating");
        EXPECT_EQ(EditText(s.controller, "modeText"), Rc("sCTL_3"));
        EXPECT_TRUE(Edit(s.controller, "setpoint")->isEnabled());
        EXPECT_EQ(s.sheet.GetActivePage(), &s.controller);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GlmxControllerPagesTest, SetManualPostsTheMonitorsCommandAndFixesTheOutputAtTheCurrent) {
    RunSheet(WithController(), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        ReadVariables();
        const float signal = Bound<float>("Sig");
        ClearWire();
        QSignalSpy posted(s.pages.Monitor(), &GlmxMonitorPage::CommandPosted);
        m_notifier.QueueAnswer(IDOK);  // the Monitor's question on leaving Operating mode
        s.controller.Model().RunCommand(kv::appkit::kCmdSetManual);
        // Posted: the Monitor has not run it yet.
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Bound<float>("FixedSignal"), signal);
        EXPECT_EQ(EditText(s.controller, "modeText"), Rc("sCTL_4"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return posted.count() == 1; }, kWaitMs));
        EXPECT_EQ(posted.at(0).at(0).toInt(), kCmdSetManualMode);
        EXPECT_EQ(WithoutRepeats(Commands()).front(), 163);
        EXPECT_EQ(*BoundBytes("Mode"), kManualMode);
        EXPECT_EQ(s.sheet.ModeText()->text(), "Manual");
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sLNOR1")});
}

TEST_F(GlmxControllerPagesTest, ApplyWalksFromOperatingThroughConfigurationAndBack) {
    RunSheet(WithController(), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.parameters);
        Shot(s.sheet, QStringLiteral("glmx-controller-parameters.png"));

        // Apply PID in Operating mode writes the gains at once.
        Edit(s.parameters, "pGain")->setText(QStringLiteral("2.50"));
        s.parameters.Model().OnApplyPID();
        EXPECT_EQ(Commands(), CommandList{185});
        std::uint32_t kp = 0;
        WithModel([&](kv::hartsim::GlmxModel& m) { kp = m.Table().Number("Kp"); });
        EXPECT_EQ(kp, 250U);

        ClearWire();
        Edit(s.parameters, "integralTime")->setText(QStringLiteral("7.5"));
        m_notifier.QueueAnswer(IDOK);  // write the parameters?
        s.parameters.Model().OnApply();
        EXPECT_EQ(WithoutRepeats(Commands()),
                  (CommandList{163, 160, 165, 160, 185, 187, 189, 163, 160, 161, 160}));
        std::uint32_t ti = 0;
        WithModel([&](kv::hartsim::GlmxModel& m) { ti = m.Table().Number("Ti"); });
        EXPECT_EQ(ti, 75U);
        EXPECT_EQ(*BoundBytes("Mode"), kOperatingMode);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCP22")});
}

TEST_F(GlmxControllerPagesTest, ApplyPidInDiagnosticModeWritesNothing) {
    RunSheet(WithController(kDiagnosticMode), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.parameters);
        Edit(s.parameters, "pGain")->setText(QStringLiteral("2.50"));
        s.parameters.Model().OnApplyPID();
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Glmx().derived.CtrlP, 1.0F);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCTL_8")});
}

struct EdgeCase {
    const char* name;
    std::int16_t pCount;
    bool fiftyHertz;
    const char* edit;
    const char* typed;
    const char* box;  // nullptr: the checks pass
    double boxValue;
};

TEST_F(GlmxControllerPagesTest, RateAndSetpointLimitEdgesFollowTheTransmittersValues) {
    const EdgeCase cases[] = {
        {"PCount 10 at 60 Hz allows 100", 10, false, "rateLimit", "100", nullptr, 0},
        {"PCount 10 at 60 Hz refuses 100.1", 10, false, "rateLimit", "100.1", "sCP9", 100},
        {"PCount 0 allows 100", 0, false, "rateLimit", "100", nullptr, 0},
        {"PCount 0 refuses 100.1", 0, false, "rateLimit", "100.1", "sCP9", 100},
        {"PCount 1 at 50 Hz allows 500", 1, true, "rateLimit", "500", nullptr, 0},
        {"PCount 1 at 50 Hz refuses 500.1", 1, true, "rateLimit", "500.1", "sCP9", 500},
        {"low limit -20 on 0..100", 4, false, "spLowLimit", "-20", nullptr, 0},
        {"low limit -20.1 on 0..100", 4, false, "spLowLimit", "-20.1", "sCP10", -20},
        {"high limit 120 on 0..100", 4, false, "spHighLimit", "120", nullptr, 0},
        {"high limit 120.1 on 0..100", 4, false, "spHighLimit", "120.1", "sCP11", 120},
    };
    RunSheet(WithController(), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.parameters);
        for (const EdgeCase& c : cases) {
            SCOPED_TRACE(c.name);
            WithModel([&](kv::hartsim::GlmxModel& m) {
                m.Table().SetNumber("PCount", static_cast<std::uint16_t>(c.pCount));
                m.Table().SetNumber("ConfigFlag3", c.fiftyHertz ? 0x20 : 0);
                m.Table().SetFloat("LSP", 0.0F);
                m.Table().SetFloat("USP", 100.0F);
            });
            ClearWire();
            CmdCtrlBlock block(1, 1);
            kv::appkit::SendTableCommand(138, block);  // the line frequency
            s.parameters.Model().ReadDeviceValues(Glmx().controllerEnabled);
            s.parameters.Model().LoadDeviceValues();
            EXPECT_EQ(Commands(), (CommandList{138, 184, 186, 180, 182}));
            Edit(s.parameters, c.edit)->setText(QString::fromUtf8(c.typed));
            const std::size_t before = BoxTexts().size();
            EXPECT_EQ(s.parameters.Model().ValidateLimits(), c.box == nullptr);
            const std::vector<std::string> boxes = BoxTexts();
            const std::vector<std::string> shown(boxes.begin() + static_cast<long>(before),
                                                 boxes.end());
            if (c.box == nullptr) {
                EXPECT_TRUE(shown.empty());
            } else {
                EXPECT_EQ(shown, std::vector<std::string>{kv::appkit::FormatTextWithFloat(
                                     kv::rc::ProgramText(c.box), c.boxValue)});
            }
        }
    });
}

struct FaultCase {
    const char* name;
    std::vector<Fault> script;
    bool written;
};

TEST_F(GlmxControllerPagesTest, ASetpointWriteMeetsLostBusyAndStrayReplies) {
    const FaultCase cases[] = {
        {"one reply lost", {{FaultKind::NoReply}}, true},
        {"from another address once", {{FaultKind::WrongAddress}}, true},
        {"every reply lost", std::vector<Fault>(kCommandTries, {FaultKind::NoReply}), false},
        {"busy on every try", std::vector<Fault>(kCommandTries, {FaultKind::Busy}), false},
    };
    RunSheet(WithController(), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        float setpoint = 3.0F;
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.name);
            setpoint += 1.0F;
            const float before = DeviceFloat("SPSet");
            m_line.ScriptFaults(0, c.script);
            Edit(s.controller, "setpoint")->setText(QString::number(setpoint));
            s.controller.Model().OnSetpointKillFocus();
            m_line.ScriptFaults(0, {});
            const float held = c.written ? setpoint : before;
            EXPECT_EQ(DeviceFloat("SPSet"), held);
            // The next tick shows the setpoint the transmitter holds.
            ReadVariables();
            s.controller.Model().OnTimer();
            EXPECT_EQ(EditText(s.controller, "setpoint"), Format(held));
            EXPECT_EQ(Glmx().setpointLevel, held);
        }
    });
}

}  // namespace
}  // namespace kv::glmx::glmx_controller_pages_test
