// The Check page's model of Orlent JVP on the simulated JVP through the real server (fast clock):
// the read of timer 3 (141 without wait, its reply shown once the read has ended, 3000 ms,
// nothing while the Monitor shows no answer, the timer only while the page is enabled), the
// read-outs' decimals, Set I/P's entry checks and what reaches the device, UnSet I/P, the
// strokes, and the greying by access level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "check/Jvp1CheckModel.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp::check_model_test {
namespace {

using namespace std::chrono_literals;

// Stands in for the page and records what the model asks of it. The vectors keep each call in
// order, so a test can count calls, read the latest with back(), or clear a list and see that
// nothing more arrives. The info and the picture keep only the last value.
class CheckRecordingView final : public Jvp1CheckView {
public:
    // One entry for each ShowReadings call, so the outer size counts refreshes and the inner index
    // selects the read-out.
    std::vector<std::vector<std::string>> readings;
    Jvp1CheckInfo info;
    int picture = 0;
    std::vector<bool> setIPEnabled;
    std::vector<bool> lamp;
    // Set and kill go into the same list, which keeps their order relative to each other; timer 3
    // at 3000 ms is recorded as "set 3 3000".
    std::vector<std::string> timers;

    void ShowReadings(const std::vector<std::string>& texts) override { readings.push_back(texts); }
    void ShowInfo(const Jvp1CheckInfo& shown) override { info = shown; }
    void ShowPicture(int bitmapId) override { picture = bitmapId; }
    void EnableSetIP(bool enable) override { setIPEnabled.push_back(enable); }
    void ClearSetIP() override {}
    void LightIPLamp(bool lit) override { lamp.push_back(lit); }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timers.push_back("set " + std::to_string(id) + " " + std::to_string(period.count()));
    }
    void KillTimer(int id) override { timers.push_back("kill " + std::to_string(id)); }
};

class Jvp1CheckModelTest : public test::Jvp1Line {
protected:
    // Mode 6 matches the starting value of m_displayed, so the device and the displayed mode
    // agree. In this mode the simulated device takes command 160, which it refuses after a plain
    // StartLine().
    void StartCalibrating() {
        kv::hartsim::JvpOptions options;
        options.mode = 6;
        StartLine(options);
    }
    // The model set up, enabled as the sheet does in Calibrate mode, then `body`.
    void WithCheck(const std::function<void(Jvp1CheckModel&)>& body, int level = 9) {
        RunProgram(
            [&] {
                // The lambda reads m_displayed at each call, so a test can change the displayed
                // mode while the model is alive simply by assigning the member.
                Jvp1CheckModel model(m_view, {[this] { return m_displayed; }, {}});
                model.OnInitDialog(false);
                model.EnableControls(true);
                // Drops the commands sent during set-up, so Commands() in the body holds only what
                // the body caused. The view is not reset: a test that counts view calls must clear
                // those lists itself.
                ClearWire();
                body(model);
            },
            level);
    }
    // The I/P values 160 carried, read back from the device.
    std::uint16_t DeviceIPOut() {
        // Reads the simulator's own table rather than the program's bound value, so it shows what
        // really arrived over the line.
        return static_cast<std::uint16_t>(m_model->Table().Number("IPOut"));
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Until the page's last raw-data read has ended (the server's thread is done with it).
    static void Settle(const Jvp1CheckModel& model) {
        // At most 400 waits of 50 ms, 20 s on the platform clock. The status is checked before the
        // first sleep, so a read that has already ended costs no wait.
        for (int i = 0; i < kMaxWaits; ++i) {
            // Every status but pending ends the wait, a lost reply included, so a caller that
            // cares about the outcome must check the status afterwards.
            if (model.Model().ReadStatus() != kv::appkit::kBlockPending) {
                return;
            }
            kv::platform::Sleep(kWaitStep);
        }
        // This failure is not fatal: the test is marked as failed but carries on after Settle.
        ADD_FAILURE() << "the raw-data read never ended";
    }

    static constexpr int kMaxWaits = 400;
    static constexpr std::chrono::milliseconds kWaitStep{50};

    // A member of the fixture, so it outlives the model, which is created and destroyed inside
    // WithCheck.
    CheckRecordingView m_view;
    int m_displayed = 6;
};

