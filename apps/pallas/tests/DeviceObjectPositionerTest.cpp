// The page family's device objects on the simulated adapter through the real server on the fast
// clock: an answer that carries a warning (8, set to the nearest value) was done, as the set-up
// layer takes it, so every page action that checks its send goes on as with a plain answer; an
// answer with an error code is a refusal, which the action reports as before.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "PallasLineFixture.h"
#include "hart/TableCommand.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "maintenance/PositionerProcedures.h"
#include "overview/OverviewModes.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {
namespace device_object_positioner_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr std::uint8_t kSetToNearest = 8;       // a warning: the command was done
constexpr std::uint8_t kAccessRestricted = 16;  // an error: the command was not done

// The program's device object, with the answer of one command scripted just before it goes out.
class ScriptedPositioner final : public PositionerDevice {
public:
    int Send(int command, int subCommand) override {
        Before(command);
        return m_real.Send(command, subCommand);
    }
    int SendQuiet(int command, int subCommand) override {
        Before(command);
        return m_real.SendQuiet(command, subCommand);
    }
    void SendCanned(const char* name) override { m_real.SendCanned(name); }
    double Get(const char* name) override { return m_real.Get(name); }
    void Set(const char* name, double value) override { m_real.Set(name, value); }
    void PostProcess(int command) override { m_real.PostProcess(command); }
    void Pause(std::chrono::milliseconds pause) override { m_real.Pause(pause); }
    std::optional<double> GetAt(const char* name, int index) override {
        return m_real.GetAt(name, index);
    }
    void ClearTuneParameters() override { m_real.ClearTuneParameters(); }
    kv::appkit::SetupDevice& Setup() override { return m_real.Setup(); }

    std::function<void(int command)> beforeSend;

private:
    void Before(int command) {
        if (beforeSend) {
            beforeSend(command);
        }
    }

    DeviceObjectPositioner m_real;
};

// What one page action sends, how it is prepared and whether the page took it as done.
struct PageAction {
    const char* name;
    int command;  // the exchange whose answer is scripted
    std::function<void(PositionerHooks&, PositionerDevice&)> prepare;
    std::function<bool(PositionerProcedures&, PositionerDevice&)> run;
    const char* doneText;     // the box when done; none: no box
    const char* refusedText;  // the box when refused; none: no box of the page's own
};

const PageAction kPageActions[] = {
    {"apply_pid", 173,
     [](PositionerHooks&, PositionerDevice& device) { device.Set("PIDData Selector", 0); },
     [](PositionerProcedures& p, PositionerDevice&) { return p.SendCmd173(); }, nullptr, nullptr},
    {"open_stop", 167,
     // On the adapter 167 carries the battery change date, which the synchronisation reads.
     [](PositionerHooks&, PositionerDevice& device) { device.Send(165, kNoSubCommand); },
     [](PositionerProcedures& p, PositionerDevice&) {
         return p.OpenStopAdjustment("80").has_value();
     },
     "Open Stop Adjustment was set successfully.", "Failed to set Open Stop Adjustment."},
    {"set_mid_scale", 155,
     [](PositionerHooks& hooks, PositionerDevice& device) {
         device.Set("Manual Setpoint", 0.0);
         hooks.inputValue = [](const std::string&, double, bool, bool) {
             return std::optional<double>(30.0);
         };
     },
     [](PositionerProcedures& p, PositionerDevice& device) {
         p.SetMidScale();
         // Only a set point the positioner took becomes the manual set point.
         return device.Get("Manual Setpoint") == 30.0;
     },
     nullptr, nullptr},
    {"signal_calibration", 185,
     [](PositionerHooks& hooks, PositionerDevice& device) {
         // The adapter refuses the raw-signal read (its 141 is the factory reset): the reading
         // the program holds is in the low window.
         device.Set("Raw Signal", 4000);
         hooks.signalEntry = [] {
             return std::optional<PositionerHooks::SignalEntry>({4.0, false});
         };
     },
     [](PositionerProcedures& p, PositionerDevice&) { return p.OnCalibSignal(); }, "sCL5_84",
     nullptr},
    {"pressure_zero", 185, [](PositionerHooks&, PositionerDevice&) {},
     [](PositionerProcedures& p, PositionerDevice&) { return p.CalibratePressureZero(); },
     "sCL5_84", nullptr},
};

