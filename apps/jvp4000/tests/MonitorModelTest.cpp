#include "monitor/MonitorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "RecordingMonitorView.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ProductSettings.h"
#include "setup/BoundProcedureTasks.h"

namespace kv::jvp4000::monitor_model_test {

using namespace std::chrono_literals;

using test::RecordingMonitorView;

class MonitorModelTest : public test::JvpLineTest {
protected:
    // Timer 1's ticks for `span` of (fast) clock time, 500 ms apart, as the page's timer gives
    // them.
    void Tick(MonitorModel& model, std::chrono::milliseconds span) {
        for (auto passed = 0ms; passed < span; passed += kPollTick) {
            kv::platform::Sleep(kPollTick);
            model.OnTimer(kPollTimer);
        }
    }
    RecordingMonitorView m_view;
};

TEST_F(MonitorModelTest, TheStartSendsItsReadsInOrderWithThePauseAfter253) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    // The Configure page's read brings the pressure unit (here through command 3).
    m_view.readConfiguration = [] {
        CmdCtrlBlock block(false, 1, 1);
        CHartDevice::GetInstance(true)->SendHartCmd(3, &block, -1);
    };

    EXPECT_EQ(model.Synchronize(), 0);

    // The simulated device starts in Manual: 249 is followed by the manual mode's 154.
    EXPECT_EQ(Commands(), (std::vector<int>{0, 253, 13, 12, 16, 15, 200, 249, 154, 3, 154}));
    EXPECT_GE(FirstTimeOf(13) - FirstTimeOf(253), 2000ms);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_view.calls, (std::vector<std::string>{"ShowDeviceInfo", "ShowDeviceInfo",
                                                      "ReadConfiguration", "AddRemainingPages"}));
    EXPECT_EQ(m_view.modes, std::vector<int>{kShowManual});
    EXPECT_EQ(m_view.timers.at(kPollTimer), kPollTick);
    EXPECT_EQ(m_view.unitLabel, "(psi)");
    const auto byte = [](const char* name) {
        return kv::devframework::FindDeviceVariable(name, true)->Value(std::uint8_t{});
    };
    EXPECT_EQ(
        kv::appkit::Shell().deviceRevisionCode,
        static_cast<std::uint16_t>(byte("HWRev") * 10000 + byte("TxRev") * 100 + byte("SWRev")));
    EXPECT_FALSE(kv::appkit::Shell().startAbandoned);
}

TEST_F(MonitorModelTest, AnOfflineStartShowsManualWithoutTraffic) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    MonitorModel model(m_view);

    EXPECT_EQ(model.Synchronize(), 0);

    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_view.modes, std::vector<int>{kShowManual});
    EXPECT_EQ(m_view.unitLabel, "") << "no option bits without a data file";
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(MonitorModelTest, AnotherDeviceEndsTheStartWithItsText) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    SetJvpIdentity(kJvpMfgId, 202);
    MonitorModel model(m_view);

    EXPECT_EQ(model.Synchronize(), 1);

    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sHC401")));
    EXPECT_TRUE(kv::appkit::Shell().startAbandoned);
    EXPECT_EQ(m_view.calls, std::vector<std::string>{"EndSheet"});
    EXPECT_TRUE(m_view.timers.empty());
}

TEST_F(MonitorModelTest, ThePollReadsSetpointAndDynamicsEvery1500Ms) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    ClearWire();

    // Five ticks, 500 ms apart. The exchanges take clock time too (more on a loaded machine),
    // so which of ticks 2 to 4 reads the device again depends on how long the reads took: each
    // tick's requests and the clock before and after it are kept, and the rule is checked per
    // tick against them.
    struct PollTick {
        kv::platform::TimePoint before;
        kv::platform::TimePoint after;
        std::vector<int> commands;
    };
    std::vector<PollTick> ticks;
    for (int tick = 0; tick < 5; ++tick) {
        kv::platform::Sleep(kPollTick);
        PollTick record;
        record.before = m_clock.Now();
        const std::size_t sent = Commands().size();
        model.OnTimer(kPollTimer);
        record.after = m_clock.Now();
        const std::vector<int> wire = Commands();
        record.commands.assign(wire.begin() + static_cast<std::ptrdiff_t>(sent), wire.end());
        ticks.push_back(record);
    }

    // The fifth tick polls the mode (and, in Manual, the setpoint) instead.
    EXPECT_EQ(ticks[4].commands, (std::vector<int>{249, 154}));
    // The first tick reads the device; each of the next three reads it again (setpoint, then
    // dynamics) once 1500 ms have passed since the last read, and sends nothing before. The
    // model takes its time between a tick's clock before and after, so these bounds hold
    // whatever the exchanges took.
    EXPECT_EQ(ticks[0].commands, (std::vector<int>{154, 3}));
    std::size_t lastRead = 0;
    int reads = 1;
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (ticks[i].commands.empty()) {
            EXPECT_LT(ticks[i].before - ticks[lastRead].after, kDevicePollPeriod);
            continue;
        }
        EXPECT_EQ(ticks[i].commands, (std::vector<int>{154, 3}));
        EXPECT_GE(ticks[i].after - ticks[lastRead].before, kDevicePollPeriod);
        lastRead = i;
        ++reads;
    }
    // Three ticks after the first read at least 1500 ms have passed.
    EXPECT_GE(reads, 2);
    ASSERT_FALSE(m_view.readouts.empty()) << "the second poll shows the first one's values";
    EXPECT_EQ(m_view.readouts.back().signal, "12.00");
    EXPECT_EQ(m_view.trendSamples, static_cast<int>(m_view.readouts.size()));
    EXPECT_EQ(model.FailureCount(), 0);
}

