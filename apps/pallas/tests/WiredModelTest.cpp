/*
 * Runs the wired tab's entries and the sub-device scan against a simulated adapter and compares
 * the commands sent, the message boxes and the values. IOSystemModel works through static calls on
 * shared variables: ReadFromDevice fills them, Show turns them into entry texts and list indexes,
 * ValidateEntries checks the entries and can store them, and WriteToDevice sends what is stored.
 * The order matters, since a write takes no entries of its own. The scan is an object whose wait
 * and pump hooks the tests replace, which lets them count pauses without sitting through them.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureModel.h"
#include "configure/ConfigureValues.h"
#include "configure/IOSystemModel.h"
#include "configure/SubDeviceScan.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "setup/SetupRunner.h"

namespace kv::pallas {
namespace wired_model_test {

class WiredModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        // Reading first gives Show something to work on; the wire is cleared after it so that a
        // test sees just its own requests.
        IOSystemModel::ReadFromDevice();
        ClearWire();
    }
    // The && keeps refused entries off the line: the write runs only after validation has passed
    // and stored them.
    static bool Apply(const IOSystemEntries& e) {
        return IOSystemModel::ValidateEntries(e) && IOSystemModel::WriteToDevice();
    }
};

TEST_F(WiredModelTest, ReadsInItsOrderAndShowsTheDeviceValues) {
    IOSystemModel::ReadFromDevice();
    EXPECT_EQ(Commands(), (std::vector<int>{7, 74, 134}));
    const IOSystemEntries e = IOSystemModel::Show();
    EXPECT_EQ(e.masterMode, 0) << "master_mode 1 shows Primary";
    EXPECT_EQ(e.retryCount, "3");
    EXPECT_EQ(e.scanOnPowerUp, 1);
    EXPECT_EQ(e.scanStart, "0");
    EXPECT_EQ(e.scanEnd, "15");
    EXPECT_EQ(e.pollAddress, "0");
    EXPECT_FALSE(IOSystemModel::IsModified(e));
}

TEST_F(WiredModelTest, SecondaryIsWrittenAsZeroInTheWriteOrder) {
    IOSystemEntries e = IOSystemModel::Show();
    // List index 1 is Secondary and is stored as 0, index 0 is Primary and is stored as 1, so
    // index and value are opposite.
    e.masterMode = 1;
    EXPECT_TRUE(IOSystemModel::IsModified(e));
    ASSERT_TRUE(Apply(e));
    EXPECT_EQ(Commands(), (std::vector<int>{6, 87, 88, 135}));
    EXPECT_EQ(LastRequestData(87), std::vector<std::uint8_t>{0});
    EXPECT_EQ(Stored("master_mode"), std::vector<std::uint8_t>{0});
    IOSystemModel::ReadFromDevice();
    EXPECT_EQ(IOSystemModel::Show().masterMode, 1);
}

TEST_F(WiredModelTest, EntriesAreCheckedBeforeAnythingIsStoredOrSent) {
    struct Case {
        const char* name;
        const char* retries;
        const char* start;
        const char* end;
        const char* poll;
        const char* message;  // nullptr: accepted
    };
    // The limits are inclusive: 2 to 5 retries, addresses 0 to 63, and a start equal to the end
    // passes while 11 to 10 does not.
    const Case cases[] = {
        {"equal addresses", "3", "10", "10", "0", nullptr},
        {"start above end", "3", "11", "10", "0", kScanRangeMessage},
        {"retry 2 and 63", "2", "0", "63", "63", nullptr},
        {"retry 5", "5", "0", "15", "0", nullptr},
        {"retry 1", "1", "0", "15", "0", "Please enter an integer between 2 and 5."},
        {"retry 6", "6", "0", "15", "0", "Please enter an integer between 2 and 5."},
        {"end 64", "3", "0", "64", "0", "Please enter an integer between 0 and 63."},
        {"poll 64", "3", "0", "15", "64", "Please enter an integer between 0 and 63."},
        {"empty start", "3", "", "15", "0", "Please enter an integer."},
    };
    // Each case checked as leaving the tab does (nothing stored), then as Apply does.
    for (const Case& c : cases) {
        for (const bool store : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (store ? " stored" : " checked"));
            // No case enters 4, so finding it afterwards shows that the entry was not stored. It
            // is set anew each round because an accepted round with store replaces it.
            SetConfigNumber("retry_count", 4);
            // The notifier keeps its boxes across the rounds, so each round counts from here.
            const std::size_t boxes = m_notifier.Boxes().size();
            IOSystemEntries e = IOSystemModel::Show();
            e.retryCount = c.retries;
            e.scanStart = c.start;
            e.scanEnd = c.end;
            e.pollAddress = c.poll;
            EXPECT_EQ(IOSystemModel::ValidateEntries(e, store), c.message == nullptr);
            if (c.message == nullptr) {
                EXPECT_EQ(m_notifier.Boxes().size(), boxes);
                EXPECT_EQ(ConfigInteger("retry_count"),
                          store ? static_cast<std::uint32_t>(std::stoi(c.retries)) : 4U);
                continue;
            }
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_notifier.Boxes().back().text, c.message);
            EXPECT_EQ(ConfigInteger("retry_count"), 4U) << "nothing stored";
        }
    }
    // The first case is accepted without a box, so box 0 belongs to the start above the end.
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONWARNING))
        << "the address range is a warning";
    EXPECT_TRUE(Wire().empty());
}

TEST_F(WiredModelTest, AFailedWriteIsToldAndEndsTheWrite) {
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    EXPECT_FALSE(Apply(IOSystemModel::Show()));
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    // 6 comes first in the write order, so its lost reply must keep the three commands after it
    // off the line.
    for (const int later : {87, 88, 135}) {
        EXPECT_EQ(FramesOf(later), 0U) << later;
    }
}

class SubDeviceScanTest : public test::ConfigureLineTest {
protected:
    void Start(std::size_t subDevices, std::size_t busyAnswers, std::uint8_t busyCode) {
        m_options.subDevices = subDevices;
        m_options.refreshBusyAnswers = busyAnswers;
        m_options.refreshBusyCode = busyCode;
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        // The server repeats a request the device answers busy; with one attempt per request
        // each busy answer reaches the scan.
        ASSERT_EQ(m_server->SetRetryCount(1), S_OK);
        // On a sped-up clock a reply could count as late and add polls to those the tests count.
        // Real speed costs no two-second pauses, because the wait hook below only notes them.
        RunTheLineAtRealSpeed();
        ClearWire();
        m_scan.wait = [this](std::chrono::milliseconds d) { m_waits.push_back(d.count()); };
        m_scan.pump = [this] {
            ++m_pumps;
            // Another thread must not get the lock while the scan serves the windows.
            m_heldThroughout =
                m_heldThroughout && !std::async(std::launch::async, [this] {
                                        // The lock is tried from another thread because this one
                                        // runs the scan and is expected to hold it. The unlock
                                        // follows at once, and get() waits for the probe to end
                                        // before the scan goes on.
                                        if (m_hartLock.try_lock()) {
                                            m_hartLock.unlock();
                                            return true;
                                        }
                                        return false;
                                    }).get();
        };
    }
    SubDeviceScan m_scan;
    std::vector<long long> m_waits;
    int m_pumps = 0;
    // Starts true, so it says something only if the pump ran; the test that reads it also checks
    // m_pumps.
    bool m_heldThroughout = true;
};

TEST_F(SubDeviceScanTest, ListsTheSubDevicesSkippingThoseAboveAddressSixtyFour) {
    ASSERT_NO_FATAL_FAILURE(Start(3, 0, 33));
    const std::vector<SubDeviceRow> rows = m_scan.Run();
    // Device 2 is asked with 178 and 182 like the others, but its address is above 64, so it gets
    // no row; the next row keeps number 3.
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133, 178, 182, 178, 182, 178, 182}));
    EXPECT_EQ(m_waits, (std::vector<long long>{2000, 2000}));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], (SubDeviceRow{"1", "POS1", "WIRED POSITIONER", "0", "Brokmar", "202",
                                     "45569", "5"}));
    EXPECT_EQ(rows[1], (SubDeviceRow{"3", "EDGE64", "DEVICE AT ADDRESS 64", "64", "38", "120",
                                     "8002", "7"}));
    EXPECT_GT(m_pumps, 0);
    EXPECT_TRUE(m_heldThroughout) << "one hold of the lock for the whole scan";
    for (const test::SentRequest& s : SentRequests()) {
        EXPECT_TRUE(s.locked) << s;
    }
}

class SubDeviceScanBusyTest : public SubDeviceScanTest,
                              public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(SubDeviceScanBusyTest, ABusyAdapterIsAskedAgainAfterTheTwoWaits) {
    ASSERT_NO_FATAL_FAILURE(Start(2, 2, GetParam()));
    const std::vector<SubDeviceRow> rows = m_scan.Run();
    EXPECT_EQ(m_waits, std::vector<long long>(6, 2000)) << "three polls, two waits each";
    EXPECT_EQ(rows.size(), 1U) << "the device at 65 is left out";
}

// 32, 33 and 34 must each count as busy and lead to the same number of polls.
INSTANTIATE_TEST_SUITE_P(BusyCodes, SubDeviceScanBusyTest, ::testing::Values(32, 33, 34));

TEST_F(SubDeviceScanTest, AnAdapterWithoutSubDevicesGivesAnEmptyTableAfterTheWaits) {
    ASSERT_NO_FATAL_FAILURE(Start(0, 0, 33));
    EXPECT_TRUE(m_scan.Run().empty());
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133}));
    EXPECT_EQ(m_waits, (std::vector<long long>{2000, 2000}));
}

TEST_F(SubDeviceScanTest, AnAdapterThatStaysBusyIsAskedABoundedNumberOfTimes) {
    ASSERT_NO_FATAL_FAILURE(Start(2, 1000, 32));
    // The old count of 2 must not be used for rows: no 178 or 182 follows the last poll.
    SetConfigNumber("sub_device_count", 2);  // an earlier scan's count
    EXPECT_TRUE(m_scan.Run().empty()) << "nothing of a list still being built";
    EXPECT_EQ(m_waits.size(), 2U * kSubDeviceRefreshPolls);
    // The repeated polls appear as one 133 here, so their number is taken from the waits instead,
    // two for each poll.
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133}));
    ASSERT_EQ(m_notifier.Boxes().size(), 1U) << "the adapter still busy is told";
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
}

TEST_F(SubDeviceScanTest, ALostPollBetweenBusyAnswersIsAskedAgain) {
    ASSERT_NO_FATAL_FAILURE(Start(2, 2, 33));
    // The 138 and the first poll heard, the second poll lost.
    m_line.ScriptFaults(0, {kv::hartsim::Fault{}, kv::hartsim::Fault{},
                            kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply}});
    const std::vector<SubDeviceRow> rows = m_scan.Run();
    // The lost poll does not use up one of the two busy answers, so there are four polls of two
    // waits each.
    EXPECT_EQ(m_waits, std::vector<long long>(8, 2000)) << "busy, lost, busy, listed";
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133, 178, 182, 178, 182}));
    EXPECT_EQ(rows.size(), 1U) << "the device at 65 is left out";
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(SubDeviceScanTest, ALostLineIsToldOnceAndListsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(3, 0, 33));
    // Every reply is lost, so the fast clock cannot make a late one: it keeps the bound short.
    m_clock.SetFactor(kClockSpeedUp);
    SetConfigNumber("sub_device_count", 3);  // an earlier scan's count
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    EXPECT_TRUE(m_scan.Run().empty()) << "nothing of an earlier or half-built list";
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    // Polled until the line counts as lost (the sixth unanswered), not to the busy bound.
    EXPECT_EQ(m_waits.size(), 2U * (kv::appkit::kMaxLostPolls + 1));
    EXPECT_EQ(Commands(), (std::vector<int>{138, 133}));
    // One box, however many polls went unanswered.
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Timeout");
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
}

}  // namespace wired_model_test
}  // namespace kv::pallas
