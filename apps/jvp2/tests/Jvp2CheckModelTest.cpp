// The Check page of Orlent JVP2 without widgets, through the real HART I/O server on a
// pseudo-terminal to the simulated positioner (fast clock): Set I/P's entry rules and what goes on
// the wire, the I/P claimed only when the device took it (also with replies lost, busy, from the
// wrong address or a vanished line), UnSet I/P and the sheet's hand-back, the timer's quiet
// raw-data read (a busy server brings a retry after 500 ms, then 3000 ms again; lost replies keep
// the last values and show no box), nothing read while the Monitor shows the lost communication,
// the pressure rule, Full Open and Full Closed, and the menus' greying by access level.

#include "check/Jvp2CheckModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/NumericEntry.h"
#include "kv/hartsim/FaultInjector.h"
#include "monitor/Jvp2MonitorDisplay.h"
#include "sheet/Jvp2SheetRoutines.h"

namespace kv::jvp2::test {
namespace {

using namespace std::chrono_literals;
using kv::appkit::CheckMenuItem;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// The expected timer strings in the tests spell this id out as 7 ("Set 7 3000", "Kill 7"), so they
// have to change together with the constant.
constexpr int kCheckTimer = kv::appkit::kCheckTimer;
constexpr int kReadRawData = 141;
// The same command sets and releases the I/P: the entered value claims it, and 0 gives it back.
constexpr int kSetIP = 160;
// Both indexes are positions in the list given to ShowReadings. Some tests also use bare indexes 6
// to 8, so a row inserted earlier in the table shifts them all.
constexpr std::size_t kIPReadout = 9;  // "I/P" in the table
constexpr std::size_t kPressureReadout = 10;

// Stands in for the page's widgets. Most calls overwrite a field, so a test sees the latest state
// only; the timer calls are appended instead, because there the number and order of the calls
// matter.
class RecordingCheckView final : public Jvp2CheckView {
public:
    // Replaced as a whole on every ShowReadings. A test that clears it and finds it still empty
    // has therefore shown that nothing was redrawn.
    std::vector<std::string> readings;
    Jvp2CalibrateInfo info;
    // Optional so that a page that never reported on the sensor can be told from one that reported
    // it absent.
    std::optional<bool> pressureShown;
    std::string unit;
    int picture = 0;
    bool setIPEnabled = false;
    bool lamp = false;
    std::vector<std::string> timers;

    void ShowReadings(const std::vector<std::string>& texts) override { readings = texts; }
    void ShowPicture(int bitmapId) override { picture = bitmapId; }
    void EnableSetIP(bool enable) override { setIPEnabled = enable; }
    void ClearSetIP() override {}
    void LightIPLamp(bool lit) override { lamp = lit; }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timers.push_back("Set " + std::to_string(id) + " " + std::to_string(period.count()));
    }
    void KillTimer(int id) override { timers.push_back("Kill " + std::to_string(id)); }
    void ShowInfo(const Jvp2CalibrateInfo& shown) override { info = shown; }
    void ShowPressure(bool fitted, const std::string& shownUnit) override {
        pressureShown = fitted;
        unit = shownUnit;
    }
};

// A template so that the plain tests and each parameterized suite share the same helpers. The base
// depends on Param, which is why its members are reached through this-> here, while the tests on
// concrete fixtures can name them directly.
template <class Param>
class Jvp2CheckLineOf : public Jvp2MonitorLineOf<Param> {
protected:
    // A JVP2 in setup mode (the set points of 155..160 are refused while it operates).
    static kv::hartsim::Jvp2Options SetupDevice() {
        kv::hartsim::Jvp2Options options;
        options.mode = kv::hartsim::Jvp2Model::kSetup;
        return options;
    }

