// Orlent GLMX's Monitor model against the simulated transmitter through the real server (fast
// clock): the start's requests in their order by hardware revision and controller option, a
// device that is not a GLMX, a transmitter that does not answer, a start in another mode; the
// poll ticks (two polls, then a mode read), the display, the lost transmitter by connection
// state and its return, a busy server; the level scale's fixed current.

#include "monitor/GlmxMonitorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "MonitorTicks.h"
#include "hart/NoWaitBlock.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::glmx_monitor_model_test {
namespace {

using kv::hartsim::FaultKind;
using CommandList = std::vector<int>;

// What the page's widgets were told, in order.
class RecordingView final : public GlmxMonitorView {
public:
    void ShowPictureWindow(bool show) override { log.push_back(show ? "picture" : "picture off"); }
    void Pump() override {}
    void SetWaitCursor(bool) override {}
    void ShowDeviceName(const std::string& name) override { deviceName = name; }
    std::uintptr_t WindowToken() override { return 0; }
    void EndSheet(int result) override { endedWith = result; }
    bool SheetReady() override { return ready; }
    void ShowIdentity(const GlmxMonitorIdentity& id) override { identity = id; }
    void AddPages() override { log.push_back("pages"); }
    void AddControllerPages() override { log.push_back("controller pages"); }
    void PostCommand(int id) override { posted.push_back(id); }
    void ShowStatus(const std::string& text, bool more) override {
        status = text;
        moreStatus = more;
    }
    void SetLevelScale(const GlmxLevelScale& s) override { scale = s; }
    void ShowReadouts(float level, float signal) override {
        ++readouts;
        // The simulated level moves: the values must be the bound ones of this moment.
        readoutsBound =
            readoutsBound && level == Bound<float>("Level") && signal == Bound<float>("Sig");
    }
    void ClearReadouts() override { log.push_back("clear readouts"); }
    void ShowDevicePicture(int bitmap) override { picture = bitmap; }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timerId = id;
        timerPeriod = period;
    }
    void KillTimer(int) override { timerPeriod = {}; }
    void AddTrendSample() override { ++samples; }
    void ShowMode(const GlmxModeLook& look) override { modes.push_back(look); }
    void DropModePages(int lastMode, bool readDevice) override {
        log.push_back("drop " + std::to_string(lastMode) + (readDevice ? " read" : ""));
    }
    void EnterModePages(int mode) override { log.push_back("enter " + std::to_string(mode)); }
    int LeaveModePages(int mode) override {
        log.push_back("leave " + std::to_string(mode));
        return leaveResult;
    }
    void RefreshControllerPages() override { log.push_back("refresh controller"); }
    void RunSheetCommand(int id) override { log.push_back("sheet " + std::to_string(id)); }
    void ShowHelp(int context) override { log.push_back("help " + std::to_string(context)); }

    bool ready = true;
    int leaveResult = 1;
    std::vector<std::string> log;
    std::string deviceName;
    int endedWith = -1;
    GlmxMonitorIdentity identity;
    std::vector<int> posted;
    std::string status;
    bool moreStatus = false;
    GlmxLevelScale scale;
    int readouts = 0;
    bool readoutsBound = true;
    int picture = 0;
    int timerId = 0;
    std::chrono::milliseconds timerPeriod{};
    int samples = 0;
    std::vector<GlmxModeLook> modes;
};

// The start's reads after the identity: tag twice, message, assembly, variables, 138 and 132.
const CommandList kIdentityReads = {13, 13, 12, 16, 3, 138, 132};
const CommandList kControllerReads = {172, 184, 186, 188, 180, 182};
const CommandList kConfigurationReads = {140, 142, 134, 136, 152, 15, 200, 202, 170, 204};
const CommandList kModeAndAfter = {160, 15, 200, 138};