TEST_F(MonitorModelTest, AColdStartSkipsTheDynamicsRead) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    ClearWire();
    m_line.ScriptFaults(0, {{kv::hartsim::FaultKind::ResponseCode, 0, 0x20}});

    Tick(model, 500ms);

    EXPECT_EQ(Commands(), std::vector<int>{154});
}

// A setpoint read lost on every try (the first try and the server's three retries) ends the
// poll: the dynamics read is not sent, and the lost read is what the failure count sees.
TEST_F(MonitorModelTest, ALostSetpointReadEndsThePollAndCounts) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    ClearWire();
    m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                               4, kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply}));

    Tick(model, 500ms);
    EXPECT_EQ(Commands(), std::vector<int>{154});
    Tick(model, 500ms);
    EXPECT_EQ(model.FailureCount(), 1);
}

struct LostCase {
    const char* name;
    int connectionState;
    int polls;  // the failing poll that shows mode 100
};

class MonitorLostTest : public MonitorModelTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(MonitorLostTest, TimeoutsPastTheLimitShowNoCommunication) {
    const LostCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    kv::appkit::Shell().launch.connectionState = c.connectionState;
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                               400, kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply}));

    for (int tick = 0; tick < 40 && model.DisplayMode() != kShowNoComm; ++tick) {
        EXPECT_LE(model.FailureCount(), model.FailureLimit());
        Tick(model, 500ms);
    }

    ASSERT_EQ(model.DisplayMode(), kShowNoComm);
    EXPECT_EQ(m_view.modes.back(), kShowNoComm);
    EXPECT_EQ(model.FailureCount(), c.polls);
    EXPECT_EQ(m_view.looks.back().text, std::string(kv::rc::ProgramText("sQ2MON6")));
}

const LostCase kLostCases[] = {
    {"Modem", kv::devframework::ConnModem, 4},
    {"Multiplexer", kv::devframework::ConnMux, 6},
    {"SnapOn", kv::devframework::ConnAmsSnapOn, 8},
};

INSTANTIATE_TEST_SUITE_P(States, MonitorLostTest, ::testing::ValuesIn(kLostCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorModelTest, ABusyDeviceIsNotCountedAsLost) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    m_line.ScriptFaults(
        0, std::vector<kv::hartsim::Fault>(400, kv::hartsim::Fault{kv::hartsim::FaultKind::Busy}));

    Tick(model, 6000ms);

    EXPECT_EQ(model.FailureCount(), 0);
    EXPECT_NE(model.DisplayMode(), kShowNoComm);
}

