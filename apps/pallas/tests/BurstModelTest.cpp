#include "configure/BurstModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureValues.h"
#include "kv/platform/Notifier.h"
#include "overview/BurstTable.h"
#include "setup/SetupRunner.h"

namespace kv::pallas {
namespace burst_model_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

TEST(BurstTexts, CommandsAndIndexesMapBothWays) {
    const std::pair<int, int> cases[] = {{1, 0},  {2, 1},  {3, 2},  {9, 3},  {33, 4},
                                         {48, 5}, {778, 6}, {0, 0}, {31, 0}, {779, 0}};
    for (const auto& [command, index] : cases) {
        EXPECT_EQ(BurstCommandToIndex(command), index) << command;
    }
    EXPECT_EQ(BurstIndexToCommand(6), 778);
    EXPECT_EQ(BurstIndexToCommand(7), 0);
    EXPECT_EQ(BurstIndexToCommand(-1), 0);
}

TEST(BurstTexts, QualityFollowsTheTwoTopBits) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x80, "Manual / Fixed"}, {0x40, "Poor Accuracy"}, {0xC0, "Good"}, {0x3F, "Bad"}};
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(BurstQualityText(status), text) << int{status};
    }
}

TEST(BurstTexts, TheValueLabel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int index;
        float value;
        std::uint8_t units;
        std::string text;
    };
    const Case cases[] = {
        {0, 12.345F, 0, "Value: 12.35  Units:"},
        {3, 12.345F, 32, "Value: 12.35  Units: degC"},
        {2, 1.0F, 200, ""},  // a code the table lacks
        {4, nan, 0, "Value: 1.#QNAN0  Units:"},
        {4, -nan, 0, "Value: -1.#QNAN0  Units:"},
        {5, 1.0F, 0, ""},
        {6, 1.0F, 32, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BurstValueText(c.index, c.value, c.units), c.text) << c.index;
    }
}

TEST(BurstTexts, TheOperationalWarningIsAskedOnlyWhileOperational) {
    struct Case {
        std::uint8_t mode;
        std::uint32_t join;
        bool warn;
    };
    const Case cases[] = {{1, 0x0400, true}, {1, 0x0440, false}, {6, 0x0400, false},
                          {0, 0x0400, false}, {1, 0x03FF, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(BurstChangeNeedsWarning(c.mode, c.join), c.warn) << int{c.mode} << " " << c.join;
    }
}

TEST(BurstScrolling, ThreeMessagesScrollByHalfAndWholePanels) {
    constexpr int h = 100;
    struct Case {
        BurstScroll code;
        int thumb;
        int position;
        int delta;
    };
    const Case cases[] = {
        {BurstScroll::LineDown, 0, 0, 50},     {BurstScroll::LineDown, 0, 250, 50},
        {BurstScroll::LineDown, 0, 251, 0},    {BurstScroll::LineUp, 0, 50, -50},
        {BurstScroll::LineUp, 0, 49, 0},       {BurstScroll::PageDown, 0, 200, 100},
        {BurstScroll::PageDown, 0, 201, 0},    {BurstScroll::PageUp, 0, 100, -100},
        {BurstScroll::PageUp, 0, 99, 0},       {BurstScroll::ThumbTrack, 170, 50, 120},
        {BurstScroll::Other, 170, 50, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BurstScrollDelta(c.code, c.thumb, h, 3, c.position), c.delta)
            << static_cast<int>(c.code) << " at " << c.position;
    }
    EXPECT_EQ(BurstWheelSteps(-240), std::vector<BurstScroll>(2, BurstScroll::LineDown));
    EXPECT_EQ(BurstWheelSteps(119), std::vector<BurstScroll>{});
    EXPECT_EQ(BurstWheelSteps(360), std::vector<BurstScroll>(3, BurstScroll::LineUp));
}

class BurstModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        ResetBurstTable(3);
        m_model.wait = [this](std::chrono::milliseconds d) { m_waits.push_back(d.count()); };
        m_model.ReadBurstMessages(true);
        ClearWire();
        m_waits.clear();
    }
    void TearDown() override {
        ResetBurstTable(0);
        test::ConfigureLineTest::TearDown();
    }
    static bool Unassigned(std::size_t i) {
        return BurstRecord(i)->subDeviceIndex == 3;  // the adapter and two sub-devices, then it
    }

    BurstModel m_model;
    std::vector<long long> m_waits;
};

TEST_F(BurstModelTest, TheReadFillsTheTableAndTheSubDeviceNames) {
    ASSERT_EQ(m_model.SubDeviceNames().size(), 3U) << "the adapter and its two sub-devices";
    m_model.ReadBurstMessages(true);
    std::vector<int> commands = Commands();
    EXPECT_GE(std::count(commands.begin(), commands.end(), 133), 1);
    std::erase(commands, 133);
    // 138, the 133 polls until the list is ready, each sub-device, then each message.
    std::vector<int> expected = {138, 178, 182, 178, 182};
    for (int i = 0; i < 3; ++i) {
        // The configuration read, 105 and the fast read send one frame three times.
        expected.insert(expected.end(), {101, 105, 131});
    }
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(FramesOf(105), 9U);
    EXPECT_GE(std::count(m_waits.begin(), m_waits.end(), 1000), 1);
}

