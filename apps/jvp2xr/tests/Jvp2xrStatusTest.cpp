// The Status page's model over the real server and the simulated positioner (fast clock): the
// lamps on activation and refresh, the fault bits on their lamps by sensor variant, the clear
// questions and the Monitor's no-answer state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "startup/Jvp2xrGlobals.h"
#include "status/Jvp2xrStatus.h"

namespace kv::jvp2xr {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// Stands in for the Status page and keeps what the model tells it. The lamp state in lit lasts
// across Forget, while touched holds the lamps written since, even when the value written was
// already there. That difference lets a test tell a redraw from a change of state.
class StatusRecordingView final : public kv::appkit::LampGridView {
public:
    // Sized up front, because the setters use at(): a lamp number past the end throws and fails
    // the test instead of growing the record.
    std::vector<bool> lit = std::vector<bool>(kStatusLampCount, false);
    std::vector<std::uint32_t> litColors = std::vector<std::uint32_t>(kStatusLampCount, 0);
    std::vector<std::uint32_t> unlitColors = std::vector<std::uint32_t>(kStatusLampCount, 0);
    std::set<std::size_t> touched;  // lamps set since the last Forget()
    std::vector<kv::appkit::StatusLabel> labels;
    std::vector<std::string> timers;
    int repaints = 0;

    void SetLampColors(std::size_t lamp, std::uint32_t l, std::uint32_t u) override {
        litColors.at(lamp) = l;
        unlitColors.at(lamp) = u;
    }
    void SetLampLit(std::size_t lamp, bool on) override {
        lit.at(lamp) = on;
        touched.insert(lamp);
    }
    void ShowLabel(const kv::appkit::StatusLabel& label) override { labels.push_back(label); }
    // Set and kill go into one list so that their order can be checked; the interval is not kept.
    void SetTimer(int id, std::chrono::milliseconds) override {
        timers.push_back("SetTimer " + std::to_string(id));
    }
    void KillTimer(int id) override { timers.push_back("KillTimer " + std::to_string(id)); }
    void Repaint() override { ++repaints; }
    void Forget() {
        touched.clear();
        labels.clear();
        timers.clear();
    }
    std::set<std::size_t> LitLamps() const {
        std::set<std::size_t> on;
        for (std::size_t i = 0; i < lit.size(); ++i) {
            if (lit[i]) {
                on.insert(i);
            }
        }
        return on;
    }
};

class Jvp2xrStatusTest : public test::Jvp2xrMonitorLine {
protected:
    Jvp2xrStatusTest() { ResetJvp2xr(); }

    // Starts the Monitor, opens the page (colours, cache) and runs `body`; the wire is cleared
    // before it.
    void WithStatus(const std::function<void(kv::appkit::LampGridStatus&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            // The display number is passed as a function that reads m_display when called, so a
            // test can change it after the page has been built.
            kv::appkit::LampGridStatus status(Jvp2xrStatusOptions([this] { return m_display; }),
                                              m_statusView);
            status.OnInitDialog();
            ClearWire();
            body(status);
        });
    }
    // Writes the fault bytes in the simulated device, entry 0 going to FaultCode1 and
    // FaultHistory1. The program learns of them with its next read, command 136, so the page does
    // not change until it is activated or its timer ticks.
    void SetDeviceFaults(const std::array<std::uint8_t, 6>& current,
                         const std::array<std::uint8_t, 6>& history) {
        Device([&](kv::hartsim::Jvp2XrModel& d) {
            for (std::size_t i = 0; i < 6; ++i) {
                d.Table().SetNumber("FaultCode" + std::to_string(i + 1), current[i]);
                d.Table().SetNumber("FaultHistory" + std::to_string(i + 1), history[i]);
            }
        });
    }

    StatusRecordingView m_statusView;
    // With 3 the page reads the device; the no-answer test sets 100, which stops it from sending.
    int m_display = 3;
};