TEST(MonitorFailureCountTest, CountsFailuresLeavesBusyAndClearsOnAnAnswer) {
    struct Case {
        int status;
        int want;  // from a count of 2
    };
    const Case cases[] = {{-1, 3}, {-3, 3}, {-13, 3}, {0, 2}, {-2, 2}, {1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(NextFailureCount(2, c.status), c.want) << "status " << c.status;
    }
}

// The values of a refresh come from the variables of the last poll; offline they are set here.
void SetFloat(const char* name, float value) {
    kv::devframework::FindDeviceVariable(name, true)->SetValue(&value, 1);
}
void SetByte(const char* name, std::uint8_t value) {
    kv::devframework::FindDeviceVariable(name, true)->SetValue(&value, 1);
}

struct RefreshCase {
    const char* name;
    float position;
    float signal;
    std::uint8_t units;
    std::uint8_t options;
    const char* wantPosition;
    const char* wantSignal;
    const char* wantPressure;
    const char* wantPressure2;
    const char* wantSupply;
};

class MonitorRefreshTest : public MonitorModelTest,
                           public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(MonitorRefreshTest, ClampsAndFormatsTheValues) {
    const RefreshCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    MonitorModel model(m_view);
    SetFloat("Position", c.position);
    SetFloat("Signal", c.signal);
    SetFloat("Pressure", 31.25F);
    SetFloat("Actuator Pressure 2", 12.5F);
    SetFloat("Supply Pressure", 45.0F);
    SetFloat("Low Signal", 4.0F);
    SetFloat("High Signal", 20.0F);
    SetByte("Air Action", 1);
    SetByte("Pressure Units", c.units);
    std::uint8_t options[16] = {c.options};
    kv::devframework::FindDeviceVariable("OptionConfig", true)->SetValue(options, 16);

    model.RefreshMonitorValues();

    ASSERT_EQ(m_view.readouts.size(), 1U);
    const MonitorReadouts& r = m_view.readouts[0];
    EXPECT_EQ(r.position, c.wantPosition);
    EXPECT_EQ(r.signal, c.wantSignal);
    EXPECT_EQ(r.pressure, c.wantPressure);
    EXPECT_EQ(r.pressure2, c.wantPressure2);
    EXPECT_EQ(r.supply, c.wantSupply);
    EXPECT_EQ(m_view.trendSamples, 1);
}

const RefreshCase kRefreshCases[] = {
    {"InRange", 42.25F, 12.0F, 6, 0x07, "42.2", "12.00", "31.2", "12.5", "45.0"},
    {"Clamped", 250.0F, 1.5F, 6, 0x07, "200.0", "2.00", "31.2", "12.5", "45.0"},
    {"ClampedLow", -150.0F, 41.0F, 6, 0x07, "-100.0", "40.00", "31.2", "12.5", "45.0"},
    {"Bar", 10.0F, 12.0F, 7, 0x07, "10.0", "12.00", "31.250", "12.500", "45.000"},
    {"OnlySecondSensor", 10.0F, 12.0F, 6, 0x02, "10.0", "12.00", "n/a", "12.5", "n/a"},
    // Without either actuator sensor "Pressure" is forced to 0 (shown n/a all the same).
    {"NoSensors", 10.0F, 12.0F, 6, 0x00, "10.0", "12.00", "n/a", "n/a", "n/a"},
};

INSTANTIATE_TEST_SUITE_P(Values, MonitorRefreshTest, ::testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorModelTest, WithoutActuatorSensorsThePressureIsZero) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    MonitorModel model(m_view);
    SetFloat("Pressure", 31.25F);
    SetFloat("Actuator Pressure 2", 12.5F);
    std::uint8_t options[16] = {0x04};
    kv::devframework::FindDeviceVariable("OptionConfig", true)->SetValue(options, 16);

    model.RefreshMonitorValues();

    EXPECT_EQ(static_cast<float>(*kv::devframework::FindDeviceVariable("Pressure", true)), 0.0F);
    EXPECT_EQ(
        static_cast<float>(*kv::devframework::FindDeviceVariable("Actuator Pressure 2", true)),
        0.0F);
}