CommandList Concat(std::initializer_list<CommandList> parts) {
    CommandList all;
    for (const CommandList& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The Monitor's ticks and read limit run on the test clock while its reads take real time on
// the line: a slower clock than the other line tests' leaves a loaded machine's late thread the
// margin of a poll period, so a reply is not given up on (and a tick's reads not moved to the
// next one) only because the simulator was not scheduled in time.
constexpr double kMonitorTestSpeedUp = 2.0;
// Real time a read's exchange, or a reply held back by the test, may take at most: only a hang
// reaches it.
constexpr auto kHangLimit = std::chrono::seconds{60};

class GlmxMonitorModelTest : public test::GlmxLineTest {
protected:
    void SetUp() override {
        m_clock.SetFactor(kMonitorTestSpeedUp);
        ResetGlmx();
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sCL107").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
    }
    void TearDown() override {
        ReleaseHeldReply();
        ResetGlmx();
    }

    // The start on a connected server; the frames from the Monitor's own connect on.
    bool StartMonitor(GlmxMonitorModel& model) {
        ClearWire();
        m_ticked = false;
        return model.OnInitDialog();
    }
    // A tick of the poll timer, then the time until the next one: until the server has ended the
    // exchanges of the poll and the mode read (its IO thread runs them), and at least a poll
    // period on the clock. The first tick sends the mode read and at once the poll; the mode
    // read's reply waits until the tick has sent both, as on a machine whose UI thread is not
    // held up between two calls, so that the poll always finds the server busy with the mode read.
    void Tick(GlmxMonitorModel& model) {
        const bool first = !m_ticked;
        m_ticked = true;
        kv::appkit::test::RunMonitorTicks(
            model,
            [&] {
                if (first) {
                    HoldNextReply();
                }
                model.OnTimer();
                if (first) {
                    ReleaseHeldReply();
                }
            },
            kMonitorPollPeriod);
    }
    // The transmitter's answer to the next request it hears waits until ReleaseHeldReply: the
    // test can look at a read that is surely still under way.
    void HoldNextReply() {
        {
            const std::lock_guard lock(m_holdMutex);
            m_holding = true;
        }
        const std::size_t held = RecordedRequests().size() + 1;
        SetRequestHook([this, held](std::size_t seen) {
            if (seen != held) {
                return;
            }
            std::unique_lock lock(m_holdMutex);
            m_holdEnded.wait_for(lock, kHangLimit, [this] { return !m_holding; });
        });
    }
    void ReleaseHeldReply() {
        {
            const std::lock_guard lock(m_holdMutex);
            m_holding = false;
        }
        m_holdEnded.notify_all();
        SetRequestHook(nullptr);
    }
    static int BoundMode() { return Bound<std::uint8_t>("Mode"); }

    RecordingView m_view;
    bool m_ticked = false;  // the model had a tick since its start

private:
    std::mutex m_holdMutex;  // guards m_holding
    std::condition_variable m_holdEnded;
    bool m_holding = false;
};

// --- The start ----------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    std::uint8_t hardwareRevision;
    bool controllerOption;
    bool controllerOn;
    CommandList frames;
    bool controllerPresent;
    bool controllerPages;
};

const StartCase kStartCases[] = {
    {"Rev5ControllerOn", 5, true, true,
     Concat({{0}, kIdentityReads, kControllerReads, kConfigurationReads, kModeAndAfter}), true,
     true},
    {"Rev5ControllerOff", 5, true, false,
     Concat({{0}, kIdentityReads, kControllerReads, kConfigurationReads, kModeAndAfter}), true,
     false},
    // The memory byte says no module: nothing of the controller is read.
    {"Rev5NoController", 5, false, false,
     Concat({{0}, kIdentityReads, {172}, kConfigurationReads, kModeAndAfter}), false, false},
    // Hardware revision 4 has no controller option: no memory read, no controller reads.
    {"Rev4", 4, true, true, Concat({{0}, kIdentityReads, kConfigurationReads, kModeAndAfter}),
     false, false},
};

class GlmxMonitorStartTest : public GlmxMonitorModelTest,
                             public ::testing::WithParamInterface<StartCase> {};

TEST_P(GlmxMonitorStartTest, ReadsTheTransmitterInOrder) {
    const StartCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.hardwareRevision = c.hardwareRevision;
    options.controllerOption = c.controllerOption;
    options.controllerOn = c.controllerOn;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        EXPECT_EQ(Frames(), c.frames);
        EXPECT_EQ(Glmx().controllerPresent, c.controllerPresent);
        EXPECT_EQ(Glmx().controllerEnabled, c.controllerPages);
        // The revision is the device's, shifted by the identity's conversion.
        EXPECT_EQ(Bound<std::uint8_t>("HWRev"), c.hardwareRevision);
        std::vector<std::string> expected = {"picture", "pages"};
        if (c.controllerPages) {
            expected.emplace_back("controller pages");
        }
        expected.emplace_back("picture off");
        EXPECT_EQ(m_view.log, expected);
        EXPECT_EQ(m_view.deviceName, "GLMX");
        EXPECT_EQ(m_view.timerId, kMonitorPollTimer);
        EXPECT_EQ(m_view.timerPeriod, std::chrono::milliseconds{750});
        EXPECT_EQ(m_view.picture, kDevicePictureBitmap);
        EXPECT_EQ(m_view.endedWith, -1);
        EXPECT_TRUE(m_view.posted.empty());
        EXPECT_EQ(model.LastMode(), 3);
        EXPECT_EQ(model.ShownMode(), 0);
        EXPECT_EQ(model.LostDeviceLimit(), 3);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Revisions, GlmxMonitorStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxMonitorModelTest, TheStartShowsTheIdentityUnitsAndRange) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    Glmx().sheetCaption = "Orlent GLMX - ";
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        EXPECT_FALSE(model.ShowIdentity());
        ASSERT_TRUE(StartMonitor(model));
        const std::string tag = Glmx().parameters.Text("Tag");
        EXPECT_FALSE(tag.empty());
        EXPECT_EQ(m_view.identity.tag, tag);
        EXPECT_EQ(m_view.identity.caption, "Orlent GLMX - " + tag);
        EXPECT_EQ(m_view.identity.assembly, std::to_string(Bound<std::uint32_t>("AssyNumber")));
        EXPECT_EQ(m_view.scale.lower, Bound<float>("Lowerlevel"));
        EXPECT_EQ(m_view.scale.upper, Bound<float>("UpperLevel"));
        EXPECT_EQ(m_view.scale.units.front(), '(');
        EXPECT_EQ(m_view.scale.units.back(), ')');
        EXPECT_GT(m_view.scale.units.size(), 2U);
    });
}

TEST_F(GlmxMonitorModelTest, ADeviceThatIsNotAGlmxEndsTheSheetAfterItsIdentity) {
    ASSERT_NO_FATAL_FAILURE(
        StartLine({}, [](kv::hartsim::DeviceState& state) { state.deviceType = 101; }));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        EXPECT_FALSE(StartMonitor(model));
        EXPECT_EQ(Frames(), CommandList{0});
        EXPECT_EQ(m_view.endedWith, 0);
        EXPECT_EQ(m_view.log, (std::vector<std::string>{"picture", "picture off"}));
        EXPECT_EQ(m_view.timerPeriod, std::chrono::milliseconds{});
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The connected device is not a GLMX."});
}

