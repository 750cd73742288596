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

// The transmitter's controller values as the program or the transmitter holds them (the gain and
// the dead zone are the program's display values).
struct HeldParameters {
    std::uint32_t kp, deadBand;
    float highLimit, ratioBias;
    float gain, deadZone;
};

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

    // The boxes since `count`: none when `commands` is empty, else one naming each of them as not
    // carried out.
    void ExpectNotTakenBoxes(std::size_t count, const CommandList& commands) {
        const std::vector<std::string> all = BoxTexts();
        ASSERT_GE(all.size(), count);
        const std::vector<std::string> shown(all.begin() + static_cast<long>(count), all.end());
        if (commands.empty()) {
            EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
            return;
        }
        ASSERT_EQ(shown.size(), 1U) << ::testing::PrintToString(shown);
        EXPECT_EQ(shown[0].rfind("The GLMX did not carry out these commands:", 0), 0U) << shown[0];
        for (const int command : commands) {
            EXPECT_NE(shown[0].find("\r\n" + std::to_string(command) + ": "), std::string::npos)
                << shown[0];
        }
    }
    HeldParameters Held() {
        return {static_cast<std::uint16_t>(Bound<std::int16_t>("Kp")),
                static_cast<std::uint16_t>(Bound<std::int16_t>("DeadBand")),
                Bound<float>("USPLimit"),
                Bound<float>("RatioBias"),
                Glmx().derived.CtrlP,
                Glmx().derived.CtrlDZ};
    }
    HeldParameters DeviceParameters() {
        HeldParameters held{};
        WithModel([&](kv::hartsim::GlmxModel& m) {
            held.kp = m.Table().Number("Kp");
            held.deadBand = m.Table().Number("DeadBand");
            held.highLimit = m.Table().Float("USPLimit");
            held.ratioBias = m.Table().Float("RatioBias");
        });
        return held;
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

// Write protected, on every try (the server tries a refused command again).
const std::vector<Fault> kRefused(kCommandTries, {FaultKind::ResponseCode, 7, 0});

// A setpoint the transmitter did not take leaves the page, the program's setpoint level (the
// Monitor's and the trend's) and the bound SPSet as they were, with one box naming 191; one it
// took after a lost or stray reply shows at once. The next tick shows what the transmitter holds.
TEST_F(GlmxControllerPagesTest, ASetpointWriteMeetsLostBusyRefusedAndStrayReplies) {
    const FaultCase cases[] = {
        {"one reply lost", {{FaultKind::NoReply}}, true},
        {"from another address once", {{FaultKind::WrongAddress}}, true},
        {"every reply lost", std::vector<Fault>(kCommandTries, {FaultKind::NoReply}), false},
        {"busy on every try", std::vector<Fault>(kCommandTries, {FaultKind::Busy}), false},
        {"refused", kRefused, false},
    };
    RunSheet(WithController(), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.controller);
        float setpoint = 3.0F;
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.name);
            setpoint += 1.0F;
            const float before = DeviceFloat("SPSet");
            const float boundBefore = Bound<float>("SPSet");
            const std::string shownBefore = EditText(s.controller, "setpoint");
            const float levelBefore = Glmx().setpointLevel;
            const std::size_t boxes = BoxTexts().size();
            m_line.ScriptFaults(0, c.script);
            Edit(s.controller, "setpoint")->setText(QString::number(setpoint));
            s.controller.Model().OnSetpointKillFocus();
            m_line.ScriptFaults(0, {});
            const float held = c.written ? setpoint : before;
            EXPECT_EQ(DeviceFloat("SPSet"), held);
            EXPECT_EQ(Bound<float>("SPSet"), c.written ? setpoint : boundBefore);
            EXPECT_EQ(EditText(s.controller, "setpoint"), c.written ? Format(held) : shownBefore);
            EXPECT_EQ(Glmx().setpointLevel, c.written ? held : levelBefore);
            ExpectNotTakenBoxes(boxes, c.written ? CommandList{} : CommandList{191});
            // The next tick shows the setpoint the transmitter holds.
            ReadVariables();
            s.controller.Model().OnTimer();
            EXPECT_EQ(EditText(s.controller, "setpoint"), Format(held));
            EXPECT_EQ(Glmx().setpointLevel, held);
        }
    });
}