TEST_F(MonitorModelTest, AShortOptionConfigIsCaughtInTheTickAndThePollGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    kv::devframework::FindDeviceVariable("OptionConfig", true)->SetActualCount(0);

    Tick(model, 2000ms);

    EXPECT_EQ(m_view.timers.count(kPollTimer), 1U) << "timer 1 armed again";
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The Setup Wizard and its runner: the request given, each call recorded.
class FakeMonitorWizard final : public SetupWizard {
public:
    std::optional<WizardRequest> Ask(const std::string& unit) override {
        units.push_back(unit);
        if (whileOpen) {
            whileOpen();
        }
        return request;
    }
    void Run(const WizardRequest& r) override { runs.push_back(r.supplyPressure); }
    bool RunnerOpen() override { return open; }
    void CancelAll() override { ++cancels; }

    std::optional<WizardRequest> request;
    std::function<void()> whileOpen;
    std::vector<std::string> units;
    std::vector<double> runs;
    bool open = false;
    int cancels = 0;
};

float FloatOf(const char* name) {
    return static_cast<float>(*kv::devframework::FindDeviceVariable(name, true));
}

TEST_F(MonitorModelTest, TheWizardButtonPressedTwiceStartsOneWizard) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    FakeMonitorWizard wizard;
    wizard.request = WizardRequest{};
    wizard.request->supplyPressure = 35.5;
    // The second press comes while the first wizard's dialog is open.
    wizard.whileOpen = [&] { model.OnSetupWizard(wizard); };
    const std::uint8_t psi = 6;
    kv::devframework::FindDeviceVariable("Pressure Units", true)->SetValue(&psi, 1);

    model.OnSetupWizard(wizard);

    EXPECT_EQ(wizard.units, std::vector<std::string>{"psi"});
    EXPECT_EQ(wizard.runs, std::vector<double>{35.5});
    EXPECT_FLOAT_EQ(FloatOf("Supply Pressure"), 35.5F) << "AutoTuneFlag 1: the wizard's pressure";
    EXPECT_EQ(FloatOf("Tune Flags"), 1.0F);
    EXPECT_EQ(std::count(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"), 1);

    // Once it ended, the button starts the next.
    wizard.whileOpen = nullptr;
    model.OnSetupWizard(wizard);
    EXPECT_EQ(wizard.units.size(), 2U);
}

TEST_F(MonitorModelTest, ACancelledWizardRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    ClearWire();
    FakeMonitorWizard wizard;

    model.OnSetupWizard(wizard);

    EXPECT_TRUE(wizard.runs.empty());
    EXPECT_TRUE(Commands().empty());
    model.OnSetupWizard(wizard);
    EXPECT_EQ(wizard.units.size(), 2U) << "the cancel cleared the guard";
}

TEST_F(MonitorModelTest, AResetToDefaultsReadsEveryPidSlotThenTheSelectedOneAgain) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    std::filesystem::create_directories(kv::devframework::GetSettingsPath().parent_path());
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(kJvpSection, "AutoTuneFlag", "3",
                                                        kv::devframework::GetSettingsPath()));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    ClearWire();
    FakeMonitorWizard wizard;
    wizard.request = WizardRequest{};
    wizard.request->defaults = true;
    wizard.request->supplyPressure = 35.5;

    model.OnSetupWizard(wizard);

    // AutoTuneFlag 3: the device's default supply pressure (170/189), tune flags 3; then the
    // eight slots and the selected one, the pages and a mode poll.
    EXPECT_EQ(Commands(), (std::vector<int>{170, 174, 249, 154}));
    const int selector =
        kv::devframework::FindDeviceVariable("PIDData Selector", true)->Value(std::uint8_t{});
    EXPECT_EQ(FirstBytesOf(174), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, selector}));
    EXPECT_FLOAT_EQ(FloatOf("Supply Pressure"), FloatOf("Default Supply Pressure"));
    EXPECT_EQ(FloatOf("Tune Flags"), 3.0F);
    EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"),
              m_view.calls.end());
}

struct SetpointCase {
    const char* name;
    double value;
    bool sent;
};

TEST_F(MonitorModelTest, AManualSetpointOutsideMinus5To160IsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    const SetpointCase cases[] = {
        {"160 is sent", 160.0, true},
        {"-5 is sent", -5.0, true},
        {"160.5 is refused", 160.5, false},
        {"-5.5 is refused", -5.5, false},
    };
    for (const SetpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        const std::size_t boxes = m_notifier.Boxes().size();

        model.SetManualSetpoint(c.value);

        if (c.sent) {
            EXPECT_EQ(Commands(), (std::vector<int>{251, 155}));
            EXPECT_FLOAT_EQ(FloatOf("Manual Setpoint"), static_cast<float>(c.value));
            EXPECT_EQ(m_notifier.Boxes().size(), boxes);
        } else {
            EXPECT_TRUE(Commands().empty());
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_notifier.Boxes().back().text, std::string(kv::rc::ProgramText("sQ2MON8")));
        }
    }
}

TEST_F(MonitorModelTest, ASetpointWhileTheDeviceIsBusyIsNotWritten) {
    // The input signal asks for 100 %, far from the valve's 50 %: the transfer takes seconds.
    kv::hartsim::Jvp4000Options options;
    options.signal = 20.0F;
    m_deviceTime.Hold();  // the transfer runs until the setpoint has been tried
    ASSERT_NO_FATAL_FAILURE(StartJvp(false, options));
    MonitorModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    // A bumpless transfer to Normal keeps the device's busy flag up.
    const std::uint8_t normal = 3;
    kv::devframework::FindDeviceVariable("Device Mode", true)->SetValue(&normal, 1);
    CmdCtrlBlock write(false, 1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(135, &write, -1);
    ASSERT_TRUE(m_jvp->Busy());
    ClearWire();

    model.SetManualSetpoint(40.0);

    EXPECT_EQ(Commands(), std::vector<int>{251});
}

}  // namespace kv::jvp4000::monitor_model_test
