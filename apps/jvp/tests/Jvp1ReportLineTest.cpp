// Orlent JVP's ReadReportData through the real HART I/O server on the simulated JVP (fast
// clock), on the frame log: the commands in their order with the conversions after them, and the
// same order when a reply is lost, late, busy, from the wrong address, or the device falls silent
// (no reply is judged, nothing ends the reads early). A line that vanishes under the reads is
// no failed server call either: the rest of the commands find no line and the values stay. The
// identity read keeps the address the device was reached at. Offline nothing is sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Jvp1LineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "report/Jvp1Report.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_report_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using std::chrono::milliseconds;

// The tries of a waited command on the simulated line.
constexpr int kCommandTries = 3;
// The request during which the line vanishes (139).
constexpr std::size_t kVanishAt = 9;

const std::vector<int> kReads = {0,   2,   3,   12,  13,  16,  136, 249, 137, 139, 210, 211, 212,
                                 213, 216, 217, 191, 192, 193, 194, 221, 214, 218, 219, 220, 141};

// `fault` on every try of request number `request` (0: the identity).
std::vector<Fault> OnRequest(std::size_t request, Fault fault, int tries = kCommandTries) {
    std::vector<Fault> faults(request, Fault{});
    faults.insert(faults.end(), static_cast<std::size_t>(tries), fault);
    return faults;
}

struct ReadCase {
    const char* name;
    std::vector<Fault> faults = {};
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

const ReadCase kReadCases[] = {
    {.name = "AllAnswered"},
    // The server sends a lost request again.
    {.name = "OneReplyLost", .faults = OnRequest(5, Fault{FaultKind::NoReply}, 1)},
    {.name = "ConfigurationAnsweredLate",
     .faults = OnRequest(10, Fault{.kind = FaultKind::Delayed, .delay = milliseconds{1}}, 1)},
    // Not answered at all: the reads go on with the next command.
    {.name = "StatusBusy", .faults = OnRequest(8, Fault{FaultKind::Busy})},
    {.name = "SignatureFromTheWrongAddress",
     .faults = OnRequest(17, Fault{FaultKind::WrongAddress})},
    {.name = "TuningRefused", .faults = OnRequest(14, Fault{FaultKind::ResponseCode, 7}, 1)},
};

class Jvp1ReportLineTest : public test::Jvp1LineWith<ReadCase> {};

TEST_P(Jvp1ReportLineTest, ReadsEveryValueInItsOrder) {
    const ReadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine());
    Device([](kv::hartsim::JvpModel& model) {
        model.Table().SetNumber("PositionTime1", 250);
        model.Table().SetNumber("ResponseOpen", 35);
    });
    RunProgram([&] {
        Jvp1().launch.pollingAddress = 9;
        m_line.ScriptFaults(0, c.faults);

        ReadReportData();

        EXPECT_EQ(Commands(), kReads);
        // Each fault made the server send its request again.
        EXPECT_EQ(Commands(false).size() > kReads.size(), !c.faults.empty());
        // The replies reached the variables and the conversions ran after the reads.
        EXPECT_EQ(BoundValue<std::uint8_t>("DeviceType"), 200);
        EXPECT_EQ(Jvp1().derived.g_PositionTime1Sec, 2.5F);
        EXPECT_FLOAT_EQ(Jvp1().derived.g_ResponseOpenSec, 3.5F);
        // The program's polling address is the device's.
        EXPECT_EQ(Jvp1().launch.pollingAddress, BoundValue<std::uint8_t>("PollingAddress"));
    });
    EXPECT_TRUE(BoxTexts().empty()) << "the reads show no box";
}