// Apply PID and Apply in Configure mode (the writes without the mode walk, so that a fault meets
// the write it is scripted for): a write the transmitter did not take leaves its values in the
// transmitter, in the bound variables and in the program's display values; the page keeps the
// entries for another try, and one box names the writes not taken.
TEST_F(GlmxControllerPagesTest, ParameterWritesNotTakenLeaveTheTransmittersValues) {
    struct Case {
        const char* name;
        bool applyAll;              // Apply (185, 187, 189), else Apply PID (185)
        std::vector<Fault> script;  // from the first write on
        CommandList notTaken;
    };
    const Fault none{FaultKind::None};
    const std::vector<Fault> lost(kCommandTries, {FaultKind::NoReply});
    const std::vector<Fault> busy(kCommandTries, {FaultKind::Busy});
    std::vector<Fault> lost187{none};
    lost187.insert(lost187.end(), lost.begin(), lost.end());
    std::vector<Fault> refused187{none};
    refused187.insert(refused187.end(), kRefused.begin(), kRefused.end());
    const Case cases[] = {
        {"Apply PID refused", false, kRefused, {185}},
        {"Apply PID busy", false, busy, {185}},
        {"Apply PID lost", false, lost, {185}},
        {"Apply, 185 refused", true, kRefused, {185}},
        {"Apply, 187 lost", true, lost187, {187}},
        {"Apply, 187 refused", true, refused187, {187}},
        {"Apply, all taken", true, {}, {}},
    };
    RunSheet(WithController(kConfigureMode), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.parameters);
        ASSERT_TRUE(Edit(s.parameters, "pGain")->isEnabled());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The transmitter's values on the page, then new entries.
            s.parameters.Model().ReadDeviceValues(Glmx().controllerEnabled);
            s.parameters.Model().LoadDeviceValues();
            const HeldParameters before = Held();
            Edit(s.parameters, "pGain")
                ->setText(QString::fromStdString(Format(before.gain + 1.0F)));
            Edit(s.parameters, "deadZone")
                ->setText(QString::fromStdString(Format(before.deadZone + 1.0F)));
            Edit(s.parameters, "spHighLimit")->setText(QString::number(before.highLimit - 1.0F));
            Edit(s.parameters, "ratioBias")->setText(QString::number(before.ratioBias + 1.0F));
            const std::size_t boxes = BoxTexts().size();
            ClearWire();
            m_line.ScriptFaults(0, c.script);
            if (c.applyAll) {
                m_notifier.QueueAnswer(IDOK);  // write the parameters?
                s.parameters.Model().OnApply();
            } else {
                s.parameters.Model().OnApplyPID();
            }
            m_line.ScriptFaults(0, {});
            EXPECT_EQ(Commands(), c.applyAll ? (CommandList{185, 187, 189}) : CommandList{185});
            const auto taken = [&](int command) {
                const bool sent = c.applyAll || command == 185;
                return sent &&
                       std::find(c.notTaken.begin(), c.notTaken.end(), command) == c.notTaken.end();
            };
            const HeldParameters device = DeviceParameters();
            const HeldParameters after = Held();
            // 185: the gain; 187: the dead zone and the high setpoint limit; 189: the bias.
            EXPECT_EQ(device.kp, taken(185) ? before.kp + 100 : before.kp);
            EXPECT_EQ(after.kp, device.kp);
            EXPECT_EQ(after.gain, taken(185) ? before.gain + 1.0F : before.gain);
            EXPECT_EQ(after.deadBand, device.deadBand);
            EXPECT_NE(after.deadBand == before.deadBand, taken(187));
            EXPECT_EQ(after.deadZone,
                      taken(187) ? std::stof(Format(before.deadZone + 1.0F)) : before.deadZone);
            EXPECT_EQ(after.highLimit, device.highLimit);
            EXPECT_EQ(after.highLimit, taken(187) ? before.highLimit - 1.0F : before.highLimit);
            EXPECT_EQ(after.ratioBias, device.ratioBias);
            EXPECT_EQ(after.ratioBias, taken(189) ? before.ratioBias + 1.0F : before.ratioBias);
            // The entries stay for another try.
            EXPECT_EQ(EditText(s.parameters, "pGain"), Format(before.gain + 1.0F));
            ExpectNotTakenBoxes(boxes + (c.applyAll ? 1 : 0), c.notTaken);
        }
    });
}

// The line goes away: a setpoint, Apply PID and Apply each end with one box naming what was not
// taken, and the program holds the transmitter's values as they were.
TEST_F(GlmxControllerPagesTest, AVanishedLineLeavesTheControllerValuesAsTheyWere) {
    RunSheet(WithController(kConfigureMode), {}, [&](Sheet& s) {
        s.sheet.SetActivePage(&s.parameters);
        const HeldParameters before = Held();
        const float setpoint = Bound<float>("SPSet");
        StopLine();
        // Nothing answers any more: the server's waits for the lost replies run on a faster clock.
        m_clock.SetFactor(200.0);

        std::size_t boxes = BoxTexts().size();
        Edit(s.parameters, "pGain")->setText(QString::fromStdString(Format(before.gain + 1.0F)));
        Edit(s.parameters, "ratioBias")->setText(QString::number(before.ratioBias + 1.0F));
        s.parameters.Model().OnApplyPID();
        ExpectNotTakenBoxes(boxes, {185});

        boxes = BoxTexts().size();
        m_notifier.QueueAnswer(IDOK);  // write the parameters?
        s.parameters.Model().OnApply();
        ExpectNotTakenBoxes(boxes + 1, {185, 187, 189});
        const HeldParameters after = Held();
        EXPECT_EQ(after.kp, before.kp);
        EXPECT_EQ(after.gain, before.gain);
        EXPECT_EQ(after.ratioBias, before.ratioBias);
        EXPECT_EQ(after.deadBand, before.deadBand);

        s.sheet.SetActivePage(&s.controller);
        const float level = Glmx().setpointLevel;
        const std::string shown = EditText(s.controller, "setpoint");
        boxes = BoxTexts().size();
        Edit(s.controller, "setpoint")->setText(QStringLiteral("7.5"));
        s.controller.Model().OnSetpointKillFocus();
        ExpectNotTakenBoxes(boxes, {191});
        EXPECT_EQ(Bound<float>("SPSet"), setpoint);
        EXPECT_EQ(Glmx().setpointLevel, level);
        EXPECT_EQ(EditText(s.controller, "setpoint"), shown);
    });
}

}  // namespace
}  // namespace kv::glmx::glmx_controller_pages_test
