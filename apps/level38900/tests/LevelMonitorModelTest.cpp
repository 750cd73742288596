/*
 * Runs the monitor model against a simulated transmitter through the real server, with a recording
 * host in place of the sheet. Requests go out over the simulated line, and the tests then compare
 * the wire log, the device's own mode, the program's value map, the shared LevelState and the
 * calls the host recorded. Start brings the device up and initialises the model; LiveCycle then
 * feeds it one poll. Many tests need that first cycle, because the model shows a mode after an
 * answered poll. Faults are switched on just around the step they are meant for.
 */
#include "monitor/LevelMonitorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "helpers/UnitsCode.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "monitor/LevelModeCheck.h"
#include "startup/LevelStartup.h"

namespace kv::level38900::level_monitor_model_test {
namespace {

using kv::hartsim::FaultKind;
using test::LevelRequest;

// The colours have red in the low byte, as a Windows COLORREF does: 0x0000FF is red and 0x00FF00
// is green.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;

// The server's wait for a reply, in its 100 us units. While the line loses nothing every request
// is answered, and the server waits for each reply as long as only a hang would take (60 s of the
// fast clock): with the usual second (a fifth of that in real time) a reply that a loaded machine
// holds up counts as lost, and the server's retry can leave a second reply behind that the next
// request of the same command takes for its own. While the line loses replies the wait is the
// usual one, so that the losses are told quickly.
constexpr int kUnhurriedSlaveTimeOut = 600000;
constexpr int kUsualSlaveTimeOut = 10000;

class LevelMonitorModelTest : public test::LevelLineTest {
protected:
    void Start(kv::hartsim::Level38900Options options = {}) {
        // A fatal assertion in a helper leaves just that helper, so the calls are wrapped to stop
        // the test as well. The server must be up before its time-out can be set, and the time-out
        // must be long before Initialise sends the start's reads.
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        ASSERT_NO_FATAL_FAILURE(LosesReplies(false));
        m_model.Initialise();
        m_notifier.Boxes();
    }
    void LosesReplies(bool loses) {
        ASSERT_EQ(m_server->SetSlaveTimeOut(loses ? kUsualSlaveTimeOut : kUnhurriedSlaveTimeOut),
                  S_OK);
    }
    // A transmitter with its controller, switched to manual at its keys and polled once.
    void StartControllerInManual(std::uint16_t firmware) {
        // The firmware and the controller are options of the simulated device, so they have to be
        // chosen before it starts.
        kv::hartsim::Level38900Options options;
        options.firmware = firmware;
        options.controller = true;
        ASSERT_NO_FATAL_FAILURE(Start(options));
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(1); });
        // The model learns of a mode set at the device's keys through a poll. Without this cycle
        // it would not yet show manual when a test asks for normal.
        LiveCycle(m_model);
    }
    void LineGone(bool gone) {
        // The wait has to be the short one while replies are dropped, as each lost reply would
        // otherwise cost 60 s of the test clock.
        LosesReplies(gone);
        m_line.SetFaultRate(FaultKind::NoReply, gone ? 1.0 : 0.0);
    }

    // The host is declared before the model because the model is constructed on it and calls it;
    // members are built in this order and destroyed in reverse.
    test::RecordingMonitorHost m_host;
    LevelMonitorModel m_model{m_host};
};

TEST_F(LevelMonitorModelTest, LivePollShowsStatusFeedsTheTrendAndRefreshesPolledValues) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Outside setup the units stand in parentheses. Leaving setup asks for the bare name, which
    // the setup test at the end checks.
    EXPECT_EQ(m_host.units,
              "(" + kv::devframework::FormatUnitsCode(kv::pallas::DeviceByte("PV_Units")) + ")");
    // Kept as a copy, since the polls below overwrite the value in the map.
    const float before = static_cast<float>(kv::pallas::DeviceNumber("Position"));
    LiveCycle(m_model);
    m_clock.SleepFor(kLevelPollPeriod);
    // The second cycle is run in its two halves, so that the status and response word can be
    // compared with what the host was given. The trend then holds two samples, one from this cycle
    // and one from LiveCycle.
    const auto [status, rspWord] = PollCycle();
    m_model.OnLiveValues(status, rspWord);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m_host.statusText, HartStatusText(rspWord));
    EXPECT_EQ(m_host.trendSamples, 2);
    EXPECT_EQ(m_host.calls.back(), "ShowValues(poll)");
    EXPECT_NE(static_cast<float>(kv::pallas::DeviceNumber("Position")), before);
    // The device is in normal mode: shown at the first answered cycle.
    EXPECT_EQ(m_model.ShownMode(), kLevelModeNormal);
    EXPECT_EQ(m_host.modeText, "Normal Mode");
    EXPECT_EQ(m_host.modeColour, kGreen);
    // The flag must be free again after a cycle: a notice that arrives while it is set is dropped.
    EXPECT_FALSE(LevelState().monitorBusy);
}

