// The Status page's device work against the simulated transmitter behind the real server:
// clearing with the password, the fault number, and the fail directions of the user faults,
// also with the reply lost, a busy device and a refused password.

#include "status/LevelFaultsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::level38900 {
namespace level_faults_model_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

// The sheet's prompt as the program runs it: asked only while the lock option needs it and no
// password was accepted; an answer is the entry's 16 digits.
class RecordingFaultsHost : public LevelFaultsHost {
public:
    int asks = 0;
    bool declines = false;
    // Stored second group first: the simulator's password 00000000 00003890.
    std::string entry = "0000389000000000";
    // The model pushes its whole display state through ShowFaultView and ShowControls, and only
    // the latest push is kept, so tests read these two members as the current screen.
    FaultTabView view;
    LevelFaultsControls controls;

    void SetWaitCursor(bool) override {}
    // Returns 1 without a question when no bit of the mask is set in the lock options, or once a
    // password was accepted. A question answered by `entry` also gives 1; a declined one gives 0,
    // which must stop the caller from sending.
    int AskDevicePassword(std::uint8_t lockMask) override {
        if ((kv::pallas::DeviceByte("HART Lock Options") & lockMask) == 0 ||
            LevelState().devicePasswordAccepted) {
            return 1;
        }
        // Counted before the decline check, so a refused prompt counts as well.
        ++asks;
        if (declines) {
            return 0;
        }
        // Only the text is stored here. The accepted flag is left alone, so an entry the device
        // refuses is asked for again at the next attempt.
        LevelState().devicePasswordText = entry;
        return 1;
    }
    bool CommunicationLost() override { return false; }
    void ShowFaultView(int, const FaultTabView& shown) override { view = shown; }
    void ShowControls(const LevelFaultsControls& shown) override { controls = shown; }
};

class LevelFaultsModelTest : public test::LevelLineTest {
protected:
    // Must run first in each test, since it creates the simulated device and fills the variables.
    // Offline skips the reads, leaving the variables to the test itself.
    void StartFaults(kv::hartsim::Level38900Options options = {}, bool offline = false) {
        ASSERT_NO_FATAL_FAILURE(StartLevel(options, offline));
        if (!offline) {
            CmdCtrlBlock block(true, 1, 0);
            CHartDevice* device = CHartDevice::GetInstance(false);
            // What the Monitor's configuration read gives the page: the faults, the lock and
            // SIL options and the fail directions.
            device->SendHartCmd(136, &block, -1);
            device->SendHartCmd(170, &block, 30);
            device->SendHartCmd(170, &block, 20);
            device->SendCannedCmd("zRead User Fault1 Category", &block);
            device->SendCannedCmd("zRead User Fault2 Category", &block);
        }
        // Initialise comes after the reads so that it finds their values. The wire is cleared
        // last, so later checks see only what the model's own handlers send.
        m_model.Initialise();
        ClearWire();
    }
    // The transmitter takes configuration writes in setup mode only.
    void DeviceInSetupMode() {
        // Mode 0 is setup mode. m_level is set by StartLevel, so this may only be called after
        // StartFaults.
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    }
    // The commands without the server's repeats of a lost request.
    std::vector<int> SentCommands() {
        // Commands() already drops identical repeated frames; this also merges neighbours that
        // merely share a command number, so 138, 138, 48 becomes 138, 48. Two different writes
        // with the same command would look like one, so count those with Commands().
        std::vector<int> commands = Commands();
        commands.erase(std::unique(commands.begin(), commands.end()), commands.end());
        return commands;
    }
    // "%x" prints hexadecimal without leading zeros, so 00003890 reads as "3890" and an empty
    // group as "0".
    static std::string PasswordElement(int index) {
        return kv::pallas::DeviceValue("Device Password")->AsStringAt(index, "%x");
    }

    // Declared before the model, which keeps a reference to it: the host is then built first and
    // destroyed last.
    RecordingFaultsHost m_host;
    LevelFaultsModel m_model{m_host};
};

// `asks` is the number of prompts expected, and `elements` the two password groups expected in the
// device variable after the clear.
struct ClearCase {
    const char* name;
    bool all;
    std::uint8_t lockOptions;
    int asks;
    std::vector<std::string> elements;
};

