/*
 * Checks the modem scan from the choice of addresses to the rows and the closing message.
 * PollAddressList turns the settings into a list; PollHartAddresses walks through it on a
 * simulated line with three devices, announces an address through the ScanReport, adds a row for a
 * device it could read in full and checks for a stop. Its result tells whether something was
 * found, which devices answered without being read reliably, and why the walk broke off. Later
 * tests add busy devices, lost replies and a line that vanishes in the middle of a scan.
 */
#include "core/ModemScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include "ScratchFolders.h"
#include "SimulatedLine.h"
#include "connections/MuxParameters.h"
#include "core/SerialPortList.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"

namespace kv::launcher {
namespace {

using test::ScratchFolders;
using test::SimulatedLine;
using test::ThreeDevices;

// Cuts trailing blanks so that padded texts from the line can be compared with the plain names of
// the simulated devices. A text of nothing but blanks becomes empty.
std::string Trimmed(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

struct AddressCase {
    const char* name;
    bool multidrop;
    PollSettings settings;
    std::vector<int> want;
};

// The first setting picks the source: 1 reads the comma list, 0 the range from the second to the
// third number with both ends included. So 3 to 6 gives four addresses, 9 to 9 gives one and 7 to
// 6 none. A piece of the list that is no number counts as 0, and a repeated address is polled
// once, at its first place. With multidrop off the settings are ignored and address 0 alone is
// polled.
TEST(PollAddressListTest, FollowsTheMultidropSettings) {
    const AddressCase cases[] = {
        {"multidrop off polls only 0", false, {1, 0, 63, "3,4"}, {0}},
        {"default list", true, {}, {0, 1, 15}},
        {"repeats keep the first place", true, {1, 0, 0, "5,5,7"}, {5, 7}},
        {"a single number", true, {1, 0, 0, "12"}, {12}},
        {"range ascending", true, {0, 3, 6, "0"}, {3, 4, 5, 6}},
        {"empty range", true, {0, 7, 6, "0"}, {}},
        {"range with equal ends", true, {0, 9, 9, ""}, {9}},
        {"pieces read as numbers", true, {1, 0, 0, " 2,x,3"}, {2, 0, 3}},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PollAddressList(c.multidrop, c.settings), c.want);
    }
}

// The first read happens before the test writes any settings and must give the default list. The
// second file sets the option to 0, so its range from 2 to 4 takes the place of the list.
TEST(PollAddressListTest, ReadsTheHartSectionWithItsDefaults) {
    ScratchFolders folders;
    EXPECT_EQ(PollAddressList(true, ReadPollSettings(folders.Settings())),
              (std::vector<int>{0, 1, 15}));
    ScratchFolders::Write(folders.Settings(),
                          "[HART]\nMultidropOption=0\nMultidropFrom=2\nMultidropTo=4\n");
    EXPECT_EQ(PollAddressList(true, ReadPollSettings(folders.Settings())),
              (std::vector<int>{2, 3, 4}));
}

// Records what the walk reports; asks to stop after `stopAfterRows` rows.
class RecordingReport : public ScanReport {
public:
    struct Row {
        RowAddress address;
        std::string tag, descriptor, manufacturer, deviceType;
        std::uint32_t deviceId;
    };
    void SetStatusText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        texts.push_back(text);
    }
    void AddDevice(RowKind kind, const RowAddress& address, std::string_view tag,
                   std::string_view descriptor, std::string_view manufacturer,
                   std::string_view deviceType, std::uint32_t deviceId) override {
        EXPECT_EQ(kind, RowKind::Device);
        {
            // The lock covers the row and the stop flag and is released before afterRow runs, so
            // the callback may use the report again without locking the mutex twice.
            std::lock_guard lock(m_mutex);
            rows.push_back({address, Trimmed(tag), Trimmed(descriptor), std::string(manufacturer),
                            std::string(deviceType), deviceId});
            if (static_cast<int>(rows.size()) >= stopAfterRows) {
                stop = true;
            }
        }
        if (afterRow) {
            afterRow();
        }
    }
    bool StopRequested() const override { return stop.load(); }

