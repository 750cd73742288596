/*
 * Drives OverviewModel through its start, its refresh ticks and its failure paths, and checks what
 * goes on the wire, which boxes appear and which calls reach a recording view. Most tests run over
 * a simulated line that Start sets up, and Start has to come before the model is used. The others
 * put a scripted, stub or recording server behind the device object so that a single status or
 * result decides the outcome. Shell(), the device object, the process HART IO and the burst table
 * outlive a single test, so the fixtures reset or replace what they use. The later groups run the
 * positioner commands and the console over the same line.
 */
#include "overview/OverviewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "PallasModel.h"
#include "RecordingHartServer.h"
#include "RecordingOverviewView.h"
#include "StubHartIO.h"
#include "console/HartConsole.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/rc/ProgramTexts.h"
#include "overview/BurstTable.h"
#include "overview/OverviewModes.h"
#include "overview/PallasConsole.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasState.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {
namespace overview_model_test {

using test::WireRequest;
using Variant = test::PallasVariant;

using test::RecordingOverviewView;

// Base for the tests on the simulated line. It adds the view to the line fixture, and each test
// body builds its own model, which is therefore destroyed before the view it refers to.
class OverviewModelTest : public test::PallasLineTest {
protected:
    RecordingOverviewView m_view;
};

// The exact online start sequence, fourteen requests compared as a whole, so an added, dropped or
// swapped read fails the test. The second number is -1 except for command 31, which carries 779,
// and only the opening command 0 has the third member set.
const std::vector<WireRequest> kSyncWire = {
    {0, -1, true}, {13, -1},  {20, -1},  {12, -1}, {16, -1},  {15, -1},  {170, -1},
    {163, -1},     {31, 779}, {174, -1}, {95, -1}, {150, -1}, {165, -1}, {105, -1},
};

// One device that the program accepts, with the manufacturer ID that must stand in the MfgID
// variable once the synchronisation is done.
struct SyncCase {
    const char* name;
    Variant variant;
    int mfgId;
};

class OverviewSyncTest : public OverviewModelTest,
                         public ::testing::WithParamInterface<SyncCase> {};

TEST_P(OverviewSyncTest, SendsTheReadsInOrderThenAddsThePages) {
    const SyncCase& c = GetParam();
    // The second argument is the offline flag. A fatal failure inside Start only returns from
    // Start, so the macro is what stops the test here instead of letting it go on without a line.
    ASSERT_NO_FATAL_FAILURE(Start(c.variant, false));
    OverviewModel model(m_view);

    EXPECT_EQ(model.Synchronize(), 0);

    // The connect's command 0 and the device object's own are the same request on the wire.
    EXPECT_EQ(Wire(), kSyncWire);
    // The expected list holds a single command 0, so the short ones are counted separately. This
    // is a lower bound, and more than two also pass.
    EXPECT_GE(ShortZeros(), 2U);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    // The device info is shown both before and after the configuration is read. Offline the middle
    // call drops out and the two ShowDeviceInfo calls stand side by side.
    EXPECT_EQ(m_view.calls, (std::vector<std::string>{"ShowDeviceInfo", "ReadConfiguration",
                                                      "ShowDeviceInfo", "AddRemainingPages"}));
    EXPECT_TRUE(m_view.refreshTimer) << "timer 1 polls from now on";
    ASSERT_FALSE(m_view.statusTexts.empty());
    // Only the first text is checked, because the synchronisation may put later texts in the same
    // cell.
    EXPECT_EQ(m_view.statusTexts.front(), "Synchronizing with device");
    EXPECT_EQ(m_view.litColour, kOverviewYellow);
    EXPECT_EQ(m_view.deviceCell.text.empty(), false);
    EXPECT_EQ(kv::devframework::FindDeviceVariable("MfgID", true)->Value(std::uint8_t{}), c.mfgId);
    EXPECT_EQ(Shell().startAbandoned, false);
}

const SyncCase kSyncCases[] = {
    {"Pallas", Variant::Pallas, 101},
    {"Lancet", Variant::Lancet, 224},
};

INSTANTIATE_TEST_SUITE_P(Devices, OverviewSyncTest, ::testing::ValuesIn(kSyncCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A device that answers with a foreign identity gets one box and a closed sheet. The return value
// 1 and startAbandoned both report the abandoned start.
TEST_F(OverviewModelTest, AWrongIdentityEndsTheStartWithItsText) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::WrongIdentity, false));
    OverviewModel model(m_view);

