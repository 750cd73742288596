/*
 * Runs the event settings against a simulated device and checks three things: where each mask bit
 * sits in the lists, how fields turn into device variables, and what goes over the line when they
 * are written. The mask tests call free functions; the others go through a fixture whose
 * StartEvents starts the device, puts recorders in the model's wait and retry-count hooks and
 * shows the first event. Derived fixtures set device options before that call, because the device
 * is started inside it. A test then edits the shown fields, calls the model and compares
 * variables, commands, waits and message boxes.
 */
#include "configure/EventModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureValues.h"
#include "kv/platform/Notifier.h"
#include "setup/SetupRunner.h"

namespace kv::pallas {
namespace event_model_test {

// The rows pin places where the lists do not run on byte by byte. In list 1, entry 47 is byte 1 +
// 47 / 8 = 6, bit 7, but entry 48 jumps to byte 15. In the standard list, entry 8 is already in
// byte 7.
TEST(EventMaskLists, EntriesNameTheirMaskByteBitAndText) {
    // The sizes are asserted first because the loop below indexes the lists up to entry 71; a
    // shorter list has to stop the test here.
    ASSERT_EQ(EventMaskList(0).size(), kStandardEntries);
    ASSERT_EQ(EventMaskList(1).size(), kDeviceEntries1);
    ASSERT_EQ(EventMaskList(2).size(), kDeviceEntries2);
    struct Case {
        int list;
        std::size_t entry;
        std::size_t maskByte;
        int bit;
        std::string text;
    };
    const Case cases[] = {
        {0, 0, 0, 0,
         "Process applied to the primary variable is outside the operating limits of the field "
         "device"},
        {0, 8, 7, 0, "Maintenance required"},
        {0, 32, 9, 0, "Simulation Active"},
        {0, 55, 13, 7, "Reserved"},
        {1, 0, 1, 0, "Fld dev stat0-1"},
        {1, 47, 6, 7, "Fld dev stat5-8"},
        {1, 48, 15, 0, "Fld dev stat14-1"},
        {1, 71, 17, 7, "Fld dev stat16-8"},
        {2, 0, 18, 0, "Fld dev stat17-1"},
        {2, 55, 24, 7, "Fld dev stat23-8"},
    };
    for (const Case& c : cases) {
        const EventMaskEntry& e = EventMaskList(c.list)[c.entry];
        EXPECT_EQ(e.maskByte, c.maskByte) << c.list << "/" << c.entry;
        EXPECT_EQ(e.bit, c.bit) << c.list << "/" << c.entry;
        EXPECT_EQ(e.text, c.text);
    }
}

// With every bit set, only bits that have a list entry survive the trip through the checks. Bytes
// 8 and 10 come back as 0, so a mask holding bits there is not preserved.
TEST(EventMaskLists, TheMaskRoundTripsAndLeavesBytesEightAndTenZero) {
    std::vector<std::uint8_t> mask(kEventMaskBytes, 0xFF);
    const EventChecks checks = ChecksFromMask(mask);
    std::vector<std::uint8_t> expected(kEventMaskBytes, 0xFF);
    expected[8] = 0;
    expected[10] = 0;
    EXPECT_EQ(MaskFromChecks(checks), expected);
}

class EventModelTest : public test::ConfigureLineTest {
protected:
    // Left empty so that a test or derived fixture can set m_options and choose online or offline
    // before it calls StartEvents itself.
    void SetUp() override {}
    // The hooks go in before the first model call, so no test really sleeps. The wire and both
    // recorders are cleared at the end, so that tests count only what they cause themselves.
    void StartEvents(bool offline) {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, offline));
        m_events.wait = [this](std::chrono::milliseconds d) { m_waits.push_back(d.count()); };
        // Records the count and still passes it to the server, so the tests see the calls while
        // the real number of tries changes too.
        m_events.setRetryCount = [this](int count) {
            m_retries.push_back(count);
            static_cast<void>(m_server->SetRetryCount(count));
        };
        if (!offline) {
            CmdCtrlBlock block(false, 1, 0);
            CHartDevice::GetInstance(true)->SendHartCmd(115, &block, 0);
        }
        m_events.ReadSummaries();
        m_fields = m_events.ShowFirstEvent();
        // Apply and the status dialog's acknowledge give the server one try per request.
        RunTheLineAtRealSpeed();
        ClearWire();
        m_waits.clear();
        m_retries.clear();
    }

