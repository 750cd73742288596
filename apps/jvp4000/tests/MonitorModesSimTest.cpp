// The Monitor's mode routines and procedures against the simulated JVp4000 behind the real
// server: Orlent Pallas's routines with the Monitor's hooks, as the Monitor page runs them.
#include "monitor/MonitorModeHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "RecordingMonitorView.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorModel.h"

namespace kv::jvp4000::monitor_modes_sim_test {

using namespace std::chrono_literals;
using test::RecordingMonitorView;

// Command 171 writes several blocks, and the block number passed with it picks one; Start() sends
// block 177.
constexpr int kWriteTransfer = 171;
constexpr int kTransferBlock = 177;
// Raw "Device Mode" values, compared with the variable and with m_jvp->Mode(). The kShow codes are
// what the Monitor displays, and they also cover states that are no device mode, such as a running
// transfer.
constexpr std::uint8_t kManual = 1;
constexpr std::uint8_t kNormal = 3;

std::string Symbol(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Fills the program's copy of a variable from text and marks it initialized. Start() sends the
// values afterwards with command 171, so a variable changed here later reaches the device only
// with another write. The name has to be one the device has, because the result is used directly.
void StoreModesVar(const char* name, const char* value) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
    variable->UpdateAt(0, value);
    variable->SetInitialized(true);
}

// The transfer settings the device keeps (command 171, block 177).
struct TransferSettings {
    // Text, because StoreModesVar() takes text. By default a transfer is required and the upper
    // rate limit is off; the rate is stored in any case, but only the cases with upperEnabled "1"
    // switch on the limit it describes.
    const char* required = "1";
    const char* upperEnabled = "0";
    const char* rate = "100.1";
    const char* speed = "10";
};

// The program's device object, counting what the routines send (a server's retry of a frame
// is not a second request).
class CountingModesDevice final : public kv::pallas::ModeDevice {
public:
    // Counts before passing the request on, so a request that fails on the line is counted too.
    // The sub-command is not part of the key: different blocks of one command add up to a single
    // number.
    int Send(int command, int subCommand) override {
        ++sends[command];
        return m_inner.Send(command, subCommand);
    }
    // Passed on uncounted: a command that goes out through a canned send does not appear in
    // `sends` and has to be looked for on the wire.
    void SendCanned(const char* name) override { m_inner.SendCanned(name); }
    double Get(const char* name) override { return m_inner.Get(name); }
    void Set(const char* name, double value) override { m_inner.Set(name, value); }
    void PostProcess(int command) override { m_inner.PostProcess(command); }
    void Pause(std::chrono::milliseconds pause) override { m_inner.Pause(pause); }