constexpr std::size_t kSecondRawSignal = 5;  // "2nd Raw Signal" in the table

TEST_F(Jvp1CheckModelTest, TheTimerReadsRawDataAndALaterTickShowsTheReply) {
    kv::hartsim::JvpOptions options;
    options.mode = 6;
    options.xmtrSignalMa = 1.5F;  // 1500 raw
    StartLine(options);
    WithCheck([&](Jvp1CheckModel& model) {
        EXPECT_EQ(m_view.picture, 134);
        model.OnSetActive();
        EXPECT_EQ(m_view.timers.back(), "set 3 3000");
        m_view.readings.clear();
        model.OnTimer(kCheckTimer);
        EXPECT_EQ(m_view.timers.back(), "set 3 3000");
        ASSERT_EQ(m_view.readings.size(), 1U);
        // One text for each field of the table, which is what lets a field's index be used on the
        // shown texts.
        EXPECT_EQ(m_view.readings[0].size(), Jvp1CheckFields().size());
        EXPECT_EQ(m_view.readings[0][kSecondRawSignal], "0") << "the reply is not in yet";
        // The read does not wait: its reply lands in the bound values from the server's thread,
        // and the next tick shows it before it asks again.
        Settle(model);
        EXPECT_EQ(model.Model().ReadStatus(), kv::appkit::kBlockAnswered);
        EXPECT_EQ(Commands(), std::vector<int>{141});
        // Without this the first 141 would still be listed, and the check below could not show
        // that the second tick sends exactly one.
        ClearWire();
        model.OnTimer(kCheckTimer);
        ASSERT_EQ(m_view.readings.size(), 2U);
        EXPECT_EQ(m_view.readings[1][kSecondRawSignal], "1500");
        // The second tick has started a read of its own. It must end before the wire is cleared
        // below, or its 141 could be counted against the tick that should read nothing.
        Settle(model);
        EXPECT_EQ(Commands(), std::vector<int>{141});

        m_displayed = 100;
        ClearWire();
        m_view.timers.clear();
        model.OnTimer(kCheckTimer);
        Settle(model);
        EXPECT_TRUE(Commands().empty()) << "no answer on the Monitor: nothing read";
        EXPECT_TRUE(m_view.timers.empty());
    });
}

TEST_F(Jvp1CheckModelTest, ALostOrRefusedReadKeepsTheLastValuesAndThePeriod) {
    StartCalibrating();
    WithCheck([&](Jvp1CheckModel& model) {
        // Gives the bound value a recognisable content, so the later "777" proves that the failed
        // read overwrote nothing.
        SetBoundValue<std::int16_t>("RawXmtrSig", 777);
        // The faults are queued before the tick, because the read starts inside OnTimer and runs
        // on another thread.
        m_line.ScriptFaults(0,
                            std::vector<kv::hartsim::Fault>(4, {kv::hartsim::FaultKind::NoReply}));
        model.OnTimer(kCheckTimer);
        Settle(model);
        EXPECT_EQ(model.Model().ReadStatus(), kv::appkit::kBlockNoReply);
        m_view.readings.clear();
        model.OnTimer(kCheckTimer);
        ASSERT_EQ(m_view.readings.size(), 1U);
        EXPECT_EQ(m_view.readings[0][kSecondRawSignal], "777");
        EXPECT_EQ(m_view.timers.back(), "set 3 3000");
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "the quiet read shows no error";
        // The second tick started another read; waiting here keeps the body from ending, and the
        // model from being destroyed, while it is pending.
        Settle(model);
    });
}

TEST_F(Jvp1CheckModelTest, ADisabledPageStartsNoTimer) {
    StartCalibrating();
    WithCheck([&](Jvp1CheckModel& model) {
        // Disabling comes before activation here; the next test takes the opposite order, where a
        // running timer has to be stopped.
        model.EnableControls(false);
        m_view.timers.clear();
        model.OnSetActive();
        EXPECT_TRUE(m_view.timers.empty());
    });
}

