// The Controller page of Orlent JVP without widgets: on the simulated JVP with its controller on
// (real server, fast clock) the Monitor's live reads refresh it and its values follow the
// simulated process; the output and setpoint writes with their limits, Set Local and Set Remote
// with the keep pattern before the Monitor's normal mode, Set Manual through the Monitor, the
// simulated PV, and what a lost, late, busy, misaddressed or missing reply does to them. Without
// a line: the mode text, alarm, decimals, tracking, the Simulate button's gating and the menus.

#include "controller/Jvp1ControllerModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Jvp1MonitorFixture.h"
#include "PallasWire.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "kv/platform/ScopedClockRate.h"
#include "monitor/Jvp1MonitorCommands.h"
#include "sheet/Jvp1Sheet.h"

namespace kv::jvp::jvp1_controller_model_test {
namespace {

using kv::appkit::CheckMenuItem;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kCmdSetValveSetpoint = 155;
constexpr int kCmdWriteLocalRemote = 178;
constexpr int kCmdSetNormalMode = 153;
constexpr std::uint8_t kControllerOnBit = 0x20;  // ConfigFlags1
constexpr std::uint8_t kSimulatedPv = 0x01;      // CtrlMode
constexpr std::uint8_t kLocalSetpoint = 0x02;    // CtrlMode
constexpr std::uint8_t kKeepPattern[] = {0x7F, 0x00, 0x00, 0x00};
constexpr int kTries = 3;  // of a waited command on the simulated line
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string NotTaken(int command) {
    return "\r\n" + std::to_string(command) + ": ";
}

// The data bytes of a request frame (preambles included).
std::vector<std::uint8_t> RequestData(const std::vector<std::uint8_t>& frame) {
    const std::size_t at = kv::pallas::test::LayOutRequest(frame).command;
    if (at + 2 > frame.size()) {
        return {};
    }
    const std::size_t count = frame[at + 1];
    const std::size_t from = at + 2;
    return {frame.begin() + static_cast<std::ptrdiff_t>(from),
            frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), from + count))};
}

class RecordingControllerView final : public Jvp1ControllerView {
public:
    int shows = 0;
    Jvp1ControllerDisplay last;
    std::optional<float> entry;
    std::vector<std::string> prompts;

    void Show(const Jvp1ControllerDisplay& display) override {
        ++shows;
        last = display;
    }
    std::optional<float> AskOutput(const std::string& prompt) override {
        prompts.push_back(prompt);
        return entry;
    }
};

// The Monitor started on the simulated JVP with the controller on, the page over its live reads;
// the Monitor's commands run Set Manual, and Set Normal Mode when a test runs what was posted.
class Jvp1ControllerLine : public test::Jvp1MonitorLine {
protected:
    void Run(kv::hartsim::JvpOptions options,
             const std::function<void(kv::hartsim::JvpModel&)>& device,
             const std::function<void(Jvp1MonitorModel&, Jvp1MonitorCommands&)>& body,
             int userLevel = 9) {
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        Device([&](kv::hartsim::JvpModel& model) {
            auto& table = model.Table();
            table.SetNumber("ConfigFlags1", table.Number("ConfigFlags1") | kControllerOnBit);
            if (device) {
                device(model);
            }
        });
        RunStartup([&] {
            Jvp1MonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Jvp1MonitorCommands commands(monitor, m_view);
            Jvp1().launch.userLevel = userLevel;
            Jvp1ControllerLinks links;
            links.setManualMode = [&commands] { return commands.OnSetManualMode(); };
            links.postNormalMode = [this] { m_posted.push_back(kIdSetNormalMode); };
            Jvp1ControllerModel model(m_page, links);
            m_model = &model;
            m_view.pages.controller = &model;
            model.EnableControls(true);
            model.OnInitDialog(false);
            ClearWire();
            body(monitor, commands);
            m_view.pages.controller = nullptr;
            m_model = nullptr;
        });
    }

    // The simulated process runs on for `time` while nothing is on the line.
    void LetProcessRun(seconds time) {
        const kv::platform::ScopedClockRate settle{m_clock, kSettleSpeedUp};
        kv::platform::Sleep(time);
    }