    EXPECT_EQ(model.Synchronize(), 1);

    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sHC401")));
    EXPECT_TRUE(Shell().startAbandoned);
    // EndSheet is the only view call, so the identity has to be checked before the first
    // ShowDeviceInfo.
    EXPECT_EQ(m_view.calls, std::vector<std::string>{"EndSheet"});
    EXPECT_EQ(Wire(), (std::vector<WireRequest>{{0, -1, true}})) << "no reads after it";
    EXPECT_GE(ShortZeros(), 2U);
    EXPECT_FALSE(m_view.refreshTimer);
}

// Offline the start still returns 0 and adds the pages, but it must work without a single request,
// so the online ReadConfiguration step is left out.
TEST_F(OverviewModelTest, OfflineNothingGoesOnTheLineAndTheConfigurationIsNotRead) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, true));
    OverviewModel model(m_view);

    EXPECT_EQ(model.Synchronize(), 0);

    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(m_view.calls,
              (std::vector<std::string>{"ShowDeviceInfo", "ShowDeviceInfo", "AddRemainingPages"}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(OverviewModelTest, ALowUserLevelGreysTheSetupWizard) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, true));
    // Written after Start so that nothing Start puts into the shell can replace it, and before the
    // synchronisation that acts on it.
    Shell().launch.userLevel = 1;
    OverviewModel model(m_view);

    EXPECT_EQ(model.Synchronize(), 0);

    // The same calls as in the plain offline start plus one. The wizard is disabled after the
    // second ShowDeviceInfo and before the remaining pages are added.
    EXPECT_EQ(m_view.calls,
              (std::vector<std::string>{"ShowDeviceInfo", "ShowDeviceInfo", "EnableSetupWizard(0)",
                                        "AddRemainingPages"}));
}

TEST_F(OverviewModelTest, TheRefreshPollsLiveValuesAndTheSlowReadEveryTenthTick) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, false));
    OverviewModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    // Drops the requests of the synchronisation, so that Wire() holds nothing but refresh traffic
    // from here on.
    ClearWire();

    for (int tick = 0; tick < 11; ++tick) {
        model.OnRefreshTick();
    }

    // Builds the expected traffic tick by tick. Ticks 0 and 10 meet the modulo test, so eleven
    // ticks give 11 * 2 + 2 = 24 requests; with only ten ticks the repeat of the slow read would
    // go unseen.
    std::vector<WireRequest> want;
    for (int tick = 0; tick < 11; ++tick) {
        want.push_back({3, -1});
        want.push_back({161, -1});
        if (tick % 10 == 0) {
            want.push_back({31, 769});
        }
    }
    EXPECT_EQ(Wire(), want);
    ASSERT_EQ(m_view.live.size(), 11U);
    EXPECT_EQ(m_view.trendSamples, 11);
    EXPECT_NE(m_view.live.back().pvLabel, "");
    // rfind with position 0 can match only at the start of the string, which makes this a prefix
    // test. The unit after the bracket is left open.
    EXPECT_EQ(m_view.live.back().temperatureLabel.rfind("Electronics Temperature (", 0), 0U);
    EXPECT_TRUE(m_view.refreshTimer);
    EXPECT_EQ(model.FailureCount(), 0);
}