TEST_F(GlmxMonitorModelTest, NoAnswerClosesTheProgramWithoutTheCloseQuestion) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        SetBound<std::uint8_t>("Mode", 4);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        GlmxMonitorModel model(m_view);
        EXPECT_FALSE(StartMonitor(model));
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        for (const int command : Frames()) {
            EXPECT_EQ(command, 0);
        }
        // Operating mode: the close asks nothing.
        EXPECT_EQ(BoundMode(), 3);
        EXPECT_EQ(m_view.endedWith, -1);
        EXPECT_EQ(m_view.log, (std::vector<std::string>{"picture", "picture off"}));
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kConnectFailedText});
    EXPECT_EQ(m_notifier.CloseRequests(), std::vector<int>{101});
}

struct StartModeCase {
    std::uint8_t mode;
    int posted;  // 0: nothing
};

class GlmxMonitorStartModeTest : public GlmxMonitorModelTest,
                                 public ::testing::WithParamInterface<StartModeCase> {};

TEST_P(GlmxMonitorStartModeTest, ATransmitterInAPageSetModePostsItsCommand) {
    const StartModeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = c.mode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        EXPECT_EQ(model.LastMode(), c.mode);
        if (c.posted == 0) {
            EXPECT_TRUE(m_view.posted.empty());
            EXPECT_EQ(model.ShownMode(), 0);
        } else {
            EXPECT_EQ(m_view.posted, std::vector<int>{c.posted});
            EXPECT_EQ(model.ShownMode(), 4);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, GlmxMonitorStartModeTest,
                         ::testing::Values(StartModeCase{3, 0}, StartModeCase{4, 0},
                                           StartModeCase{5, kCmdSetConfigureMode},
                                           StartModeCase{6, kCmdSetCalibrateMode},
                                           StartModeCase{7, kCmdSetDiagnosticMode}),
                         [](const auto& info) { return std::to_string(info.param.mode); });

// --- The poll -----------------------------------------------------------------------------------

TEST_F(GlmxMonitorModelTest, TwoTicksOfThreePollAndTheThirdReadsTheMode) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        ClearWire();
        // The first tick reads the mode and shows it; its poll finds the server busy with the
        // mode read and goes out on the next tick; nothing is drawn yet.
        Tick(model);
        EXPECT_EQ(Frames(), CommandList{160});
        EXPECT_EQ(model.PollStatus(), -2);
        EXPECT_EQ(model.ShownMode(), 3);
        ASSERT_EQ(m_view.modes.size(), 1U);
        EXPECT_EQ(m_view.modes[0].lampColour, 0x00FF00U);
        EXPECT_EQ(m_view.modes[0].text, "Operating");
        EXPECT_EQ(m_view.readouts, 0);
        Tick(model);
        EXPECT_EQ(Frames(), (CommandList{160, 3}));
        EXPECT_EQ(m_view.readouts, 0);
        for (int tick = 0; tick < 6; ++tick) {
            Tick(model);
        }
        EXPECT_EQ(Frames(), (CommandList{160, 3, 3, 3, 160, 3, 3, 160}));
        EXPECT_EQ(m_view.readouts, 4);
        EXPECT_EQ(m_view.samples, 4);
        EXPECT_TRUE(m_view.readoutsBound);
        EXPECT_EQ(m_view.modes.size(), 1U);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(GlmxMonitorModelTest, ATickWhileOneIsHandledDoesNothingAndAPendingPollIsWaitedFor) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ClearWire();
        // The poll this tick sends is answered only after the next tick has looked at it.
        HoldNextReply();
        model.OnTimer();
        EXPECT_EQ(model.PollStatus(), 0);
        // The poll is still under way: the tick ends without a request.
        const kv::platform::TimePoint start = kv::platform::Clock().Now();
        model.OnTimer();
        ReleaseHeldReply();
        kv::appkit::test::AwaitMonitorTickEnd(model, start, kMonitorPollPeriod);
        EXPECT_EQ(Frames(), CommandList{3});
    });
}

TEST_F(GlmxMonitorModelTest, ThePollShowsTheDeviceStatusAndTheSetpointOfTheController) {
    kv::hartsim::GlmxOptions options;
    options.controllerOption = true;
    options.controllerOn = true;
    options.faults = {0x01, 0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        for (int tick = 0; tick < 3; ++tick) {
            Tick(model);
        }
        ASSERT_EQ(m_view.readouts, 1);
        const std::uint8_t lc = Bound<std::uint8_t>("LCFlags");
        const float sp = Bound<float>("SP");
        const float expected =
            (lc & 0x20) != 0 ? sp * Bound<float>("RatioGain") + Bound<float>("RatioBias") : sp;
        EXPECT_EQ(Glmx().setpointLevel, expected);
        EXPECT_FALSE(m_view.status.empty());
    });
}

struct LostCase {
    const char* name;
    int connectionState;
    int limit;
};

class GlmxMonitorLostTest : public GlmxMonitorModelTest,
                            public ::testing::WithParamInterface<LostCase> {};

