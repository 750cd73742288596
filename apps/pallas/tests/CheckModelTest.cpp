// The Check page's device work against the simulated adapter through the real server on the fast
// clock: Set I/P's entry rules and command 160, the timer tick's readings and its retry after a
// busy server, Full Open and Full Closed.

#include "maintenance/CheckModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasState.h"

namespace kv::pallas {
namespace check_model_test {

// The program's link with a number of requests that find the server busy first.
class BusyFirstLink final : public CHartIoLink {
public:
    // While busyLeft is above zero, each call uses up one count, reports busy through the block
    // and returns without handing the request on, so the device never sees it. With busyLeft at 1
    // the first request fails and the second goes through as usual.
    void SendCommand(int cmd, CmdCtrlBlock* block, int subcmd) override {
        if (busyLeft > 0) {
            --busyLeft;
            block->m_Status = kServerBusy;
            return;
        }
        CHartIoLink::SendCommand(cmd, block, subcmd);
    }
    static constexpr int kServerBusy = -2;
    // At zero the link behaves like its base class, so a test that does not set it is not
    // affected.
    int busyLeft = 0;
};

class CheckModelTest : public test::PallasLineTest {
protected:
    // The link has to be in the setup before Start runs, as the device object takes it from there.
    // The raw pointer is kept so that a test can set busyLeft later.
    void SetUp() override {
        m_link = new BusyFirstLink;
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        setup.link = m_link;
        ASSERT_NO_FATAL_FAILURE(Start(setup));
    }