    // The Monitor's start, then the page initialised and switched on (the sheet's setup mode) for
    // `body`; the Monitor's display state is the page's.
    void RunCheck(const std::function<void(Jvp2MonitorModel&, Jvp2CheckModel&)>& body) {
        this->RunMonitor([&](Jvp2MonitorModel& monitor) {
            // The page gets a hook that asks the Monitor anew at each call, so a state change
            // during `body` reaches it. The hook holds a reference to the monitor, so the model
            // must not outlive this callback.
            Jvp2CheckModel model(m_check, {[&monitor] { return monitor.DisplayState(); }});
            model.OnInitDialog();
            model.EnableControls(true);
            // Drops what the start-up put on the wire; the tests compare Commands() with exact
            // lists and count from here.
            this->ClearWire();
            body(monitor, model);
        });
    }

    // Reads the simulated device's own table instead of asking over HART, so the result shows what
    // the device really holds, not what the page believes it sent.
    std::uint32_t DeviceIPOut() {
        std::uint32_t value = 0;
        this->Device([&](kv::hartsim::Jvp2Model& d) { value = d.Table().Number("IPOut"); });
        return value;
    }

    // Timer ticks a period apart on the fast clock until `done` (at most `ticks`).
    bool TickUntil(Jvp2CheckModel& model, const std::function<bool()>& done, int ticks = 6) {
        // The condition is tested right after each tick and before the wait. A tick shows the
        // values already held and only then asks for new ones, so a reply becomes visible on a
        // later tick; that is why one call is not enough. With the default of 6 the wait is at
        // most 6 x 3000 ms = 18 s of the fast clock.
        for (int i = 0; i < ticks; ++i) {
            model.OnTimer(kCheckTimer);
            if (done()) {
                return true;
            }
            kv::platform::Sleep(3000ms);
        }
        return false;
    }

    // The notifier keeps the boxes of the whole test, so callers note the count before an action
    // and pass it here to get only the boxes that action caused.
    std::vector<std::string> BoxesSince(std::size_t from) const {
        return BoxesFrom(this->m_notifier, from);
    }

    RecordingCheckView m_check;
};

using Jvp2CheckLine = Jvp2CheckLineOf<int>;

struct SetIPCase {
    const char* name;
    const char* entry;
    std::optional<int> answer;  // to the question before the valve moves
    std::optional<int> sent;    // "IPOut" of the 160 sent, none: nothing sent
    const char* box;            // the text symbol of the last box; null: the integer prompt
};

TEST_F(Jvp2CheckLine, SetIPTakesOnly500To65000AndAsksBeforeTheValveMoves) {
    // The limits are tried on both sides: 500 and 65000 pass, 499 and 65001 do not. 70000 does not
    // fit in 16 bits; cut down to them it would be 70000 - 65536 = 4464, a value inside the range,
    // so this row fails if the entry is narrowed before it is checked.
    const SetIPCase cases[] = {
        {"Lowest", "500", IDOK, 500, "sCMON1b"},
        {"Highest", "65000", IDOK, 65000, "sCMON1b"},
        {"BelowRange", "499", std::nullopt, std::nullopt, "sCL5_78"},
        {"AboveRange", "65001", std::nullopt, std::nullopt, "sCL5_78"},
        {"FarAboveRange", "70000", std::nullopt, std::nullopt, "sCL5_78"},
        {"NotAnInteger", "12a", std::nullopt, std::nullopt, nullptr},
        {"Empty", "", std::nullopt, std::nullopt, nullptr},
        {"Cancelled", "1000", IDCANCEL, std::nullopt, "sCMON1b"},
    };
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        for (const SetIPCase& c : cases) {
            SCOPED_TRACE(c.name);
            ClearWire();
            const std::size_t from = m_notifier.Boxes().size();
            // An answer is queued only for the rows that reach the question. One queued for a
            // rejected entry would stay behind and could answer a later row's question.
            if (c.answer) {
                m_notifier.QueueAnswer(*c.answer);
            }
            model.OnSetIP(c.entry);
            const std::vector<std::string> boxes = BoxesSince(from);
            // Has to stop the test on failure, since the next check indexes the first box.
            ASSERT_EQ(boxes.size(), 1U);
            EXPECT_EQ(boxes[0], c.box != nullptr
                                    ? Rc(c.box)
                                    : std::string(kv::devframework::kIntegerEntryMessage));
            // The rejected and cancelled rows end here. Lamp and flag can be expected off because
            // every row that did set the I/P releases it again below, so no state passes from one
            // row to the next.
            if (!c.sent) {
                EXPECT_TRUE(Commands().empty());
                EXPECT_FALSE(m_check.lamp);
                EXPECT_FALSE(model.Model().IPSet());
                continue;
            }
            // Compares the whole list, so a repeated 160 or an additional read would fail as well.
            EXPECT_EQ(Commands(), std::vector<int>{kSetIP});
            EXPECT_EQ(DeviceIPOut(), static_cast<std::uint32_t>(*c.sent));
            EXPECT_TRUE(m_check.lamp);
            EXPECT_TRUE(model.Model().IPSet());
            // UnSet I/P asks nothing and hands the I/P back to the loop.
            ClearWire();
            model.OnUnSetIP();
            EXPECT_EQ(Commands(), std::vector<int>{kSetIP});
            EXPECT_EQ(DeviceIPOut(), 0U);
            EXPECT_FALSE(m_check.lamp);
            // Still counted from before OnSetIP: the one box is its question, and the release has
            // added none.
            EXPECT_EQ(BoxesSince(from).size(), 1U);
        }
    });
}