TEST_F(LevelMonitorModelTest, TheModeCheckWhenChangeModeOpensShowsTheMapsModeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    ASSERT_EQ(m_host.modeText, "Normal Mode");
    // The device changed mode since the last cycle's display: the check shows it.
    SetLevelByte("Device Mode", kLevelModeSetup);
    // No poll cycle runs between the change and this call, so the new text can come from the check
    // alone.
    m_model.CheckDeviceModeNow();
    EXPECT_EQ(m_model.ShownMode(), kLevelModeSetup);
    EXPECT_EQ(m_host.modeText, "Setup Mode");
}

TEST_F(LevelMonitorModelTest, StatusWordsGiveTheirTextAndLamp) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // In HART the low byte of the word is the device status: 0x0090 is 0x80 (malfunction) plus
    // 0x10 (more status available), which gives two lines and lights the lamp. The word 0x2000 has
    // an empty low byte but is not zero, so it gives an empty text and not the "No status set"
    // line, which belongs to a word of 0.
    struct {
        int word;
        const char* text;
        bool lamp;
    } const cases[] = {
        {0x0000, "No status set\r\n", false},
        {0x0090, "Additional Status Available\r\nDevice Malfunction\r\n", true},
        {0x2000, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        m_model.OnLiveValues(1, c.word);
        EXPECT_EQ(m_host.statusText, c.text);
        EXPECT_EQ(m_host.statusLamp, c.lamp);
    }
}

TEST_F(LevelMonitorModelTest, ANoticeDuringAChangeIsDropped) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Stands for a mode change in progress. The notice has to return before it touches the trend
    // or the status text, and it must leave the flag set, because the change that set it still
    // owns it.
    LevelState().monitorBusy = true;
    m_model.OnLiveValues(1, 0x0090);
    EXPECT_EQ(m_host.trendSamples, 0);
    EXPECT_TRUE(m_host.statusText.empty());
    EXPECT_TRUE(LevelState().monitorBusy);
    LevelState().monitorBusy = false;
}

TEST_F(LevelMonitorModelTest, CommunicationIsLostOnTheSeventhTimeoutNotBeforeGoodCyclesOrAfter) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    ASSERT_EQ(m_model.ShownMode(), kLevelModeNormal);
    // Timeouts and good cycles alternate, so the count goes 1, 2 up to 6 although the device
    // answers in between. A count that good answers cleared would never pass 1 here and the loss
    // would not be declared below.
    for (int timeout = 1; timeout <= 6; ++timeout) {
        LineGone(true);
        LiveCycle(m_model);
        LineGone(false);
        LiveCycle(m_model);  // a good cycle between does not clear the count
        EXPECT_EQ(m_model.LostCount(), timeout);
        EXPECT_EQ(m_model.ShownMode(), kLevelModeNormal);
    }
    // The seventh timeout in total, directly after a good cycle.
    LineGone(true);
    LiveCycle(m_model);
    EXPECT_EQ(m_model.ShownMode(), kModeCommLost);
    EXPECT_EQ(m_host.modeText, "Communication Lost");
    EXPECT_EQ(m_host.modeColour, kRed);
    EXPECT_TRUE(m_host.modeLampOff);
    // Declaring the loss starts the count again, so the next loss needs seven timeouts of its own.
    EXPECT_EQ(m_model.LostCount(), 0);
    LineGone(false);
    // One answered cycle is enough to bring the mode display back from the loss.
    LiveCycle(m_model);
    EXPECT_EQ(m_model.ShownMode(), kLevelModeNormal);
    EXPECT_EQ(m_host.modeText, "Normal Mode");
}

