// The Status page's model of Orlent JVP2: the lamp table against the page's list of fault bits,
// "Low Power" by the loop signal, the colours, "Configuration Changed" by firmware, and the
// status on the simulated JVP2 through the real server (the read at activation and each tick,
// nothing while the Monitor shows no communication, Clear Faults after its question, a noisy
// line).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "helpers/Jvp2Bound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "status/Jvp2Status.h"
#include "status/LampGridStatus.h"

namespace kv::jvp2::status_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

class StatusRecordingView final : public kv::appkit::LampGridView {
public:
    std::vector<bool> lit = std::vector<bool>(kStatusLampCount, false);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> colors =
        std::vector<std::pair<std::uint32_t, std::uint32_t>>(kStatusLampCount);
    std::vector<std::string> timers;

    void SetLampColors(std::size_t lamp, std::uint32_t on, std::uint32_t off) override {
        colors.at(lamp) = {on, off};
    }
    void SetLampLit(std::size_t lamp, bool on) override { lit.at(lamp) = on; }
    void ShowLabel(const kv::appkit::StatusLabel&) override {}
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timers.push_back("set " + std::to_string(id) + " " + std::to_string(period.count()));
    }
    void KillTimer(int id) override { timers.push_back("kill " + std::to_string(id)); }
    void Repaint() override {}

    // The labels of the lit lamps.
    std::vector<std::string> LitLabels() const {
        const kv::appkit::LampGridLayout layout = Jvp2StatusLayout(10202, {});
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < lit.size(); ++i) {
            if (lit[i]) {
                labels.emplace_back(layout.rows.at(i).label);
            }
        }
        return labels;
    }
};

// The page's list: each label with its bound byte and bit ("Low Power" follows "Sig").
struct LampBit {
    const char* label;
    const char* byte;
    int bit;
};
constexpr std::array<LampBit, kStatusLampCount> kPageList = {{
    {"Low Power", "", 0},
    {"Reset", "FaultCode2", 6},
    {"Position Error", "FaultCode1", 4},
    {"Bias Out of Range", "FaultCode3", 2},
    {"Auto Tune Failed", "FaultCode4", 4},
    {"Find Stops Failed", "FaultCode4", 0},
    {"Calibrate Failed", "FaultCode4", 1},
    {"Standard Diagnostic Failed", "FaultCode4", 2},
    {"Ext Diagnostic Failed", "FaultCode4", 3},
    {"Configuration Changed", "FaultCode4", 5},
    {"Actuator Error1 (air loss or endpoint change)", "FaultCode4", 6},
    {"Hart Error", "FaultCode3", 3},
    {"Hart Abort", "FaultCode3", 4},
    {"Self Check Error", "FaultCode1", 6},
    {"Software Error", "FaultCode1", 7},
    {"Checksum Error", "FaultHistory2", 7},
    {"Data Overrun", "FaultCode1", 5},
    {"System EEPROM Fault", "FaultHistory2", 0},
    {"A/D Full Scale Fault", "FaultHistory1", 0},
    {"A/D Zero Fault", "FaultHistory1", 3},
    {"Position Sensor Fault", "FaultHistory3", 0},
    {"Signal Sensor Fault", "FaultHistory3", 1},
    {"A/D Full Scale Pos Sensor Fault", "FaultHistory1", 1},
    {"A/D Temperature Fault", "FaultHistory1", 2},
    {"System Temperature Fault", "FaultHistory2", 1},
    {"System Stack Fault", "FaultHistory2", 2},
    {"System Interrupt Fault", "FaultHistory2", 3},
    {"System IP High", "FaultHistory2", 4},
    {"System IP Low", "FaultHistory2", 5},
}};

const std::array<std::string, 8> kFaultBytes = {"FaultCode1",    "FaultCode2",    "FaultCode3",
                                                "FaultCode4",    "FaultHistory1", "FaultHistory2",
                                                "FaultHistory3", "FaultHistory4"};

