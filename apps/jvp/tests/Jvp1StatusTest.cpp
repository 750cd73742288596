// The Status page's model of Orlent JVP: the lamp table against the page's list of fault bits,
// and the status on the simulated JVP through the real server (the read every activation and
// tick, nothing while the Monitor shows no answer, Clear Faults by the activation's mode, lost
// replies).

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Jvp1LineFixture.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "status/Jvp1Status.h"
#include "status/LampGridStatus.h"

namespace kv::jvp::status_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Checks how the lamp grid turns four fault bytes into lit lamps, and which commands it puts on
// the line. The recording view takes the place of the page: the status object drives it, and the
// tests read what it stored. The table tests need no line, since they write the bound bytes
// directly or look only at the colours. The line tests start a simulated device and run the status
// inside RunProgram. OnInitDialog always comes first, and OnSetActive follows where lamps,
// commands or timers are checked.
class StatusRecordingView final : public kv::appkit::LampGridView {
public:
    std::vector<bool> lit = std::vector<bool>(kStatusLampCount, false);
    // Pairs of {on, off}. They start as {0, 0}, so a lamp that never gets its colours fails the
    // colour test.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> colors =
        std::vector<std::pair<std::uint32_t, std::uint32_t>>(kStatusLampCount);
    // Keeps each call in order, so a test can check the last answer or, by comparing the whole
    // list, that there was exactly one call.
    std::vector<bool> clears;
    std::vector<std::string> timers;

    void SetLampColors(std::size_t lamp, std::uint32_t on, std::uint32_t off) override {
        // at() throws for a lamp index outside the grid, which fails the test instead of writing
        // past the end.
        colors.at(lamp) = {on, off};
    }
    void SetLampLit(std::size_t lamp, bool on) override { lit.at(lamp) = on; }
    void ShowLabel(const kv::appkit::StatusLabel&) override {}
    void EnableClears(bool enable) override { clears.push_back(enable); }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timers.push_back("set " + std::to_string(id) + " " + std::to_string(period.count()));
    }
    void KillTimer(int id) override { timers.push_back("kill " + std::to_string(id)); }
    void Repaint() override {}

    // The labels of the lit lamps.
    std::vector<std::string> LitLabels() const {
        // Lamp i belongs to layout row i, so the labels come back in lamp order, whatever order
        // the lamps were lit in.
        const kv::appkit::LampGridLayout layout = Jvp1StatusLayout({});
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < lit.size(); ++i) {
            if (lit[i]) {
                labels.emplace_back(layout.rows.at(i).label);
            }
        }
        return labels;
    }
};

// The page's list: each label with its fault byte (1..4) and bit.
struct LampBit {
    const char* label;
    int byte;
    int bit;
};
// The order counts as well as the content: the colour test takes entry 0 as Reset and uses the
// same index for view and list. Labels are compared exactly, including the trailing space of
// "Position Error ". Nine bits have no row: byte 1 bits 1 and 2, byte 2 bit 5, and byte 4 bits 2
// to 7.
constexpr std::array<LampBit, kStatusLampCount> kPageList = {{
    {"Reset", 2, 4},
    {"Position Error ", 1, 0},
    {"Bias Out of Range", 2, 0},
    {"Find Stops Failed", 2, 7},
    {"Calibrate Failed", 3, 7},
    {"Standard Diagnostic Failed", 4, 1},
    {"Hart Error", 2, 2},
    {"Self Check Error", 2, 1},
    {"Software Error", 2, 3},
    {"Data Overrun", 2, 6},
    {"Position Error Latch", 4, 0},
    {"Position Sensor Fault Latch", 3, 2},
    {"Pressure Sensor Fault Latch", 3, 3},
    {"Reference Voltage Error Latch", 3, 4},
    {"Circuit Temperature Fault Latch", 3, 5},
    {"IP Voltage Error", 1, 3},
    {"Position Sensor Fault", 1, 4},
    {"Signal Sensor Fault", 1, 6},
    {"Pressure Sensor Fault", 1, 5},
    {"Reference Voltage Error", 1, 7},
    {"Circuit Temperature Fault", 3, 0},
    {"System EEPROM Fault", 3, 1},
    {"Watchdog Timer Timeout", 3, 6},
}};