TEST_F(Jvp1CheckModelTest, LeavingCalibrateStopsTheTimerOfTheActivePage) {
    StartCalibrating();
    WithCheck([&](Jvp1CheckModel& model) {
        // The answer must be queued first, since the box is raised and answered within OnSetIP.
        m_notifier.QueueAnswer(IDOK);
        model.OnSetIP("2000");
        // Fatal on purpose: the closing check that the I/P is still set means nothing unless it
        // was set here.
        ASSERT_TRUE(model.Model().IPSet());
        model.OnSetActive();
        ClearWire();
        m_view.timers.clear();
        model.EnableControls(false);
        EXPECT_EQ(m_view.timers, std::vector<std::string>{"kill 3"});
        // A tick already queued reads nothing and stops the timer again.
        model.OnTimer(kCheckTimer);
        EXPECT_EQ(m_view.timers.back(), "kill 3");
        // The page does not hand the forced I/P back by itself.
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(model.Model().IPSet());
    });
}

TEST_F(Jvp1CheckModelTest, ReadoutsRoundAndThePressureFollowsItsUnit) {
    StartCalibrating();
    WithCheck([&](Jvp1CheckModel& model) {
        // The values make rounding visible: 42.26 becomes "42.3", and 24.96 becomes "25.0",
        // keeping its final zero.
        SetBoundValue<float>("Pos", 42.26F);
        SetBoundValue<float>("Sig", 12.345F);
        SetBoundValue<float>("Temp", 24.96F);
        SetBoundValue<std::int16_t>("RawPosition", -12);
        // 40000 is above 32767, the largest signed 16-bit value, so it would show as negative if
        // treated as signed; the raw position of -12 checks the opposite case.
        SetBoundValue<std::uint16_t>("IPOutput", 40000);
        SetBoundValue<float>("Pres", 35.1234F);
        // The same 35.1234 is shown with two decimals in psi, three in bar and none in kPa.
        const struct {
            std::uint8_t unit;
            const char* pressure;
            const char* name;
        } units[] = {{6, "35.12", "psi"}, {7, "35.123", "bar"}, {12, "35", "kPa"}};
        for (const auto& u : units) {
            SCOPED_TRACE(u.pressure);
            SetBoundValue<std::uint8_t>("PresUnits", u.unit);
            // Showing the page again refreshes both the read-outs and the unit name from the bound
            // values, with no timer tick needed.
            model.OnInitDialog(false);
            const std::vector<std::string>& shown = m_view.readings.back();
            EXPECT_EQ(shown[0], "42.3");
            EXPECT_EQ(shown[1], "-12");
            EXPECT_EQ(shown[2], "12.35");
            EXPECT_EQ(shown[6], u.pressure);
            EXPECT_EQ(shown[8], "25.0");
            EXPECT_EQ(shown[9], "40000");
            EXPECT_EQ(m_view.info.pressureUnit, u.name);
        }
    });
}

// One entry and its expected outcome. ipOut is compared only when sent is true, so the 0 in the
// refused rows is never checked.
struct SetIPCase {
    const char* name;
    const char* entry;
    bool sent;
    std::uint16_t ipOut;  // what the device got
    const char* box;      // the first box's symbol
};

TEST_F(Jvp1CheckModelTest, SetIPChecksTheEntryAndSends5500As5499) {
    // The rows sit on both sides of each limit: 1 and 5500 are sent, 0 and 5501 are refused, and
    // text that is no number gets the same box as a number out of range.
    const SetIPCase cases[] = {
        {"Highest", "5500", true, 5499, "sCMON1b"},  {"Lowest", "1", true, 1, "sCMON1b"},
        {"AboveRange", "5501", false, 0, "sCL5_92"}, {"Zero", "0", false, 0, "sCL5_92"},
        {"Text", "open", false, 0, "sCL5_92"},
    };
    StartCalibrating();
    WithCheck([&](Jvp1CheckModel& model) {
        for (const SetIPCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A new notifier for each row, so front() is the first box of this entry and not one
            // left from an earlier row.
            kv::platform::ScriptedNotifier notifier;
            notifier.QueueAnswer(IDOK);
            ClearWire();
            m_view.lamp.clear();
            model.OnSetIP(c.entry);
            EXPECT_EQ(Commands(), c.sent ? std::vector<int>{160} : std::vector<int>{});
            if (c.sent) {
                EXPECT_EQ(DeviceIPOut(), c.ipOut);
                EXPECT_EQ(m_view.lamp, std::vector<bool>{true});
            } else {
                EXPECT_TRUE(m_view.lamp.empty());
            }
            ASSERT_FALSE(notifier.Boxes().empty());
            EXPECT_EQ(notifier.Boxes().front().text, std::string(kv::rc::ProgramText(c.box)));
        }
        ClearWire();
        // The I/P is still set from the "1" row, as the refused rows after it sent nothing, so
        // there is something to release.
        model.OnUnSetIP();
        EXPECT_EQ(Commands(), std::vector<int>{160});
        // UnSet uses the same command 160 with 0x8000, or 32768, a value far outside the 1 to 5500
        // that an entry can give. The bound value must follow the device.
        EXPECT_EQ(DeviceIPOut(), 0x8000);
        EXPECT_EQ(BoundValue<std::uint16_t>("IPOut"), 0x8000);
        EXPECT_EQ(m_view.lamp.back(), false);
        EXPECT_FALSE(model.Model().IPSet());
    });
}