    // Far more rows than these tests produce, so by default the report does not ask for a stop.
    int stopAfterRows = 1000;
    // Runs in the middle of the walk, right after a row is added; one test uses it to cut the line
    // at a known point.
    std::function<void()> afterRow;
    // Atomic because StopRequested reads it without taking the mutex.
    std::atomic<bool> stop{false};
    std::vector<std::string> texts;
    std::vector<Row> rows;

private:
    std::mutex m_mutex;
};

constexpr double kClockFactor = 2.0;

class ModemScanTest : public ::testing::Test {
protected:
    // The walk's pause and the server's waits run on a faster clock; the simulator answers in
    // real time well inside the shortened waits.
    kv::platform::FastTimeSource m_fast{kClockFactor};
    // Stands after m_fast, which it uses, and before m_line, so the simulated line is built and
    // taken down while the faster clock is in place.
    kv::platform::ScopedTimeSource m_clock{m_fast};
    ScratchFolders m_folders;
    kv::platform::ScriptedNotifier m_notifier;
    kv::devframework::MuxParameters m_bound;
    // Built from the folders and the bound parameters above, so it must come after them. The tests
    // pass the same m_bound to the walk, which finds there what the server has read.
    SimulatedLine m_line{m_folders, ThreeDevices(), m_bound};
    RecordingReport m_report;
};

TEST_F(ModemScanTest, FindsTheThreeDevicesWithTheirNames) {
    ASSERT_TRUE(m_line.Opened());
    const ModemScanResult result =
        PollHartAddresses(m_line.Server(), {0, 1, 15}, m_bound, m_report);
    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.burstSeen);
    EXPECT_EQ(m_report.texts, (std::vector<std::string>{"Now polling address [ 0 ]",
                                                        "Now polling address [ 1 ]",
                                                        "Now polling address [ 15 ]"}));
    ASSERT_EQ(m_report.rows.size(), ThreeDevices().size());
    for (std::size_t i = 0; i < ThreeDevices().size(); ++i) {
        const test::SimDevice& want = ThreeDevices()[i];
        const RecordingReport::Row& got = m_report.rows[i];
        SCOPED_TRACE(want.tag);
        EXPECT_EQ(got.address.pollingAddress, want.pollingAddress);
        EXPECT_EQ(got.address.node, 0);
        EXPECT_EQ(got.tag, want.tag);
        EXPECT_EQ(got.descriptor, want.descriptor);
        EXPECT_EQ(got.manufacturer, want.manufacturerName);
        EXPECT_EQ(got.deviceType, want.deviceTypeName);
        EXPECT_EQ(got.deviceId, want.deviceId);
    }
    // The walk sets the address through the bound variable, so the last one polled is left in it.
    EXPECT_EQ(m_bound.PollingAddress, 15);
}

// No device sits at address 3. It is announced like the others, which makes two texts, but gives
// no row and does not end the walk.
TEST_F(ModemScanTest, SilentAddressesAreSkipped) {
    ASSERT_TRUE(m_line.Opened());
    const ModemScanResult result = PollHartAddresses(m_line.Server(), {3, 1}, m_bound, m_report);
    EXPECT_TRUE(result.found);
    ASSERT_EQ(m_report.rows.size(), 1u);
    EXPECT_EQ(m_report.rows[0].tag, "LANCET-2");
    EXPECT_EQ(m_report.texts.size(), 2u);
}

TEST_F(ModemScanTest, StopEndsTheWalkBeforeTheNextAddress) {
    ASSERT_TRUE(m_line.Opened());
    // The first row raises the stop flag from inside AddDevice, while the walk is still busy with
    // address 0.
    m_report.stopAfterRows = 1;
    const ModemScanResult result =
        PollHartAddresses(m_line.Server(), {0, 1, 15}, m_bound, m_report);
    EXPECT_TRUE(result.found);
    // The address being polled still gets its row; the next one is announced, then left.
    ASSERT_EQ(m_report.rows.size(), 1u);
    EXPECT_EQ(m_report.rows[0].tag, "PALLAS-1");
    EXPECT_EQ(m_report.texts.size(), 2u);
}

TEST_F(ModemScanTest, NothingOnTheListMeansNothingFound) {
    ASSERT_TRUE(m_line.Opened());
    const ModemScanResult result = PollHartAddresses(m_line.Server(), {}, m_bound, m_report);
    EXPECT_FALSE(result.found);
    EXPECT_TRUE(m_report.texts.empty());
    EXPECT_TRUE(m_report.rows.empty());
}

// Every listed row is the device that sits at its address, with its own names and id.
void ExpectRowsMatchTheirDevices(const std::vector<RecordingReport::Row>& rows) {
    for (const RecordingReport::Row& row : rows) {
        const auto device = std::find_if(ThreeDevices().begin(), ThreeDevices().end(),
                                         [&](const test::SimDevice& d) {
                                             return d.pollingAddress == row.address.pollingAddress;
                                         });
        ASSERT_NE(device, ThreeDevices().end()) << "a row at an empty address";
        SCOPED_TRACE(device->tag);
        EXPECT_EQ(row.tag, device->tag);
        EXPECT_EQ(row.descriptor, device->descriptor);
        EXPECT_EQ(row.manufacturer, device->manufacturerName);
        EXPECT_EQ(row.deviceType, device->deviceTypeName);
        EXPECT_EQ(row.deviceId, device->deviceId);
    }
}