// Every bit of the four bytes alone: exactly the lamp of the page's list lights, or none for the
// bits the page does not show.
TEST(Jvp1StatusTableTest, EachFaultBitLightsItsOwnLampOnly) {
    ResetJvp1();
    for (int byte = 1; byte <= 4; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("FaultCode" + std::to_string(byte) + " bit " + std::to_string(bit));
            // All four bytes are written in each round, because the bound bytes outlive the round
            // and the previous bit would otherwise still light its lamp. For byte 2, bit 7,
            // FaultCode2 becomes 0x80 and the other three 0.
            for (int b = 1; b <= 4; ++b) {
                *BoundBytes("FaultCode" + std::to_string(b)) =
                    b == byte ? static_cast<std::uint8_t>(1U << bit) : 0;
            }
            kv::appkit::LampGridOptions options = Jvp1StatusOptions([] { return 3; });
            // The read at activation goes nowhere, so the bytes set above stay as they are and
            // decide the lamps.
            options.send = [](int, CmdCtrlBlock&) {};
            StatusRecordingView view;
            kv::appkit::LampGridStatus status(std::move(options), view);
            status.OnInitDialog();
            status.OnSetActive();
            // Stays empty for a bit without a row, such as byte 1 bit 1, so the comparison then
            // demands that no lamp is lit.
            std::vector<std::string> expected;
            for (const LampBit& lamp : kPageList) {
                if (lamp.byte == byte && lamp.bit == bit) {
                    expected.emplace_back(lamp.label);
                }
            }
            EXPECT_EQ(view.LitLabels(), expected);
        }
    }
}

TEST(Jvp1StatusTableTest, LampsAreRedOnGreenExceptTheYellowReset) {
    ResetJvp1();
    StatusRecordingView view;
    kv::appkit::LampGridStatus status(Jvp1StatusOptions([] { return 3; }), view);
    status.OnInitDialog();
    for (std::size_t i = 0; i < view.colors.size(); ++i) {
        SCOPED_TRACE(kPageList[i].label);
        // The red part is in the lowest byte: 0x0000FF is red, 0x00FF00 green, and 0x00FFFF, both
        // together, yellow.
        const std::uint32_t lit = i == 0 ? 0x00FFFFU : 0x0000FFU;
        EXPECT_EQ(view.colors[i], std::make_pair(lit, 0x00FF00U));
    }
}

class Jvp1StatusLineTest : public test::Jvp1Line {
protected:
    // The status with the Monitor showing `displayed`.
    void WithStatus(const std::function<void(kv::appkit::LampGridStatus&)>& body) {
        RunProgram([&] {
            // The callback reads m_displayed at each call, so a test can change the displayed
            // value after the status is built. The status lives only as long as this lambda, so
            // all use of it belongs in the body.
            kv::appkit::LampGridStatus status(Jvp1StatusOptions([this] { return m_displayed; }),
                                              m_view);
            status.OnInitDialog();
            body(status);
        });
    }

    int m_displayed = 3;
    StatusRecordingView m_view;
};

TEST_F(Jvp1StatusLineTest, FindStopsFailedLightsAloneAndClearFaultsReadsAgainAtOnce) {
    kv::hartsim::JvpOptions options;
    // The second byte is FaultCode2, and 0x80 is its bit 7: "Find Stops Failed" in the page's
    // list.
    options.faults = {0x00, 0x80, 0x00, 0x00};
    StartLine(options);
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        status.OnSetActive();
        EXPECT_EQ(Commands(), std::vector<int>{136});
        EXPECT_EQ(m_view.LitLabels(), std::vector<std::string>{"Find Stops Failed"});
        EXPECT_EQ(m_view.clears, std::vector<bool>{true}) << "mode 3 allows Clear Faults";
        EXPECT_EQ(m_view.timers.back(), "set 3 5000");

        // Drops the 136 of the activation, so the next check sees only what OnClear sends.
        ClearWire();
        status.OnClear(0);
        // The order matters: 138 clears the faults and 136 then reads the bytes again, so the lamp
        // goes dark without waiting for the 5000 ms timer.
        EXPECT_EQ(Commands(), (std::vector<int>{138, 136}));
        EXPECT_TRUE(m_view.LitLabels().empty()) << "the cleared fault goes dark at once";
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "Clear Faults asks nothing";
    });
}