TEST_P(GlmxMonitorLostTest, TheTransmitterIsLostAfterTheLimitAndComesBack) {
    const LostCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        // The limit is the connection state's; the line stays the simulated modem.
        Glmx().frameworkGlobals.ConnectionState = c.connectionState;
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        EXPECT_EQ(model.LostDeviceLimit(), c.limit);
        Tick(model);
        ASSERT_EQ(model.ShownMode(), 3);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        int ticks = 0;
        while (model.TimeoutCount() <= c.limit && ticks < 20 * (c.limit + 1)) {
            EXPECT_EQ(model.ShownMode(), 3) << "after " << model.TimeoutCount() << " time-outs";
            Tick(model);
            ++ticks;
        }
        EXPECT_EQ(model.TimeoutCount(), c.limit + 1);
        EXPECT_EQ(model.ShownMode(), kNoCommMode);
        EXPECT_EQ(BoundMode(), kNoCommMode);
        ASSERT_FALSE(m_view.modes.empty());
        EXPECT_EQ(m_view.modes.back(), (GlmxModeLook{"Communication Lost", 0x0000FF, true, false}));
        EXPECT_EQ(model.LastMode(), 3);
        // A good mode read shows the mode again, and the next look at its block clears the count.
        // The mode may show one look earlier: the tick whose look still finds the last time-out
        // sends a new mode read, and on a loaded machine its reply can come before that tick
        // reads the mode byte.
        m_line.SetFaultRate(FaultKind::NoReply, 0.0);
        for (int tick = 0; tick < 12 && (model.ShownMode() != 3 || model.TimeoutCount() != 0);
             ++tick) {
            Tick(model);
        }
        EXPECT_EQ(model.ShownMode(), 3);
        EXPECT_EQ(model.TimeoutCount(), 0);
        EXPECT_EQ(m_view.modes.back().text, "Operating");
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Connections, GlmxMonitorLostTest,
                         ::testing::Values(LostCase{"Modem", 0, 3}, LostCase{"Opc", 1, 7},
                                           LostCase{"Multiplexer", 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PollFaultCase {
    const char* name;
    // The faults of the requests from the first poll after the start's mode read on: three polls,
    // then the mode read.
    std::vector<kv::hartsim::Fault> script;
};

class GlmxMonitorPollFaultTest : public GlmxMonitorModelTest,
                                 public ::testing::WithParamInterface<PollFaultCase> {};

// A poll or mode read whose reply is lost, late, busy or from another address draws nothing; the
// reads go on (a busy answer, which the server leaves at status 0, no longer holds them "under
// way" for ever), the mode is read again and the transmitter is not taken for lost.
TEST_P(GlmxMonitorPollFaultTest, ABadReplyDrawsNothingAndPollingGoesOn) {
    const PollFaultCase& c = GetParam();
    constexpr int kTicks = 15;
    constexpr int kMostTicks = 60;
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);  // the mode read; the poll found the server busy
        ClearWire();
        m_line.ScriptFaults(0, c.script);
        const int drawn = m_view.readouts;
        // At least kTicks ticks, and on until the scripted faults are used up and a poll and a
        // mode read after them were heard: how many requests fit in a tick depends on how long
        // the faults held the line, not on the test.
        const auto pastTheFaults = [&] {
            const CommandList frames = Frames();
            if (frames.size() <= c.script.size()) {
                return false;
            }
            const auto after = frames.begin() + static_cast<std::ptrdiff_t>(c.script.size());
            return std::count(frames.begin(), frames.end(), 160) >= 3 &&
                   std::find(after, frames.end(), 3) != frames.end() &&
                   std::find(after, frames.end(), 160) != frames.end();
        };
        for (int tick = 0; tick < kTicks || (tick < kMostTicks && !pastTheFaults()); ++tick) {
            Tick(model);
        }
        // Only answered polls are drawn, and some were.
        const CommandList commands = Frames();
        const auto polls = std::count(commands.begin(), commands.end(), 3);
        const auto modeReads = std::count(commands.begin(), commands.end(), 160);
        EXPECT_GT(m_view.readouts, drawn);
        EXPECT_LT(m_view.readouts - drawn, polls);
        EXPECT_TRUE(m_view.readoutsBound);
        EXPECT_GE(modeReads, 3) << "the mode is no longer read";
        EXPECT_EQ(model.ShownMode(), 3);
        EXPECT_EQ(model.TimeoutCount(), 0);
        EXPECT_EQ(m_view.modes.size(), 1U);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

const kv::hartsim::Fault kClean{};

INSTANTIATE_TEST_SUITE_P(
    Faults, GlmxMonitorPollFaultTest,
    ::testing::Values(
        PollFaultCase{"Lost", std::vector<kv::hartsim::Fault>(8, {FaultKind::NoReply})},
        PollFaultCase{"OneLost", {{FaultKind::NoReply}}},
        PollFaultCase{"Busy", {{FaultKind::Busy}}},
        PollFaultCase{"BusyModeRead", {kClean, kClean, kClean, {FaultKind::Busy}}},
        PollFaultCase{"LostModeRead", {kClean, kClean, kClean, {FaultKind::NoReply}}},
        PollFaultCase{"WrongAddress", {{FaultKind::WrongAddress}}},
        PollFaultCase{"WrongAddressModeRead", {kClean, kClean, kClean, {FaultKind::WrongAddress}}},
        PollFaultCase{"Late", {{FaultKind::Delayed, 0, 0, std::chrono::seconds{6}}}},
        PollFaultCase{
            "LateModeRead",
            {kClean, kClean, kClean, {FaultKind::Delayed, 0, 0, std::chrono::seconds{6}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that keeps answering busy is there: its mode reads are no time-outs, and the Monitor
// keeps asking.
TEST_F(GlmxMonitorModelTest, ADeviceThatKeepsAnsweringBusyIsNotTakenForLost) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        const int drawn = m_view.readouts;
        ClearWire();
        const std::size_t parked = kv::appkit::ParkedBlockCount();
        m_line.SetFaultRate(FaultKind::Busy, 1.0);
        for (int tick = 0; tick < 24; ++tick) {
            Tick(model);
        }
        m_line.SetFaultRate(FaultKind::Busy, 0.0);
        // A read answered busy has ended: its block is used again, not left parked for ever.
        EXPECT_LE(kv::appkit::ParkedBlockCount(), parked + 1);
        // Each read is given up two ticks after it went out.
        const CommandList commands = Frames();
        EXPECT_GE(std::count(commands.begin(), commands.end(), 160), 2);
        EXPECT_GE(std::count(commands.begin(), commands.end(), 3), 8);
        EXPECT_EQ(m_view.readouts, drawn);
        EXPECT_EQ(model.ShownMode(), 3);
        EXPECT_EQ(model.TimeoutCount(), 0);
    });
}

// The line goes away under the Monitor: the mode reads time out up to the limit and the
// transmitter is shown lost.
TEST_F(GlmxMonitorModelTest, ALineThatVanishesShowsTheTransmitterLost) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(model.ShownMode(), 3);
        StopLine();
        // A loaded machine may take many ticks: the server keeps trying each read, and a poll it
        // is still busy with is sent again on the next tick.
        for (int tick = 0; tick < 200 && model.ShownMode() != kNoCommMode; ++tick) {
            Tick(model);
        }
        EXPECT_EQ(model.ShownMode(), kNoCommMode);
        EXPECT_EQ(model.TimeoutCount(), model.LostDeviceLimit() + 1);
        EXPECT_EQ(BoundMode(), kNoCommMode);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The line is lost under the Monitor (nothing answers with the port still open, or the port
// itself goes as a USB modem pulled out): on the time-out that passes the limit the Monitor shows
// Communication Lost and blanks its read-outs, and draws nothing while the line stays lost. The
// transmitter answers again on the same port: the Monitor connects again (command 0), checks that
// it is the transmitter it started with and reads its configuration again before it shows the
// mode and the values.
enum class GlmxLoss { Silent, Pulled };

struct GlmxLossCase {
    const char* name;
    GlmxLoss loss;
};

class GlmxMonitorLineLossTest : public GlmxMonitorModelTest,
                                public ::testing::WithParamInterface<GlmxLossCase> {};

TEST_P(GlmxMonitorLineLossTest, ShowsTheLossWithinTheLimitAndReadsTheTransmitterAgainOnItsReturn) {
    const GlmxLoss loss = GetParam().loss;
    const LineLossKind kind =
        loss == GlmxLoss::Pulled ? LineLossKind::Pulled : LineLossKind::Silent;
    // A loaded machine may take many ticks: the server keeps trying each read.
    constexpr int kMostTicks = 200;
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        for (int tick = 0; tick < kMostTicks && m_view.readouts == 0; ++tick) {
            Tick(model);
        }
        ASSERT_GT(m_view.readouts, 0);
        ASSERT_EQ(model.ShownMode(), 3);

        LoseLine(kind);
        m_view.log.clear();
        for (int tick = 0; tick < kMostTicks && model.ShownMode() != kNoCommMode; ++tick) {
            Tick(model);
        }
        ASSERT_EQ(model.ShownMode(), kNoCommMode);
        EXPECT_EQ(model.TimeoutCount(), model.LostDeviceLimit() + 1);
        EXPECT_EQ(m_view.modes.back(), (GlmxModeLook{"Communication Lost", 0x0000FF, true, false}));
        EXPECT_TRUE(model.LineLost());
        EXPECT_EQ(std::count(m_view.log.begin(), m_view.log.end(), "clear readouts"), 1);
        const int drawn = m_view.readouts;
        for (int tick = 0; tick < 6; ++tick) {
            Tick(model);
        }
        EXPECT_EQ(m_view.readouts, drawn) << "nothing is drawn while the line is lost";

        ASSERT_NO_FATAL_FAILURE(RestoreLine(kind));
        ClearWire();
        for (int tick = 0; tick < kMostTicks && model.ShownMode() != 3; ++tick) {
            Tick(model);
        }
        EXPECT_EQ(model.ShownMode(), 3);
        EXPECT_EQ(m_view.modes.back().text, "Operating");
        EXPECT_FALSE(model.LineLost());
        // Connected again, then the configuration read, all before anything was drawn.
        EXPECT_EQ(m_view.readouts, drawn);
        const CommandList heard = Commands();
        const auto connect = std::find(heard.begin(), heard.end(), 0);
        ASSERT_NE(connect, heard.end());
        for (const int read : {13, 12, 16, 138, 140, 204}) {
            SCOPED_TRACE(read);
            EXPECT_NE(std::find(connect, heard.end(), read), heard.end());
        }
        for (int tick = 0; tick < kMostTicks && m_view.readouts == drawn; ++tick) {
            Tick(model);
        }
        EXPECT_GT(m_view.readouts, drawn);
        EXPECT_TRUE(m_view.readoutsBound);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Losses, GlmxMonitorLineLossTest,
                         ::testing::Values(GlmxLossCase{"Silent", GlmxLoss::Silent},
                                           GlmxLossCase{"Pulled", GlmxLoss::Pulled}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The mode commands ---------------------------------------------------------------------------

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The tries of a waited command on the simulated line.
constexpr int kCommandTries = 3;

struct PageSetModeCase {
    const char* name;
    int mode;
    int command;
    bool (GlmxMonitorModel::*set)();
    const char* notTaken;
};

const PageSetModeCase kPageSetModes[] = {
    {"Configure", 5, 165, &GlmxMonitorModel::OnSetConfigureMode, "sCL5_39b"},
    {"Calibrate", 6, 167, &GlmxMonitorModel::OnSetCalibrateMode, "sCL5_39a"},
    {"Diagnostic", 7, 169, &GlmxMonitorModel::OnSetDiagnosticMode, "sCL5_39c"},
};

class GlmxMonitorPageSetModeTest : public GlmxMonitorModelTest,
                                   public ::testing::WithParamInterface<PageSetModeCase> {
protected:
    // The Monitor on a transmitter in `mode`, its mode read once.
    void StartIn(GlmxMonitorModel& model, std::uint8_t mode) {
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(model.ShownMode(), mode);
        m_view.log.clear();
        ClearWire();
    }
};

// From Manual: the mode command, then mode reads until the transmitter reports the mode; its
// page set is entered. Asked again while shown, nothing is sent.
TEST_P(GlmxMonitorPageSetModeTest, TheModeIsConfirmedAndItsPageSetEntered) {
    const PageSetModeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_NO_FATAL_FAILURE(StartIn(model, kManualMode));
        EXPECT_TRUE((model.*c.set)());
        const CommandList frames = Frames();
        ASSERT_GE(frames.size(), 2U);
        EXPECT_EQ(frames.front(), c.command);
        EXPECT_LE(frames.size(), 21U);
        EXPECT_TRUE(std::all_of(frames.begin() + 1, frames.end(), [](int f) { return f == 160; }));
        EXPECT_EQ(model.ShownMode(), c.mode);
        EXPECT_EQ(BoundMode(), c.mode);
        EXPECT_EQ(m_view.log, std::vector<std::string>{"enter " + std::to_string(c.mode)});
        ClearWire();
        EXPECT_TRUE((model.*c.set)());
        EXPECT_TRUE(Frames().empty());
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// A transmitter started in the mode (the page shows Manual): no mode command, the first read
// builds the page set.
TEST_P(GlmxMonitorPageSetModeTest, AStartInTheModeOnlyReadsIt) {
    const PageSetModeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = static_cast<std::uint8_t>(c.mode);
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        ASSERT_EQ(model.ShownMode(), kManualMode);
        ClearWire();
        m_view.log.clear();
        EXPECT_TRUE(model.OnCommand(m_view.posted.at(0)));
        EXPECT_EQ(Frames(), CommandList{160});
        EXPECT_EQ(model.ShownMode(), c.mode);
        EXPECT_EQ(m_view.log, std::vector<std::string>{"enter " + std::to_string(c.mode)});
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The transmitter never takes the mode (its command answered busy on every try): 20 mode reads,
// the box, and the page set stays.
TEST_P(GlmxMonitorPageSetModeTest, AModeNeverTakenShowsItsBoxAfterTwentyReads) {
    const PageSetModeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_NO_FATAL_FAILURE(StartIn(model, kManualMode));
        m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(kCommandTries, {FaultKind::Busy}));
        EXPECT_FALSE((model.*c.set)());
        CommandList expected(kCommandTries, c.command);
        expected.insert(expected.end(), 20, 160);
        EXPECT_EQ(Frames(), expected);
        EXPECT_EQ(model.ShownMode(), kManualMode);
        EXPECT_TRUE(m_view.log.empty());
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(c.notTaken)});
}

// A lost or stray reply to the command is tried again: the mode is reached.
TEST_P(GlmxMonitorPageSetModeTest, AFaultOnOneTryStillReachesTheMode) {
    const PageSetModeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_NO_FATAL_FAILURE(StartIn(model, kManualMode));
        m_line.ScriptFaults(0,
                            {{FaultKind::NoReply}, {FaultKind::WrongAddress}, {FaultKind::Busy}});
        EXPECT_TRUE((model.*c.set)());
        EXPECT_EQ(model.ShownMode(), c.mode);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, GlmxMonitorPageSetModeTest, ::testing::ValuesIn(kPageSetModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxMonitorModelTest, ManualFromOperatingAsksAndFromManualSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(model.ShownMode(), 3);
        ClearWire();
        m_notifier.QueueAnswer(IDCANCEL);
        EXPECT_FALSE(model.OnSetManualMode());
        EXPECT_TRUE(Frames().empty());
        m_notifier.QueueAnswer(IDOK);
        EXPECT_TRUE(model.OnSetManualMode());
        const CommandList frames = Frames();
        ASSERT_GE(frames.size(), 2U);
        EXPECT_EQ(frames.front(), 163);
        EXPECT_EQ(model.ShownMode(), kManualMode);
        // The loop current stays where it was.
        EXPECT_EQ(Bound<float>("FixedSignal"), Bound<float>("Sig"));
        ClearWire();
        EXPECT_TRUE(model.OnSetManualMode());
        EXPECT_TRUE(Frames().empty());
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text("sLNOR1"), Text("sLNOR1")}));
}

// The transmitter never hears the command: the same box after 20 reads.
TEST_F(GlmxMonitorModelTest, AModeCommandNeverHeardShowsItsBox) {
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ClearWire();
        m_line.ScriptFaults(0,
                            std::vector<kv::hartsim::Fault>(kCommandTries, {FaultKind::NoReply}));
        EXPECT_FALSE(model.OnSetConfigureMode());
        CommandList expected(kCommandTries, 165);
        expected.insert(expected.end(), 20, 160);
        EXPECT_EQ(Frames(), expected);
        EXPECT_EQ(model.ShownMode(), kManualMode);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sCL5_39b")});
}

struct LeaveCase {
    const char* name;
    std::uint8_t mode;
    int leaveResult;
    std::vector<std::string> log;
    bool sent;
};

class GlmxMonitorLeaveTest : public GlmxMonitorModelTest,
                             public ::testing::WithParamInterface<LeaveCase> {};

// Manual from a page-set mode leaves its pages first (their save question); refused, nothing is
// sent. From Calibration the units come back without their parentheses.
TEST_P(GlmxMonitorLeaveTest, ManualFromAPageSetModeLeavesItsPagesFirst) {
    const LeaveCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = c.mode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        ASSERT_TRUE(model.OnCommand(m_view.posted.at(0)));
        ASSERT_EQ(model.ShownMode(), c.mode);
        m_view.log.clear();
        m_view.leaveResult = c.leaveResult;
        ClearWire();
        EXPECT_EQ(model.OnSetManualMode(), c.sent);
        EXPECT_EQ(m_view.log, c.log);
        const CommandList frames = Frames();
        EXPECT_EQ(!frames.empty() && frames.front() == 163, c.sent);
        EXPECT_EQ(model.ShownMode(), c.sent ? kManualMode : c.mode);
        const bool bareUnits = !m_view.scale.units.empty() && m_view.scale.units.front() != '(';
        EXPECT_EQ(bareUnits, c.mode == kCalibrateMode && c.sent);
    });
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GlmxMonitorLeaveTest,
    ::testing::Values(LeaveCase{"ConfigureCancelled", 5, 0, {"leave 5"}, false},
                      LeaveCase{"Configure", 5, 1, {"leave 5", "refresh controller"}, true},
                      LeaveCase{"CalibrateCancelled", 6, 0, {"leave 6"}, false},
                      LeaveCase{"Calibrate", 6, 1, {"leave 6", "refresh controller"}, true},
                      LeaveCase{"Diagnostic", 7, 1, {"leave 7"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxMonitorModelTest, NormalWithSetpointTrackingWritesTheSetpointFirst) {
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    options.controllerOption = true;
    options.controllerOn = true;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(model.ShownMode(), kManualMode);
        for (const bool tracking : {false, true}) {
            SCOPED_TRACE(tracking ? "tracking" : "not tracking");
            const std::uint8_t lc = Bound<std::uint8_t>("LCFlags");
            SetBound<std::uint8_t>("LCFlags", tracking ? lc | 0x01 : lc & ~0x01);
            ClearWire();
            EXPECT_TRUE(model.OnSetNormalMode());
            const CommandList commands = Commands();
            ASSERT_GE(commands.size(), 2U);
            EXPECT_EQ(commands[0], tracking ? 191 : 161);
            if (tracking) {
                EXPECT_EQ(commands[1], 161);
                EXPECT_EQ(Bound<float>("SPSet"), Bound<float>("Level"));
            }
            EXPECT_EQ(model.ShownMode(), kOperatingMode);
            // Back to Manual for the next round.
            m_notifier.QueueAnswer(IDOK);
            ASSERT_TRUE(model.OnSetManualMode());
        }
    });
}

// A setpoint write that does not reach the device keeps the loop in Manual: automatic control on
// the old setpoint would bump it.
TEST_F(GlmxMonitorModelTest, NormalWithSetpointTrackingStaysWhenTheSetpointIsNotTaken) {
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    options.controllerOption = true;
    options.controllerOn = true;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(model.ShownMode(), kManualMode);
        SetBound<std::uint8_t>("LCFlags", Bound<std::uint8_t>("LCFlags") | 0x01);
        for (const FaultKind fault : {FaultKind::NoReply, FaultKind::Busy}) {
            SCOPED_TRACE(static_cast<int>(fault));
            ClearWire();
            m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(8, {fault}));
            EXPECT_FALSE(model.OnSetNormalMode());
            m_line.ScriptFaults(0, {});
            const CommandList commands = Commands();
            ASSERT_FALSE(commands.empty());
            EXPECT_EQ(commands.front(), 191);
            EXPECT_EQ(std::count(commands.begin(), commands.end(), 161), 0);
            EXPECT_EQ(model.ShownMode(), kManualMode);
        }
    });
}

// Offline the server sends nothing and leaves Mode: every mode command succeeds at its first
// read.
TEST_F(GlmxMonitorModelTest, OfflineEveryModeCommandSucceedsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO& server) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(server.SetOfflineMode(1), S_OK);
        Glmx().frameworkGlobals.Offline = 1;
        ClearWire();
        m_notifier.QueueAnswer(IDOK);
        EXPECT_TRUE(model.OnSetManualMode());
        EXPECT_TRUE(model.OnSetConfigureMode());
        EXPECT_TRUE(model.OnSetManualMode());
        EXPECT_TRUE(model.OnSetCalibrateMode());
        EXPECT_TRUE(model.OnSetManualMode());
        EXPECT_TRUE(model.OnSetDiagnosticMode());
        EXPECT_TRUE(model.OnSetManualMode());
        EXPECT_TRUE(model.OnSetNormalMode());
        EXPECT_EQ(model.ShownMode(), kOperatingMode);
        EXPECT_TRUE(Frames().empty());
        ASSERT_EQ(server.SetOfflineMode(0), S_OK);
        Glmx().frameworkGlobals.Offline = 0;
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text("sLNOR1")});
}