TEST_F(Jvp2xrStatusTest, ActivationDrawsEveryLampWithItsColoursAndStartsTheTimer) {
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        for (std::size_t i = 0; i < kStatusLampCount; ++i) {
            // Lamps 2 and 3 are the current and history lamps of the reset bit, which have a lit
            // colour of their own.
            const bool reset = i == 2 || i == 3;
            EXPECT_EQ(m_statusView.litColors[i], reset ? 0x00FFFFU : 0x0000FFU) << i;
            EXPECT_EQ(m_statusView.unlitColors[i], 0x00FF00U) << i;
        }
        status.OnSetActive();
        EXPECT_EQ(Commands(), (std::vector<int>{136}));
        EXPECT_EQ(m_statusView.touched.size(), static_cast<std::size_t>(kStatusLampCount))
            << "all lamps redrawn although the cache holds the same zeros";
        EXPECT_TRUE(m_statusView.LitLamps().empty());
        EXPECT_EQ(m_statusView.timers, (std::vector<std::string>{"SetTimer 4"}));
        status.OnKillActive();
        EXPECT_EQ(m_statusView.timers.back(), "KillTimer 4");
    });
}

TEST_F(Jvp2xrStatusTest, ARefreshTouchesOnlyTheLampsOfChangedBytes) {
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        status.OnSetActive();
        m_statusView.Forget();
        status.OnTimer(4);
        EXPECT_TRUE(m_statusView.touched.empty()) << "nothing changed";
        // Bit 2 alone is set in the second byte of both arrays, yet the tick writes all twelve
        // lamps fed by those two bytes: the comparison works on whole bytes. Of the twelve, just
        // 12 and 13 come on.
        SetDeviceFaults({0, 0x04, 0, 0, 0, 0}, {0, 0x04, 0, 0, 0, 0});
        m_statusView.Forget();
        ClearWire();
        status.OnTimer(4);
        EXPECT_EQ(Commands(), (std::vector<int>{136}));
        EXPECT_EQ(m_statusView.timers, (std::vector<std::string>{"KillTimer 4", "SetTimer 4"}));
        // FaultCode2 drives six C lamps, FaultHistory2 their six H lamps.
        EXPECT_EQ(m_statusView.touched,
                  (std::set<std::size_t>{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 26, 27}));
        EXPECT_EQ(m_statusView.LitLamps(), (std::set<std::size_t>{12, 13})) << "Auto Tune Failed";
        EXPECT_TRUE(m_statusView.labels.empty()) << "FaultCode5 did not change";
    });
}