    // Monitor ticks until the page shows what `done` waits for (the live reads do not wait, so
    // their replies may come a tick or two later on a loaded machine).
    bool TickUntil(Jvp1MonitorModel& monitor, const std::function<bool()>& done) {
        for (int i = 0; i < kMostTicks; ++i) {
            Tick(monitor);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::uint8_t> LastRequestData(int command) {
        const auto frames = RecordedRequests();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (kv::pallas::test::DecodeRequest(it->bytes).command == command) {
                return RequestData(it->bytes);
            }
        }
        return {};
    }

    static constexpr double kSettleSpeedUp = 400.0;
    static constexpr int kMostTicks = 160;

    RecordingControllerView m_page;
    Jvp1ControllerModel* m_model = nullptr;
    std::vector<int> m_posted;
};

// ---- the output ---------------------------------------------------------------------------------

struct OutputCase {
    const char* name;
    float dropped;  // percent
    float output;   // percent
    float signal;   // mA sent with 155
};

const OutputCase kOutputCases[] = {
    {"Inside", 50.0F, 50.0F, 12.0F},     {"AboveTheTop", 120.0F, 110.0F, 21.6F},
    {"AtTheTop", 110.0F, 110.0F, 21.6F}, {"BelowTheBottom", -10.0F, -5.0F, 3.2F},
    {"NotANumber", kNaN, -5.0F, 3.2F},
};

class Jvp1ControllerOutputTest : public Jvp1ControllerLine,
                                 public ::testing::WithParamInterface<OutputCase> {};

// In manual mode the dropped output is held to -5..110 % and sent as ManualSig = v x 0.16 + 4;
// the next four refreshes leave the page as it is.
TEST_P(Jvp1ControllerOutputTest, TheDroppedOutputIsLimitedAndSentAsASignal) {
    const OutputCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = kModeManual;
    Run(options, {}, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        EXPECT_TRUE(m_model->SetOutput(c.dropped));
        EXPECT_EQ(Commands(), std::vector<int>{kCmdSetValveSetpoint});
        Device([&](kv::hartsim::JvpModel& model) {
            EXPECT_FLOAT_EQ(model.Table().Float("ManualSig"), c.signal);
        });
        EXPECT_FLOAT_EQ(m_model->ManualOutput(), c.output);
        EXPECT_FLOAT_EQ(BoundValue<float>("ManualSig"), c.signal);
        const int shows = m_page.shows;
        for (int i = 0; i < kRefreshesSkippedAfterWrite; ++i) {
            m_model->RefreshLiveValues();
        }
        EXPECT_EQ(m_page.shows, shows);
        m_model->RefreshLiveValues();
        EXPECT_EQ(m_page.shows, shows + 1);
        // In manual mode the page shows the output it set.
        EXPECT_EQ(m_page.last.outputPointer, c.output);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, Jvp1ControllerOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Set Output asks for the value under sCL5_86; Cancel sends nothing.
TEST_F(Jvp1ControllerLine, SetOutputAsksForTheValue) {
    kv::hartsim::JvpOptions options;
    options.mode = kModeManual;
    Run(options, {}, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        m_page.entry = std::nullopt;
        m_model->RunCommand(kCtrlCmdSetOutput);
        EXPECT_TRUE(Commands().empty());
        m_page.entry = 75.0F;
        m_model->RunCommand(kCtrlCmdSetOutput);
        EXPECT_EQ(Commands(), std::vector<int>{kCmdSetValveSetpoint});
        Device([&](kv::hartsim::JvpModel& model) {
            EXPECT_FLOAT_EQ(model.Table().Float("ManualSig"), 16.0F);
        });
    });
    EXPECT_EQ(m_page.prompts, (std::vector<std::string>(2, "Set Output (%)")));
}

// Without editing neither drop reaches the device.
TEST_F(Jvp1ControllerLine, WithoutEditingNothingIsSent) {
    kv::hartsim::JvpOptions options;
    options.mode = kModeManual;
    Run(options, {}, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        m_model->EnableControls(false);
        EXPECT_FALSE(m_model->SetOutput(40.0F));
        EXPECT_FALSE(m_model->SetSetpoint(40.0F));
        EXPECT_TRUE(Commands().empty());
        EXPECT_FALSE(m_page.last.editing);
        EXPECT_FALSE(m_page.last.simulateEnabled);
    });
}

// A refused output (the device operates, so it takes no valve setpoint) is named and changes
// nothing on the page or in the bound setpoint.
TEST_F(Jvp1ControllerLine, ARefusedOutputIsNamedAndKeepsThePage) {
    Run({}, {}, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        const float manualPos = BoundValue<float>("ManualPos");
        const float manualSig = BoundValue<float>("ManualSig");
        EXPECT_TRUE(m_model->SetOutput(80.0F));
        EXPECT_EQ(m_model->ManualOutput(), 0.0F);
        EXPECT_EQ(m_model->SkipCount(), 0);
        EXPECT_EQ(BoundValue<float>("ManualPos"), manualPos);
        EXPECT_EQ(BoundValue<float>("ManualSig"), manualSig);
    });
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_NE(BoxTexts()[0].find(NotTaken(kCmdSetValveSetpoint)), std::string::npos)
        << BoxTexts()[0];
}

