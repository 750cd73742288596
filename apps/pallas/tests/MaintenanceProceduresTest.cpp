// The Maintenance page's five procedures end to end: the step dialog's model walks the step
// tables with scripted Continue presses, the step actions send through the real server to the
// simulated adapter on the fast clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/MaintenanceModel.h"
#include "maintenance/ProcedureStepModel.h"
#include "maintenance/ProcedureSteps.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasState.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {
namespace maintenance_procedures_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using test::Locked;
using test::WireRequest;
using Sent = test::SentRequest;

// Times the adapter takes to join its network: 1 ms has it joined by the time a procedure asks,
// one hour keeps it joining for the whole test.
constexpr auto kOperationalSoon = std::chrono::milliseconds{1};
constexpr auto kJoiningLong = std::chrono::hours{1};

class MaintenanceProceduresTest : public test::PallasLineTest {
protected:
    // The default password is the one the tests of a successful factory reset type, so a test gets
    // a refusal by typing something else or by starting the adapter with another password.
    void StartAdapter(std::chrono::milliseconds joinTime = kOperationalSoon,
                      const std::string& password = "PALLAS") {
        test::PallasLineSetup setup;
        setup.joinTime = joinTime;
        setup.model.password = password;
        setup.mustConnect = true;
        Start(setup);
    }

    // Opens the dialog of `procedure` (step 1 runs) and presses Continue until step `upTo` has
    // run, with `edit` and `combo` as the user left them before each press.
    ProcedureStepModel Run(Procedure procedure, int upTo, const std::string& edit = {},
                           int combo = 0) {
        ProcedureStepModel model;
        model.Configure(SetupFor(procedure), this);
        model.Start();
        // Start has already run step 1, so `upTo` 3 means two presses. The entries are set again
        // before each press, so every step finds the same text and choice whichever of them reads
        // it.
        while (model.CurrentStep() < upTo) {
            model.SetEditText(edit);
            model.SetComboSelection(combo);
            EXPECT_TRUE(model.Continue());
        }
        return model;
    }
};

// Reads the password variable itself, since the frame log masks the password. The buffer is sized
// first because GetValue fills it through a pointer and a length.
std::vector<std::uint8_t> PasswordBytes() {
    const CKvHartVariable* password = kv::devframework::FindDeviceVariable("user_password", true);
    std::vector<std::uint8_t> bytes(kPasswordChars);
    password->GetValue(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

TEST_F(MaintenanceProceduresTest, MasterResetSendsResetThenStatusUnderTheLock) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    ProcedureStepModel model = Run(Procedure::MasterReset, 3);

    EXPECT_EQ(model.View().clue, "Device reset OK");
    EXPECT_EQ(model.View().caption, "Perform Master Reset");
    // Locked marks every listed request as sent under the HART lock, so a step that sends without
    // the lock fails here even with the right commands. The second number is the extended one that
    // command 31 carries; -1 stands for a command without one.
    EXPECT_EQ(DistinctRequests(), Locked({{42, -1}, {48, -1}}));
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "the steps show no box";
}

TEST_F(MaintenanceProceduresTest, AFailedMasterResetShowsItsStatusAndTheNextSuccessItsText) {
    struct FailureCase {
        const char* name;
        Fault fault;
        int status;
        int rspWord;
    };
    constexpr int kNoReply = -3;
    // The expected status and response word follow from the fault. A lost reply has status -3 and
    // no response word; response code 16 has status 1 and sits in the high byte of the word, so 16
    // becomes 0x1000.
    const FailureCase cases[] = {
        {"noReply", Fault{FaultKind::NoReply}, kNoReply, 0},
        {"accessRestricted", Fault{FaultKind::ResponseCode, 16, 0}, 1, 0x1000},
    };
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every try of the server's retries meets the fault.
        m_line.ScriptFaults(0, {c.fault, c.fault, c.fault});
        ProcedureStepModel failed = Run(Procedure::MasterReset, 3);
        EXPECT_EQ(failed.View().clue, CmdCtrlBlock::GetStatusText(c.status, c.rspWord, 42));
        EXPECT_TRUE(failed.View().continueEnabled) << "the user can go on";

        // The first run's three tries have used up the three scripted faults, so this run gets
        // real answers. It checks that the failure's text does not linger as the clue of a later
        // success.
        ProcedureStepModel next = Run(Procedure::MasterReset, 3);
        EXPECT_EQ(next.View().clue, "Device reset OK");
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(MaintenanceProceduresTest, SelfTestSendsCommand41) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    ProcedureStepModel model = Run(Procedure::SelfTest, 3);

    EXPECT_EQ(model.View().clue, "Self test OK");
    EXPECT_EQ(DistinctRequests(), Locked({{41, -1}}));
}

TEST_F(MaintenanceProceduresTest, AWrongPasswordSendsNothingAfter141) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    ProcedureStepModel model = Run(Procedure::FactoryReset, 2, "WRONG");

    EXPECT_EQ(model.View().clue, "Invalid password.");
    // Neither 42 nor 48 may follow: the reset depends on the adapter accepting the password in
    // 141.
    EXPECT_EQ(DistinctRequests(), Locked({{141, -1}}));
    EXPECT_EQ(PasswordBytes(), std::vector<std::uint8_t>(kPasswordChars, 0))
        << "the typed password does not stay in the variables";
}