TEST_F(GlmxMonitorModelTest, ResetAsksThenResetsSwitchesTheFixedCurrentOffAndReadsTheMode) {
    kv::hartsim::GlmxOptions options;
    options.mode = kManualMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        Tick(model);
        ASSERT_EQ(model.ShownMode(), kManualMode);
        SetBound("FixedSignal", 12.0f);
        ClearWire();
        m_notifier.QueueAnswer(IDCANCEL);
        model.OnReset();
        EXPECT_TRUE(Frames().empty());
        m_notifier.QueueAnswer(IDOK);
        EXPECT_TRUE(model.OnCommand(kCmdReset));
        EXPECT_EQ(Commands(), (CommandList{42, 40, 160}));
        EXPECT_EQ(Bound<float>("FixedSignal"), 0.0f);
        // The cold start puts the transmitter in Operating mode.
        EXPECT_EQ(model.ShownMode(), kOperatingMode);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text("sLev1"), Text("sLev1")}));
}

TEST_F(GlmxMonitorModelTest, AProcedureDropsTheShownPageSet) {
    kv::hartsim::GlmxOptions options;
    options.mode = kDiagnosticMode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        ASSERT_TRUE(model.OnCommand(kCmdSetDiagnosticMode));
        m_view.log.clear();
        model.ShowProcedureMode();
        EXPECT_EQ(m_view.log, std::vector<std::string>{"drop 7"});
        EXPECT_EQ(model.ShownMode(), kProcedureMode);
        EXPECT_EQ(model.LastMode(), kDiagnosticMode);
        // From a mode without a page set only the mode is shown.
        m_view.log.clear();
        model.ShowProcedureMode();
        EXPECT_TRUE(m_view.log.empty());
    });
}