TEST_F(ModemScanTest, ADeviceWhoseTagReadFailsIsLeftOutAndCounted) {
    ASSERT_TRUE(m_line.Opened());
    // LANCET-2 (device 1) answers Connect and command 0, then is busy for every try of 13.
    std::vector<kv::hartsim::Fault> faults(2);
    faults.resize(12, kv::hartsim::Fault{kv::hartsim::FaultKind::Busy});
    m_line.Line().ScriptFaults(1, faults);
    const ModemScanResult result =
        PollHartAddresses(m_line.Server(), {0, 1, 15}, m_bound, m_report);
    // A busy device is not a lost line: failure stays empty, address 1 goes into unverified, and
    // the walk carries on to address 15, which gives the second row.
    EXPECT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.unverified, std::vector<int>{1});
    ASSERT_EQ(m_report.rows.size(), 2u);
    ExpectRowsMatchTheirDevices(m_report.rows);
    EXPECT_EQ(ModemScanMessage(result),
              "1 device answered but could not be read reliably and is not listed (polling "
              "address 1). Scan again to list it.");
}

TEST_F(ModemScanTest, OnANoisyLineOnlyVerifiedDevicesAreListed) {
    ASSERT_TRUE(m_line.Opened());
    // Seven replies in ten are lost.
    m_line.Line().SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.7);
    // Each address is listed twice, so a device missed the first time gets a second chance.
    // PollHartAddresses walks the list as given and does not drop repeats.
    const std::vector<int> addresses = {0, 1, 15, 0, 1, 15};
    const ModemScanResult result = PollHartAddresses(m_line.Server(), addresses, m_bound, m_report);
    EXPECT_TRUE(result.failure.empty()) << result.failure;
    ExpectRowsMatchTheirDevices(m_report.rows);
    // Which replies get lost is left to chance, so the test checks what must hold in any case: a
    // polled address gives at most one row or one unverified entry, never both, so the sum cannot
    // pass 6.
    EXPECT_LE(m_report.rows.size() + result.unverified.size(), addresses.size());
}

TEST_F(ModemScanTest, ALineThatVanishesEndsTheScanWithWhereAndWhat) {
    ASSERT_TRUE(m_line.Opened());
    // Cuts the line as soon as the row of address 0 is in, so the loss is met at address 1.
    m_report.afterRow = [this] { m_line.Vanish(); };
    const ModemScanResult result =
        PollHartAddresses(m_line.Server(), {0, 1, 15}, m_bound, m_report,
                          [] { return SerialPortGone(SimulatedLine::kPort); });
    ASSERT_EQ(m_report.rows.size(), 1u);
    EXPECT_EQ(m_report.rows[0].tag, "PALLAS-1");
    // Address 15 is never polled: the walk ends where the line was lost.
    EXPECT_EQ(m_report.texts.size(), 2u);
    // The failure text is checked in pieces, because what stands in the brackets after COM7 and
    // the reason after "is gone" are not pinned here.
    EXPECT_NE(result.failure.find("The scan stopped at polling address 1: COM7 ("),
              std::string::npos)
        << result.failure;
    EXPECT_NE(result.failure.find(") is gone: "), std::string::npos) << result.failure;
    EXPECT_NE(ModemScanMessage(result).find("The device list is incomplete."), std::string::npos);
}

// With the line gone from the start, address 0 must end the walk. This is the difference from a
// silent address, which is skipped: the check of the port passed as the last argument tells a lost
// line from a device that does not answer.
TEST_F(ModemScanTest, ALineGoneBeforeTheScanStopsAtTheFirstAddress) {
    ASSERT_TRUE(m_line.Opened());
    m_line.Vanish();
    const ModemScanResult result =
        PollHartAddresses(m_line.Server(), {0, 1}, m_bound, m_report,
                          [] { return SerialPortGone(SimulatedLine::kPort); });
    EXPECT_TRUE(m_report.rows.empty());
    EXPECT_FALSE(result.found);
    EXPECT_NE(result.failure.find("The scan stopped at polling address 0: COM7"), std::string::npos)
        << result.failure;
}

}  // namespace
}  // namespace kv::launcher