TEST_F(Jvp1CheckModelTest, ARefusedSetIPLightsNoLamp) {
    StartLine();  // Normal mode: the device refuses 160
    WithCheck([&](Jvp1CheckModel& model) {
        // With a valid entry and the box answered, 160 does go out, so the refusal tested here is
        // the device's and not the entry check's.
        m_notifier.QueueAnswer(IDOK);
        m_view.lamp.clear();
        model.OnSetIP("2000");
        EXPECT_EQ(Commands(), std::vector<int>{160});
        EXPECT_TRUE(m_view.lamp.empty());
        EXPECT_FALSE(model.Model().IPSet());
    });
}

TEST_F(Jvp1CheckModelTest, FullOpenAndClosedSendTheirCommandAlone) {
    StartCalibrating();
    WithCheck([&](Jvp1CheckModel& model) {
        model.OnFullOpen();
        model.OnFullClosed();
        // Comparing the whole list also shows that neither stroke sends a 160 before or after its
        // own command.
        EXPECT_EQ(Commands(), (std::vector<int>{158, 157}));
    });
}

TEST_F(Jvp1CheckModelTest, AccessLevel3GreysSetAndUnSetAndTheEntry) {
    StartCalibrating();
    WithCheck(
        [&](Jvp1CheckModel& model) {
            // WithCheck has already called EnableControls(true), so the access level alone keeps
            // Set I/P disabled.
            EXPECT_EQ(m_view.setIPEnabled.back(), false);
            const std::vector<kv::appkit::CheckMenuItem> items = model.MenuItems(false);
            // Fatal, because the next two lines index the list.
            ASSERT_GE(items.size(), 2U);
            EXPECT_TRUE(items[0].greyed);
            EXPECT_TRUE(items[1].greyed);
            const std::vector<kv::appkit::CheckMenuItem> expected = {
                {kv::appkit::kCheckSetIP, "sCL5_43", true},
                {kv::appkit::kCheckUnSetIP, "sCL5_44", true},
                {kv::appkit::kCheckMenuSeparator, nullptr},
                {kv::appkit::kCheckReportSetup, "sCL5_34"},
                {kv::appkit::kCheckReport, "sCL5_35"},
                {kv::appkit::kCheckMenuSeparator, nullptr},
                {kv::appkit::kCheckDetachTrend, "sCL5_28", false},
                {kv::appkit::kCheckHelp, "sCL5_23"},
            };
            EXPECT_EQ(items, expected);
        },
        3);
}

TEST_F(Jvp1CheckModelTest, Level4OutsideCalibrateModeGreysThemToo) {
    StartCalibrating();
    WithCheck(
        [&](Jvp1CheckModel& model) {
            // Level 4 is enough where level 3 was not, but only while the controls are enabled, as
            // the second half shows.
            EXPECT_EQ(m_view.setIPEnabled.back(), true);
            EXPECT_FALSE(model.MenuItems(false)[0].greyed);
            model.EnableControls(false);
            EXPECT_EQ(m_view.setIPEnabled.back(), false);
            EXPECT_TRUE(model.MenuItems(false)[0].greyed);
            // Separators count as items, so Detach Trend is at index 6: two I/P items, a
            // separator, two report items and another separator come before it.
            EXPECT_TRUE(model.MenuItems(true)[6].greyed) << "Detach Trend while detached";
        },
        4);
}

}  // namespace
}  // namespace kv::jvp::check_model_test