INSTANTIATE_TEST_SUITE_P(Reads, Jvp1ReportLineTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Jvp1ReportLineEndsTest = test::Jvp1LineOn<>;

// The device falls silent: every command is still tried, and the values read before stay.
TEST_F(Jvp1ReportLineEndsTest, ASilentDeviceLeavesTheValuesHeld) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        SetBoundValue("Friction", 4.25F);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        // Nothing answers any more: the server's waits run on a faster clock, still slow enough
        // for each request to reach the device whole on a loaded machine.
        m_clock.SetFactor(20.0);
        ReadReportData();
        // The last command's tries may reach the device only after the reads gave up on it.
        EXPECT_TRUE(AwaitWire([this] { return Commands().size() >= kReads.size(); }));
        EXPECT_EQ(Commands(), kReads);
        EXPECT_EQ(BoundValue<float>("Friction"), 4.25F);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

// The simulator stops (its pseudo-terminal closes) while the device is silent on request 9
// (139): the server reports no failure for a line it cannot reach, so the reads run to their end
// without an error and without a box; nothing after the stop reaches a device, the values read
// before it are the device's and those after keep what they held.
TEST_F(Jvp1ReportLineEndsTest, AVanishedLineEndsNoReadEarlyAndLeavesTheValuesHeld) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        std::memcpy(BoundBytes("Tag"), "HELD    ", 8);  // read by 13, before the stop
        SetBoundValue("Friction", 4.25F);               // read by 221, after the stop
        // Silent from the request on, so that the line is stopped while the server waits for
        // that request's answer, whenever the stop comes.
        m_line.ScriptFaults(0,
                            OnRequest(kVanishAt, Fault{FaultKind::NoReply},
                                      kCommandTries * static_cast<int>(kReads.size() - kVanishAt)));
        std::jthread vanish([this](std::stop_token stop) {
            while (!stop.stop_requested() && Commands().size() <= kVanishAt) {
                std::this_thread::yield();
            }
            StopLine();
            // No line answers any more: the server's waits run on a faster clock.
            m_clock.SetFactor(200.0);
        });

        EXPECT_NO_THROW(ReadReportData());

        vanish.request_stop();
        vanish.join();
        const std::vector<int> seen = Commands();
        ASSERT_GT(seen.size(), kVanishAt);
        EXPECT_LT(seen.size(), kReads.size()) << "commands after the stop reached no device";
        EXPECT_EQ(seen, std::vector<int>(kReads.begin(), kReads.begin() + seen.size()));
        EXPECT_EQ(Jvp1().parameters.TrimmedText("Tag"), "JVP") << "the device's tag";
        EXPECT_EQ(BoundValue<float>("Friction"), 4.25F);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

// A polling address stored by the Configure page but not written (the device refused the
// write) is not where the device listens. The server sends the identity read to the address the
// program connected at, whatever the bound variable holds, so the answer is the positioner's and
// not that of another device on the same loop at the stored address.
TEST_F(Jvp1ReportLineEndsTest, AStoredPollingAddressDoesNotReaddressTheIdentityRead) {
    constexpr std::uint8_t kStored = 5;
    constexpr std::uint8_t kPollingBits = 0x3F;
    kv::hartsim::DeviceState other;  // a transmitter of another maker on the same loop
    other.pollingAddress = kStored;
    other.deviceId = 0x4242;
    ASSERT_NO_FATAL_FAILURE(StartLine({}, {other}));
    RunProgram([&] {
        SetBoundValue("PollingAddress", kStored);

        ReadReportData();

        const std::vector<kv::hartsim::FrameLogEntry> frames = RecordedRequests();
        ASSERT_FALSE(frames.empty());
        const std::vector<std::uint8_t>& identity = frames.front().bytes;
        ASSERT_TRUE(kv::pallas::test::DecodeRequest(identity).shortFrame);
        const auto delimiter = std::find_if(identity.begin(), identity.end(),
                                            [](std::uint8_t byte) { return byte != 0xFF; });
        ASSERT_GE(std::distance(delimiter, identity.end()), 2);
        EXPECT_EQ(*(delimiter + 1) & kPollingBits, 0) << "the positioner's polling address";
        EXPECT_EQ(Commands(), kReads);
        EXPECT_EQ(BoundValue<std::uint8_t>("DeviceType"), 200);
        EXPECT_NE(BoundValue<std::uint32_t>("DeviceID"), other.deviceId);
    });
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Jvp1ReportLineEndsTest, OfflineNothingIsSent) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        Jvp1().frameworkGlobals.Offline = 1;
        ReadReportData();
        Jvp1().frameworkGlobals.Offline = 0;
        EXPECT_TRUE(Commands().empty());
    });
}

}  // namespace
}  // namespace kv::jvp::jvp1_report_line_test