TEST_F(Jvp2CheckLine, LeavingSetupModeAfterSetIPSends160With0Once) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        m_notifier.QueueAnswer(IDOK);
        model.OnSetIP("1500");
        ASSERT_TRUE(m_check.lamp);
        ASSERT_EQ(DeviceIPOut(), 1500U);
        // The sheet's routines hold the page through its hooks.
        Jvp2PageSet pages;
        pages.check = &model;
        struct NoTabs final : Jvp2SheetView {
            void ActivatePage(Jvp2Page) override {}
        } tabs;
        // The first hook returns the requested mode as if the change had succeeded, and the second
        // reports setup mode as the current one. Neither uses the line, so the 160 of the
        // hand-back is the only command to expect.
        Jvp2SheetRoutines routines(
            pages, tabs, [](int mode) { return mode; },
            [] { return static_cast<int>(kSetupMode); });
        ClearWire();
        EXPECT_EQ(routines.LeaveSetupMode(), 1);
        EXPECT_EQ(Commands(), std::vector<int>{kSetIP});
        EXPECT_EQ(DeviceIPOut(), 0U);
        EXPECT_FALSE(m_check.lamp);
        EXPECT_FALSE(model.Model().IPSet());
        EXPECT_FALSE(m_check.setIPEnabled) << "the page is off outside setup";
        // Nothing held: the next hand-back sends nothing.
        ClearWire();
        // The first hand-back cleared the flag, and the flag alone decides whether this call sends
        // anything. If it stayed set, a second 160 with 0 would go out.
        model.UnsetIPIfSet();
        EXPECT_TRUE(Commands().empty());
    });
}

struct RefusedIPCase {
    const char* name;
    kv::hartsim::Jvp2Options options;
    std::vector<Fault> faults;
    // Stops the serial side altogether instead of spoiling single replies, so in this case the
    // request cannot be expected on the wire either.
    bool vanishes = false;
};

class Jvp2CheckRefusedIPTest : public Jvp2CheckLineOf<RefusedIPCase> {};