// ---- the setpoint -------------------------------------------------------------------------------

struct SetpointCase {
    const char* name;
    float dropped;
    float written;
};

const SetpointCase kSetpointCases[] = {
    {"Inside", 42.5F, 42.5F},         {"AboveTheHighLimit", 95.0F, 90.0F},
    {"AtTheHighLimit", 90.0F, 90.0F}, {"BelowTheLowLimit", 5.0F, 10.0F},
    {"AtTheLowLimit", 10.0F, 10.0F},  {"NotANumber", kNaN, 10.0F},
};

class Jvp1ControllerSetpointTest : public Jvp1ControllerLine,
                                   public ::testing::WithParamInterface<SetpointCase> {};

// The setpoint dropped on the scale is held to the device's setpoint limits and written as the
// local setpoint with 178, the controller's mode unchanged.
TEST_P(Jvp1ControllerSetpointTest, TheDroppedSetpointIsHeldToTheLimits) {
    const SetpointCase& c = GetParam();
    const auto limits = [](kv::hartsim::JvpModel& model) {
        model.Table().SetFloat("LowSPLimit", 10.0F);
        model.Table().SetFloat("HighSPLimit", 90.0F);
    };
    Run({}, limits, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        EXPECT_TRUE(m_model->SetSetpoint(c.dropped));
        EXPECT_EQ(Commands(), std::vector<int>{kCmdWriteLocalRemote});
        Device([&](kv::hartsim::JvpModel& model) {
            EXPECT_EQ(model.Table().Float("LocalSP"), c.written);
            EXPECT_EQ(model.Table().Number("CtrlMode"), kSimulatedPv | kLocalSetpoint);
        });
        EXPECT_EQ(Jvp1().monitor.remoteSetpoint, c.written);
        EXPECT_EQ(m_page.last.setpointPointer, c.written);
        EXPECT_EQ(m_model->SkipCount(), kRefreshesSkippedAfterWrite);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, Jvp1ControllerSetpointTest, ::testing::ValuesIn(kSetpointCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the live values ----------------------------------------------------------------------------

// The Monitor's ticks refresh the page: with the simulated PV following the valve to the local
// setpoint, the PV, setpoint and output settle there, the remote setpoint follows the loop
// signal, and a setpoint above the high alarm lights the alarm once the PV gets there.
TEST_F(Jvp1ControllerLine, TheLiveValuesFollowTheSimulatedProcess) {
    const auto process = [](kv::hartsim::JvpModel& model) {
        model.Table().SetFloat("LocalSP", 70.0F);
    };
    kv::hartsim::JvpOptions options;
    options.signalMa = 16.0F;
    Run(options, process, [&](Jvp1MonitorModel& monitor, Jvp1MonitorCommands&) {
        LetProcessRun(seconds{30});
        ASSERT_TRUE(TickUntil(monitor, [&] { return m_page.last.pvText == "70"; }))
            << m_page.last.pvText;
        EXPECT_EQ(m_page.last.setpointText, "70");
        EXPECT_EQ(m_page.last.outputText, "70");
        EXPECT_EQ(m_page.last.remoteSetpointText, "75");
        EXPECT_EQ(m_page.last.modeText, "Local");
        EXPECT_EQ(m_page.last.statusText, "");
        EXPECT_FALSE(m_page.last.alarmLamp);
        EXPECT_NEAR(m_page.last.pvMarker, 70.0F, 0.05F);

        ASSERT_TRUE(m_model->SetSetpoint(98.0F));
        LetProcessRun(seconds{30});
        ASSERT_TRUE(TickUntil(monitor, [&] { return m_page.last.pvText == "98"; }))
            << m_page.last.pvText;
        EXPECT_EQ(m_page.last.setpointText, "98");
        EXPECT_EQ(m_page.last.outputText, "98");
        EXPECT_EQ(m_page.last.statusText, "Absolute High");
        EXPECT_TRUE(m_page.last.alarmLamp);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

// ---- local, remote and manual -------------------------------------------------------------------

struct LocalRemoteCase {
    const char* name;
    bool local;
    std::uint8_t before;  // CtrlMode
    std::uint8_t after;
    const char* modeText;
};

const LocalRemoteCase kLocalRemoteCases[] = {
    {"SetLocal", true, 0x00, kLocalSetpoint, "Local"},
    {"SetRemote", false, kSimulatedPv | kLocalSetpoint, kSimulatedPv, "Remote"},
};

class Jvp1ControllerLocalRemoteTest : public Jvp1ControllerLine,
                                      public ::testing::WithParamInterface<LocalRemoteCase> {};

// From manual mode: 178 carries the new CtrlMode with the keep pattern in LocalPV and LocalSP
// (the device keeps its local setpoint; the bound values are the device's again without another
// command), then Set Normal Mode is posted to the Monitor, which puts the device into normal
// mode.
TEST_P(Jvp1ControllerLocalRemoteTest, TheModeGoesWithTheKeepPatternThenNormalMode) {
    const LocalRemoteCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = kModeManual;
    const auto before = [&](kv::hartsim::JvpModel& model) {
        model.Table().SetNumber("CtrlMode", c.before);
        model.Table().SetFloat("LocalSP", 33.0F);
    };
    Run(options, before, [&](Jvp1MonitorModel&, Jvp1MonitorCommands& commands) {
        m_model->RunCommand(c.local ? kCtrlCmdSetLocal : kCtrlCmdSetRemote);
        EXPECT_EQ(Commands(), std::vector<int>{kCmdWriteLocalRemote});
        const std::vector<std::uint8_t> data = LastRequestData(kCmdWriteLocalRemote);
        ASSERT_EQ(data.size(), 9U);
        EXPECT_EQ(data[0], c.after);
        EXPECT_TRUE(std::equal(data.begin() + 1, data.begin() + 5, kKeepPattern));
        EXPECT_TRUE(std::equal(data.begin() + 5, data.end(), kKeepPattern));
        EXPECT_EQ(m_posted, std::vector<int>{kIdSetNormalMode});
        // The bound values are the device's again, not the pattern.
        EXPECT_EQ(BoundValue<float>("LocalSP"), 33.0F);
        EXPECT_EQ(BoundValue<std::uint8_t>("CtrlMode"), c.after);
        EXPECT_EQ(m_model->Mode(),
                  c.local ? Jvp1ControllerMode::Local : Jvp1ControllerMode::Remote);
        EXPECT_EQ(m_page.last.modeText, c.modeText);
        EXPECT_EQ(m_page.last.setpointDraggable, c.local);
        EXPECT_FALSE(m_page.last.outputDraggable);

        // What was posted runs after the handler.
        commands.OnSetNormalMode();
        const std::vector<int> wire = Commands();
        ASSERT_GE(wire.size(), 2U);
        EXPECT_EQ(wire[1], kCmdSetNormalMode);
        Device([&](kv::hartsim::JvpModel& model) {
            EXPECT_EQ(model.CurrentMode(), kModeOperating);
            EXPECT_EQ(model.Table().Number("CtrlMode"), c.after);
            EXPECT_EQ(model.Table().Float("LocalSP"), 33.0F);
        });
    });
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, Jvp1ControllerLocalRemoteTest,
                         ::testing::ValuesIn(kLocalRemoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineFaultCase {
    const char* name;
    std::vector<Fault> faults;  // from Set Local's request on
    bool gone = false;          // nothing answers any more
    bool taken;
};

const LineFaultCase kLineFaultCases[] = {
    {"OneReplyLost", {Fault{FaultKind::NoReply}}, false, true},
    {"LostUntilTheLastTry", std::vector<Fault>(kTries - 1, Fault{FaultKind::NoReply}), false, true},
    {"BusyOnce", {Fault{FaultKind::Busy}}, false, true},
    {"WrongAddressOnce", {Fault{FaultKind::WrongAddress}}, false, true},
    {"AnsweredLate", {Fault{.kind = FaultKind::Delayed, .delay = milliseconds{1}}}, false, true},
    {"LostOnEveryTry", std::vector<Fault>(kTries, Fault{FaultKind::NoReply}), false, false},
    {"Busy", std::vector<Fault>(kTries, Fault{FaultKind::Busy}), false, false},
    {"WrongAddress", std::vector<Fault>(kTries, Fault{FaultKind::WrongAddress}), false, false},
    {"Refused", std::vector<Fault>(kTries, Fault{FaultKind::ResponseCode, 7}), false, false},
    {"LineGone", {}, true, false},
};

class Jvp1ControllerLineFaultTest : public Jvp1ControllerLine,
                                    public ::testing::WithParamInterface<LineFaultCase> {};

// Set Local from remote in operating mode: a reply the server gets on a later try is as good as
// the first; a 178 the device did not take is named, the page keeps showing remote and the
// Monitor is not asked for normal mode.
TEST_P(Jvp1ControllerLineFaultTest, SetLocalCountsOnlyATakenWrite) {
    const LineFaultCase& c = GetParam();
    const auto remote = [](kv::hartsim::JvpModel& model) {
        model.Table().SetNumber("CtrlMode", kSimulatedPv);
    };
    Run({}, remote, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        ASSERT_EQ(m_model->Mode(), Jvp1ControllerMode::Remote);
        m_line.ScriptFaults(0, c.faults);
        {
            // A gone line's tries pass on a faster clock.
            std::optional<kv::platform::ScopedClockRate<kv::platform::GatedTimeSource>> goneLine;
            if (c.gone) {
                m_line.SetFaultRate(FaultKind::NoReply, 1.0);
                goneLine.emplace(m_clock, 200.0);
            }
            m_model->OnSetLocal();
        }
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        EXPECT_EQ(Commands(), std::vector<int>{kCmdWriteLocalRemote});
        EXPECT_EQ(m_posted.size(), c.taken ? 1U : 0U);
        const Jvp1ControllerMode shown =
            c.taken ? Jvp1ControllerMode::Local : Jvp1ControllerMode::Remote;
        EXPECT_EQ(m_model->Mode(), shown);
        EXPECT_EQ(m_page.last.modeText, c.taken ? "Local" : "Remote");
        EXPECT_EQ(BoundValue<std::uint8_t>("CtrlMode"),
                  c.taken ? kSimulatedPv | kLocalSetpoint : kSimulatedPv);
        // Taken or not, the bound values are the device's, never the keep pattern.
        EXPECT_EQ(BoundValue<float>("LocalSP"), 50.0F);
        EXPECT_NE(std::bit_cast<std::uint32_t>(BoundValue<float>("LocalPV")), 0x7F000000U);
    });
    if (c.taken) {
        EXPECT_TRUE(BoxTexts().empty());
        return;
    }
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_NE(BoxTexts()[0].find(NotTaken(kCmdWriteLocalRemote)), std::string::npos)
        << BoxTexts()[0];
}

INSTANTIATE_TEST_SUITE_P(Faults, Jvp1ControllerLineFaultTest, ::testing::ValuesIn(kLineFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Set Manual runs the Monitor's manual-mode command at once; once the device is in manual mode
// the page shows manual, the output may be dragged and the setpoint may not.
TEST_F(Jvp1ControllerLine, SetManualRunsTheMonitorsManualMode) {
    Run({}, {}, [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
        ASSERT_EQ(m_model->Mode(), Jvp1ControllerMode::Local);
        m_notifier.QueueAnswer(IDOK);  // the Monitor asks before Normal mode is left
        m_model->RunCommand(kCtrlCmdSetManual);
        const std::vector<int> wire = Commands();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.front(), 135);
        EXPECT_EQ(BoundValue<std::uint8_t>("Mode"), kModeManual);
        EXPECT_EQ(m_model->Mode(), Jvp1ControllerMode::Manual);
        EXPECT_EQ(m_page.last.modeText, "Manual");
        EXPECT_TRUE(m_page.last.outputDraggable);
        EXPECT_FALSE(m_page.last.setpointDraggable);
    });
    EXPECT_EQ(BoxTexts().size(), 1U);
}

// Switching the simulation on asks sCL6_1 first (Cancel sends nothing); switching it off asks
// nothing.
TEST_F(Jvp1ControllerLine, SimulateAsksOnlyBeforeSwitchingOn) {
    const auto measured = [](kv::hartsim::JvpModel& model) {
        model.Table().SetNumber("CtrlMode", kLocalSetpoint);
    };
    Run(
        {}, measured,
        [&](Jvp1MonitorModel&, Jvp1MonitorCommands&) {
            m_notifier.QueueAnswer(IDCANCEL);
            m_model->OnSimulate();
            EXPECT_TRUE(Commands().empty());
            m_notifier.QueueAnswer(IDOK);
            m_model->OnSimulate();
            EXPECT_EQ(Commands(), std::vector<int>{kCmdWriteLocalRemote});
            EXPECT_TRUE(m_page.last.simulatedLamp);
            Device([](kv::hartsim::JvpModel& model) {
                EXPECT_EQ(model.Table().Number("CtrlMode"), kSimulatedPv | kLocalSetpoint);
            });
            m_model->OnSimulate();
            EXPECT_FALSE(m_page.last.simulatedLamp);
            Device([](kv::hartsim::JvpModel& model) {
                EXPECT_EQ(model.Table().Number("CtrlMode"), kLocalSetpoint);
            });
        },
        kSimulateAccessLevel);
    EXPECT_EQ(BoxTexts().size(), 2U);
}

// ---- without a line -----------------------------------------------------------------------------

// The page over bound values set by the test (the texts of the program's library).
class Jvp1ControllerValuesTest : public test::Jvp1LineOn<> {
protected:
    Jvp1ControllerValuesTest() {
        ResetJvp1();
        Jvp1().launch.userLevel = 9;
        Jvp1().derived.g_ControllerOn = 1;
        SetBoundValue<std::uint8_t>("Mode", kModeOperating);
        SetBoundValue("LowSignal", 4.0F);
        SetBoundValue("HighSignal", 20.0F);
        SetBoundValue("HighPV", 100.0F);
        SetBoundValue("HighSP", 100.0F);
        SetBoundValue("LowSPLimit", 0.0F);
        SetBoundValue("HighSPLimit", 100.0F);
        SetBoundValue("LowAlarm", 5.0F);
        SetBoundValue("HighAlarm", 95.0F);
        SetBoundValue("Sig", 12.0F);
    }
    ~Jvp1ControllerValuesTest() override { ResetJvp1(); }

    void Open(bool editing = true) {
        m_model.EnableControls(editing);
        m_model.OnInitDialog(false);
    }

    RecordingControllerView m_page;
    Jvp1ControllerModel m_model{m_page, {}};
};

struct ModeCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t ctrlMode;
    Jvp1ControllerMode index;
    const char* text;
};

const ModeCase kModeCases[] = {
    {"NormalRemote", 3, 0x00, Jvp1ControllerMode::Remote, "Remote"},
    {"NormalLocal", 3, 0x02, Jvp1ControllerMode::Local, "Local"},
    {"Manual", 4, 0x02, Jvp1ControllerMode::Manual, "Manual"},
    {"Configure", 5, 0x02, Jvp1ControllerMode::Manual, "Manual"},
    {"Calibrate", 6, 0x00, Jvp1ControllerMode::Manual, "Manual"},
    {"Diagnostic", 7, 0x02, Jvp1ControllerMode::Manual, "Manual"},
};

class Jvp1ControllerModeTest : public Jvp1ControllerValuesTest,
                               public ::testing::WithParamInterface<ModeCase> {};

// The mode text is entry (index - 2) of sCL5_87: every mode other than normal shows manual.
TEST_P(Jvp1ControllerModeTest, TheModeTextFollowsDeviceAndControllerMode) {
    const ModeCase& c = GetParam();
    SetBoundValue<std::uint8_t>("Mode", c.mode);
    SetBoundValue<std::uint8_t>("CtrlMode", c.ctrlMode);
    Open();
    m_model.RefreshMode();
    EXPECT_EQ(m_model.Mode(), c.index);
    EXPECT_EQ(m_page.last.modeText, c.text);
}

INSTANTIATE_TEST_SUITE_P(Modes, Jvp1ControllerModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AlarmCase {
    const char* name;
    bool deviation;
    float pv;
    float setpoint;
    const char* text;
};

const AlarmCase kAlarmCases[] = {
    {"AbsoluteInside", false, 50.0F, 50.0F, ""},
    {"AbsoluteLow", false, 4.0F, 50.0F, "Absolute Low"},
    {"AbsoluteHigh", false, 96.0F, 50.0F, "Absolute High"},
    {"AbsoluteNotANumber", false, kNaN, 50.0F, "Absolute Low"},
    {"DeviationInside", true, 50.0F, 48.0F, ""},
    {"DeviationLow", true, 40.0F, 50.0F, "Deviation Low"},
    {"DeviationHigh", true, 60.0F, 50.0F, "Deviation High"},
};

class Jvp1ControllerAlarmTest : public Jvp1ControllerValuesTest,
                                public ::testing::WithParamInterface<AlarmCase> {};

// Absolute alarms watch the PV, deviation alarms PV - setpoint; the lamp is lit with the text.
TEST_P(Jvp1ControllerAlarmTest, TheAlarmTextAndLamp) {
    const AlarmCase& c = GetParam();
    SetBoundValue("LowAlarm", c.deviation ? -5.0F : 5.0F);
    SetBoundValue("HighAlarm", c.deviation ? 5.0F : 95.0F);
    SetBoundValue<std::uint8_t>("CtrlFlags", c.deviation ? 0x04 : 0x00);
    SetBoundValue("PV", c.pv);
    Jvp1().monitor.remoteSetpoint = c.setpoint;
    Open();
    m_model.RefreshLiveValues();
    EXPECT_EQ(m_page.last.statusText, c.text);
    EXPECT_EQ(m_page.last.alarmLamp, std::string(c.text) != "");
}

INSTANTIATE_TEST_SUITE_P(Alarms, Jvp1ControllerAlarmTest, ::testing::ValuesIn(kAlarmCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Until Controller Settings has loaded, the PV and setpoint show whole numbers; then the
// decimals it set. With ratio control the ratio setpoint is the remote setpoint through gain and
// bias.
TEST_F(Jvp1ControllerValuesTest, DecimalsAndRatioSetpoint) {
    SetBoundValue("PV", 12.345F);
    SetBoundValue("Sig", 8.0F);  // remote setpoint 25
    SetBoundValue("RatioGain", 1.5F);
    SetBoundValue("RatioBias", 2.25F);
    SetBoundValue<std::uint8_t>("ConfigFlags4", 0x80);
    Jvp1().monitor.remoteSetpoint = 33.333F;
    Open();
    m_model.RefreshLiveValues();
    EXPECT_EQ(m_page.last.pvText, "12");
    EXPECT_EQ(m_page.last.setpointText, "33");
    EXPECT_EQ(m_page.last.ratioSetpointText, "40");
    EXPECT_TRUE(m_page.last.ratioShown);
    Jvp1().derived.g_PvDecimals = 2;
    m_model.RefreshLiveValues();
    EXPECT_EQ(m_page.last.pvText, "12.35");
    EXPECT_EQ(m_page.last.setpointText, "33.33");
    EXPECT_EQ(m_page.last.remoteSetpointText, "25");
    EXPECT_EQ(m_page.last.ratioSetpointText, "39.75");
}

// A negative output or PV is rounded as its positive counterpart: the output is rounded twice
// and a half added and cut toward zero would move it up a step each time.
TEST_F(Jvp1ControllerValuesTest, NegativeValuesAreRoundedLikePositiveOnes) {
    SetBoundValue("LowPV", -50.0F);
    SetBoundValue("PV", -12.34F);
    SetBoundValue<std::int16_t>("CtrlOut", -819);  // -4.999 %
    Jvp1().derived.g_PvDecimals = 1;
    Open();
    m_model.RefreshLiveValues();
    EXPECT_EQ(m_page.last.pvText, "-12.3");
    EXPECT_EQ(m_page.last.outputText, "-5");
    EXPECT_EQ(m_page.last.outputPointer, -5.0F);
}

// In manual mode with setpoint tracking the setpoint follows the PV on every refresh (the device
// is not written).
TEST_F(Jvp1ControllerValuesTest, ManualWithTrackingFollowsThePv) {
    SetBoundValue<std::uint8_t>("Mode", kModeManual);
    SetBoundValue<std::uint8_t>("CtrlFlags", 0x01);
    Open();
    for (const float pv : {37.0F, 41.0F}) {
        SetBoundValue("PV", pv);
        m_model.RefreshLiveValues();
        EXPECT_EQ(m_page.last.setpointPointer, pv);
        EXPECT_EQ(BoundValue<float>("LocalSP"), pv);
        EXPECT_EQ(Jvp1().monitor.remoteSetpoint, pv);
    }
}

// The working setpoint is held to the setpoint limits on display.
TEST_F(Jvp1ControllerValuesTest, TheWorkingSetpointIsHeldToTheLimits) {
    SetBoundValue("LowSPLimit", 20.0F);
    SetBoundValue("HighSPLimit", 80.0F);
    Open();
    for (const auto& [given, shown] : {std::pair{90.0F, 80.0F}, {10.0F, 20.0F}, {kNaN, 20.0F}}) {
        Jvp1().monitor.remoteSetpoint = given;
        m_model.RefreshLiveValues();
        EXPECT_EQ(m_page.last.setpointPointer, shown) << given;
    }
}

// The Monitor lost the line: the values read before leave the page (texts, alarm, the scale's
// and the bar's values) and the setpoint and output pointers stay; the next live read after the
// device was found again shows its values.
TEST_F(Jvp1ControllerValuesTest, ALostLineTakesTheLiveValuesOff) {
    SetBoundValue("PV", 12.0F);
    SetBoundValue("Sig", 8.0F);
    SetBoundValue("LowAlarm", 20.0F);
    SetBoundValue("HighAlarm", 95.0F);
    SetBoundValue<std::uint8_t>("ConfigFlags4", 0x80);
    Open();
    m_model.RefreshLiveValues();
    ASSERT_FALSE(m_page.last.pvText.empty());
    ASSERT_TRUE(m_page.last.alarmLamp);
    const float setpoint = m_page.last.setpointPointer;
    const float output = m_page.last.outputPointer;
    const int shows = m_page.shows;
    m_model.ClearLiveValues();
    EXPECT_EQ(m_page.shows, shows + 1);
    for (const std::string* text :
         {&m_page.last.setpointText, &m_page.last.pvText, &m_page.last.outputText,
          &m_page.last.remoteSetpointText, &m_page.last.ratioSetpointText,
          &m_page.last.statusText}) {
        EXPECT_TRUE(text->empty()) << *text;
    }
    EXPECT_FALSE(m_page.last.alarmLamp);
    EXPECT_TRUE(std::isnan(m_page.last.pvMarker));
    EXPECT_TRUE(std::isnan(m_page.last.positionAsSignal));
    EXPECT_EQ(m_page.last.setpointPointer, setpoint);
    EXPECT_EQ(m_page.last.outputPointer, output);
    m_model.RefreshLiveValues();
    EXPECT_EQ(m_page.last.pvText, "12");
    EXPECT_EQ(m_page.last.pvMarker, 12.0F);
}

// Before its window exists, and after the page left the sheet, nothing is shown.
TEST_F(Jvp1ControllerValuesTest, NoWindowShowsNothing) {
    m_model.RefreshLiveValues();
    m_model.RefreshValues();
    EXPECT_EQ(m_page.shows, 0);
    Open();
    const int shows = m_page.shows;
    m_model.OnDestroy();
    m_model.RefreshLiveValues();
    m_model.RefreshValues();
    m_model.EnableControls(true);
    EXPECT_EQ(m_page.shows, shows);
}

struct SimulateCase {
    const char* name;
    int level;
    int connectionState;
    bool editing;
    bool visible;
    bool enabled;
};

const SimulateCase kSimulateCases[] = {
    {"Level8", 8, 0, true, true, true},           {"Level8NotEditing", 8, 0, false, true, false},
    {"Level8OpcSnapOn", 8, 1, true, false, true}, {"Level8Multiplexer", 8, 2, true, true, true},
    {"Level7", 7, 0, true, false, false},         {"Level9", 9, 0, true, false, false},
};

class Jvp1ControllerSimulateTest : public Jvp1ControllerValuesTest,
                                   public ::testing::WithParamInterface<SimulateCase> {};

// Simulate, its lamp and label are there only at level 8 outside the OPC snap-on; the button
// works only while editing at level 8.
TEST_P(Jvp1ControllerSimulateTest, SimulateIsGatedByLevelAndConnection) {
    const SimulateCase& c = GetParam();
    Jvp1().launch.userLevel = c.level;
    Jvp1().frameworkGlobals.ConnectionState = c.connectionState;
    Open(c.editing);
    EXPECT_EQ(m_page.last.simulateVisible, c.visible);
    EXPECT_EQ(m_page.last.simulateEnabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Levels, Jvp1ControllerSimulateTest, ::testing::ValuesIn(kSimulateCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MenuCase {
    const char* name;
    int level;
    bool editing;
    std::uint8_t mode;
    std::uint8_t ctrlMode;
    bool detached;
    std::vector<int> greyed;
};

const MenuCase kMenuCases[] = {
    {"Remote", 9, true, 3, 0x00, false, {kCtrlCmdSetRemote, kCtrlCmdSetOutput}},
    {"Local", 9, true, 3, 0x02, false, {kCtrlCmdSetLocal, kCtrlCmdSetOutput}},
    {"Manual", 9, true, 4, 0x02, false, {kCtrlCmdSetManual}},
    {"LevelZero",
     0,
     true,
     4,
     0x02,
     false,
     {kCtrlCmdSetLocal, kCtrlCmdSetRemote, kCtrlCmdSetManual, kCtrlCmdSetOutput}},
    {"NotEditing",
     9,
     false,
     3,
     0x00,
     false,
     {kCtrlCmdSetLocal, kCtrlCmdSetRemote, kCtrlCmdSetManual, kCtrlCmdSetOutput}},
    {"TrendDetached", 9, true, 4, 0x00, true, {kCtrlCmdSetManual, kSheetCommandDetachTrend}},
};

class Jvp1ControllerMenuTest : public Jvp1ControllerValuesTest,
                               public ::testing::WithParamInterface<MenuCase> {};

// The menus' items in their order, greyed by level, editing, the controller's mode and the
// detached trend.
TEST_P(Jvp1ControllerMenuTest, TheMenuIsGreyedByLevelEditingAndMode) {
    const MenuCase& c = GetParam();
    Jvp1().launch.userLevel = c.level;
    SetBoundValue<std::uint8_t>("Mode", c.mode);
    SetBoundValue<std::uint8_t>("CtrlMode", c.ctrlMode);
    Open(c.editing);
    const std::vector<CheckMenuItem> items = m_model.MenuItems(c.detached);
    std::vector<int> ids;
    std::vector<int> greyed;
    for (const CheckMenuItem& item : items) {
        ids.push_back(item.id);
        if (item.greyed) {
            greyed.push_back(item.id);
        }
    }
    EXPECT_EQ(ids,
              (std::vector<int>{kCtrlCmdSetLocal, kCtrlCmdSetRemote, kCtrlCmdSetManual, 0,
                                kCtrlCmdSetOutput, 0, kSheetCommandReportSetup, kSheetCommandReport,
                                0, kSheetCommandDetachTrend, kCtrlCmdHelp}));
    EXPECT_EQ(greyed, c.greyed);
}

INSTANTIATE_TEST_SUITE_P(Menus, Jvp1ControllerMenuTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::jvp1_controller_model_test