// An answer with an error code other than the password's is no success either: nothing is reset.
TEST_F(MaintenanceProceduresTest, ARefused141EndsTheFactoryResetWithItsStatus) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    const Fault refused{FaultKind::ResponseCode, 16, 0};
    m_line.ScriptFaults(0, {refused, refused, refused});
    ProcedureStepModel model = Run(Procedure::FactoryReset, 2, "PALLAS");

    EXPECT_EQ(model.View().clue, CmdCtrlBlock::GetStatusText(1, 0x1000, 141));
    // All three refused tries of 141 count as one entry, because DistinctRequests folds repeats
    // together; the retries therefore need no place in the expected list.
    EXPECT_EQ(DistinctRequests(), Locked({{141, -1}}));
}

TEST_F(MaintenanceProceduresTest, TheRightPasswordResetsWaitsAndReadsTheConfigurationBack) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    // Taken from the line's own clock, on which the steps wait, so the pauses can be measured
    // without the test really lasting that long.
    const auto started = m_clock.Now();
    ProcedureStepModel model = Run(Procedure::FactoryReset, 2, "PALLAS");

    EXPECT_EQ(model.View().clue, "System Restored to Factory Defaults");
    EXPECT_GE(m_clock.Now() - started, std::chrono::milliseconds{6500})
        << "6000 ms after 42 and 500 ms after 48";
    // The first three requests are the password, the reset and the status query. Everything from
    // 15 on is the configuration being read back, and its order is part of the check, so a change
    // to the read sequence has to be repeated here.
    EXPECT_EQ(DistinctRequests(),
              Locked({{141, -1}, {42, -1},  {48, -1},  {15, -1},  {144, -1}, {128, -1},
                      {74, -1},  {7, -1},   {142, -1}, {134, -1}, {159, -1}, {146, -1},
                      {31, 772}, {31, 774}, {31, 798}, {165, -1}, {130, -1}, {31, 512},
                      {3, -1},   {0, -1, true}}));
    // The password is wiped after a success too, not only after a refusal.
    EXPECT_EQ(PasswordBytes(), std::vector<std::uint8_t>(kPasswordChars, 0));
}

// The frame log masks the password, so the adapter tells: one whose password is empty takes
// only ten zero bytes, one with a password refuses them.
struct EmptyEntryCase {
    const char* name;
    const char* devicePassword;
    const char* clue;
};

class MaintenanceEmptyPasswordTest : public MaintenanceProceduresTest,
                                     public ::testing::WithParamInterface<EmptyEntryCase> {};