TEST_F(Jvp2xrStatusTest, TheDevicesFaultBitsLightTheirLamps) {
    struct Case {
        const char* what;
        bool singleSensor;
        std::array<std::uint8_t, 6> current;
        std::array<std::uint8_t, 6> history;
        std::set<std::size_t> lit;
    };
    // A bit set in both arrays lights a current and a history lamp, as 0x01 in the first bytes
    // lights 2 and 3. Bits 5 to 7 of the fifth byte depend on the sensors: 0x20 lights 60 and 63
    // with two sensors but 58 and 59 with one. An empty history is all zeros, so the low power row
    // lights lamp 0 alone.
    const Case cases[] = {
        {"reset", false, {0x01, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0}, {2, 3}},
        {"low power current only", false, {0x02, 0, 0, 0, 0, 0}, {}, {0}},
        {"hidden pair", false, {0x20, 0, 0, 0, 0, 0}, {0x20, 0, 0, 0, 0, 0}, {8, 9}},
        {"bits without lamps", false, {0, 0xC0, 0xF8, 0xC0, 0, 0}, {0, 0xC0, 0xF8, 0xC0, 0, 0}, {}},
        {"IP out of range", false, {0, 0, 0x02, 0, 0, 0}, {0, 0, 0x02, 0, 0, 0}, {74, 75}},
        {"software error", false, {0, 0, 0, 0, 0, 0x80}, {0, 0, 0, 0, 0, 0x80}, {30, 31}},
        {"NVM test error", false, {0, 0, 0, 0x20, 0, 0}, {0, 0, 0, 0x20, 0, 0}, {44, 45}},
        {"dual bit 6", false, {0, 0, 0, 0, 0x40, 0}, {0, 0, 0, 0, 0x40, 0}, {58, 61}},
        {"dual bit 5", false, {0, 0, 0, 0, 0x20, 0}, {0, 0, 0, 0, 0x20, 0}, {60, 63}},
        {"dual bit 7", false, {0, 0, 0, 0, 0x80, 0}, {0, 0, 0, 0, 0x80, 0}, {59, 62}},
        {"single bit 5", true, {0, 0, 0, 0, 0x20, 0}, {0, 0, 0, 0, 0x20, 0}, {58, 59}},
        {"single bit 6", true, {0, 0, 0, 0, 0x40, 0}, {0, 0, 0, 0, 0x40, 0}, {61, 62}},
        {"single bit 7", true, {0, 0, 0, 0, 0x80, 0}, {0, 0, 0, 0, 0x80, 0}, {60, 63}},
    };
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Bit 1 of the second option byte selects the single-sensor variant. It is set in the
            // program's own variable and must be in place before activation maps the bits to
            // lamps.
            BoundBytes("OptionConfig")[1] = c.singleSensor ? 0x02 : 0x00;
            SetDeviceFaults(c.current, c.history);
            // Activation rewrites all lamps, where a tick would skip unchanged bytes, so no lamp
            // stays lit from the case before.
            status.OnSetActive();
            EXPECT_EQ(m_statusView.LitLamps(), c.lit);
        }
    });
}

TEST_F(Jvp2xrStatusTest, ThePressureLabelsFollowTheSensorsWhenFaultCode5IsShown) {
    using kv::appkit::StatusLabel;
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        BoundBytes("OptionConfig")[1] = 0x02;
        status.OnSetActive();
        EXPECT_EQ(m_statusView.labels,
                  (std::vector<StatusLabel>{{1316, "Actuator Pressure Fault", true},
                                            {1317, "Reserved", false},
                                            {1318, "Supply Pressure Sensor Fault", true}}));
        // A tick does not notice a change of variant alone. The labels are tied to FaultCode5, so
        // the new texts appear with the next activation.
        BoundBytes("OptionConfig")[1] = 0x00;
        m_statusView.Forget();
        status.OnTimer(4);
        EXPECT_TRUE(m_statusView.labels.empty()) << "FaultCode5 unchanged: labels kept";
        status.OnSetActive();
        EXPECT_EQ(m_statusView.labels,
                  (std::vector<StatusLabel>{{1316, "Actuator Pressure 1 Fault", true},
                                            {1317, "Actuator Pressure 2 Fault", true},
                                            {1318, "Supply Pressure Sensor Fault", true}}));
    });
}