    EventModel m_events;
    EventFields m_fields;
    std::vector<long long> m_waits;
    std::vector<int> m_retries;
};

class OnlineEventModelTest : public EventModelTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEvents(false)); }
};

// One second is 32000 counts. Showing drops the remainder: 63999 / 32000 is 1.99 and appears as 1
// second, not 2.
TEST_F(OnlineEventModelTest, TimesAreSecondsOfCountsOfAThirtySecondOfAMillisecond) {
    m_fields.retrySeconds = 1;
    m_events.StoreEvent(3, m_fields);
    EXPECT_EQ(ConfigInteger("EVENT_NOTIFICATION_RETRY_TIME_3"), 32000U);
    SetConfigNumber("EVENT_DEBOUNCE_INTERVAL_3", 63999);
    EXPECT_EQ(m_events.ShowEvent(3).debounceSeconds, 1U);
}

// Reading and writing are not symmetrical: controls 1, 2 and 3 all show as mode 1, but storing
// mode 1 writes 2. 0x10 has nothing in its low four bits, so it shows as mode 0.
TEST_F(OnlineEventModelTest, TheModeShowsAnyControlAndWritesTwo) {
    for (const int control : {1, 2, 3}) {
        SetConfigNumber("event_control_code_2", control);
        EXPECT_EQ(m_events.ShowEvent(2).mode, 1) << control;
    }
    SetConfigNumber("event_control_code_2", 0x10);
    EXPECT_EQ(m_events.ShowEvent(2).mode, 0) << "only the low four bits";
    EventFields f = m_events.ShowEvent(2);
    f.mode = 1;
    m_events.StoreEvent(2, f);
    EXPECT_EQ(ConfigInteger("event_control_code_2"), 2U);
}

// With four items the last index is 3, and storing it writes 0xFFFF, the unassigned mark. Showing
// the event turns that mark back into index 3 from the list already held.
TEST_F(OnlineEventModelTest, TheLastSubDeviceItemIsUnassigned) {
    const std::size_t items = m_events.SubDevices().size();
    ASSERT_EQ(items, 4U) << "the adapter, two sub-devices, Unassigned";
    EXPECT_EQ(m_events.SubDevices().back(), "Unassigned");
    m_fields.subDevice = static_cast<int>(items) - 1;
    m_events.StoreEvent(1, m_fields);
    EXPECT_EQ(ConfigInteger("sub_dev_index_map_1"), 0xFFFFU);
    EXPECT_EQ(m_events.ShowEvent(1).subDevice, 3);
    EXPECT_EQ(FirstBytesOf(101), std::vector<int>{}) << "nothing sent by showing";
}

TEST_F(OnlineEventModelTest, AListNeverAnsweredIsToldAndListsNoSubDevice) {
    // Every reply is lost, so the fast clock cannot make a late one: it keeps the bound short.
    m_clock.SetFactor(kClockSpeedUp);
    // One try per request, so that each poll of command 101 costs a single lost reply.
    ASSERT_EQ(m_server->SetRetryCount(1), S_OK);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    const int selected = m_events.ReadSubDeviceMapping(0);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    // Polled until the line counts as lost (the sixth unanswered), not to the busy bound.
    EXPECT_EQ(m_waits, std::vector<long long>(kv::appkit::kMaxLostPolls + 1, 4000));
    // Command 101 is listed once although it was polled repeatedly, as Commands() shows a run of
    // the same command as one entry.
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133, 101})) << "no sub-device read";
    EXPECT_EQ(m_events.SubDevices(),
              (std::vector<std::string>{TrimRight(ConfigText("Tag")), "Unassigned"}));
    EXPECT_EQ(selected, 1) << "event 0 is unassigned: the last item";
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Timeout");
}