// The entry 0000389000000000 splits into 00003890 for element 1 and 00000000 for element 0. Lock
// options 4 cause the question and 2 do not; without a question both elements stay zero.
const ClearCase kClearCases[] = {
    {"currentNoLock", false, 0, 0, {"0", "0"}},
    {"allNoLock", true, 0, 0, {"0", "0"}},
    {"currentLocked", false, 4, 1, {"0", "3890"}},
    {"allLockedForModesOnly", true, 2, 0, {"0", "0"}},
};

class LevelFaultsClear : public LevelFaultsModelTest,
                         public ::testing::WithParamInterface<ClearCase> {};

TEST_P(LevelFaultsClear, SendsTheFlagAndPasswordThenReadsTheStatus) {
    const ClearCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.lockOptions = c.lockOptions;
    options.faults = {3, 9};
    ASSERT_NO_FATAL_FAILURE(StartFaults(options));

    c.all ? m_model.OnClearAllFaults() : m_model.OnClearCurrentFaults();

    EXPECT_EQ(SentCommands(), (std::vector<int>{138, 48}));
    EXPECT_EQ(kv::pallas::DeviceByte("Fault Flag"), c.all ? 1 : 0);
    EXPECT_EQ(m_host.asks, c.asks);
    EXPECT_EQ(PasswordElement(0), c.elements[0]);
    EXPECT_EQ(PasswordElement(1), c.elements[1]);
    // Expected in the unlocked rows too, so acceptance follows from the command's success and not
    // from a prompt having been answered.
    EXPECT_TRUE(LevelState().devicePasswordAccepted);
    EXPECT_TRUE(BoxTexts().empty());
    ClearWire();
    m_model.OnClearCurrentFaults();
    EXPECT_EQ(m_host.asks, c.asks) << "an accepted password is not asked again";
}

INSTANTIATE_TEST_SUITE_P(Clears, LevelFaultsClear, ::testing::ValuesIn(kClearCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `faults` are scripted for the device one by one, while `lineGone` drops every reply; `box` is
// the single message the user must see.
struct ClearFailureCase {
    const char* name;
    std::vector<Fault> faults;
    bool lineGone;
    std::string entry;
    std::string box;
};

class LevelFaultsClearFailure : public LevelFaultsModelTest,
                                public ::testing::WithParamInterface<ClearFailureCase> {};

TEST_P(LevelFaultsClearFailure, IsReportedAndNeverTakenAsDone) {
    const ClearFailureCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.lockOptions = 4;
    ASSERT_NO_FATAL_FAILURE(StartFaults(options));
    m_host.entry = c.entry;
    // Faults are set up only after StartFaults, so its connection and reads run on a good line.
    m_line.ScriptFaults(0, c.faults);
    if (c.lineGone) {
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    }

    m_model.OnClearAllFaults();

    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_FALSE(LevelState().devicePasswordAccepted);
    // Command 48 is the status read that follows a successful clear, so its absence shows that the
    // failed clear stopped there.
    const std::vector<int> commands = SentCommands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 48), 0);
}

// The expected texts are built from status, response word and command. No reply is status -3; a
// device's refusal is status 1 with its response code in the high byte, so busy is 32 << 8 = 8192
// and the refused password 16 << 8 = 4096. Busy is scripted several times so that a repeated
// request meets it too.
const ClearFailureCase kClearFailureCases[] = {
    {"lineGone", {}, true, "0000389000000000", CmdCtrlBlock::GetStatusText(-3, 0, 138)},
    {"busy",
     {Fault{FaultKind::Busy}, Fault{FaultKind::Busy}, Fault{FaultKind::Busy},
      Fault{FaultKind::Busy}, Fault{FaultKind::Busy}},
     false,
     "0000389000000000",
     CmdCtrlBlock::GetStatusText(1, 32 << 8, 138)},
    {"wrongPassword", {}, false, "0000000000001111", CmdCtrlBlock::GetStatusText(1, 16 << 8, 138)},
};