TEST_F(GlmxMonitorModelTest, TheMenuCommandsReachTheirHandlers) {
    GlmxMonitorModel model(m_view);
    for (const int id :
         {kCmdReport, kCmdReportSetup, kCmdDetachTrend, kCmdSaveGlmxData, kCmdRestoreGlmxData}) {
        EXPECT_TRUE(model.OnCommand(id));
    }
    EXPECT_TRUE(model.OnCommand(kCmdMonitorHelp));
    EXPECT_FALSE(model.OnCommand(57670));
    EXPECT_EQ(m_view.log, (std::vector<std::string>{"sheet 32780", "sheet 32950", "sheet 32824",
                                                    "sheet 32773", "sheet 32775", "help 76"}));
}

// The Tools and context menu: Reset, Save and Restore by the mode, Detach Trend while the trend
// is in the sheet.
TEST_F(GlmxMonitorModelTest, TheMenuIsGreyedByTheMode) {
    struct Case {
        int mode;
        bool detached;
        bool reset, save, restore, detach;
    };
    const Case cases[] = {
        {3, false, true, true, false, true},     {4, false, true, true, true, true},
        {5, false, false, false, false, true},   {6, false, false, false, false, true},
        {7, false, false, false, false, true},   {8, false, false, false, false, true},
        {100, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto items = GlmxMonitorMenuItems(c.mode, c.detached);
        std::vector<int> ids;
        std::vector<int> enabled;
        for (const auto& item : items) {
            ids.push_back(item.id);
            if (item.id != 0 && item.enabled) {
                enabled.push_back(item.id);
            }
        }
        EXPECT_EQ(ids,
                  (std::vector<int>{32778, 0, 32773, 32775, 0, 32950, 32780, 0, 32824, 32783}));
        const auto on = [&](int id) {
            return std::find(enabled.begin(), enabled.end(), id) != enabled.end();
        };
        EXPECT_EQ(on(kCmdReset), c.reset);
        EXPECT_EQ(on(kCmdSaveGlmxData), c.save);
        EXPECT_EQ(on(kCmdRestoreGlmxData), c.restore);
        EXPECT_EQ(on(kCmdDetachTrend), c.detach);
        EXPECT_TRUE(on(kCmdReport) && on(kCmdReportSetup) && on(kCmdMonitorHelp));
        EXPECT_EQ(items[0].text, Text("sCL5_33"));
    }
}

// --- The level scale ----------------------------------------------------------------------------

TEST_F(GlmxMonitorModelTest, ALevelDroppedOnTheScaleFixesItsCurrent) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO&) {
        GlmxMonitorModel model(m_view);
        ASSERT_TRUE(StartMonitor(model));
        SetBound("Lowerlevel", 10.0f);
        SetBound("UpperLevel", 110.0f);
        SetBound("LowerSignal", 4.0f);
        SetBound("UpperSignal", 20.0f);
        ClearWire();
        model.OnLevelScaleChanged(35.0f);
        EXPECT_EQ(Commands(), CommandList{40});
        EXPECT_FLOAT_EQ(Bound<float>("FixedSignal"), 8.0f);
        // An empty range has no current for any level: nothing is sent.
        SetBound("UpperLevel", 10.0f);
        SetBound("FixedSignal", 0.0f);
        ClearWire();
        model.OnLevelScaleChanged(35.0f);
        EXPECT_TRUE(Frames().empty());
        EXPECT_EQ(Bound<float>("FixedSignal"), 0.0f);
    });
}