TEST_F(Jvp2xrStatusTest, TheClearButtonsAskAndClearCurrentOrAll) {
    struct Case {
        std::size_t button;
        int answer;
        const char* question;
        std::vector<int> commands;
        std::uint8_t code1, history1;
        std::vector<std::string> timers;
    };
    // Button 0 clears the current faults and leaves the history, button 1 clears both. Yes sends
    // 138 to clear and then 136 to read the bytes back; No sends nothing, so 0x10 stays in the
    // device and its lamps stay lit.
    const Case cases[] = {
        {0, IDNO, kClearCurrentQuestion, {}, 0x10, 0x10, {}},
        {1, IDNO, kClearAllQuestion, {}, 0x10, 0x10, {}},
        {0, IDYES, kClearCurrentQuestion, {138, 136}, 0, 0x10, {"KillTimer 4", "SetTimer 4"}},
        {1, IDYES, kClearAllQuestion, {138, 136}, 0, 0, {"KillTimer 4", "SetTimer 4"}},
    };
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.question);
            SCOPED_TRACE(c.answer);
            // The case before may have cleared the device, so the fault is set again and shown by
            // an activation. The records are emptied after that, which leaves what OnClear itself
            // does.
            SetDeviceFaults({0x10, 0, 0, 0, 0, 0}, {0x10, 0, 0, 0, 0, 0});
            status.OnSetActive();
            m_statusView.Forget();
            ClearWire();
            const std::size_t boxes = m_notifier.Boxes().size();
            // The answer has to be queued beforehand, since the question is asked inside OnClear.
            m_notifier.QueueAnswer(c.answer);
            status.OnClear(c.button);
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_notifier.Boxes().back().text, c.question);
            EXPECT_EQ(Commands(), c.commands);
            EXPECT_EQ(m_statusView.timers, c.timers) << "No keeps the timer running";
            Device([&](kv::hartsim::Jvp2XrModel& d) {
                EXPECT_EQ(d.Table().Number("FaultCode1"), c.code1);
                EXPECT_EQ(d.Table().Number("FaultHistory1"), c.history1);
            });
            // 0x10 in the first byte is lamp 4 for the current fault and lamp 5 for the history.
            // After clearing the current faults alone, 4 is dark and 5 is still lit.
            EXPECT_EQ(m_statusView.lit[4], c.code1 != 0) << "Position Error C";
            EXPECT_EQ(m_statusView.lit[5], c.history1 != 0) << "Position Error H";
        }
    });
}

TEST_F(Jvp2xrStatusTest, NoAnswerDisplaySendsNothingAndChangesNoLamp) {
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        m_display = 100;
        // All eight bits of the first byte are set in the device, so a read that got through would
        // show up as lit lamps.
        SetDeviceFaults({0xFF, 0, 0, 0, 0, 0}, {});
        status.OnSetActive();
        status.OnTimer(4);
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_statusView.touched.empty());
        // The timer is set again although nothing was sent, so the page goes on ticking in the
        // no-answer state.
        EXPECT_EQ(m_statusView.timers,
                  (std::vector<std::string>{"SetTimer 4", "KillTimer 4", "SetTimer 4"}));
    });
}

TEST_F(Jvp2xrStatusTest, AnUnansweredReadShowsTheBytesAsTheyWere) {
    const std::pair<const char*, Fault> faults[] = {
        {"no reply", Fault{FaultKind::NoReply}},
        {"busy", Fault{FaultKind::Busy}},
        {"wrong address", Fault{FaultKind::WrongAddress}},
    };
    StartLine();
    WithStatus([&](kv::appkit::LampGridStatus& status) {
        SetDeviceFaults({0x01, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0});
        status.OnSetActive();
        for (const auto& [what, fault] : faults) {
            SCOPED_TRACE(what);
            // The device now holds 0x10 while the page shows 0x01, so a read that succeeded would
            // light 4 and 5 and put out 2 and 3.
            SetDeviceFaults({0x10, 0, 0, 0, 0, 0}, {0x10, 0, 0, 0, 0, 0});
            // Eight copies in a row, so that the retries meet the fault as well and the read fails
            // as a whole.
            m_line.ScriptFaults(0, std::vector<Fault>(8, fault));
            m_statusView.Forget();
            status.OnTimer(4);
            m_line.ScriptFaults(0, {});
            EXPECT_TRUE(m_statusView.touched.empty());
            EXPECT_EQ(m_statusView.LitLamps(), (std::set<std::size_t>{2, 3}));
            EXPECT_EQ(m_statusView.timers, (std::vector<std::string>{"KillTimer 4", "SetTimer 4"}));
            SetDeviceFaults({0x01, 0, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 0});
        }
    });
}

}  // namespace
}  // namespace kv::jvp2xr