INSTANTIATE_TEST_SUITE_P(Failures, LevelFaultsClearFailure,
                         ::testing::ValuesIn(kClearFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFaultsModelTest, DeclinedPromptSendsNothing) {
    kv::hartsim::Level38900Options options;
    options.lockOptions = 4;
    ASSERT_NO_FATAL_FAILURE(StartFaults(options));
    m_host.declines = true;
    m_model.OnClearCurrentFaults();
    m_model.OnClearFault();
    EXPECT_TRUE(SentCommands().empty());
}

TEST_F(LevelFaultsModelTest, ClearFaultSendsTheNumberThenReadsTheStatus) {
    kv::hartsim::Level38900Options options;
    options.faults = {40};
    ASSERT_NO_FATAL_FAILURE(StartFaults(options));
    // The wire is not cleared after this call, yet the list checked at the end starts with 197:
    // with true, the refresh works from values already read and sends nothing.
    m_model.RefreshStatus(true);
    struct NumberCase {
        int number;
        bool enabled;
    };
    // Only fault 40 is active in the simulator. 39 is a plausible number but not active, so it
    // leaves the button disabled just as 0 and 65 do.
    for (const NumberCase& n : {NumberCase{0, false}, NumberCase{65, false},
                                NumberCase{39, false}, NumberCase{40, true}}) {
        SCOPED_TRACE(n.number);
        m_model.SetLastFaultNumber(n.number);
        EXPECT_EQ(m_host.controls.clearFaultEnabled, n.enabled);
    }
    kv::pallas::DeviceValue("Fault Number")->Update("40");
    m_model.OnClearFault();
    EXPECT_EQ(SentCommands(), (std::vector<int>{197, 48}));
    EXPECT_TRUE(BoxTexts().empty());
}

// `answers` are used up in the order the boxes open. `deviceValue` is 3 for Fail Low and 4 for
// Fail High.
struct FailHighCase {
    const char* name;
    int tab;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    std::uint8_t deviceValue;
};

const char kQuestion[] =
    "I would very strongly recommend not setting the fault to Fail High.\n"
    "Do you really want to proceed?";
const char kLastChance[] =
    "This is your last chance to keep recommended configuration.\nProceed Anyway?";

// The first question comes at the radio button and the second at Set. No at the radio therefore
// gives one box and Cancel at Set gives two, and both leave the value at 3.
const FailHighCase kFailHighCases[] = {
    {"userFault1AsksTwice", 5, {IDYES, IDOK}, {kQuestion, kLastChance, "Completed Successfully"}, 4},
    {"userFault1NoAtTheRadio", 5, {IDNO}, {kQuestion}, 3},
    {"userFault1CancelAtSet", 5, {IDYES, IDCANCEL}, {kQuestion, kLastChance}, 3},
    {"userFault2NeverAsks", 3, {}, {"Completed Successfully"}, 4},
};

class LevelFaultsFailHigh : public LevelFaultsModelTest,
                            public ::testing::WithParamInterface<FailHighCase> {};

TEST_P(LevelFaultsFailHigh, AsksAsTheUserFaultNeeds) {
    const FailHighCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartFaults());
    DeviceInSetupMode();
    m_model.EnableEditing(true);
    m_model.SelectTab(c.tab);
    ASSERT_EQ(m_host.controls.selection, kSelectFailLow) << "the device starts at Fail Low";
    // Answers must be queued before the handlers run, because the boxes open inside them.
    for (int answer : c.answers) {
        m_notifier.QueueAnswer(answer);
    }
    m_model.OnFailHigh();
    // Acts as a user would, who cannot press a disabled Set; after No at the radio there is
    // nothing to set.
    if (m_host.controls.setEnabled) {
        m_model.OnSet();
    }
    EXPECT_EQ(BoxTexts(), c.boxes);
    // The tab numbers run against the fault numbers: tab 5 is user fault 1 and tab 3 is user fault
    // 2.
    const char* variable = c.tab == 5 ? "User Fault 1 FailLowHigh" : "User Fault 2 FailLowHigh";
    EXPECT_EQ(kv::pallas::DeviceByte(variable), c.deviceValue);
    EXPECT_FALSE(m_host.controls.setEnabled);
}

INSTANTIATE_TEST_SUITE_P(Settings, LevelFaultsFailHigh, ::testing::ValuesIn(kFailHighCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFaultsModelTest, TheQuestionsDefaultToTheSafeButton) {
    ASSERT_NO_FATAL_FAILURE(StartFaults());
    m_model.EnableEditing(true);
    m_model.SelectTab(5);
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDCANCEL);
    m_model.OnFailHigh();
    m_model.OnSet();
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 2U);
    // The Win32 flag MB_DEFBUTTON2, which puts the default on No in the first box and on Cancel in
    // the second.
    constexpr unsigned kSecondDefault = 0x100;
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION | kSecondDefault);
    EXPECT_EQ(boxes[1].type, MB_OKCANCEL | MB_ICONWARNING | kSecondDefault);
    EXPECT_EQ(m_host.controls.selection, kSelectFailLow) << "Cancel selects Fail Low";
}