// The lamps shown after one activation over the bound values as they are (no device).
std::vector<std::string> ShownWithoutDevice() {
    kv::appkit::LampGridOptions options = Jvp2StatusOptions([] { return 3; });
    options.send = [](int, CmdCtrlBlock&) {};
    StatusRecordingView view;
    kv::appkit::LampGridStatus status(std::move(options), view);
    status.OnInitDialog();
    status.OnSetActive();
    return view.LitLabels();
}

// Every bit of the eight bytes alone: exactly the lamp of the page's list lights, or none for the
// bits the page does not show (FaultHistory4 is read but not shown).
TEST(Jvp2StatusTableTest, EachFaultBitLightsItsOwnLampOnly) {
    ResetJvp2();
    SetBound("Sig", 12.0F);
    for (const std::string& byte : kFaultBytes) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(byte + " bit " + std::to_string(bit));
            for (const std::string& b : kFaultBytes) {
                SetBound<std::uint8_t>(b, b == byte ? static_cast<std::uint8_t>(1U << bit) : 0);
            }
            std::vector<std::string> expected;
            for (const LampBit& lamp : kPageList) {
                if (lamp.byte == byte && lamp.bit == bit) {
                    expected.emplace_back(lamp.label);
                }
            }
            EXPECT_EQ(ShownWithoutDevice(), expected);
        }
    }
}

TEST(Jvp2StatusTableTest, LowPowerLightsBelow3Point8MilliAmps) {
    struct SignalCase {
        float sig;
        bool low;
    };
    const SignalCase cases[] = {{3.79F, true},
                                {3.8F, false},
                                {0.0F, true},
                                {20.0F, false},
                                {std::numeric_limits<float>::quiet_NaN(), false}};
    ResetJvp2();
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.sig);
        SetBound("Sig", c.sig);
        EXPECT_EQ(ShownWithoutDevice(),
                  c.low ? std::vector<std::string>{"Low Power"} : std::vector<std::string>{});
    }
}

TEST(Jvp2StatusTableTest, LampsAreRedOnGreenExceptTheYellowResetAndActuatorError) {
    ResetJvp2();
    StatusRecordingView view;
    kv::appkit::LampGridStatus status(Jvp2StatusOptions([] { return 3; }), view);
    status.OnInitDialog();
    for (std::size_t i = 0; i < view.colors.size(); ++i) {
        SCOPED_TRACE(kPageList[i].label);
        const std::string label = kPageList[i].label;
        const bool yellow = label == "Reset" || label.starts_with("Actuator Error1");
        EXPECT_EQ(view.colors[i], std::make_pair(yellow ? 0x00FFFFU : 0x0000FFU, 0x00FF00U));
    }
}

TEST(Jvp2StatusTableTest, ConfigurationChangedIsShownFromFirmware10202) {
    for (const auto& [firmware, shown] :
         {std::pair{10201, false}, std::pair{10202, true}, std::pair{20101, true}}) {
        SCOPED_TRACE(firmware);
        const kv::appkit::LampGridLayout layout =
            Jvp2StatusLayout(static_cast<std::uint16_t>(firmware), {});
        ASSERT_EQ(layout.rows.size(), kPageList.size());
        for (std::size_t i = 0; i < layout.rows.size(); ++i) {
            EXPECT_EQ(layout.rows[i].label, std::string(kPageList[i].label));
            const bool configChanged = std::string(kPageList[i].label) == "Configuration Changed";
            EXPECT_EQ(layout.rows[i].hidden, configChanged && !shown) << kPageList[i].label;
        }
    }
}

class Jvp2StatusLineTest : public test::Jvp2MonitorLine {
protected:
    // The status with the Monitor showing `m_displayed`, on the program's line.
    void WithStatus(const std::function<void(kv::appkit::LampGridStatus&)>& body) {
        RunProgram([&] {
            Jvp2MonitorModel model(m_view, m_services);
            ASSERT_TRUE(model.OnInitDialog());
            kv::appkit::LampGridStatus status(Jvp2StatusOptions([this] { return m_displayed; }),
                                              m_status);
            status.OnInitDialog();
            SetBound("Sig", 12.0F);  // as the Monitor's poll left it
            ClearWire();
            body(status);
        });
    }