TEST_F(LevelMonitorModelTest, AServerBusyCycleStartsTheCountAgainAndADeviceBusyOneIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LineGone(true);
    for (int timeout = 0; timeout < 5; ++timeout) {
        LiveCycle(m_model);
    }
    EXPECT_EQ(m_model.LostCount(), 5);
    // The server's busy status is handed straight to the model, as the simulated line produces
    // faults of the device and not of the server. It clears the count of 5, and the lost cycle
    // after it counts as 1.
    m_model.OnLiveValues(kPollServerBusy, 0);
    EXPECT_EQ(m_model.LostCount(), 0);
    // A busy answer of the device itself (response code 32) neither counts nor clears.
    LiveCycle(m_model);
    LineGone(false);
    // Five busy replies in a row, so that the server's own retries do not turn the cycle into a
    // good one. The count of 1 from the lost cycle before must survive, both here and when the
    // status is passed in directly below.
    m_line.ScriptFaults(0, {{FaultKind::Busy},
                            {FaultKind::Busy},
                            {FaultKind::Busy},
                            {FaultKind::Busy},
                            {FaultKind::Busy}});
    LiveCycle(m_model);
    EXPECT_EQ(m_model.LostCount(), 1);
    m_model.OnLiveValues(kPollDeviceBusy, 0);
    EXPECT_EQ(m_model.LostCount(), 1);
    EXPECT_NE(m_model.ShownMode(), kModeCommLost);
}

TEST_F(LevelMonitorModelTest, FirmwareNumberFromTheIdentityAndTheConnection) {
    kv::hartsim::Level38900Options options;
    options.firmware = 10103;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    EXPECT_EQ(LevelState().firmwareVersion, 10103);
    kv::appkit::Shell().launch.connectionState = kv::devframework::ConnMux;
    // The same device that reads as 10103 on a direct connection reads as 103 behind multiplexer
    // types 3 and 5, so the number depends on the connection state and the type and not on the
    // device alone. Code that compares it with limits such as 10103 sees the smaller number there.
    for (const int muxType : {3, 5}) {
        kv::appkit::Shell().launch.muxType = static_cast<std::uint8_t>(muxType);
        EXPECT_EQ(ReadLevelFirmwareNumber(), 103);
    }
}

TEST_F(LevelMonitorModelTest, ADeviceLeavingSetupByItselfDropsTheEditsAndFailsafeStopsEditing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    // The key numbers used in this test are 0 for setup, 3 for normal and 2 for failsafe;
    // StartControllerInManual uses 1 for manual.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    LiveCycle(m_model);
    EXPECT_EQ(m_model.ShownMode(), kLevelModeSetup);
    // Setup mode from the local keys switches no editing on.
    EXPECT_EQ(std::count(m_host.calls.begin(), m_host.calls.end(), "EnterSetupMode"), 0);
    // Cleared so that front() is the first call of the coming cycle: the sheet must drop its edits
    // before anything else is shown.
    m_host.calls.clear();
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(3); });
    LiveCycle(m_model);
    EXPECT_EQ(m_host.calls.front(), "DeviceLeftSetup");
    m_host.calls.clear();
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(2); });
    LiveCycle(m_model);
    EXPECT_EQ(m_host.calls.front(), "DeviceInFailsafe");
    EXPECT_EQ(m_host.modeText, "Failsafe Mode");
    // Failsafe is not a stable mode, so the last stable one stays at normal, the mode before it.
    EXPECT_EQ(m_model.LastStableMode(), kLevelModeNormal);
}

TEST_F(LevelMonitorModelTest, NothingIsShownBeforeTheSheetIsReady) {
    ASSERT_NO_FATAL_FAILURE(Start());
    m_host.sheetReady = false;
    LineGone(true);
    // Eight lost cycles are one more than the seven that declare a loss. The count still stays at
    // 0, so cycles before the sheet is ready are not saved up for a loss as soon as it opens.
    for (int cycle = 0; cycle < 8; ++cycle) {
        LiveCycle(m_model);
    }
    EXPECT_EQ(m_host.modeDisplays, 0);
    EXPECT_EQ(m_model.LostCount(), 0);
}

// One start of the program: the firmware and the fitted options decide which reads go out.
struct StartReadCase {
    const char* name;
    std::uint16_t firmware;
    bool options;  // controller, discrete outputs and secondary output
};

