// The Check page of Orlent JVP II XR without widgets, through the real server on the simulated
// positioner (fast clock): the timer's raw-data read and its read-outs, Set I/P on the wire and
// its lamp (also when the device refuses it or the line is gone), UnSet I/P, Full Open and Full
// Closed, the pressure rule and the skipped read while the device does not answer.

#include "check/Jvp2xrCheckModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/NumericEntry.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "monitor/MonitorDisplay.h"

namespace kv::jvp2xr::check_model_test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kIPReadout = 9;  // "I/P" in the table
constexpr std::size_t kPressureReadout = 10;

class RecordingCheckView final : public Jvp2xrCheckView {
public:
    std::vector<std::string> readings;
    CalibrateInfo info;
    bool pressureShown = true;
    std::string unit;
    bool longTag = false;
    int picture = 0;
    bool setIPEnabled = false;
    bool lamp = false;
    std::vector<std::string> timers;

    void ShowReadings(const std::vector<std::string>& texts) override { readings = texts; }
    void ShowInfo(const CalibrateInfo& i) override { info = i; }
    void ShowPressure(bool fitted, const std::string& u) override {
        pressureShown = fitted;
        unit = u;
    }
    void ShowLongTag(bool shown) override { longTag = shown; }
    void ShowPicture(int bitmapId) override { picture = bitmapId; }
    void EnableSetIP(bool enable) override { setIPEnabled = enable; }
    void ClearSetIP() override {}
    void LightIPLamp(bool lit) override { lamp = lit; }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timers.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(period.count()));
    }
    void KillTimer(int id) override { timers.push_back("KillTimer " + std::to_string(id)); }
};

class Jvp2xrCheckModelTest : public test::Jvp2xrMonitorLine {
protected:
    Jvp2xrCheckModelTest() { ResetJvp2xr(); }

    // Starts the Monitor, opens the page (editable) and runs `body`; the wire is cleared first.
    void WithCheck(const std::function<void(Jvp2xrCheckModel&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Jvp2xrMonitorCommands commands(monitor, m_view);
            CheckLinks links;
            links.fullStroke = [&commands](bool open) {
                open ? commands.OnFullOpen() : commands.OnFullClosed();
            };
            Jvp2xrCheckModel model(m_checkView, links);
            model.OnInitDialog();
            model.EnableControls(true);
            ClearWire();
            body(model);
        });
    }

    // Timer ticks a period apart on the fast clock until `done` (at most five).
    bool TickUntil(Jvp2xrCheckModel& model, const std::function<bool()>& done) {
        for (int i = 0; i < 5; ++i) {
            model.OnTimer(kv::appkit::kCheckTimer);
            if (done()) {
                return true;
            }
            kv::platform::Sleep(3000ms);
        }
        return false;
    }

    RecordingCheckView m_checkView;
};

TEST_F(Jvp2xrCheckModelTest, SetIPReachesTheDeviceAndTheNextTickShowsIt) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        EXPECT_TRUE(m_checkView.setIPEnabled);
        ASSERT_EQ(m_checkView.readings.size(), Jvp2xrCheckFields().size());
        m_notifier.QueueAnswer(IDOK);
        model.OnSetIP("500");
        EXPECT_TRUE(m_checkView.lamp);
        EXPECT_TRUE(model.Model().IPSet());
        EXPECT_EQ(Commands(), std::vector<int>{160});
        // The quiet read does not wait for its reply: a later tick shows what it brought.
        EXPECT_TRUE(TickUntil(model, [&] { return m_checkView.readings[kIPReadout] == "500"; }));
        EXPECT_EQ(Commands().at(1), 141);
        EXPECT_EQ(m_checkView.timers.back(), "SetTimer 7 3000");
        // The sheet's call before a mode change hands the I/P back, once.
        ClearWire();
        model.UnsetIPIfSet();
        model.UnsetIPIfSet();
        std::vector<int> writes = Commands();
        std::erase(writes, 141);  // the quiet read may still be finishing
        EXPECT_EQ(writes, std::vector<int>{160});
        EXPECT_EQ(Bound<std::uint16_t>("IPOut"), 0);
        EXPECT_FALSE(m_checkView.lamp);
        // The device's loop drives the I/P again: the reads no longer show 500.
        EXPECT_TRUE(TickUntil(model, [&] { return m_checkView.readings[kIPReadout] != "500"; }));
    });
}

TEST_F(Jvp2xrCheckModelTest, AReleaseTheDeviceDidNotTakeKeepsTheLampOnUntilItDoes) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        m_notifier.QueueAnswer(IDOK);
        model.OnSetIP("800");
        ASSERT_TRUE(m_checkView.lamp);
        // Every try of the release goes unanswered.
        m_line.ScriptFaults(0,
                            std::vector<kv::hartsim::Fault>(4, {kv::hartsim::FaultKind::NoReply}));
        model.UnsetIPIfSet();
        EXPECT_TRUE(m_checkView.lamp) << "the device still holds the I/P";
        EXPECT_TRUE(model.Model().IPSet());
        ClearWire();
        model.UnsetIPIfSet();
        EXPECT_EQ(Commands(), std::vector<int>{160});
        EXPECT_FALSE(m_checkView.lamp);
        EXPECT_FALSE(model.Model().IPSet());
    });
}