    // Requests by command number. Reading a command that was never sent through operator[] gives
    // 0, which the refused-mode test uses for 249.
    std::map<int, int> sends;

private:
    kv::pallas::DeviceObjectModes m_inner;
};

class MonitorModesSimTest : public test::JvpLineTest {
protected:
    // The program on line with the device in `mode`, its Monitor started.
    void Start(kv::hartsim::Jvp4000Options options = {}, TransferSettings transfer = {}) {
        // The variables are filled before block 177 goes out, because the write carries their
        // values, and the model synchronizes last, so that it starts from a device which already
        // has the transfer settings.
        ASSERT_NO_FATAL_FAILURE(StartJvp(false, options));
        CmdCtrlBlock block(false, 1, 1);
        StoreModesVar("Bumpless Required", transfer.required);
        StoreModesVar("Bumpless Speed", transfer.speed);
        StoreModesVar("Position Rate Limits Enabled Lower", "0");
        StoreModesVar("Position Rate Limits Enabled Upper", transfer.upperEnabled);
        StoreModesVar("Position Rate Limits", transfer.rate);
        CHartDevice::GetInstance(true)->SendHartCmd(kWriteTransfer, &block, kTransferBlock);
        ASSERT_EQ(block.m_Status, 1) << "the transfer settings were written";
        m_model = std::make_unique<MonitorModel>(m_view);
        ASSERT_EQ(m_model->Synchronize(), 0);
        // The model has to exist by now, since the hooks are built on it. The routines send
        // through m_device, which is what makes their requests countable.
        m_modes = std::make_unique<kv::pallas::OverviewModes>(
            m_device, MonitorModeHooks(*m_model, m_view, {}));
        // Drops the traffic and the modes shown by the start, so that a test sees just what its
        // own routine causes. m_view.timers is kept, because a routine is also judged by which
        // timers it stops.
        ClearWire();
        m_view.modes.clear();
    }
    // Puts the device in `mode` without the routines (the program's earlier work).
    void DeviceMode(std::uint8_t mode) {
        // The variable is set first because command 135 writes the mode held there. The command
        // goes directly to CHartDevice and not through m_device, so it does not count in `sends`.
        // The model is then told by hand, as no timer fires by itself here.
        kv::devframework::FindDeviceVariable("Device Mode", true)->SetValue(&mode, 1);
        CmdCtrlBlock block(false, 1, 1);
        CHartDevice::GetInstance(true)->SendHartCmd(135, &block, -1);
        ASSERT_EQ(block.m_Status, 1);
        m_model->ShowDeviceMode(mode);
        ClearWire();
        m_view.modes.clear();
    }
    // Every request of `command` that reached the line (consecutive polls count each).
    int Sent(int command) {
        // The lock is held for the whole count, so that no request is added to m_wire while it is
        // being walked.
        std::lock_guard guard(m_wireMutex);
        return static_cast<int>(
            std::count_if(m_wire.begin(), m_wire.end(),
                          [command](const auto& r) { return r.command == command; }));
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // The mode-change timer's ticks, 1500 ms apart (of the device's time too, when the test
    // holds it), until the poll takes over (at most `limit`); the number of ticks.
    int RunModeChangeTicks(int limit) {
        int ticks = 0;
        // A timer of the recording view is only a map entry, so this loop plays the clock: it
        // ticks as long as the model leaves the entry in place. The model ends the loop by killing
        // the timer when the device is no longer busy.
        while (m_view.timers.count(kModeChangeTimer) != 0 && ticks < limit) {
            kv::platform::Sleep(kModeChangeDelay);
            // With the device's time on hold, this is the only thing that moves a transfer
            // forward; without it the device would stay busy and the loop would run to `limit`.
            m_deviceTime.Advance(kModeChangeDelay);
            m_model->OnTimer(kModeChangeTimer);
            ++ticks;
        }
        return ticks;
    }

    RecordingMonitorView m_view;
    CountingModesDevice m_device;
    std::unique_ptr<MonitorModel> m_model;
    // Declared after the view, the device and the model, so it is destroyed before them; its hooks
    // were built on the model and the view.
    std::unique_ptr<kv::pallas::OverviewModes> m_modes;
};

struct BumplessCase {
    const char* name;
    TransferSettings transfer;
    // The texts are looked up by Symbol() inside the test body, not while this table is built. The
    // order is the order in which the boxes appear.
    std::vector<std::string> boxes;  // symbols
};

// A required transfer always ends its boxes with sS2MON7 here. A switched-on rate limit puts a
// warning before it: sWARNING1 if full travel at that rate fits into the transfer's 10 s,
// sWARNING2 if it does not.
const BumplessCase kBumplessCases[] = {
    {"NoRateLimitTheNoteAlone", {"1", "0", "100.1", "10"}, {"sS2MON7"}},
    // 100 / 20 %/s = 5 s, within the 10 s of the transfer's speed.
    {"RateLimitTheTransferKeeps", {"1", "1", "20", "10"}, {"sWARNING1", "sS2MON7"}},
    // 100 / 5 %/s = 20 s, beyond the transfer's 10 s.
    {"RateLimitSlowerThanTheTransfer", {"1", "1", "5", "10"}, {"sWARNING2", "sS2MON7"}},
};

class MonitorBumplessSimTest : public MonitorModesSimTest,
                               public ::testing::WithParamInterface<BumplessCase> {};

TEST_P(MonitorBumplessSimTest, NormalFromManualShowsTransferUntilTheDeviceIsNormal) {
    const BumplessCase& c = GetParam();
    // The input asks for 100 % while the valve stands at 50 %: the transfer opens the valve.
    kv::hartsim::Jvp4000Options options;
    options.signal = 20.0F;
    // Stops the device's clock before anything runs, so that the transfer moves only through
    // Advance() and cannot end between OnGoNormal() and the checks after it.
    m_deviceTime.Hold();
    ASSERT_NO_FATAL_FAILURE(Start(options, c.transfer));
    std::vector<std::string> want;
    for (const std::string& symbol : c.boxes) {
        want.push_back(Symbol(symbol.c_str()));
        // The boxes come up inside OnGoNormal(), so their answers must be waiting beforehand, one
        // for each expected box.
        m_notifier.QueueAnswer(IDOK);
    }

    m_modes->OnGoNormal();

    // 170 twice: the transfer settings (177), then the position control limits (210).
    EXPECT_EQ(Commands(), (std::vector<int>{155, 135, 154, 170}));
    // Commands() shows two 170s in a row as one, so the leading data bytes are what proves that
    // both blocks were asked for, and in this order.
    EXPECT_EQ(FirstBytesOf(170), (std::vector<int>{177, 210}));
    EXPECT_EQ(BoxTexts(), want);
    EXPECT_EQ(m_view.modes, std::vector<int>{kShowTransfer});
    EXPECT_EQ(m_view.timers.count(kPollTimer), 0U) << "the poll gives way";
    EXPECT_EQ(m_view.timers.count(kModeChangeTimer), 1U);
    // If the transfer were not running now, the tick loop below would have nothing to follow.
    ASSERT_TRUE(m_jvp->Busy());

    // Every 1500 ms: 249, 3, 154 and 251; the display stays 56 while 251 says busy.
    ClearWire();
    m_view.modes.clear();
    const int ticks = RunModeChangeTicks(40);
    EXPECT_GE(ticks, 2) << "the transfer took some time";
    // Reaching 40 would mean that the loop was cut off, after 40 x 1.5 s = 60 s of device time,
    // and that the model never saw the transfer end.
    EXPECT_LT(ticks, 40) << "the transfer ended";
    EXPECT_EQ(m_view.timers.count(kPollTimer), 1U) << "the poll is back";
    const std::vector<int> wire = Commands();
    // When the transfer ends between the tick's 249 and 251, the tick shows the mode its 249
    // read (Manual) and the next mode poll of timer 1 shows Normal.
    for (int tick = 0; tick < 6 && m_view.modes.back() != kShowNormal; ++tick) {
        kv::platform::Sleep(kPollTick);
        m_deviceTime.Advance(kPollTick);
        m_model->OnTimer(kPollTimer);
    }
    ASSERT_GE(m_view.modes.size(), 2U);
    EXPECT_EQ(m_view.modes.back(), kShowNormal);
    EXPECT_EQ(m_view.modes.front(), kShowTransfer);
    for (const int shown : m_view.modes) {
        EXPECT_TRUE(shown == kShowTransfer || shown == kShowManual || shown == kShowNormal)
            << shown;
    }
    ASSERT_GE(wire.size(), 4U);
    // Only the first round is compared, because the number of rounds depends on how long the
    // transfer takes.
    EXPECT_EQ(std::vector<int>(wire.begin(), wire.begin() + 4),
              (std::vector<int>{249, 3, 154, 251}));
    EXPECT_EQ(m_jvp->Mode(), kNormal);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Transfers, MonitorBumplessSimTest, ::testing::ValuesIn(kBumplessCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    std::uint8_t from;
    void (*run)(kv::pallas::OverviewModes&);
    // With 2, the first two 249s still give the old mode and the third confirms the new one, hence
    // modeReads 3. With 25, the routine stops at its twentieth read before the device ever shows
    // the new mode.
    std::size_t lateReads;  // 249 answers with the old mode this often
    int shown;              // the displayed mode afterwards (-1: none shown)
    const char* warning;    // null: none
    int modeReads;          // 249s sent
};

void RunNormal(kv::pallas::OverviewModes& modes) {
    modes.OnGoNormal();
}
void RunManual(kv::pallas::OverviewModes& modes) {
    modes.GoManual();
}
void RunSetup(kv::pallas::OverviewModes& modes) {
    modes.OnGoSetup();
}

// Each routine runs once confirmed and once given up. Giving up brings a warning box in all three,
// but only going Normal then shows a mode, Manual; the other two leave the display as it was (-1).
const ModeCase kModeCases[] = {
    {"NormalConfirmed", kManual, RunNormal, 2, kShowNormal, nullptr, 3},
    {"NormalNeverConfirmed", kManual, RunNormal, 25, kShowManual, "sCL5_36", 20},
    {"ManualConfirmed", kNormal, RunManual, 2, kShowManual, nullptr, 3},
    {"ManualNeverConfirmed", kNormal, RunManual, 25, -1, "sCL5_40", 20},
    {"SetupConfirmed", kManual, RunSetup, 2, kShowSetup, nullptr, 3},
    {"SetupNeverConfirmed", kManual, RunSetup, 25, -1, "sCL5_39", 20},
};

class MonitorModeSimTest : public MonitorModesSimTest,
                           public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MonitorModeSimTest, TheModeIsConfirmedBy249OrGivenUpAfterTwentyReads) {
    const ModeCase& c = GetParam();
    TransferSettings direct;
    // Without a required transfer, going Normal is confirmed by reading 249 over and over, like
    // the other modes, instead of being followed by the mode-change timer.
    direct.required = "0";
    kv::hartsim::Jvp4000Options options;
    options.modeDelayReads = c.lateReads;
    ASSERT_NO_FATAL_FAILURE(Start(options, direct));
    ASSERT_NO_FATAL_FAILURE(DeviceMode(c.from));
    std::vector<std::string> want;
    // Leaving Normal brings up sNOR1 before the mode is written, so its text and its answer come
    // ahead of those of a possible warning.
    if (c.from == kNormal) {
        want.push_back(Symbol("sNOR1"));
        m_notifier.QueueAnswer(IDOK);
    }
    if (c.warning != nullptr) {
        want.push_back(Symbol(c.warning));
        m_notifier.QueueAnswer(IDOK);
    }

    c.run(*m_modes);

    const std::vector<int> wire = Commands();
    // Counted at the device object, because Commands() folds the polls in a row into one 249.
    EXPECT_EQ(m_device.sends[249], c.modeReads);
    EXPECT_EQ(BoxTexts(), want);
    // The mode may be shown once at the end but not while it is still unconfirmed: a display
    // during the late reads would add an entry here.
    EXPECT_EQ(m_view.modes, c.shown < 0 ? std::vector<int>{} : std::vector<int>{c.shown});
    if (c.warning == nullptr) {
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.back(), 154) << "the setpoint is read in the new mode";
    }
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MonitorModeSimTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    kv::hartsim::FaultKind fault;
};

const RefusedCase kRefusedCases[] = {
    {"ReplyLost", kv::hartsim::FaultKind::NoReply},
    {"DeviceBusy", kv::hartsim::FaultKind::Busy},
};

class MonitorRefusedModeSimTest : public MonitorModesSimTest,
                                  public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MonitorRefusedModeSimTest, AModeWriteThatFailsLeavesTheModeAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Far more faults than one routine uses up, so that no retry finds a working line.
    m_line.ScriptFaults(0,
                        std::vector<kv::hartsim::Fault>(400, kv::hartsim::Fault{GetParam().fault}));
    // The device object's error box, if it shows one.
    m_notifier.QueueAnswer(IDOK);