TEST_P(MaintenanceEmptyPasswordTest, GoesOutAsTenZeroBytes) {
    const EmptyEntryCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAdapter(kOperationalSoon, c.devicePassword));
    // The clue is the only evidence here: the same empty entry must succeed on one adapter and
    // fail on the other.
    EXPECT_EQ(Run(Procedure::FactoryReset, 2, "").View().clue, c.clue);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, MaintenanceEmptyPasswordTest,
    ::testing::Values(
        EmptyEntryCase{"deviceWithoutPassword", "", "System Restored to Factory Defaults"},
        EmptyEntryCase{"deviceWithPassword", "PALLAS", "Invalid password."}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisconnectCase {
    const char* name;
    int combo;
    std::uint8_t joinMode;
};

class MaintenanceDisconnectTest : public MaintenanceProceduresTest,
                                  public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(MaintenanceDisconnectTest, WritesTheJoinModeOfTheChoiceThenResetsTheRadio) {
    const DisconnectCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    ProcedureStepModel model = Run(Procedure::Disconnect, 3, "", c.combo);

    EXPECT_EQ(model.View().clue, "Disconnected from the WirelessHART Network");
    EXPECT_FALSE(model.View().cancelEnabled) << "no Cancel on the last step";
    // The join settings must be written before 149 resets the radio, because the adapter acts on
    // the stored join mode when it starts again.
    EXPECT_EQ(DistinctRequests(), Locked({{31, 771}, {149, -1}}));
    EXPECT_EQ(Stored("join_mode"), std::vector<std::uint8_t>{c.joinMode});
    // One hour is 3600000 ms, times 32 gives 115200000, or 0x06DDD000, stored with the high byte
    // first.
    EXPECT_EQ(Stored("join_shed_time"), (std::vector<std::uint8_t>{0x06, 0xDD, 0xD0, 0x00}))
        << "115200000: one hour in 1/32 ms";
    // Only join mode 1 brings the adapter back on the network by itself.
    ProcedureStepModel advertise = Run(Procedure::Advertise, 2);
    // Compared in both directions: with join mode 1 advertising must work again, with join mode 0
    // it must not.
    EXPECT_EQ(advertise.View().clue.starts_with("WirelessHART Advertising Enabled"),
              c.joinMode == 1)
        << advertise.View().clue;
}

INSTANTIATE_TEST_SUITE_P(Choices, MaintenanceDisconnectTest,
                         ::testing::Values(DisconnectCase{"no", 0, 0}, DisconnectCase{"yes", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceProceduresTest, AdvertiseOffTheNetworkSendsNoAdvertisingRequest) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter(kJoiningLong));
    ProcedureStepArgs_t args;
    // Calls the step action directly, without the dialog's model, to see its return code. The text
    // for the user is left in the shared step table, where index 1 is step 2.
    EXPECT_EQ(AdvertiseStep(&args), kNotConnected);
    EXPECT_EQ(g_advertiseSteps[1].clueAfter, "Error -- Not connected to a Wireless Network");
    // 769 asks for the network state; the advertising request 770 may follow only when the adapter
    // has joined.
    EXPECT_EQ(DistinctRequests(), Locked({{31, 769}}));
}

TEST_F(MaintenanceProceduresTest, AdvertiseOnTheNetworkAsksFourTimesASecondApart) {
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    const auto started = m_clock.Now();
    ProcedureStepModel model = Run(Procedure::Advertise, 2);

    // Four requests have three pauses of one second between them, hence 3000 ms and not 4000.
    EXPECT_GE(m_clock.Now() - started, std::chrono::milliseconds{3000});
    // On a loaded machine the server may repeat a late request, so the four requests are
    // counted at least, and told apart by the three pauses.
    EXPECT_EQ(DistinctRequests(), Locked({{31, 769}, {31, 770}}));
    const std::vector<Sent> sent = SentRequests();
    // SentRequests keeps the repeats that DistinctRequests folds together, so the four can be
    // counted here.
    EXPECT_GE(std::count(sent.begin(), sent.end(), Sent{{31, 770}, true}), 4);
    EXPECT_EQ(model.View().clue,
              "WirelessHART Advertising Enabled\n\nAdvertising Period: 4.000 seconds\nNumber of "
              "Additional Wireless Neighbors Advertising: 3");
}

TEST_F(MaintenanceProceduresTest, ResetToFactoryAsksThenSends183UnderTheLock) {
    struct ResetCase {
        const char* name;
        int answer;
        std::vector<Sent> sent;
        std::vector<std::string> boxes;  // "refusal": the device object's box of it
        bool refused = false;
    };
    const std::string question(kv::rc::ProgramText("sCL5_81"));
    const std::string notice(kv::rc::ProgramText("sCL5_82"));
    const ResetCase cases[] = {
        {"cancelled", IDCANCEL, {}, {question}},
        {"confirmed", IDOK, Locked({{183, -1}}), {question, notice}},
        // The device object's box of the refusal, and no notice of a reset done.
        {"refused", IDOK, Locked({{183, -1}}), {question, "refusal"}, true},
    };
    ASSERT_NO_FATAL_FAILURE(StartAdapter());
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        const std::size_t before = m_notifier.Boxes().size();
        m_notifier.QueueAnswer(c.answer);
        // The second answer is for the box that follows a confirmed question, be it the notice or
        // the refusal. A cancelled reset shows no second box, and an answer queued for it would be
        // left over for the next case.
        if (c.answer == IDOK) {
            m_notifier.QueueAnswer(IDOK);
        }
        if (c.refused) {
            // More refusals than the server's own tries of a refused request.
            m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(
                                       10, {kv::hartsim::FaultKind::ResponseCode, 16, 0}));
        }
        ResetToFactory();
        // Removes the refusals that the server's tries did not use up, so they cannot hit a later
        // request.
        m_line.ScriptFaults(0, {});
        EXPECT_EQ(DistinctRequests(), c.sent);
        std::vector<std::string> boxes;
        // The notifier keeps the boxes of all cases, so only those added since `before` belong to
        // this one.
        for (std::size_t i = before; i < m_notifier.Boxes().size(); ++i) {
            boxes.push_back(m_notifier.Boxes()[i].text);
        }
        // The refusal's wording belongs to the device object and is not repeated here. Any second
        // box other than the notice is renamed to the placeholder, so a notice shown after a
        // refusal still fails the comparison.
        if (c.refused && boxes.size() == 2 && boxes[1] != notice) {
            boxes[1] = "refusal";
        }
        EXPECT_EQ(boxes, c.boxes);
    }
}

}  // namespace maintenance_procedures_test
}  // namespace kv::pallas