// The wire of the start's two reads as the firmware and options gate them.
std::vector<LevelRequest> StartReadWire(const StartReadCase& c) {
    const bool above10101 = c.firmware > 10101;
    // Each entry is a command with its subcommand, or -1 where the request has none. The order is
    // part of the check, and repeated entries stand for repeated requests.
    std::vector<LevelRequest> wire = {
        {12, -1},  {13, -1},  {16, -1},  {15, -1},  {129, 248}, {129, 249}, {148, 0},
        {148, 1},  {148, 2},  {148, 4},  {148, 5},  {148, 6},   {151, 0},   {151, 1},
        {151, 10}, {151, 11}, {151, 20}, {151, 21}, {157, 1},   {157, 2},   {170, 1}};
    // Appends a group at the current end or skips it, so that a gated group is checked for its
    // place among the others as well as for being there.
    const auto add = [&wire](bool when, std::vector<LevelRequest> requests) {
        if (when) {
            wire.insert(wire.end(), requests.begin(), requests.end());
        }
    };
    add(above10101, {{170, 20}});
    // "Read All Level Alarm Settings" reads the four alarms; the AO reads select their output.
    add(true, {{170, 2}, {170, 4}, {170, 4}, {170, 4}, {170, 4}, {170, 5}, {170, 155}});
    add(c.options, {{170, 155}});
    add(true, {{170, 157}, {170, 158}});
    add(above10101, {{170, 243}});
    add(true, {{170, 30}, {170, 242}});
    add(c.options, {{170, 242}});
    add(true, {{202, -1}, {170, 60}});
    // Firmware 10101 lacks the user fault categories: the first failure ends the read.
    add(c.firmware > 10101, {{170, 60}});
    // These commands need both the options and the firmware, while 210 below depends on the
    // firmware alone. A 10103 device with options gets 180 to 188 without 210; a 10104 device
    // without options gets 210 without them.
    add(c.options && c.firmware >= 10103, {{180, -1}, {182, -1}, {184, -1}, {186, -1}, {188, -1}});
    add(c.firmware >= 10104, {{210, -1}});
    add(true,
        {{0, -1}, {2, -1}, {15, -1}, {48, -1}, {136, -1}, {152, -1}, {160, 0}, {160, 1}, {160, 2}});
    add(c.options, {{142, -1}, {170, 100}, {170, 100}});
    add(true, {{220, -1}, {221, -1}, {249, -1}, {143, -1}});
    return wire;
}

// Does not build on LevelMonitorModelTest, whose Start already runs Initialise: here the test must
// clear the wire first and run it itself.
class LevelStartReadTest : public test::LevelLineTest,
                           public ::testing::WithParamInterface<StartReadCase> {
protected:
    test::RecordingMonitorHost m_host;
    LevelMonitorModel m_model{m_host};
};

TEST_P(LevelStartReadTest, ReadsTheConfigurationAndTheDeviceStateAsGated) {
    const StartReadCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.firmware = c.firmware;
    // One flag of the case switches all three options together, so a read gated by just one of
    // them is not told apart from the others.
    options.controller = options.discreteOutputs = options.secondOutput = c.options;
    ASSERT_NO_FATAL_FAILURE(StartLevel(options));
    // The line loses nothing (see kUnhurriedSlaveTimeOut): a late reply taken by the next read
    // of the same command would stop the read on a reply of the wrong layout, or let it go on
    // past the failure it should stop at.
    ASSERT_EQ(m_server->SetSlaveTimeOut(kUnhurriedSlaveTimeOut), S_OK);
    // The start-up has its own traffic, which must not mix with the reads that Initialise sends.
    ClearWire();
    m_model.Initialise();
    // On a loaded machine the log of the start-up's last request (the server's retry of it) can
    // come in after the wire was cleared: those frames are not the read's.
    std::vector<LevelRequest> requests = Requests();
    const auto fromStartup = [](const LevelRequest& request) {
        return request == LevelRequest{0, -1} || request == LevelRequest{kControllerCmd, kControllerSubCmd};
    };
    // Removes just the leading frames, up to the first request that the start-up does not send.
    // The expected list begins with command 12, so nothing of the read is lost, and the read's own
    // command 0 further down stays in place.
    requests.erase(requests.begin(), std::find_if_not(requests.begin(), requests.end(), fromStartup));
    EXPECT_EQ(requests, StartReadWire(c));
    EXPECT_EQ(m_host.calls.front(), "EnterSetupMode(read)");
    if (c.firmware > 10101) {
        EXPECT_TRUE(BoxTexts().empty());
    } else {
        // The device object's box, then the read's own with the status text.
        ASSERT_EQ(BoxTexts().size(), 2U);
        // The read ends on the second 170/60 request. Its answer came (status 1) with response
        // code 64 in the upper byte, which is 0x4000.
        EXPECT_EQ(BoxTexts()[1], CmdCtrlBlock::GetStatusText(1, 0x4000, 170));
    }
}