struct RefusedIPCase {
    const char* name;
    kv::hartsim::Jvp2XrOptions options;
    std::vector<kv::hartsim::Fault> faults;
};

class Jvp2xrCheckRefusedIPTest : public Jvp2xrCheckModelTest,
                                 public ::testing::WithParamInterface<RefusedIPCase> {};

TEST_P(Jvp2xrCheckRefusedIPTest, AnIPTheDeviceDidNotTakeLeavesTheLampOff) {
    StartLine(GetParam().options);
    WithCheck([&](Jvp2xrCheckModel& model) {
        m_line.ScriptFaults(0, GetParam().faults);
        m_notifier.QueueAnswer(IDOK);
        model.OnSetIP("65000");
        EXPECT_FALSE(m_checkView.lamp);
        EXPECT_FALSE(model.Model().IPSet());
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands().front(), 160);
        // Nothing to hand back.
        ClearWire();
        model.UnsetIPIfSet();
        EXPECT_TRUE(Commands().empty());
    });
}

kv::hartsim::Jvp2XrOptions RefusingIP() {
    kv::hartsim::Jvp2XrOptions options;
    options.refusedCommand = 160;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Jvp2xrCheckRefusedIPTest,
    ::testing::Values(
        RefusedIPCase{"Refused", RefusingIP(), {}},
        RefusedIPCase{"RepliesLost", {}, std::vector<kv::hartsim::Fault>(8, {kv::hartsim::FaultKind::NoReply})},
        RefusedIPCase{"AlwaysBusy", {}, std::vector<kv::hartsim::Fault>(8, {kv::hartsim::FaultKind::Busy})}),
    [](const ::testing::TestParamInfo<RefusedIPCase>& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrCheckModelTest, ARangeOrEntryErrorSendsNothing) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        for (const char* entry : {"499", "65001", "12a"}) {
            model.OnSetIP(entry);
        }
        EXPECT_TRUE(Commands().empty());
        EXPECT_FALSE(m_checkView.lamp);
        ASSERT_EQ(m_notifier.Boxes().size(), 3U);
        EXPECT_EQ(m_notifier.Boxes()[2].text, kv::devframework::kIntegerEntryMessage);
    });
}

TEST_F(Jvp2xrCheckModelTest, FullOpenAndClosedWriteTheSetpointAndReadItBack) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        model.OnFullOpen();
        EXPECT_EQ(BoundByte("Type"), 3);
        EXPECT_EQ(Bound<float>("Setpoint"), 100.0F);
        model.OnFullClosed();
        EXPECT_EQ(BoundByte("Type"), 2);
        EXPECT_EQ(Bound<float>("Setpoint"), 0.0F);
        EXPECT_EQ(Commands(), (std::vector<int>{155, 154, 155, 154}));
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

TEST_F(Jvp2xrCheckModelTest, WithoutPressureSensorsThePressureIsHiddenAndZeroed) {
    kv::hartsim::Jvp2XrOptions options;
    options.optionConfig[0] = 0x54;  // bits 0 and 1 clear
    StartLine(options);
    WithCheck([&](Jvp2xrCheckModel& model) {
        EXPECT_FALSE(m_checkView.pressureShown);
        SetBound<float>("Pres", 12.5F);
        model.OnTimer(kv::appkit::kCheckTimer);
        EXPECT_EQ(Bound<float>("Pres"), 0.0F);
        EXPECT_EQ(m_checkView.readings[kPressureReadout], "0.00");
    });
}

TEST_F(Jvp2xrCheckModelTest, WithPressureSensorsThePressureShowsWithItsUnit) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        EXPECT_TRUE(m_checkView.pressureShown);
        EXPECT_FALSE(m_checkView.unit.empty());
        SetBound<float>("Pres", 12.5F);
        model.OnTimer(kv::appkit::kCheckTimer);
        EXPECT_EQ(m_checkView.readings[kPressureReadout], "12.50");
    });
}

TEST_F(Jvp2xrCheckModelTest, ADeviceThatDoesNotAnswerIsNotReadAndTheTimerStays) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        SetBound<std::uint8_t>("Mode", kDisplayNoComm);
        m_checkView.timers.clear();
        model.OnTimer(kv::appkit::kCheckTimer);
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_checkView.timers.empty());
    });
}

TEST_F(Jvp2xrCheckModelTest, TheTimerRunsWhileThePageIsActive) {
    StartLine();
    WithCheck([&](Jvp2xrCheckModel& model) {
        model.OnSetActive();
        model.OnKillActive();
        EXPECT_EQ(m_checkView.timers, (std::vector<std::string>{"SetTimer 7 3000", "KillTimer 7"}));
        // A lost raw-data reply shows no box and keeps the period.
        m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(8, {kv::hartsim::FaultKind::NoReply}));
        model.OnTimer(kv::appkit::kCheckTimer);
        EXPECT_EQ(m_checkView.timers.back(), "SetTimer 7 3000");
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

}  // namespace
}  // namespace kv::jvp2xr::check_model_test