// The flag and the lamp follow only a 160 the device answered with status 1.
TEST_P(Jvp2CheckRefusedIPTest, AnIPTheDeviceDidNotTakeLeavesTheLampOffAndNothingToHandBack) {
    const RefusedIPCase& c = GetParam();
    StartLine(c.options);
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        m_line.ScriptFaults(0, c.faults);
        if (c.vanishes) {
            m_serial->Stop();
        }
        // The order of the two answers matters: the first goes to the question before the valve
        // moves, and without IDOK there the 160 would never be sent and the test would prove
        // nothing.
        m_notifier.QueueAnswer(IDOK);
        // The server's own error box, if it shows one, is answered Ignore.
        m_notifier.QueueAnswer(IDIGNORE);
        model.OnSetIP("20000");
        EXPECT_FALSE(m_check.lamp);
        EXPECT_FALSE(model.Model().IPSet());
        // Makes sure that the request really went out and failed afterwards. Only the first
        // command is compared, because the server's further tries may follow it.
        if (!c.vanishes) {
            ASSERT_FALSE(Commands().empty());
            EXPECT_EQ(Commands().front(), kSetIP);
        }
        ClearWire();
        // The lamp alone would not show a flag wrongly left set; a hand-back that stays silent
        // does.
        model.UnsetIPIfSet();
        EXPECT_TRUE(Commands().empty());
    });
}

// A free function because the suite's values are built outside the fixture, where its protected
// SetupDevice cannot be called. An empty edit leaves a plain device in setup mode.
kv::hartsim::Jvp2Options SetupWith(void (*edit)(kv::hartsim::Jvp2Options&)) {
    kv::hartsim::Jvp2Options options;
    options.mode = kv::hartsim::Jvp2Model::kSetup;
    edit(options);
    return options;
}

// Eight in a row outlast the server's tries for one request, so none of them gets through. A
// single fault is ridden out, as the test after this suite shows.
const std::vector<Fault> kEveryTryLost(8, Fault{FaultKind::NoReply});

// The first case needs no fault: default options give an operating device, which answers but
// refuses. In the others the device would accept the value, and it is the exchange that fails.
INSTANTIATE_TEST_SUITE_P(Faults, Jvp2CheckRefusedIPTest,
                         ::testing::Values(
                             // An operating device refuses the set points.
                             RefusedIPCase{"RefusedWhileOperating", {}, {}},
                             RefusedIPCase{"RepliesLost", SetupWith([](auto&) {}), kEveryTryLost},
                             RefusedIPCase{"AlwaysBusy", SetupWith([](auto&) {}),
                                           std::vector<Fault>(8, Fault{FaultKind::Busy})},
                             RefusedIPCase{"WrongAddress", SetupWith([](auto&) {}),
                                           std::vector<Fault>(8, Fault{FaultKind::WrongAddress})},
                             RefusedIPCase{
                                 "Late", SetupWith([](auto&) {}), {kv::hartsim::kTooLateReply}},
                             RefusedIPCase{"LineVanished", SetupWith([](auto&) {}), {}, true}),
                         [](const ::testing::TestParamInfo<RefusedIPCase>& info) {
                             // The name becomes part of the gtest test name, so it must be unique
                             // in the suite and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(Jvp2CheckLine, OneLostOrBusyReplyIsRiddenOutAndTheIPIsTaken) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        for (const FaultKind kind :
             {FaultKind::NoReply, FaultKind::Busy, FaultKind::WrongAddress}) {
            SCOPED_TRACE(kv::hartsim::FaultKindName(kind));
            // One fault spoils the first try only, so the server's next try succeeds.
            m_line.ScriptFaults(0, {Fault{kind}});
            m_notifier.QueueAnswer(IDOK);
            model.OnSetIP("30000");
            EXPECT_TRUE(m_check.lamp);
            EXPECT_EQ(DeviceIPOut(), 30000U);
            // Releases the I/P in each round; otherwise the lamp of the next round could still be
            // lit from this one.
            model.OnUnSetIP();
            EXPECT_FALSE(m_check.lamp);
        }
        EXPECT_EQ(m_notifier.Unexpected(), 0);
    });
}