class BurstBusyRefreshTest : public test::ConfigureLineTest {};

TEST_F(BurstBusyRefreshTest, TheRefreshPollsAreBounded) {
    m_options.refreshBusyAnswers = 1000;
    ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
    SetConfigNumber("sub_device_count", 1);  // an earlier read's count
    ClearWire();
    ConfigureFrame frame;
    int polls = 0;
    frame.lamp = [&polls](bool lit) { polls += lit ? 1 : 0; };  // lit once per poll
    BurstModel model(frame);
    std::vector<long long> waits;
    model.wait = [&waits](std::chrono::milliseconds d) { waits.push_back(d.count()); };
    model.ReadSubDeviceList();
    EXPECT_EQ(polls, BurstModel::kMaxRefreshPolls);
    EXPECT_EQ(waits, std::vector<long long>(BurstModel::kMaxRefreshPolls, 1000));
    EXPECT_EQ(model.SubDeviceNames().size(), 1U) << "only the adapter while the list is not ready";
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133})) << "no sub-device read";
    ASSERT_EQ(m_notifier.Boxes().size(), 1U) << "the adapter still busy is told";
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
}

// What the adapter does with one 133 poll, on each of the server's tries.
enum class PollFate { Heard, Lost, Late, Refused };

struct RefreshFaultCase {
    const char* name;
    int tries;      // the server's tries of each request
    int busyPolls;  // polls the adapter answers busy (33) after the 138, heard ones only
    std::vector<PollFate> fates;  // of the first polls in order; the polls after them are heard
    bool lineLost;                // every poll after `fates` is lost as well
    int minPolls;                 // a reply late under load costs a poll more
    int maxPolls;
    std::size_t names;  // the names listed, the adapter's first
    bool told;          // the failure box
};