    BusyFirstLink* m_link = nullptr;  // owned by the device object
};

struct SetIPCase {
    const char* name;
    const char* entry;
    int answer;  // to the question before the valve moves (0: no question)
    bool sent;
    const char* refusal;  // text symbol or message of the refusal box, nullptr for none
};

// The limits themselves are accepted and the integers just outside them refused. A refused entry
// gets its box without the question, hence answer 0; a cancelled one gets the question and no
// refusal.
const SetIPCase kSetIPCases[] = {
    {"lowest", "500", IDOK, true, nullptr},
    {"highest", "65000", IDOK, true, nullptr},
    {"blanksTrimmed", " 1200 ", IDOK, true, nullptr},
    {"belowRange", "499", 0, false, "sCL5_78"},
    {"aboveRange", "65001", 0, false, "sCL5_78"},
    {"notAnInteger", "12a", 0, false, "Please enter an integer"},
    {"cancelled", "1200", IDCANCEL, false, nullptr},
};

class CheckSetIPTest : public CheckModelTest, public ::testing::WithParamInterface<SetIPCase> {};

TEST_P(CheckSetIPTest, TakesIntegersFrom500To65000AndAsksFirst) {
    const SetIPCase& c = GetParam();
    CheckModel model;
    if (c.answer != 0) {
        m_notifier.QueueAnswer(c.answer);
    }

    EXPECT_EQ(model.SetIP(c.entry), c.sent);

    // The model counts the I/P as set exactly when the command went out, so a refusal and a cancel
    // both leave it unset.
    EXPECT_EQ(model.IPSet(), c.sent);
    EXPECT_EQ(SentCommands(), c.sent ? std::vector<int>{160} : std::vector<int>{});
    std::vector<std::string> boxes;
    if (c.answer != 0) {
        boxes.emplace_back(kv::rc::ProgramText("sCMON1b"));
    }
    if (c.refusal != nullptr) {
        const std::string_view text = kv::rc::ProgramText(c.refusal);
        // A refusal that is a text symbol is looked up; one that is the message itself has no
        // program text, so the lookup comes back empty and the string is used as it stands.
        boxes.emplace_back(text.empty() ? std::string_view(c.refusal) : text);
    }
    EXPECT_EQ(BoxTexts(), boxes);
    if (c.sent) {
        // std::stoi skips leading blanks and stops at the trailing one, so the entry " 1200 " is
        // compared as 1200.
        EXPECT_EQ(static_cast<int>(DeviceNumber("ipValue_IPOut")), std::stoi(c.entry));
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, CheckSetIPTest, ::testing::ValuesIn(kSetIPCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckModelTest, ARefused160LeavesTheIPAsItWasAndUnSetSendsZero) {
    CheckModel model;
    const kv::hartsim::Fault refused{kv::hartsim::FaultKind::ResponseCode, 16, 0};
    // The server tries a request three times, so the refusal is scripted for each try; with fewer,
    // a repeat would succeed and the I/P would be set.
    m_line.ScriptFaults(0, {refused, refused, refused});
    // Answers are used in the order they are queued: this one is for the question before the valve
    // moves, the next for the error box.
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);  // the device object's error box

    EXPECT_FALSE(model.SetIP("1200"));
    EXPECT_FALSE(model.IPSet()) << "the page holds the I/P only when the device took it";

    m_notifier.QueueAnswer(IDOK);
    // The three scripted faults are used up by now, so the same entry goes through and gives
    // UnSetIP something to hand back.
    ASSERT_TRUE(model.SetIP("1200"));
    ClearWire();
    m_line.ScriptFaults(0, {refused, refused, refused});
    // UnSetIP asks no question first, so one answer is enough here, where SetIP needed two.
    m_notifier.QueueAnswer(IDOK);  // the device object's error box
    model.UnSetIP();
    EXPECT_TRUE(model.IPSet()) << "a refused hand-back leaves the I/P held";
    ClearWire();
    // The state is still held after the refusal, so the hand-back can simply be repeated. This
    // time the device takes the 160 with value 0 and the model lets go of the I/P.
    model.UnSetIP();
    EXPECT_FALSE(model.IPSet());
    EXPECT_EQ(SentCommands(), std::vector<int>{160});
    EXPECT_EQ(DeviceNumber("ipValue_IPOut"), 0.0);
}

// Guards against a number passing through a text of too few digits: with six significant digits
// 4294967040 would come back as 4294970000. The values are all exact in a float, so the comparison
// needs no tolerance.
TEST_F(CheckModelTest, SettingADeviceNumberKeepsEveryDigitOfAWholeNumber) {
    struct Case {
        const char* variable;
        double value;
    };
    // Ten digits of a 32-bit counter, the largest counter, a float with decimals.
    for (const Case& c : {Case{"Time Open", 4000000000.0}, Case{"Time Open", 4294967040.0},
                          Case{"Time Open", 7199.0}, Case{"Pressure", 12.5}}) {
        // Writing 1 first makes sure that the check cannot pass on a value left by the case
        // before.
        SetDeviceNumber(c.variable, 1.0);
        SetDeviceNumber(c.variable, c.value);
        EXPECT_EQ(DeviceNumber(c.variable), c.value) << c.variable << " " << c.value;
    }
}

TEST_F(CheckModelTest, ATickReadsTheRawValuesAndComesAgainAfter4s) {
    CheckModel model;
    // One second short of two hours: 7199 / 3600 is about 1.9997, so the reading shows that hours
    // are cut off, not rounded up to 2.
    SetDeviceNumber("Time Open", 7199);
    // A pressure other than zero is stored on purpose, so that the reading 0.00 can only come from
    // OptionConfig being 0.
    SetDeviceNumber("Pressure", 12.5);
    SetDeviceNumber("OptionConfig", 0);
    CheckReadings readings;

    EXPECT_EQ(model.Tick(readings), std::chrono::milliseconds{4000});

    // The adapter takes 141 as its factory reset and refuses the empty password, so the server
    // repeats the request; the tick goes on whatever the answer.
    const std::vector<int> sent = SentCommands();
    // The count below would also match an empty list, so the test first makes sure that something
    // was sent.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 141), static_cast<long>(sent.size()));
    EXPECT_EQ(readings.timeOpen, "1") << "7199 s is one whole hour";
    EXPECT_EQ(readings.pressure, "0.00") << "no pressure sensors: the pressure reads 0";
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "the tick shows no box";
}

TEST_F(CheckModelTest, ABusyServerBringsTheNextTickAfter1s) {
    CheckModel model;
    CheckReadings readings;
    // A marker value: it survives only if the busy tick returns without filling in the readings.
    readings.position = "untouched";
    m_link->busyLeft = 1;

    EXPECT_EQ(model.Tick(readings), std::chrono::milliseconds{1000});
    EXPECT_EQ(readings.position, "untouched");
    // The one busy answer is used up, so this tick reaches the server and returns to the normal
    // interval of 4000 ms.
    EXPECT_EQ(model.Tick(readings), std::chrono::milliseconds{4000});
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CheckModelTest, FullOpenAndFullClosedWriteTheSetpointThenReadItBack) {
    struct StrokeCase {
        const char* name;
        // A pointer to the member function lets one loop run both strokes with the same checks.
        void (CheckModel::*stroke)();
        double type;
        double value;
    };
    const StrokeCase cases[] = {
        {"open", &CheckModel::FullOpen, 3, 100.0},
        {"closed", &CheckModel::FullClosed, 2, 0.0},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckModel model;
        ClearWire();
        (model.*c.stroke)();
        // 155 writes the setpoint and 154 reads it back, in that order, so the type and value
        // checked next are those after the read: 3 and 100 for open, 2 and 0 for closed.
        EXPECT_EQ(SentCommands(), (std::vector<int>{155, 154}));
        EXPECT_EQ(DeviceNumber("Setpoint Type"), c.type);
        EXPECT_EQ(DeviceNumber("Setpoint Value"), c.value);
    }
}

TEST(CheckMenuTest, GreysByUserLevelAndControls) {
    struct MenuCase {
        const char* name;
        CheckMenuState state;
        bool ipGreyed;
        bool strokeGreyed;
    };
    // Level 4 frees both pairs of commands, level 3 only the strokes and level 0 neither. In the
    // disabled case the first flag is false, which greys both pairs even at level 9.
    const MenuCase cases[] = {
        {"level4", {true, 4, false}, false, false},
        {"level3", {true, 3, false}, true, false},
        {"level0", {true, 0, false}, true, true},
        {"disabled", {false, 9, false}, true, true},
        {"detached", {true, 9, true}, false, false},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so the order of the entries counts as well as their grey
        // state. The detach entry is greyed once the trend is detached; the separator and the help
        // entry are the same in each case.
        const std::vector<PageMenuItem> want{
            {kCmdSetIP, "sCL5_43", c.ipGreyed},
            {kCmdUnSetIP, "sCL5_44", c.ipGreyed},
            {kCmdCheckFullOpen, "sCL5_15", c.strokeGreyed},
            {kCmdCheckFullClosed, "sCL5_16", c.strokeGreyed},
            {kPageMenuSeparator, nullptr},
            {kCmdCheckDetachTrend, "sCL5_28", c.state.trendDetached},
            {kCmdCheckHelp, "sCL5_23"},
        };
        EXPECT_EQ(CheckMenuItems(c.state), want);
    }
}

}  // namespace check_model_test
}  // namespace kv::pallas