// The count has to exceed the threshold, not just reach it. With a threshold of 3, ticks 1 to 3
// give counts 1 to 3 and no message, and tick 4 gives 4 > 3 and shows "Disconnected".
TEST_F(OverviewModelTest, ALostLineShowsDisconnectedOnTheFourthFailingTick) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, false));
    OverviewModel model(m_view);
    ASSERT_EQ(model.Synchronize(), 0);
    ASSERT_EQ(model.Threshold(), 3);
    // A rate of 1.0 loses every reply, so each tick fails for certain and the loop does not depend
    // on chance.
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);

    for (int tick = 1; tick <= 4; ++tick) {
        SCOPED_TRACE(tick);
        // Cleared before each tick, so that a text left by an earlier tick cannot pass for one
        // written by this tick.
        m_view.statusTexts.clear();
        model.OnRefreshTick();
        EXPECT_EQ(model.FailureCount(), tick);
        const bool disconnected =
            !m_view.statusTexts.empty() && m_view.statusTexts.back() == "Disconnected";
        EXPECT_EQ(disconnected, tick == 4);
        // The timer has to stay on even after "Disconnected", since the next tick is what notices
        // that the line is back.
        EXPECT_TRUE(m_view.refreshTimer) << "polling goes on";
    }
    EXPECT_EQ(m_view.unlitColour, kOverviewRed);
    EXPECT_FALSE(m_view.lamp);

    // The first good tick shows the join state again and clears the count.
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    model.OnRefreshTick();
    EXPECT_EQ(model.FailureCount(), 0);
    ASSERT_FALSE(m_view.statusTexts.empty());
    EXPECT_NE(m_view.statusTexts.back(), "Disconnected");
}

// One pair of wireless mode and join status with the text and colour it must give.
struct JoinCase {
    const char* name;
    int mode;
    int join;
    StatusCell want;
};

class OverviewJoinRuleTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(OverviewJoinRuleTest, GivesTheWirelessCell) {
    const JoinCase& c = GetParam();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JoinStateCell(c.mode, c.join), c.want);
    // Ties the two functions together: a pair counts as joined exactly when its cell reads
    // "Operational", so changing one rule without the other fails here.
    EXPECT_EQ(JoinedNetwork(c.mode, c.join), c.want.text == "Operational");
}

// Modes 0 and 6 give "Idle" whatever the join value is, and in mode 4 the join value decides.
// 0x440 contains the 0x400 of the Operational row but must give "Join Failed", so a bit test for
// 0x400 alone must not come first.
const JoinCase kJoinCases[] = {
    {"IdleAnyJoin", 0, 0xFFFF, {"Idle", kOverviewAmber}},
    {"IdleMode6", 6, 0x440, {"Idle", kOverviewAmber}},
    {"Searching", 4, 10, {"Searching", kOverviewAmber}},
    {"JoinFailed", 4, 0x440, {"Join Failed", kOverviewRed}},
    {"Joining", 4, 0x100, {"Joining", kOverviewAmber}},
    {"Operational", 4, 0x400, {"Operational", kOverviewGreen}},
};

INSTANTIATE_TEST_SUITE_P(States, OverviewJoinRuleTest, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives the number of failed ticks that is still tolerated for each connection. The modem's 3 is
// what the refresh status tests rely on for their fourth failure.
TEST(OverviewThresholdTest, DependsOnTheConnection) {
    EXPECT_EQ(FailureThreshold(kv::devframework::ConnAmsSnapOn), 7);
    EXPECT_EQ(FailureThreshold(kv::devframework::ConnMux), 5);
    EXPECT_EQ(FailureThreshold(kv::devframework::ConnModem), 3);
    EXPECT_EQ(FailureThreshold(kv::devframework::ConnWirelessGateway), 3);
    EXPECT_EQ(DeviceStatusCell(0), (StatusCell{"Good", kOverviewGreen}));
    EXPECT_EQ(DeviceStatusCell(1), (StatusCell{"Alerts", kOverviewRed}));
}

}  // namespace overview_model_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_model_test {

// The refresh cycle against a scripted server: every command of a tick ends with one status.
class OverviewRefreshStatusTest : public kv::devframework::test::DeviceTest {
protected:
    // The shell is reset before the connection state is written, otherwise the reset could undo
    // it. The modem connection fixes the failure threshold at 3. If the command map does not load,
    // the fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        DeviceTest::SetUp();
        ResetShell();
        ResetPallasState();
        Shell().launch.connectionState = kv::devframework::ConnModem;
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
    }
    // One tick whose commands all end with `status`.
    void Tick(OverviewModel& model, int status) {
        // Three replies cover the longest tick: commands 3 and 161 and, on every tenth tick, 31. A
        // shorter tick leaves replies over, and they are cleared below so that they cannot answer
        // the next tick with an old status.
        for (int command = 0; command < 3; ++command) {
            kv::devframework::test::PacketReply reply;
            reply.status = status;
            m_server->replies.push_back(reply);
        }
        model.OnRefreshTick();
        m_server->replies.clear();
    }

    RecordingOverviewView m_view;
};