TEST_F(LevelFaultsModelTest, AWriteTheDeviceDidNotTakeIsReportedAndKeepsTheDeviceValue) {
    ASSERT_NO_FATAL_FAILURE(StartFaults());
    DeviceInSetupMode();
    m_model.EnableEditing(true);
    m_model.SelectTab(3);
    m_model.OnFailHigh();
    // Replies are dropped only from here, so the start and the selection succeed and just the
    // write of command 171 fails.
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    m_model.OnSet();
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0], CmdCtrlBlock::GetStatusText(-3, 0, 171));
    EXPECT_EQ(kv::pallas::DeviceByte("User Fault 2 FailLowHigh"), 3);
    EXPECT_EQ(m_host.controls.selection, kSelectFailHigh) << "the entry stays for another try";
}

// DeviceInSetupMode is not called, so the simulator refuses the write. User fault 2 asks no
// questions, which leaves the refusal as the only box.
TEST_F(LevelFaultsModelTest, AWriteOutsideSetupModeIsRefusedAndReported) {
    ASSERT_NO_FATAL_FAILURE(StartFaults());
    m_model.EnableEditing(true);
    m_model.SelectTab(3);
    m_model.OnFailHigh();
    m_model.OnSet();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Wrong mode"});
    EXPECT_EQ(kv::pallas::DeviceByte("User Fault 2 FailLowHigh"), 3);
}

TEST_F(LevelFaultsModelTest, OfflineSetStoresOnlyAndReportsSuccess) {
    ASSERT_NO_FATAL_FAILURE(StartFaults({}, true));
    // No read has filled this variable offline, and StartFaults has already initialised the model,
    // so Initialise must run again to pick up Fail Low.
    kv::pallas::DeviceValue("User Fault 2 FailLowHigh")->Update("3");
    m_model.Initialise();
    m_model.EnableEditing(true);
    m_model.SelectTab(3);
    m_model.OnFailHigh();
    m_model.OnSet();
    EXPECT_EQ(kv::pallas::DeviceByte("User Fault 2 FailLowHigh"), 4);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Completed Successfully"});
    EXPECT_TRUE(SentCommands().empty());
}

TEST_F(LevelFaultsModelTest, EditingNeedsSetupModeAndNoSilBeyondTheFirstFirmware) {
    kv::hartsim::Level38900Options sil;
    sil.sil = true;
    ASSERT_NO_FATAL_FAILURE(StartFaults(sil));
    m_model.SelectTab(5);
    m_model.EnableEditing(true);
    EXPECT_FALSE(m_host.controls.radiosEnabled) << "SIL on firmware 10104";
    kv::pallas::DeviceValue("SIL Configuration")->Update("0");
    // The SIL option is tested when EnableEditing is called, so the call is repeated after the
    // variable changes.
    m_model.EnableEditing(true);
    EXPECT_TRUE(m_host.controls.radiosEnabled);
    m_model.EnableEditing(false);
    EXPECT_FALSE(m_host.controls.radiosEnabled);
}

TEST_F(LevelFaultsModelTest, RewriteUserFaultsWritesBothWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(StartFaults());
    DeviceInSetupMode();
    // Only the program's copies change here; the device still holds 3 for both until the rewrite.
    kv::pallas::DeviceValue("User Fault 1 FailLowHigh")->Update("4");
    kv::pallas::DeviceValue("User Fault 2 FailLowHigh")->Update("4");
    m_model.RewriteUserFaults();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Commands(), (std::vector<int>{171, 171})) << "one write for each user fault";
    CmdCtrlBlock block(true, 1, 0);
    // The local copy is put back to 3 before the read, so a 4 afterwards can only have come from
    // the device.
    kv::pallas::DeviceValue("User Fault 1 FailLowHigh")->Update("3");
    CHartDevice::GetInstance(false)->SendCannedCmd("zRead User Fault1 Category", &block);
    EXPECT_EQ(kv::pallas::DeviceByte("User Fault 1 FailLowHigh"), 4) << "the device took it";
}

}  // namespace level_faults_model_test
}  // namespace kv::level38900