struct Answer {
    const char* name;
    std::optional<Fault> fault;  // none: a plain answer
    bool done;
};

const Answer kAnswers[] = {
    {"plain", std::nullopt, true},
    {"warned", Fault{FaultKind::ResponseCode, kSetToNearest, 0}, true},
    {"refused", Fault{FaultKind::ResponseCode, kAccessRestricted, 0}, false},
};

class DeviceObjectPositionerTest : public test::PallasLineTest {
protected:
    void SetUp() override {
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        ASSERT_NO_FATAL_FAILURE(Start(setup));
        ASSERT_EQ(kv::appkit::RequireServer().GetRetryCount(&m_tries), S_OK);
        ClearWire();
    }
    // The faults for one send: a warning ends the server's tries, an error code is tried again.
    std::vector<Fault> FaultsFor(const Answer& answer) const {
        if (!answer.fault) {
            return {};
        }
        const bool warning = answer.fault->responseCode == kSetToNearest;
        return std::vector<Fault>(warning ? 1U : static_cast<std::size_t>(m_tries), *answer.fault);
    }
    static std::string Text(const char* textOrSymbol) {
        const std::string text(kv::rc::ProgramText(textOrSymbol));
        return text.empty() ? std::string(textOrSymbol) : text;
    }

    int m_tries = 0;
};

class PageActionTest : public DeviceObjectPositionerTest,
                       public ::testing::WithParamInterface<std::tuple<PageAction, Answer>> {};

TEST_P(PageActionTest, AWarnedAnswerIsDoneAndAnErrorCodeIsNot) {
    const auto& [action, answer] = GetParam();
    ScriptedPositioner device;
    PositionerHooks hooks;
    std::vector<std::string> boxes;
    hooks.ask = [&boxes](const std::string& text, unsigned type) {
        boxes.push_back(text);
        return (type & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
    };
    action.prepare(hooks, device);
    bool scripted = false;
    device.beforeSend = [&](int command) {
        if (command == action.command && !scripted) {
            scripted = true;
            m_line.ScriptFaults(0, FaultsFor(answer));
        }
    };
    PositionerProcedures procedures(device, hooks);

    EXPECT_EQ(action.run(procedures, device), answer.done);

    EXPECT_TRUE(scripted) << action.command << " was not sent";
    const char* told = answer.done ? action.doneText : action.refusedText;
    if (told != nullptr) {
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), Text(told)), boxes.end())
            << ::testing::PrintToString(boxes);
    }
    const char* notTold = answer.done ? action.refusedText : action.doneText;
    if (notTold != nullptr) {
        EXPECT_EQ(std::find(boxes.begin(), boxes.end(), Text(notTold)), boxes.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Pallas, PageActionTest,
                         ::testing::Combine(::testing::ValuesIn(kPageActions),
                                            ::testing::ValuesIn(kAnswers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

class ModeWriteTest : public DeviceObjectPositionerTest,
                      public ::testing::WithParamInterface<Answer> {};

// The mode routines' device takes its answers by the same rule: a mode write (135) answered with
// a warning was done, and the device is then polled into the mode; one refused keeps the mode the
// program held.
TEST_P(ModeWriteTest, AWarnedModeWriteIsDone) {
    const Answer& answer = GetParam();
    constexpr int kModeManual = 1;
    DeviceObjectModes device;
    device.Set("Device Mode", kModeManual);
    OverviewModes modes(device, ModeHooks{});
    m_line.ScriptFaults(0, FaultsFor(answer));

    EXPECT_EQ(modes.EnsureNormalMode(), answer.done ? 1 : 0);

    ASSERT_FALSE(Wire().empty());
    EXPECT_EQ(Wire().front().command, 135);
    EXPECT_EQ(static_cast<int>(device.Get("Device Mode")), answer.done ? kModeNormal : kModeManual);
}

INSTANTIATE_TEST_SUITE_P(Pallas, ModeWriteTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace device_object_positioner_test
}  // namespace kv::pallas