// Sorts statuses into those that count as a failure and those that do not. Two ticks with -3 bring
// the count to 2, and the run of 0 and -2 must neither raise it nor clear it.
TEST_F(OverviewRefreshStatusTest, BusyStatusesLeaveTheFailureCountAlone) {
    OverviewModel model(m_view);
    constexpr int kTimedOut = -3;
    Tick(model, kTimedOut);
    Tick(model, kTimedOut);
    ASSERT_EQ(model.FailureCount(), 2);
    // The two neutral statuses alternate, so each is tried several times from a count of 2. That
    // start value matters, because from 0 a wrong reset to zero would not show.
    for (const int neutral : {0, -2, 0, -2, 0}) {
        SCOPED_TRACE(neutral);
        // Emptied each time, so "Active search" has to be written again by every neutral tick.
        m_view.statusTexts.clear();
        Tick(model, neutral);
        EXPECT_EQ(model.FailureCount(), 2);
        ASSERT_FALSE(m_view.statusTexts.empty());
        EXPECT_EQ(m_view.statusTexts.back(), "Active search");
    }
    Tick(model, kTimedOut);
    EXPECT_EQ(model.FailureCount(), 3);
    EXPECT_NE(m_view.statusTexts.back(), "Disconnected") << "3 is the threshold, not above it";
    // This is the fourth -3 in all. The neutral ticks in between did not start the count afresh,
    // so it now goes above 3 and the text changes.
    Tick(model, kTimedOut);
    EXPECT_EQ(m_view.statusTexts.back(), "Disconnected");
    EXPECT_TRUE(m_view.live.empty()) << "no good poll, no live values";
}

}  // namespace overview_model_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_model_test {

// One positioner command, held as a pointer to a member function, with the type byte and the value
// that command 155 must carry.
struct SetpointWireCase {
    const char* name;
    void (OverviewModes::*command)();
    std::uint8_t type;
    float value;
};

class OverviewSetpointWireTest : public OverviewModelTest,
                                 public ::testing::WithParamInterface<SetpointWireCase> {};

// The positioner commands through the real server: the set point goes out with 155 and is read
// back with 154.
TEST_P(OverviewSetpointWireTest, WritesTheSetpointAndReadsItBack) {
    const SetpointWireCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, false));
    ClearWire();
    DeviceObjectModes device;
    // The hooks are left empty, so the commands have to work over the device object alone.
    OverviewModes modes(device, ModeHooks{});

    (modes.*c.command)();

    // Command 154 has to follow 155, because it reads back the set point that 155 has just
    // written.
    EXPECT_EQ(Wire(), (std::vector<WireRequest>{{155, -1}, {154, -1}}));
    const std::vector<std::uint8_t> data = LastRequestData(155);
    // The type takes one byte and the float four, so indexes 0 to 4 are read below. The assertion
    // stops the test before a short request could be read past its end.
    ASSERT_GE(data.size(), 5U);
    EXPECT_EQ(data[0], c.type);
    // Puts the float together with the most significant byte first. For 100.0F the request carries
    // 42 C8 00 00 in hexadecimal, which gives 0x42C80000.
    const std::uint32_t bits = (std::uint32_t{data[1]} << 24) | (std::uint32_t{data[2]} << 16) |
                               (std::uint32_t{data[3]} << 8) | data[4];
    EXPECT_EQ(std::bit_cast<float>(bits), c.value);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Full closed and fail position both send 0.0, so only the type byte, 2 or 4, tells them apart on
// the wire.
const SetpointWireCase kSetpointWireCases[] = {
    {"FullOpen", &OverviewModes::OnFullOpen, 3, 100.0F},
    {"FullClosed", &OverviewModes::OnFullClosed, 2, 0.0F},
    {"FailPosition", &OverviewModes::OnSetToFailPosition, 4, 0.0F},
};