// 10101 is the firmware that lies on the limit and must not get the reads meant for later ones.
// The pairs with and without options show which reads depend on the options.
INSTANTIATE_TEST_SUITE_P(Cases, LevelStartReadTest,
                         ::testing::Values(StartReadCase{"Fw10101", 10101, false},
                                           StartReadCase{"Fw10101Options", 10101, true},
                                           StartReadCase{"Fw10103Options", 10103, true},
                                           StartReadCase{"Fw10104", 10104, false},
                                           StartReadCase{"Fw10104Options", 10104, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMonitorModelTest, ARebuildOfThePageSetReadsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    ClearWire();
    // When the page set is rebuilt the configuration is already in the program, so Initialise
    // should show the values again and send nothing. Another read would overwrite what the map
    // holds.
    m_host.pageSetChanged = true;
    m_model.Initialise();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"ShowValues"});
    EXPECT_EQ(LevelState().firmwareVersion, 10104);
}

TEST_F(LevelMonitorModelTest, ResetSendsTheResetWaitsAndChecksTheMode) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    ClearWire();
    // The answers are queued before the call because the question is asked inside it. Cancel must
    // return before the first request goes out.
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.OnReset();
    EXPECT_TRUE(Requests().empty());
    m_notifier.QueueAnswer(IDOK);
    // The time is taken from the test clock, so the pause is measured without the test really
    // waiting for it.
    const auto before = m_clock.Now();
    m_model.OnReset();
    EXPECT_GE(m_clock.Now() - before, kResetPause);
    // The reset goes first and the mode check comes after the pause. The question box is the last
    // one, so a reset that works adds no message of its own.
    EXPECT_EQ(Requests(), (std::vector<LevelRequest>{{42, -1}, {249, -1}}));
    EXPECT_EQ(BoxTexts().back(), std::string(kv::rc::ProgramText("sLev1")));
    EXPECT_EQ(m_model.ShownMode(), kLevelModeNormal);
}

TEST_F(LevelMonitorModelTest, ResetFailureIsShownWithTheStatusText) {
    ASSERT_NO_FATAL_FAILURE(Start());
    m_notifier.QueueAnswer(IDOK);
    LineGone(true);
    m_model.OnReset();
    LineGone(false);
    // The first box is the question before the reset and the second is the failure. Status -3 is
    // what the lost replies end in, and the command number 42 picks the text of the reset.
    ASSERT_EQ(BoxTexts().size(), 2U);
    EXPECT_EQ(BoxTexts()[1], CmdCtrlBlock::GetStatusText(-3, 0, 42));
}

TEST_F(LevelMonitorModelTest, ManualFromNormalAsksFirst) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    ClearWire();
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_EQ(m_model.GoToManualMode(), 0);
    EXPECT_TRUE(Requests().empty());
    m_notifier.QueueAnswer(IDOK);
    EXPECT_EQ(m_model.GoToManualMode(), 1);
    // Two equal texts, one from the cancelled try and one from the accepted one. Only the accepted
    // one reaches the wire, as the single 135 below shows.
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>(2, std::string(kv::rc::ProgramText("sLNOR1")))));
    EXPECT_EQ(Requests(), (std::vector<LevelRequest>{{135, -1}}));
    EXPECT_EQ(m_level->Mode(), kLevelModeManual);
    EXPECT_EQ(m_host.modeText, "Manual Mode");
    // The change has to set the acceptance flag when it succeeds and release the busy flag; the
    // failure tests below check that a failed change leaves both false.
    EXPECT_TRUE(LevelState().devicePasswordAccepted);
    EXPECT_FALSE(LevelState().monitorBusy);
    // Already manual: nothing more.
    EXPECT_EQ(m_model.GoToManualMode(), 1);
    // The count is still 1, so a request for the mode already shown returns success without a
    // question or a write.
    EXPECT_EQ(Requests().size(), 1U);
}

// The question depends on the firmware, the controller status and the tracking flag, and each case
// sets all three.
struct BumpCase {
    const char* name;
    std::uint16_t firmware;
    std::uint8_t controllerStatus;
    std::uint8_t lcFlags;
    bool asked;
};