// --- Modes shown --------------------------------------------------------------------------------

TEST(GlmxModeLookTest, EachModeHasItsTextAndLamp) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
    struct Case {
        int mode;
        const char* text;
        std::uint32_t colour;
        bool lampOff;
        bool setsLastMode;
    };
    const Case cases[] = {{3, "Operating", 0x00FF00, false, true},
                          {4, "Manual", 0x00FFFF, false, true},
                          {5, "Configuration", 0x00FFFF, false, true},
                          {6, "Calibration", 0x00FFFF, false, true},
                          {7, "Diagnostic", 0x00FFFF, false, true},
                          {8, "Procedure", 0x0000FF, false, false},
                          {100, "Communication Lost", 0x0000FF, true, false}};
    for (const Case& c : cases) {
        const std::optional<GlmxModeLook> look = GlmxModeLookOf(c.mode);
        ASSERT_TRUE(look.has_value()) << c.mode;
        EXPECT_EQ(look->text, c.text) << c.mode;
        EXPECT_EQ(look->lampColour, c.colour) << c.mode;
        EXPECT_EQ(look->lampOff, c.lampOff) << c.mode;
        EXPECT_EQ(look->setsLastMode, c.setsLastMode) << c.mode;
    }
    for (const int other : {0, 1, 2, 9, 56, 99, 101, -1}) {
        EXPECT_FALSE(GlmxModeLookOf(other).has_value()) << other;
    }
}

}  // namespace
}  // namespace kv::glmx::glmx_monitor_model_test