struct ClearModeCase {
    const char* name;
    std::uint8_t mode;
    bool allowed;
};

TEST_F(Jvp1StatusLineTest, ClearFaultsIsOfferedByTheModeAtActivation) {
    const ClearModeCase cases[] = {
        {"Normal", 3, true},     {"Manual", 4, true},      {"Configure", 5, false},
        {"Calibrate", 6, false}, {"Diagnostic", 7, false}, {"DeviceHeld", 8, true},
    };
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        // m_displayed stays 3 through all six cases, so the differing answers can only come from
        // the bound Mode byte.
        for (const ClearModeCase& c : cases) {
            SCOPED_TRACE(c.name);
            *BoundBytes("Mode") = c.mode;
            status.OnSetActive();
            EXPECT_EQ(m_view.clears.back(), c.allowed);
            ClearWire();
            // Called even where the button is disabled: in modes 5, 6 and 7 the status itself must
            // refuse and send nothing.
            status.OnClear(0);
            EXPECT_EQ(Commands().empty(), !c.allowed);
        }
    });
}

TEST_F(Jvp1StatusLineTest, NothingIsReadWhileTheMonitorShowsNoAnswer) {
    kv::hartsim::JvpOptions options;
    options.faults = {0x01, 0x00, 0x00, 0x00};
    StartLine(options);
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        status.OnSetActive();
        // Must hold before going on, because "the lamps keep their last state" proves nothing
        // unless one was lit.
        ASSERT_EQ(m_view.LitLabels(), std::vector<std::string>{"Position Error "});
        // 100 is the displayed value that means no answer. The timer tick and a new activation
        // must both skip the read.
        m_displayed = 100;
        ClearWire();
        status.OnTimer(kStatusTimer);
        status.OnSetActive();
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(m_view.LitLabels(), std::vector<std::string>{"Position Error "})
            << "the lamps keep their last state";
    });
}

struct NoiseCase {
    const char* name;
    std::vector<Fault> faults;
    std::vector<std::string> lit;
};

class Jvp1StatusNoiseTest : public test::Jvp1LineWith<NoiseCase> {};

// Replies lost, late, from the wrong address or busy: the server's tries carry the read, and a
// read that gets no answer leaves the lamps as the bytes were (here: dark).
TEST_P(Jvp1StatusNoiseTest, ANoisyLineEitherReadsTheStatusOrLeavesTheLamps) {
    const NoiseCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    // Bit 7 of the third byte, "Calibrate Failed", is the lamp that shows whether the read got
    // through.
    options.faults = {0x00, 0x00, 0x80, 0x00};
    StartLine(options);
    StatusRecordingView view;
    RunProgram([&] {
        // Scripted only now, after the line has started, so that the faults meet the status read
        // and not earlier traffic.
        m_line.ScriptFaults(0, c.faults);
        kv::appkit::LampGridStatus status(Jvp1StatusOptions([] { return 3; }), view);
        status.OnInitDialog();
        status.OnSetActive();
        EXPECT_EQ(view.LitLabels(), c.lit);
    });
}

// A single bad reply is made good by another try, so the lamp lights. Four lost replies in a row
// use up the tries, and the lamps stay dark.
const NoiseCase kNoiseCases[] = {
    {"NoReplyOnce", {{FaultKind::NoReply}}, {"Calibrate Failed"}},
    {"WrongAddress", {{FaultKind::WrongAddress}}, {"Calibrate Failed"}},
    {"Busy", {{FaultKind::Busy}}, {"Calibrate Failed"}},
    // The answer stays far beyond the server's tries, however long a loaded machine makes them.
    {"Late", {{.kind = FaultKind::Delayed, .delay = std::chrono::seconds{30}}}, {}},
    {"LineGone",
     {{FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
     {}},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Noise, Jvp1StatusNoiseTest, ::testing::ValuesIn(kNoiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::status_test