class LevelBumpQuestionTest : public LevelMonitorModelTest,
                              public ::testing::WithParamInterface<BumpCase> {};

constexpr char kBumpText[] =
    "Please check setpoint is closed to the process variable to avoid any bump on the process. "
    "Do you want to continue?";

TEST_P(LevelBumpQuestionTest, NormalAsksTheBumpQuestionOnlyForAnActiveControllerWithoutTracking) {
    const BumpCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartControllerInManual(c.firmware));
    SetLevelByte("controller status", c.controllerStatus);
    SetLevelByte("LC Flags", c.lcFlags);
    // The first answer is No: the call returns 0 and the device stays in manual, so the question
    // comes before the mode write. The Yes is queued for the call below, which all cases share.
    if (c.asked) {
        m_notifier.QueueAnswer(IDNO);
        EXPECT_EQ(m_model.GoToNormalMode(), 0);
        EXPECT_EQ(m_level->Mode(), kLevelModeManual);
        m_notifier.QueueAnswer(IDYES);
    }
    EXPECT_EQ(m_model.GoToNormalMode(), 1);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
    const std::vector<std::string> boxes = BoxTexts();
    // An asked case shows the question twice, once for the No and once for the Yes. The other
    // cases must not show it, although nothing was queued for them.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kBumpText), c.asked ? 2 : 0);
    EXPECT_EQ(m_host.modeText, "Normal Mode");
}