// Without the list, a mapping to a sub-device shows as "Unassigned"; stored as shown it stays
// as the device holds it instead of being unmapped. The adapter chosen is stored as always.
TEST_F(OnlineEventModelTest, AMappingTheUnreadListCannotShowIsKept) {
    m_clock.SetFactor(kClockSpeedUp);
    ASSERT_EQ(m_server->SetRetryCount(1), S_OK);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    (void)m_events.ReadSubDeviceMapping(0);
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    ASSERT_EQ(m_events.SubDevices().size(), 2U) << "the adapter and Unassigned";
    SetConfigNumber("sub_dev_index_map_1", 2);  // the device maps event 1 to sub-device 2
    EventFields shown = m_events.ShowEvent(1);
    EXPECT_EQ(shown.subDevice, 1) << "shown as Unassigned";
    // The shown index 1 is the last of two items. Treating it as a real choice of Unassigned would
    // overwrite the 2 with 0xFFFF, so the stored mapping has to win while the list is unread.
    m_events.StoreEvent(1, shown);
    EXPECT_EQ(ConfigInteger("sub_dev_index_map_1"), 2U);
    shown.subDevice = 0;
    m_events.StoreEvent(1, shown);
    EXPECT_EQ(ConfigInteger("sub_dev_index_map_1"), 0U) << "the adapter, chosen";
}