INSTANTIATE_TEST_SUITE_P(Commands, OverviewSetpointWireTest,
                         ::testing::ValuesIn(kSetpointWireCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace overview_model_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_model_test {

// A connect can fail in two ways, through the returned HRESULT or through the error number it
// writes. Each row sets one of them and the start of the box text that belongs to it.
struct SyncFailureCase {
    const char* name;
    HRESULT connectResult;
    std::int16_t connectError;
    const char* boxStart;
};

// A server that takes the polling address and answers the connect as the case says.
class ConnectOnlyHartIO final : public kv::devframework::test::StubHartIO {
public:
    // Keeps each address in call order, so the test can see that the launch address was passed on,
    // and passed on once.
    HRESULT SetPollingAddress(int polling) override {
        pollings.push_back(polling);
        return S_OK;
    }
    // Writes both output values before it returns, even when the result is a failure, so the
    // caller never reads an unset error number.
    HRESULT Connect(std::int16_t* error, std::int16_t* status) override {
        ++connects;
        *error = connectError;
        *status = 0;
        return connectResult;
    }

    HRESULT connectResult = S_OK;
    std::int16_t connectError = 0;
    int connects = 0;
    std::vector<int> pollings;
};

class OverviewSyncFailureTest : public kv::devframework::test::DeviceTest,
                                public ::testing::WithParamInterface<SyncFailureCase> {
protected:
    // The base fixture sets up its own server first, and the last line then puts the stub in its
    // place. The stub's results are set before that, and the shell is reset before the launch
    // values are written.
    void SetUp() override {
        DeviceTest::SetUp();
        ResetShell();
        ResetPallasState();
        Shell().launch.connectionState = kv::devframework::ConnModem;
        Shell().launch.pollingAddress = 15;
        m_connectOnly->connectResult = GetParam().connectResult;
        m_connectOnly->connectError = GetParam().connectError;
        kv::devframework::SetProcessHartIO(m_connectOnly.Get());
    }

    KvComPtr<ConnectOnlyHartIO> m_connectOnly =
        KvComPtr<ConnectOnlyHartIO>::Adopt(new ConnectOnlyHartIO());
    RecordingOverviewView m_view;
    // Keeps both the boxes and the close requests, so the test can check that the program is told
    // to close as well as why.
    kv::platform::ScriptedNotifier m_boxes;
};

// A synchronisation that cannot go on tells why once and closes the program without a
// question (close request 101); the sheet gets no pages and nothing polls.
TEST_P(OverviewSyncFailureTest, ToldOnceThenTheProgramCloses) {
    const SyncFailureCase& c = GetParam();
    SCOPED_TRACE(c.name);
    OverviewModel model(m_view);

    EXPECT_EQ(model.SynchronizeOrClose(), 1);

    const auto boxes = m_boxes.Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    // Only the start of the text is compared, and the full text is printed if it differs.
    EXPECT_EQ(boxes[0].text.rfind(c.boxStart, 0), 0U) << boxes[0].text;
    EXPECT_EQ(m_boxes.CloseRequests(), std::vector<int>{101});
    EXPECT_TRUE(m_view.calls.empty());
    EXPECT_FALSE(m_view.refreshTimer);
    // One address and one connect: a failed connect is not tried again, neither at address 15 nor
    // at another.
    EXPECT_EQ(m_connectOnly->pollings, std::vector<int>{15});
    EXPECT_EQ(m_connectOnly->connects, 1);
    EXPECT_TRUE(m_server->packets.empty()) << "no request after the failed connect";
}

// The first row succeeds as a call but reports error 1, and the second fails as a call with error
// 0. A check of only one of the two values would let the other row through.
const SyncFailureCase kSyncFailureCases[] = {
    {"ConnectReportsAnError", S_OK, 1, "Could not connect to JVP2XR"},
    {"ServerRefusesTheConnect", E_FAIL, 0, "Failure during Connect:\n"},
};

INSTANTIATE_TEST_SUITE_P(Failures, OverviewSyncFailureTest, ::testing::ValuesIn(kSyncFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace overview_model_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_model_test {

// One identity as found offline, with the value that Synchronize must return for it: 0 to go on, 1
// to give up.
struct OfflineIdentityCase {
    const char* name;
    bool restored;  // the device data file set the identity
    std::uint8_t mfgId;
    std::uint8_t deviceType;
    int result;
};

class OverviewOfflineIdentityTest : public OverviewModelTest,
                                    public ::testing::WithParamInterface<OfflineIdentityCase> {};

// Offline the identity check reads what the device data file restored; variables that no file
// filled are no device this program serves.
TEST_P(OverviewOfflineIdentityTest, ChecksTheRestoredIdentity) {
    const OfflineIdentityCase& c = GetParam();
    SCOPED_TRACE(c.name);
    test::PallasLineSetup setup;
    setup.offline = true;
    ASSERT_NO_FATAL_FAILURE(Start(setup));
    // When nothing was restored, the variables stay as the offline start left them, and the two ID
    // numbers of the row are not used.
    if (c.restored) {
        SetIdentity(c.mfgId, c.deviceType);
    }
    OverviewModel model(m_view);

    EXPECT_EQ(model.Synchronize(), c.result);

    EXPECT_TRUE(Wire().empty());
    // The flag and the return value have to agree, since both tell that the start was given up.
    EXPECT_EQ(Shell().startAbandoned, c.result != 0);
    if (c.result != 0) {
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sHC401")));
        EXPECT_EQ(m_view.calls, std::vector<std::string>{"EndSheet"});
    } else {
        EXPECT_TRUE(m_notifier.Boxes().empty());
        EXPECT_EQ(m_view.calls.back(), "AddRemainingPages");
    }
}

// 101 with 204 has a valid manufacturer but another device type and is refused, so the check has
// to look at both numbers.
const OfflineIdentityCase kOfflineIdentityCases[] = {
    {"RestoredPallas", true, 101, 205, 0},
    {"RestoredLancet", true, 224, 172, 0},
    {"RestoredOtherDevice", true, 101, 204, 1},
    {"NothingRestored", false, 0, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Identities, OverviewOfflineIdentityTest,
                         ::testing::ValuesIn(kOfflineIdentityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the message count that the device variable holds before the offline
// synchronisation.
class OverviewBurstTableTest : public OverviewModelTest,
                               public ::testing::WithParamInterface<std::uint8_t> {};

// The burst table holds one zero-filled record per message the device reports; a record past
// its end is not handed out.
TEST_P(OverviewBurstTableTest, IsSizedByTheDevicesMessageCount) {
    const std::uint8_t count = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, true));
    kv::devframework::FindDeviceVariable("number_of_burst_message_supported", true)
        ->SetValue(&count, 1);
    // Seven records are more than either tested count, and one of them is not zero. A
    // synchronisation that kept the old table would therefore fail on its size, and one that only
    // shortened it on the old burst command.
    ResetBurstTable(7);
    BurstTable()[0].burstCommand = 48;  // left over from an earlier run
    OverviewModel model(m_view);

    ASSERT_EQ(model.Synchronize(), 0);

    // With a count of 0 the loop below does not run, and the check after it then asks for record 0
    // of an empty table, which must give null.
    ASSERT_EQ(BurstTable().size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const BurstMessageSettings* record = BurstRecord(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->burstCommand, 0);
        EXPECT_EQ(record->messageNumber, 0);
        EXPECT_EQ(record->lastBurstDate[0], '\0');
    }
    EXPECT_EQ(BurstRecord(count), nullptr);
    // The table is shared by the whole process, so it is emptied here to keep its records out of
    // later tests.
    ResetBurstTable(0);
}

INSTANTIATE_TEST_SUITE_P(Counts, OverviewBurstTableTest, ::testing::Values(0, 3));

// Online the count is the adapter's: only its burst configuration read (105) gives it, so the
// synchronisation asks for message 0's.
class OverviewBurstCountTest : public OverviewModelTest,
                               public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OverviewBurstCountTest, TheTableHasOneRecordPerMessageTheAdapterSupports) {
    // Set before Start, so that the simulated adapter already has its message count when the line
    // comes up.
    m_options.burstMessages = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, false));
    OverviewModel model(m_view);

    ASSERT_EQ(model.Synchronize(), 0);

    // The table size and the device variable are both checked against the adapter, so a correct
    // table built from an outdated variable would still be noticed.
    EXPECT_EQ(BurstTable().size(), GetParam());
    EXPECT_EQ(kv::devframework::FindDeviceVariable("number_of_burst_message_supported", true)
                  ->Value(std::uint8_t{}),
              GetParam());
    EXPECT_TRUE(m_notifier.Boxes().empty());
    ResetBurstTable(0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, OverviewBurstCountTest, ::testing::Values(1, 3));

}  // namespace overview_model_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_model_test {

// The console through the real server: the alert read and Read ID from Tag with the device's
// own tag answer from the device; a tag no device carries gets no answer.
TEST_F(OverviewModelTest, TheConsoleReadsAlertsAndFindsTheDeviceByItsTag) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, false));
    std::string tagAnswer;
    ConsolePrompts prompts;
    // Captures the answer by reference. The test can change tagAnswer between two console lines
    // without building the prompts and options again.
    prompts.text = [&tagAnswer](const std::string&, int) {
        return std::optional<std::string>(tagAnswer);
    };
    int refreshes = 0;
    const kv::appkit::HartConsoleOptions options =
        PallasConsoleOptions(prompts, [&refreshes] { ++refreshes; });

    const auto alerts = kv::appkit::RunConsoleLine("161 Read Alert Status ", options);
    ASSERT_TRUE(alerts.has_value());
    EXPECT_EQ(alerts->rfind("global_alert_status=", 0), 0U) << *alerts;
    EXPECT_NE(alerts->find("alert_status3="), std::string::npos) << *alerts;

    // Reads the tag from the device first, so that the variable used on the next line holds the
    // device's own tag.
    ASSERT_TRUE(kv::appkit::RunConsoleLine("013 Read Tag & Descriptor", options).has_value());
    tagAnswer = kv::devframework::FindDeviceVariable("Tag", true)->AsString(nullptr);
    // Cuts the padding spaces at the end. If the tag is all spaces, find_last_not_of returns npos
    // and adding 1 wraps to 0, so the whole string is erased and the next assertion reports it.
    tagAnswer.erase(tagAnswer.find_last_not_of(' ') + 1);
    ASSERT_FALSE(tagAnswer.empty());
    ClearWire();
    const auto found = kv::appkit::RunConsoleLine("011 Read ID from Tag", options);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->rfind("Mfg ID=101\r\nMfg Device Type=205\r\n", 0), 0U) << *found;
    ASSERT_FALSE(Wire().empty());
    EXPECT_EQ(Wire().front().command, 11);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(refreshes, 0) << "reads refresh no pages";

    tagAnswer = "NOSUCHTG";
    // The returned optional is compared with the text directly, so an empty optional fails as
    // well. The boxes were still empty before this line, which is why exactly one is expected
    // after it.
    EXPECT_EQ(kv::appkit::RunConsoleLine("011 Read ID from Tag", options), "Failed");
    ASSERT_EQ(m_notifier.Boxes().size(), 1U) << "the failure is told once";
    EXPECT_EQ(m_notifier.Boxes()[0].text.rfind("Failure during Connect:\n", 0), 0U)
        << m_notifier.Boxes()[0].text;
}