    m_modes->OnGoSetup();

    EXPECT_EQ(m_jvp->Mode(), kManual);
    // The program's copy must agree with the device. A variable left at Setup would claim a mode
    // the device never took.
    EXPECT_EQ(kv::devframework::FindDeviceVariable("Device Mode", false)->Value(std::uint8_t{}),
              kManual);
    EXPECT_TRUE(m_view.modes.empty());
    EXPECT_EQ(m_device.sends[249], 0) << "no confirmation polls";
}

INSTANTIATE_TEST_SUITE_P(Faults, MonitorRefusedModeSimTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorModesSimTest, CancelTransferStopsTheTransferAndTheNextModeTickOnlyRestartsThePoll) {
    kv::hartsim::Jvp4000Options options;
    options.signal = 20.0F;
    m_deviceTime.Hold();  // the transfer is still running when it is cancelled
    ASSERT_NO_FATAL_FAILURE(Start(options));
    // One answer is enough: the default settings have no rate limit, so only the note comes up, as
    // in the first bumpless case.
    m_notifier.QueueAnswer(IDOK);
    m_modes->OnGoNormal();
    ASSERT_TRUE(m_jvp->Busy());
    ClearWire();
    m_view.modes.clear();

    // What the Monitor's Cancel Transfer command runs.
    m_model->SetHold();
    m_modes->OnCancelTransfer();

    // 253 stops the transfer, 249 reads the mode the device was left in and 154 its setpoint. The
    // routine waits at least a second after the 253 before it asks for the mode.
    EXPECT_EQ(Commands(), (std::vector<int>{253, 249, 154}));
    EXPECT_GE(FirstTimeOf(249) - FirstTimeOf(253), 1000ms);
    EXPECT_FALSE(m_jvp->Busy());
    // The device becomes Normal only when a transfer ends, so a cancelled one leaves it in Manual.
    EXPECT_EQ(m_jvp->Mode(), kManual);
    EXPECT_EQ(m_view.modes, std::vector<int>{kShowManual});
    EXPECT_EQ(m_model->DisplayMode(), kShowManual);

    ClearWire();
    kv::platform::Sleep(kModeChangeDelay);
    m_model->OnTimer(kModeChangeTimer);
    EXPECT_TRUE(Commands().empty()) << "the held tick sends nothing";
    EXPECT_EQ(m_view.timers.count(kPollTimer), 1U);
    EXPECT_EQ(m_view.timers.count(kModeChangeTimer), 0U);
}