TEST_F(Jvp2CheckLine, TheTimerReadsRawDataEvery3000msAndShowsWhatTheDeviceSent) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        ASSERT_EQ(m_check.readings.size(), Jvp2CheckFields().size());
        EXPECT_EQ(m_check.picture, kCheckPicture);
        EXPECT_TRUE(m_check.setIPEnabled);
        model.OnSetActive();
        EXPECT_EQ(m_check.timers.back(), "Set 7 3000");
        // Zeroed first, so that the 25.00 awaited below can only come from a reply of the device.
        SetBound<float>("Temp", 0.0F);
        EXPECT_TRUE(TickUntil(model, [&] { return m_check.readings[6] == "25.00"; }))
            << "the board temperature of 141";
        EXPECT_EQ(m_check.readings[7], "18.00");
        EXPECT_EQ(m_check.readings[8], "32.00");
        EXPECT_EQ(m_check.timers.back(), "Set 7 3000");
        std::vector<int> reads = Commands();
        EXPECT_GE(CountOf(reads, kReadRawData), 1);
        // The total equals the number of 141s, so the page has sent nothing else. The Monitor is
        // not ticked in this test and adds no poll of its own.
        EXPECT_EQ(reads.size(), static_cast<std::size_t>(CountOf(reads, kReadRawData)));
        EXPECT_TRUE(m_notifier.Boxes().empty());
        model.OnKillActive();
        EXPECT_EQ(m_check.timers.back(), "Kill 7");
    });
}

TEST_F(Jvp2CheckLine, ABusyServerBringsARetryAfter500msThen3000msAgain) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel& monitor, Jvp2CheckModel& model) {
        // A marker the simulated device does not send: as long as 1234 is shown, no new raw data
        // has arrived.
        SetBound<std::uint16_t>("IPOutput", 1234);
        // The Monitor's poll is still under way (its replies lost, the server trying again) when
        // the page's timer comes: the server takes no other request.
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::NoReply}));
        monitor.OnTimer();
        // Cleared only after the Monitor's poll has started, so that the three busy ticks below
        // must account for exactly three timer entries.
        m_check.timers.clear();
        m_check.readings.clear();
        for (int i = 0; i < 3; ++i) {
            model.OnTimer(kCheckTimer);
        }
        EXPECT_EQ(m_check.timers, std::vector<std::string>(3, "Set 7 500"));
        EXPECT_TRUE(m_check.readings.empty()) << "a busy tick changes nothing shown";
        EXPECT_EQ(model.Model().ReadStatus(), kv::appkit::kBlockServerBusy);
        // Once the poll has ended the read goes out and the period is 3000 ms again.
        bool read = false;
        // Gives up after 40 x 500 ms = 20 s of the fast clock. The return of the 3000 ms period is
        // the sign that the server accepted the read.
        for (int i = 0; i < 40 && !read; ++i) {
            kv::platform::Sleep(500ms);
            model.OnTimer(kCheckTimer);
            read = m_check.timers.back() == "Set 7 3000";
        }
        ASSERT_TRUE(read);
        // The tick that gets its read accepted first shows the values held until then, so the
        // marker is still there; the device's own value follows on a later tick.
        EXPECT_EQ(m_check.readings.at(kIPReadout), "1234") << "taken before the new read";
        EXPECT_NE(model.Model().ReadStatus(), kv::appkit::kBlockServerBusy) << "the read was taken";
        EXPECT_TRUE(TickUntil(model, [&] { return m_check.readings[kIPReadout] != "1234"; }));
        EXPECT_GE(CountOf(Commands(), kReadRawData), 1);
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

struct LostReadCase {
    const char* name;
    FaultKind fault;
};

class Jvp2CheckLostReadTest : public Jvp2CheckLineOf<LostReadCase> {};