// With every reply lost the positioner command still tries both commands and ends quietly:
// after the synchronisation the device object's own error boxes are off.
TEST_F(OverviewModelTest, APositionerCommandOnALostLineEndsQuietly) {
    ASSERT_NO_FATAL_FAILURE(Start(Variant::Pallas, false));
    // This test runs no synchronisation, so it switches the device object's error boxes off
    // itself.
    CHartDevice::GetInstance(true)->SetShowErrors(false);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    ClearWire();
    DeviceObjectModes device;
    OverviewModes modes(device, ModeHooks{});

    modes.OnFullClosed();

    // 154 still goes out although 155 got no answer, so the second command must not depend on the
    // first one's result.
    EXPECT_EQ(Wire(), (std::vector<WireRequest>{{155, -1}, {154, -1}}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(modes.ModeState(), kModeNone);
}

}  // namespace overview_model_test
}  // namespace kv::pallas

namespace kv::pallas {
namespace overview_model_test {

// One device identity together with the server's answer to SetDeviceType and the value that
// SynchronizeOrClose must return.
struct DeviceTypeCase {
    const char* name;
    std::uint8_t mfgId;
    std::uint8_t deviceType;
    HRESULT result;  // of SetDeviceType
    int want;
};

// The synchronisation offline, over a server that records its calls: both served identities
// give the server the command map of device type 205 with the device's revisions; a server that
// refuses it ends the start as a failed connect does.
class OverviewDeviceTypeTest : public ::testing::TestWithParam<DeviceTypeCase> {
protected:
    // The program texts are loaded once per process, hence the null check. The command map is
    // loaded before the identity is written, so that loading cannot replace those values, and the
    // recording server goes in last so that its list starts with the model's own calls.
    void SetUp() override {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        ResetShell();
        ResetPallasState();
        kv::appkit::InstallHartLock();
        ShellState& g = Shell();
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS", &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        g.launch.userLevel = 9;
        g.offlineMode = 1;
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        device->SetOffline(true);
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
        // The three revisions differ from one another, so passing them to the server in the wrong
        // order would change the recorded call text.
        const std::pair<const char*, std::uint8_t> identity[] = {
            {"MfgID", GetParam().mfgId},
            {"DeviceType", GetParam().deviceType},
            {"HWRev", 41},
            {"TxRev", 7},
            {"SWRev", 3}};
        for (const auto& [name, value] : identity) {
            kv::devframework::FindDeviceVariable(name, true)->SetValue(&value, 1);
        }
        kv::devframework::SetProcessHartIO(m_server.Get());
    }
    // Takes the server out of the process before the fixture's members, and with them its own hold
    // on the server, are destroyed. The device object and the registration go too, so the next
    // test starts without them.
    void TearDown() override {
        kv::devframework::SetProcessHartIO(nullptr);
        CHartDevice::DestroyInstance();
        kv::devframework::RegisterApplication({});
    }

    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    kv::platform::ScriptedNotifier m_notifier;
    RecordingOverviewView m_view;
};

TEST_P(OverviewDeviceTypeTest, GivesTheServerTheProgramsDeviceType) {
    const DeviceTypeCase& c = GetParam();
    SCOPED_TRACE(c.name);
    m_server->QueueResult("SetDeviceType", c.result);
    OverviewModel model(m_view);

    EXPECT_EQ(model.SynchronizeOrClose(), c.want);

    // The first argument is 205 for both identities, even though the second device reports type
    // 172. Only the revisions come from the device.
    EXPECT_EQ(m_server->CallTexts(), std::vector<std::string>{"SetDeviceType(205, 41, 7, 3)"});
    // 41 * 10000 + 7 * 100 + 3 is 410703, which does not fit in 16 bits, so the stored code is
    // 410703 - 6 * 65536 = 17487.
    EXPECT_EQ(Shell().deviceRevisionCode, (41 * 10000 + 7 * 100 + 3) & 0xFFFF) << "low 16 bits";
    if (c.want == 0) {
        EXPECT_TRUE(m_notifier.Boxes().empty());
        EXPECT_EQ(m_view.calls.back(), "AddRemainingPages");
    } else {
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text.rfind("Failure during Connect:\n", 0), 0U);
        EXPECT_EQ(m_notifier.CloseRequests(), std::vector<int>{101});
        // Unlike a wrong identity, a refused device type makes no view call at all, not even
        // EndSheet; the close request ends the program.
        EXPECT_TRUE(m_view.calls.empty());
    }
}

// The last row has the same identity as the first, so the server's refusal is the only thing that
// can change the outcome.
const DeviceTypeCase kDeviceTypeCases[] = {
    {"Pallas", 101, 205, S_OK, 0},
    {"Lancet", 224, 172, S_OK, 0},
    {"Refused", 101, 205, E_FAIL, 1},
};

INSTANTIATE_TEST_SUITE_P(Identities, OverviewDeviceTypeTest, ::testing::ValuesIn(kDeviceTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace overview_model_test
}  // namespace kv::pallas