    int m_displayed = 3;
    StatusRecordingView m_status;
};

TEST_F(Jvp2StatusLineTest, TheDevicesFaultsLightTheirLampsAndClearFaultsAsksFirst) {
    kv::hartsim::Jvp2Options options;
    options.faults = {0x10, 0x00, 0x00, 0x01};  // Position Error, Find Stops Failed
    StartLine(options);
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        status.OnSetActive();
        EXPECT_EQ(Commands(), std::vector<int>{136});
        // The histories start equal to the codes, on bits the page does not show.
        EXPECT_EQ(m_status.LitLabels(),
                  (std::vector<std::string>{"Position Error", "Find Stops Failed"}));
        EXPECT_EQ(m_status.timers.back(), "set 4 4000");

        // No at the question: nothing sent, the timer untouched.
        ClearWire();
        const std::size_t timers = m_status.timers.size();
        m_notifier.QueueAnswer(IDNO);
        status.OnClear(0);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(m_status.timers.size(), timers);

        m_notifier.QueueAnswer(IDYES);
        status.OnClear(0);
        EXPECT_EQ(Commands(), (std::vector<int>{138, 136}));
        EXPECT_TRUE(m_status.LitLabels().empty()) << "the cleared faults go dark at once";
        EXPECT_EQ(m_status.timers.back(), "set 4 4000");
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{kClearFaultsQuestion, kClearFaultsQuestion}));

        ClearWire();
        status.OnTimer(kStatusTimer);
        EXPECT_EQ(Commands(), std::vector<int>{136});
    });
}

TEST_F(Jvp2StatusLineTest, NothingIsReadWhileTheMonitorShowsNoCommunication) {
    kv::hartsim::Jvp2Options options;
    options.faults = {0x80, 0x00, 0x00, 0x00};
    StartLine(options);
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        status.OnSetActive();
        ASSERT_EQ(m_status.LitLabels(), std::vector<std::string>{"Software Error"});
        m_displayed = kNoCommState;
        ClearWire();
        status.OnTimer(kStatusTimer);
        status.OnSetActive();
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(m_status.LitLabels(), std::vector<std::string>{"Software Error"})
            << "the lamps keep their last state";
    });
}

struct NoiseCase {
    const char* name;
    std::vector<Fault> faults;
    std::vector<std::string> lit;
};

class Jvp2StatusNoiseTest : public test::Jvp2MonitorLineOf<NoiseCase> {};

// Replies lost, late, from the wrong address or busy: the server's tries carry the read, and a
// read that gets no answer leaves the lamps as the bytes were (here: dark).
TEST_P(Jvp2StatusNoiseTest, ANoisyLineEitherReadsTheStatusOrLeavesTheLamps) {
    const NoiseCase& c = GetParam();
    kv::hartsim::Jvp2Options options;
    options.faults = {0x00, 0x00, 0x04, 0x00};  // Bias Out of Range
    StartLine(options);
    StatusRecordingView view;
    RunMonitor([&](Jvp2MonitorModel&) {
        SetBound("Sig", 12.0F);  // as the Monitor's poll left it
        m_line.ScriptFaults(0, c.faults);
        kv::appkit::LampGridStatus status(Jvp2StatusOptions([] { return 3; }), view);
        status.OnInitDialog();
        status.OnSetActive();
        EXPECT_EQ(view.LitLabels(), c.lit);
    });
}

const NoiseCase kNoiseCases[] = {
    {"NoReplyOnce", {{FaultKind::NoReply}}, {"Bias Out of Range"}},
    {"WrongAddress", {{FaultKind::WrongAddress}}, {"Bias Out of Range"}},
    {"Busy", {{FaultKind::Busy}}, {"Bias Out of Range"}},
    {"Late", {kv::hartsim::kTooLateReply}, {}},
    {"LineGone",
     {{FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Noise, Jvp2StatusNoiseTest, ::testing::ValuesIn(kNoiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2::status_test