void PrintTo(const RefreshFaultCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr int kMaxPolls = BurstModel::kMaxRefreshPolls;
// Unanswered polls in a row until the line counts as lost.
constexpr int kLostPolls = kv::appkit::kMaxLostPolls + 1;
constexpr int kTries = 3;  // the server's own count
// Longer than the server's tries of one request together: the replies come when nobody asks.
constexpr auto kLateReply = std::chrono::milliseconds{5000};
// What the variables hold from an earlier read: one sub-device, where the adapter has two.
constexpr std::uint32_t kStaleCount = 1;

using enum PollFate;
const RefreshFaultCase kRefreshFaultCases[] = {
    {"busy_then_listed", kTries, 2, {}, false, 3, kMaxPolls, 3, false},
    {"lost_between_busy_answers", kTries, 2, {Heard, Lost}, false, 4, kMaxPolls, 3, false},
    {"late_between_busy_answers", kTries, 2, {Heard, Late}, false, 3, kMaxPolls, 3, false},
    // The adapter's refusal ends the polls and the list is read, as from any answer.
    {"refused", kTries, 0, {Refused}, false, 1, 1, 1 + kStaleCount, false},
    // One try a poll keeps the bound's lost polls short.
    {"never_answered", 1, 0, {}, true, kLostPolls, kLostPolls, 1, true},
    // Five lost polls between busy answers do not lose the line; the list is read.
    {"five_lost_between_busy_answers",
     1,
     2,
     {Heard, Lost, Lost, Lost, Lost, Lost},
     false,
     8,
     kMaxPolls,
     3,
     false},
};

class BurstRefreshFaultTest : public test::ConfigureLineTest,
                              public ::testing::WithParamInterface<RefreshFaultCase> {
protected:
    // The faults of the requests from the 138 on: the 138 heard, then each poll's tries.
    static std::vector<Fault> Script(const RefreshFaultCase& c) {
        std::vector<Fault> faults = {Fault{}};
        for (const PollFate fate : c.fates) {
            Fault fault;
            switch (fate) {
                case PollFate::Heard:
                    break;
                case PollFate::Lost:
                    fault = Fault{FaultKind::NoReply};
                    break;
                case PollFate::Late:
                    fault = Fault{FaultKind::Late, 0, 0, kLateReply};
                    break;
                case PollFate::Refused:
                    fault = Fault{FaultKind::ResponseCode, kRcNotImplemented, 0};
                    break;
            }
            faults.insert(faults.end(), static_cast<std::size_t>(c.tries), fault);
        }
        return faults;
    }
    static constexpr std::uint8_t kRcNotImplemented = 64;
};

TEST_P(BurstRefreshFaultTest, PollsWhileTheListIsNotKnownThenReadsItOrTellsTheFailure) {
    const RefreshFaultCase& c = GetParam();
    SCOPED_TRACE(c.name);
    // The server asks a busy adapter again: each busy poll takes an answer a try.
    m_options.refreshBusyAnswers = static_cast<std::size_t>(c.busyPolls * c.tries);
    ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
    ASSERT_EQ(m_server->SetRetryCount(c.tries), S_OK);
    SetConfigNumber("sub_device_count", kStaleCount);
    ClearWire();
    m_line.ScriptFaults(0, Script(c));
    if (c.lineLost) {
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    }
    BurstModel model;
    std::vector<long long> waits;
    model.wait = [&waits](std::chrono::milliseconds d) { waits.push_back(d.count()); };
    model.ReadSubDeviceList();
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);

    const int polls = static_cast<int>(waits.size());
    EXPECT_GE(polls, c.minPolls);
    EXPECT_LE(polls, c.maxPolls);
    EXPECT_EQ(waits, std::vector<long long>(waits.size(), 1000)) << "one wait a poll";
    EXPECT_EQ(model.SubDeviceNames().size(), c.names);
    // The 133 repeats count once; each listed sub-device is read after the last poll.
    std::vector<int> wire = {138, 133};
    for (std::size_t i = 1; i < c.names; ++i) {
        wire.insert(wire.end(), {178, 182});
    }
    EXPECT_EQ(Commands(), wire);
    if (c.told) {
        ASSERT_EQ(m_notifier.Boxes().size(), 1U);
        EXPECT_EQ(m_notifier.Boxes()[0].text, "Timeout");
        EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    } else {
        EXPECT_TRUE(m_notifier.Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Line, BurstRefreshFaultTest, ::testing::ValuesIn(kRefreshFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BurstModelTest, NoOnTheSecondMessageWritesTheFirstAndEveryTrigger) {
    BurstRecord(1)->subDeviceIndex = 3;
    m_notifier.QueueAnswer(IDNO);
    std::vector<std::size_t> stored;
    ASSERT_TRUE(m_model.ApplyBurstMessage(Unassigned, [&](std::size_t i) { stored.push_back(i); }));
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Burst Message 1: Invalid subdevice index \n\nContinue ?");
    EXPECT_EQ(stored, std::vector<std::size_t>{0});
    EXPECT_EQ(Commands(), (std::vector<int>{102, 103, 107, 108, 109, 104, 104, 104}));
    EXPECT_EQ(FirstBytesOf(104), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_waits, std::vector<long long>{3000});
}

TEST_F(BurstModelTest, PeriodsAreWrittenAsCountsOfAThirtySecondOfAMillisecond) {
    BurstRecord(0)->updatePeriod = 5;
    BurstRecord(0)->maximumUpdatePeriod = 60;
    ASSERT_TRUE(m_model.ApplyBurstMessage([](std::size_t) { return false; }, [](std::size_t) {}));
    const std::vector<std::uint8_t> data = LastRequestData(103);
    ASSERT_EQ(data.size(), 9U);
    // Message 2 went last; the first message's write is checked through the adapter's value.
    EXPECT_EQ(m_model.MessageCount(), 3U);
    SetConfigNumber("burst_update_time_clone_0", 0);
    m_model.ReadBurstMessage(0, true);
    EXPECT_EQ(BurstRecord(0)->updatePeriod, 5);
    EXPECT_EQ(ConfigInteger("burst_update_time_clone_0"), 160000U);
    EXPECT_EQ(BurstRecord(0)->maximumUpdatePeriod, 60);
}

TEST_F(BurstModelTest, ACountThatIsNotWholeSecondsReadsBackRoundedDown) {
    SetConfigNumber("burst_update_time_clone_1", 48000);  // 1.5 s
    m_model.ReadBurstMessage(1, false);
    EXPECT_EQ(BurstRecord(1)->updatePeriod, 1);
}

TEST_F(BurstModelTest, TheOperationalWarningCanStopTheWrites) {
    SetConfigNumber("wireless_mode", 1);
    SetConfigNumber("join_status", 0x0400);
    m_notifier.QueueAnswer(IDYES);
    EXPECT_FALSE(m_model.ApplyBurstMessage([](std::size_t) { return false; }, [](std::size_t) {}));
    m_notifier.QueueAnswer(IDYES);
    EXPECT_FALSE(m_model.ApplyAutoBurst(1, 2));
    EXPECT_TRUE(Wire().empty());
    ASSERT_EQ(m_notifier.Boxes().size(), 2U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kBurstOperationalWarning);
    m_notifier.QueueAnswer(IDNO);
    EXPECT_TRUE(m_model.ApplyAutoBurst(1, 2));
    EXPECT_EQ(Commands(), std::vector<int>{145});
    EXPECT_EQ(LastRequestData(145), (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(BurstModelTest, TheRestoreWritesTheTableWithoutQuestionsWithinItsSize) {
    BurstRecord(1)->subDeviceIndex = 3;
    SetConfigNumber("number_of_burst_message_supported", 8);  // a loaded file's count
    m_model.WriteBurstSettings();
    EXPECT_TRUE(m_notifier.Boxes().empty());
    const std::vector<int> one = {102, 103, 107, 108, 109};
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), one.begin(), one.end());
    }
    expected.insert(expected.end(), {104, 104, 104});
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(m_waits, (std::vector<long long>{1500, 200, 200, 200}));
}

}  // namespace burst_model_test
}  // namespace kv::pallas