// The first case meets all three conditions. The others each miss one: firmware below 10103, a
// controller that is not active, or tracking that is switched on.
INSTANTIATE_TEST_SUITE_P(Cases, LevelBumpQuestionTest,
                         ::testing::Values(BumpCase{"Fw10103Active", 10103, 1, 0, true},
                                           BumpCase{"Fw10102Active", 10102, 1, 0, false},
                                           BumpCase{"Fw10103Inactive", 10103, 0, 0, false},
                                           BumpCase{"Fw10103Tracking", 10103, 1, kLcTracking,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With tracking on, the setpoint is made to follow the level when the controller takes over, which
// needs firmware 10103 and a known scale.
struct TrackingCase {
    const char* name;
    std::uint16_t firmware;
    bool scaleKnown;
    std::vector<LevelRequest> wire;
    bool setpointWritten;
};

class LevelTrackingTest : public LevelMonitorModelTest,
                          public ::testing::WithParamInterface<TrackingCase> {};

TEST_P(LevelTrackingTest, NormalWithTrackingWritesTheConvertedLevelFrom10103) {
    const TrackingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartControllerInManual(c.firmware));
    SetLevelByte("controller status", 1);
    SetLevelByte("LC Flags", kLcTracking | kLcScaledSetpoint);
    if (c.scaleKnown) {
        // A level range of 0 to 14 maps to 0 to 100, so a level of 7 would become 7 / 0.14 = 50.
        // The other branch gives both scale ends as 40, a span of zero from which no setpoint can
        // be computed.
        ComputeSetpointScaling(0.0F, 14.0F, 0.0F, 100.0F);
    } else {
        ComputeSetpointScaling(0.0F, 14.0F, 40.0F, 40.0F);
    }
    // Taken before the change, so the expected setpoint comes from the level that the model itself
    // has at that point.
    const float level = static_cast<float>(kv::pallas::DeviceNumber("Position"));
    ClearWire();
    m_host.calls.clear();
    EXPECT_EQ(m_model.GoToNormalMode(), 1);
    // The setpoint write (191) must follow the mode write (135). Without a scale the 191 is left
    // out, but the mode change still counts as made.
    EXPECT_EQ(Requests(), c.wire);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
    if (c.setpointWritten) {
        EXPECT_NEAR(m_level->FloatValue("Local Setpoint"), level / 0.14F, 0.01F);
        EXPECT_EQ(m_host.calls, (std::vector<std::string>{"RefreshControllerSetpoint",
                                                          "RefreshControllerSetup"}));
    }
    const std::vector<std::string> boxes = BoxTexts();
    // Just the case with the newer firmware and no scale is told to the user. On 10102 no setpoint
    // is tried, so there is nothing to report.
    EXPECT_EQ(boxes.size(), c.firmware >= 10103 && !c.scaleKnown ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelTrackingTest,
    ::testing::Values(TrackingCase{"Fw10102", 10102, true, {{135, -1}}, false},
                      TrackingCase{"Fw10103", 10103, true, {{135, -1}, {191, -1}}, true},
                      TrackingCase{"Fw10103NoScale", 10103, false, {{135, -1}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The mode write is answered and the tracking setpoint write is lost: the device is in normal
// mode, so the change counts as made and the lost write is told with its own status text.
TEST_F(LevelMonitorModelTest, ALostTrackingSetpointStillShowsTheNewMode) {
    ASSERT_NO_FATAL_FAILURE(StartControllerInManual(10103));
    SetLevelByte("controller status", 1);
    SetLevelByte("LC Flags", kLcTracking | kLcScaledSetpoint);
    ComputeSetpointScaling(0.0F, 14.0F, 0.0F, 100.0F);
    // The first entry lets the 135 write through. The four losses after it fall on the 191 write
    // and outlast its retries, so it ends with status -3.
    std::vector<kv::hartsim::Fault> faults{kv::hartsim::Fault{FaultKind::None}};
    faults.insert(faults.end(), 4, kv::hartsim::Fault{FaultKind::NoReply});
    m_notifier.Boxes();
    LosesReplies(true);
    m_line.ScriptFaults(0, faults);
    EXPECT_EQ(m_model.GoToNormalMode(), 1);
    // The script is emptied before the checks, so that no fault left in it can spoil a later
    // request.
    m_line.ScriptFaults(0, {});
    LosesReplies(false);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
    EXPECT_EQ(m_host.modeText, "Normal Mode");
    EXPECT_TRUE(LevelState().devicePasswordAccepted);
    EXPECT_FALSE(LevelState().monitorBusy);
    // The text is that of command 191 and not of 135, so the user can see that the mode change
    // itself went through.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CmdCtrlBlock::GetStatusText(-3, 0, 191)});
}

// Modem connections get the status text of the failed command; the multiplexer and HART server
// cases get one general sentence.
struct FailureCase {
    const char* name;
    std::int32_t state;
    bool general;  // "Can't change mode"
};

class LevelModeFailureTest : public LevelMonitorModelTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LevelModeFailureTest, AFailedSetupChangeShowsTheTextOfTheConnection) {
    const FailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    // Changed after the start and the first cycle, which therefore run on the fixture's own
    // connection. From here on the state decides the wording of the failure.
    kv::appkit::Shell().launch.connectionState = c.state;
    const std::uint8_t deviceMode = kv::pallas::DeviceByte("Device Mode");
    LineGone(true);
    EXPECT_EQ(m_model.GoToSetupMode(), 0);
    LineGone(false);
    // The device still has the mode it had: a second try must not take the change as made.
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), deviceMode);
    ASSERT_EQ(BoxTexts().size(), 1U);
    // The status text is built from -3 for the lost reply and 135 for the mode write.
    EXPECT_EQ(BoxTexts()[0], c.general ? std::string("Can't change mode")
                                       : std::string(CmdCtrlBlock::GetStatusText(-3, 0, 135)));
    EXPECT_FALSE(LevelState().monitorBusy);
    EXPECT_FALSE(LevelState().devicePasswordAccepted);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelModeFailureTest,
    ::testing::Values(FailureCase{"Modem", kv::devframework::ConnModem, false},
                      FailureCase{"Multiplexer", kv::devframework::ConnMux, true},
                      FailureCase{"HartServer", kv::devframework::ConnHartServer, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that refuses the mode write (more refusals than the server's own retries): the
// change is not taken as made, whatever the request carried.
TEST_F(LevelMonitorModelTest, ARefusedModeWriteIsNotTakenAsTheNewMode) {
    constexpr std::uint8_t kAccessRestricted = 16;
    // Ten equal refusals, so that each retry is refused too and none of them gets the mode
    // through.
    const std::vector<kv::hartsim::Fault> refused(10, {FaultKind::ResponseCode, kAccessRestricted, 0});
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    for (const auto& [change, manual] : {std::pair{"setup", false}, std::pair{"manual", true}}) {
        SCOPED_TRACE(change);
        m_notifier.QueueAnswer(IDOK);  // sLNOR1 before manual
        m_line.ScriptFaults(0, refused);
        EXPECT_EQ(manual ? m_model.GoToManualMode() : m_model.GoToSetupMode(), 0);
        m_line.ScriptFaults(0, {});
        EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
        // Both sides are compared: the device's own mode and the program's copy. If the copy took
        // the mode from the request, a second try would look as if it had nothing left to do.
        EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), kLevelModeNormal);
        EXPECT_EQ(m_host.modeText, "Normal Mode");
        EXPECT_FALSE(LevelState().monitorBusy);
        EXPECT_FALSE(LevelState().devicePasswordAccepted);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_FALSE(boxes.empty());
        // The reply did arrive, hence status 1, with the code in the upper byte: 16 << 8 is
        // 0x1000. The last box is taken because the manual change asks its question first.
        EXPECT_EQ(boxes.back(), CmdCtrlBlock::GetStatusText(1, kAccessRestricted << 8, 135));
    }
}

// The warning is the symbol of a program text, looked up when the test runs; the shown text must
// be the same before and after the try.
struct HeldModeCase {
    const char* name;
    std::uint8_t from;
    std::uint8_t to;
    const char* warning;
    std::string shown;
};

class LevelHeldModeTest : public LevelMonitorModelTest,
                          public ::testing::WithParamInterface<HeldModeCase> {};

// The device answers the mode write and keeps its mode: the change's own warning, nothing shown
// as changed.
TEST_P(LevelHeldModeTest, ADeviceKeepingItsModeGivesTheChangesWarning) {
    const HeldModeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    // The starting mode is set first and held after that, so the device is in the mode the case
    // begins with when it starts to ignore mode writes.
    m_line.EditDevice(0, [this, &c](kv::hartsim::SimDevice&) {
        m_level->SetModeLocally(c.from);
        m_level->HoldModeLocally(true);
    });
    LiveCycle(m_model);
    // Fatal, because the rest proves nothing if the display does not start in the mode that must
    // be kept.
    ASSERT_EQ(m_host.modeText, c.shown);
    m_notifier.Boxes();
    m_notifier.QueueAnswer(IDOK);  // sLNOR1 before manual
    const int done = c.to == kLevelModeSetup    ? m_model.GoToSetupMode()
                     : c.to == kLevelModeManual ? m_model.GoToManualMode()
                                                : m_model.GoToNormalMode();
    // An answered write is not enough for success: the result is 0 because the mode the device has
    // afterwards is still the old one.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(m_level->Mode(), c.from);
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), c.from);
    EXPECT_EQ(m_host.modeText, c.shown);
    EXPECT_FALSE(LevelState().monitorBusy);
    EXPECT_FALSE(LevelState().devicePasswordAccepted);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), kv::rc::ProgramText(c.warning));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelHeldModeTest,
    ::testing::Values(HeldModeCase{"Setup", kLevelModeNormal, kLevelModeSetup, "sCL5_39b", "Normal Mode"},
                      HeldModeCase{"Manual", kLevelModeNormal, kLevelModeManual, "sCL5_40", "Normal Mode"},
                      HeldModeCase{"Normal", kLevelModeManual, kLevelModeNormal, "sCL5_36", "Manual Mode"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMonitorModelTest, SetupEntersTheSheetsSetupModeWithoutReading) {
    ASSERT_NO_FATAL_FAILURE(Start());
    LiveCycle(m_model);
    m_host.calls.clear();
    EXPECT_EQ(m_model.GoToSetupMode(), 1);
    EXPECT_EQ(m_level->Mode(), kLevelModeSetup);
    // The recorded call has no "(read)" in it, unlike the one at the start, so the values are not
    // read from the device again.
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"EnterSetupMode"});
    EXPECT_EQ(m_host.modeText, "Setup Mode");
    // Normal from setup runs the sheet's exit first, with the bare units name.
    m_host.calls.clear();
    // A sheet that refuses to leave setup stops the change before the mode write, and the device
    // stays in setup.
    m_host.leaveSetupResult = false;
    EXPECT_EQ(m_model.GoToNormalMode(), 0);
    EXPECT_EQ(m_host.units, kv::devframework::FormatUnitsCode(kv::pallas::DeviceByte("PV_Units")));
    EXPECT_EQ(m_level->Mode(), kLevelModeSetup);
    m_host.leaveSetupResult = true;
    EXPECT_EQ(m_model.GoToNormalMode(), 1);
    EXPECT_EQ(m_level->Mode(), kLevelModeNormal);
    // The exit runs once for each try, the refused one included, so it must be able to run again
    // after a refusal.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"LeaveSetupMode", "LeaveSetupMode"}));
}

}  // namespace
}  // namespace kv::level38900::level_monitor_model_test