TEST_P(Jvp2CheckLostReadTest, ARawDataReadWithoutAnswerShowsNoBoxAndKeepsTheLastValues) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        SetBound<std::uint16_t>("IPOutput", 1234);
        // A rate of 1.0 spoils every reply and does not run out like a scripted list, however many
        // tries the server makes.
        m_line.SetFaultRate(GetParam().fault, 1.0);
        // Two periods of ticks half a second apart: each read goes unanswered.
        for (int i = 0; i < 12; ++i) {
            model.OnTimer(kCheckTimer);
            ASSERT_FALSE(m_check.readings.empty());
            EXPECT_EQ(m_check.readings[kIPReadout], "1234") << "tick " << i;
            kv::platform::Sleep(500ms);
        }
        // Without a read on the wire the unchanged value above would prove nothing.
        EXPECT_GE(CountOf(Commands(), kReadRawData), 1);
        EXPECT_TRUE(m_notifier.Boxes().empty());
        // The line is clean again: the device's value comes through.
        m_line.SetFaultRate(GetParam().fault, 0.0);
        EXPECT_TRUE(TickUntil(model, [&] { return m_check.readings[kIPReadout] != "1234"; }));
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, Jvp2CheckLostReadTest,
                         ::testing::Values(LostReadCase{"Lost", FaultKind::NoReply},
                                           LostReadCase{"Busy", FaultKind::Busy},
                                           LostReadCase{"WrongAddress", FaultKind::WrongAddress},
                                           LostReadCase{"CutShort", FaultKind::CutShort}),
                         [](const ::testing::TestParamInfo<LostReadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Jvp2CheckLine, NothingIsReadWhileTheMonitorShowsTheLostCommunication) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel& monitor, Jvp2CheckModel& model) {
        m_serial->Stop();
        for (int tick = 0; tick < 60 && monitor.DisplayState() != kNoCommState; ++tick) {
            Tick(monitor);
        }
        // The loop also ends when its 60 ticks are used up, so the state has to be confirmed
        // before the page is tested.
        ASSERT_EQ(monitor.DisplayState(), kNoCommState);
        const std::vector<std::string> shown = m_check.readings;
        m_check.timers.clear();
        // The Monitor may have shown boxes of its own while losing the line, so the count is
        // compared instead of expecting none.
        const std::size_t boxes = m_notifier.Boxes().size();
        model.OnTimer(kCheckTimer);
        EXPECT_TRUE(m_check.timers.empty()) << "no new period";
        EXPECT_EQ(m_check.readings, shown);
        // The page reports a skipped read with the same status as a busy server, though here it
        // has not asked the server at all.
        EXPECT_EQ(model.Model().ReadStatus(), kv::appkit::kBlockServerBusy) << "nothing asked";
        EXPECT_EQ(m_notifier.Boxes().size(), boxes);
    });
}

struct PressureCase {
    const char* name;
    std::array<std::uint8_t, 3> firmware;
    std::uint8_t optionConfig;
    bool fitted;
};

class Jvp2CheckPressureTest : public Jvp2CheckLineOf<PressureCase> {};

TEST_P(Jvp2CheckPressureTest, ThePressureRowFollowsTheSensorAndItsAbsenceZeroesPres) {
    const PressureCase& c = GetParam();
    kv::hartsim::Jvp2Options options = SetupDevice();
    options.firmware = c.firmware;
    options.optionConfig = c.optionConfig;
    StartLine(options);
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        ASSERT_TRUE(m_check.pressureShown.has_value());
        EXPECT_EQ(*m_check.pressureShown, c.fitted);
        EXPECT_EQ(m_check.unit.empty(), !c.fitted);
        // Planted in the bound variable and checked after a single tick without waiting. Without a
        // sensor the tick has to zero the variable before it draws the row, or "12.50" would still
        // be shown.
        SetBound<float>("Pres", 12.5F);
        model.OnTimer(kCheckTimer);
        EXPECT_EQ(Bound<float>("Pres"), c.fitted ? 12.5F : 0.0F);
        EXPECT_EQ(m_check.readings.at(kPressureReadout), c.fitted ? "12.50" : "0.00");
    });
}