TEST_F(MonitorModesSimTest, FailPositionWritesType4ThenReadsTheSetpointBackAfter500Ms) {
    ASSERT_NO_FATAL_FAILURE(Start());

    m_modes->OnSetToFailPosition();

    EXPECT_EQ(Commands(), (std::vector<int>{155, 154}));
    // The leading data byte of 155 is the setpoint type; the variable checked below has to hold
    // the same 4.
    EXPECT_EQ(FirstBytesOf(155), std::vector<int>{4});
    EXPECT_GE(FirstTimeOf(154) - FirstTimeOf(155), 500ms);
    EXPECT_EQ(kv::devframework::FindDeviceVariable("Setpoint Type", false)->Value(std::uint8_t{}),
              4);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(MonitorModesSimTest, ALostBusyReadWritesNoSetpoint) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Enough lost replies to outlast the server's retries of the busy read.
    m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                               20, kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply}));
    m_notifier.QueueAnswer(IDOK);

    // The model asks with 251 whether the device is busy before it writes a setpoint with 155.
    // Without an answer it cannot know, so it must not write.
    m_model->SetManualSetpoint(40.0);

    // Shows that the busy read was really tried; otherwise the missing 155 below could just mean
    // that nothing ran.
    EXPECT_GT(Sent(251), 0);
    EXPECT_EQ(Sent(155), 0);
    // The refused value must not stay in the variable either, where it would look like the
    // device's setpoint.
    EXPECT_NE(static_cast<float>(*kv::devframework::FindDeviceVariable("Manual Setpoint", false)),
              40.0F);
}

}  // namespace kv::jvp4000::monitor_modes_sim_test