// Twelve events with four writes each give 48 waits of 4000 ms. The second argument of Apply names
// the event that m_fields belongs to, here event 0, whose mask is checked at the end.
TEST_F(OnlineEventModelTest, ApplyWritesEveryEventWithItsWaitsAndRetryCount) {
    m_fields.retrySeconds = 2;
    // Entry 48 of list 1 is byte 15, bit 0, which is why mask byte 15 is expected to be exactly 1.
    m_fields.checks[1][48] = true;
    ASSERT_TRUE(m_events.Apply(false, 0, m_fields));
    std::vector<int> expected;
    for (int n = 0; n < 12; ++n) {
        // The map, then timing (117), bit mask (116) and control (118).
        expected.insert(expected.end(), {102, 117, 116, 118});
    }
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(m_waits, std::vector<long long>(48, 4000));
    ASSERT_EQ(m_retries.size(), 13U);
    EXPECT_EQ(m_retries.front(), 1);
    EXPECT_EQ(m_retries.back(), 6) << "back to the start-up's count";
    const std::vector<std::uint8_t> mask = Stored("event_mask#0");
    ASSERT_EQ(mask.size(), kEventMaskBytes);
    EXPECT_EQ(mask[15], 1) << "entry 48 of the first device-specific list; sent "
                           << ::testing::PrintToString(LastRequestData(116));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Yes to the warning means stop: Apply returns false before anything reaches the line. The first
// argument decides whether the question is put at all, so the second call succeeds and adds no
// box.
TEST_F(OnlineEventModelTest, TheOperationalWarningCanStopApply) {
    SetConfigNumber("wireless_mode", 1);
    SetConfigNumber("join_status", 0x0400);
    m_notifier.QueueAnswer(IDYES);
    EXPECT_FALSE(m_events.Apply(true, 0, m_fields));
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kEventOperationalWarning);
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(m_events.Apply(false, 0, m_fields)) << "Apply All does not ask";
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

// The event number goes out as the first data byte of 119. The retry list is not cleared between
// the two calls, so the single pair 1 and 6 stands for both of them together.
TEST_F(OnlineEventModelTest, TheStatusDialogReadsAndAcknowledgesThenClearAcknowledgesAgain) {
    SetConfigNumber("event_number", 2);
    const EventStatus status = m_events.ReadStatus();
    std::vector<int> commands = Commands();
    ASSERT_GE(commands.size(), 3U);
    EXPECT_EQ(commands.back(), 119);
    EXPECT_EQ(LastRequestData(119).front(), 2);
    EXPECT_EQ(status.bits[0].size(), kStandardEntries);
    ClearWire();
    m_events.ClearStatus();
    EXPECT_EQ(FramesOf(119), 2U);
    EXPECT_EQ(m_retries, (std::vector<int>{1, 6}));
}

// The device gets one event and a scripted list of answers to event writes. Sequence() is called
// from SetUp, not from a constructor, so a derived fixture's override takes effect.
class SingleEventModelTest : public EventModelTest {
protected:
    void SetUp() override {
        m_options.events = 1;
        m_options.eventWriteSequence = Sequence();
        ASSERT_NO_FATAL_FAILURE(StartEvents(false));
    }
    virtual std::vector<std::uint8_t> Sequence() const { return {8, 32, 0}; }
};

// Answer 8 is a warning and is followed by a wait before the repeat; 32 is busy and is repeated
// with no wait of its own; 0 ends the write. The script is then used up and the other three writes
// go once each.
TEST_F(SingleEventModelTest, AWarningIsRepeatedAfterItsWaitAndABusyAnswerAtOnce) {
    ASSERT_TRUE(m_events.Apply(false, 0, m_fields));
    EXPECT_EQ(FramesOf(102), 3U) << "answered 8, then 32, then 0";
    EXPECT_EQ(FramesOf(116), 1U);
    // The waits after the two answered sends of 102, then one per other write.
    EXPECT_EQ(m_waits, std::vector<long long>(5, 4000));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Four writes with twenty tries each use up exactly these 80 busy answers.
class BusyEventModelTest : public SingleEventModelTest {
protected:
    std::vector<std::uint8_t> Sequence() const override {
        return std::vector<std::uint8_t>(80, 32);
    }
};

// Giving up on one write does not stop the next ones: all four commands go out twenty times, and
// the user gets one box at the end instead of four.
TEST_F(BusyEventModelTest, TwentyFailuresEndEachWriteAndApplyReportsTheFailure) {
    EXPECT_FALSE(m_events.Apply(false, 0, m_fields)) << "the tab stays modified";
    for (const int command : {102, 116, 117, 118}) {
        EXPECT_EQ(FramesOf(command), 20U) << command;
    }
    EXPECT_TRUE(m_waits.empty()) << "a refused write is repeated at once";
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kEventApplyFailed);
    EXPECT_EQ(m_retries.back(), 6);
}

// Offline the warning flag makes no difference here, and 3 seconds are stored as 3 * 32000 = 96000
// counts.
TEST_F(EventModelTest, OfflineApplyOnlyStores) {
    ASSERT_NO_FATAL_FAILURE(StartEvents(true));
    m_fields.retrySeconds = 3;
    EXPECT_TRUE(m_events.Apply(true, 0, m_fields));
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(ConfigInteger("EVENT_NOTIFICATION_RETRY_TIME_0"), 96000U);
}

// The variable is set to 0 only after the start. EventCount still gives 1, so there is an event to
// show, while Apply reports success without sending anything.
TEST_F(EventModelTest, NoSupportedEventsShowsEventZeroAndWritesNothing) {
    m_options.events = 1;
    ASSERT_NO_FATAL_FAILURE(StartEvents(false));
    SetConfigNumber("number_of_event_message_supported", 0);
    EXPECT_EQ(m_events.EventCount(), 1);
    EXPECT_TRUE(m_events.Apply(false, 0, m_fields));
    EXPECT_TRUE(Wire().empty());
}

}  // namespace event_model_test
}  // namespace kv::pallas