// Either of the bits 0x01 and 0x02 is enough, but only from firmware 1.2.1 on: {1, 2, 1} with 0x02
// shows the row, while {1, 2, 0} hides it even with both bits set (0x03).
INSTANTIATE_TEST_SUITE_P(Devices, Jvp2CheckPressureTest,
                         ::testing::Values(PressureCase{"SensorFitted", {1, 2, 4}, 0x01, true},
                                           PressureCase{"SecondSensorBit", {1, 2, 1}, 0x02, true},
                                           PressureCase{"NoSensor", {1, 2, 4}, 0x00, false},
                                           PressureCase{
                                               "FirmwareBefore121", {1, 2, 0}, 0x03, false}),
                         [](const ::testing::TestParamInfo<PressureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Jvp2CheckLine, FullOpenAndClosedStrokeThenReadTheManualPosition) {
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        model.OnFullOpen();
        model.OnFullClosed();
        // The order is part of the check: 158 opens, 157 closes, and each is followed by its own
        // 154 before the next stroke begins.
        EXPECT_EQ(Commands(), (std::vector<int>{158, 154, 157, 154}));
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

TEST_F(Jvp2CheckLine, AStrokeTheDeviceRefusesIsNotReadBack) {
    StartLine();  // operating: the set points are refused
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        // Answers the box that the refusal may bring up.
        m_notifier.QueueAnswer(IDIGNORE);
        model.OnFullOpen();
        // Exactly one: a refusal is an answer, so the stroke is not tried again as a lost reply
        // would be.
        EXPECT_EQ(CountOf(Commands(), 158), 1);
        EXPECT_EQ(CountOf(Commands(), 154), 0);
    });
}

struct LevelCase {
    int level;
    bool setup;
    bool ipGreyed;
    bool strokeGreyed;
    bool entryEnabled;
};

TEST_F(Jvp2CheckLine, TheMenusAndTheEntryGreyByAccessLevelAndSetup) {
    // In setup mode the strokes need level 2 and the I/P items level 4. The entry follows the
    // strokes, not the I/P items: at level 3 it is enabled although Set I/P is greyed. The last
    // row shows that level 4 gains nothing outside setup.
    const LevelCase cases[] = {
        {4, true, false, false, true}, {9, true, false, false, true}, {3, true, true, false, true},
        {2, true, true, false, true},  {1, true, true, true, false},  {0, true, true, true, false},
        {4, false, true, true, false},
    };
    StartLine(SetupDevice());
    RunCheck([&](Jvp2MonitorModel&, Jvp2CheckModel& model) {
        for (const LevelCase& c : cases) {
            SCOPED_TRACE("level " + std::to_string(c.level) + (c.setup ? " setup" : ""));
            // The level is shared program state and must be written before EnableControls, which
            // passes the entry's state on to the view.
            Jvp2().launch.userLevel = c.level;
            model.EnableControls(c.setup);
            EXPECT_EQ(m_check.setIPEnabled, c.entryEnabled);
            const std::vector<CheckMenuItem> expected = {
                {kv::appkit::kCheckSetIP, "sCL5_43", c.ipGreyed},
                {kv::appkit::kCheckUnSetIP, "sCL5_44", c.ipGreyed},
                {kv::appkit::kCheckFullOpen, "sCL5_15", c.strokeGreyed},
                {kv::appkit::kCheckFullClosed, "sCL5_16", c.strokeGreyed},
                {kv::appkit::kCheckMenuSeparator, nullptr},
                {kv::appkit::kCheckDetachTrend, "sCL5_28", false},
                {kv::appkit::kCheckHelp, "sCL5_23"},
            };
            // Compares the complete menu, so order, text symbols and the separator are fixed along
            // with the greying. The argument true stands for a trend still attached, which keeps
            // Detach Trend available in every row.
            EXPECT_EQ(model.MenuItems(true), expected);
        }
        // A detached trend greys Detach Trend.
        EXPECT_TRUE(model.MenuItems(false).at(5).greyed);
    });
}

}  // namespace
}  // namespace kv::jvp2::test
