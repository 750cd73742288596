// Orlent JVP's ReadReportData through the real HART I/O server on the simulated JVP (fast
// clock), on the frame log: the commands in their order with the conversions after them, and the
// same order when a reply is lost, late, busy, from the wrong address, or the device falls silent
// (no single reply is judged). A device that stops answering, or a line that vanishes under the
// reads, ends them with the values held and a failure thrown, so the device data file's save
// writes nothing. The identity read keeps the address the device was reached at. Offline nothing
// is sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Jvp1LineFixture.h"
#include "datafile/Jvp1DataFile.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/KvComError.h"
#include "report/Jvp1Report.h"
#include "startup/Jvp1Globals.h"
#include "ui/ExceptionBoundary.h"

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

// The device falls silent: once as many commands in a row as the Monitor takes for a lost device
// went unanswered, the reads end and throw, and the values stay as they were.
TEST_F(Jvp1ReportLineEndsTest, ASilentDeviceEndsTheReadsAndIsThrown) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        SetBoundValue("Friction", 4.25F);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        // Nothing answers any more: the server's waits run on a faster clock, still slow enough
        // for each request to reach the device whole on a loaded machine.
        m_clock.SetFactor(20.0);
        EXPECT_THROW(ReadReportData(), KvComError);
        // The modem's limit: three unanswered reads are borne, the fourth ends the reads. The
        // last command's tries may reach the device only after the reads gave up on it.
        EXPECT_TRUE(AwaitWire([this] { return Commands().size() >= 4; }));
        EXPECT_EQ(Commands(), std::vector<int>(kReads.begin(), kReads.begin() + 4));
        EXPECT_EQ(BoundValue<float>("Friction"), 4.25F);
    });
    EXPECT_TRUE(BoxTexts().empty()) << "the caller tells it";
}

// One command left unanswered at the end of the reads is a device that is gone as well.
TEST_F(Jvp1ReportLineEndsTest, AnUnansweredLastReadIsThrown) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        m_line.ScriptFaults(0, OnRequest(kReads.size() - 1, Fault{FaultKind::NoReply}));
        EXPECT_THROW(ReadReportData(), KvComError);
        EXPECT_TRUE(AwaitWire([this] { return Commands().size() >= kReads.size(); }));
        EXPECT_EQ(Commands(), kReads);
    });
}

// The simulator stops (its pseudo-terminal closes) while the device is silent on request 9
// (139), as the device data file's save reads: nothing after the stop reaches a device, the
// reads end with the device lost, and the save writes no file of the values held from before;
// the Monitor's command tells it once. The values read before the stop are the device's, those
// after keep what they held.
TEST_F(Jvp1ReportLineEndsTest, AVanishedLineEndsTheReadsAndTheSaveWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        std::memcpy(BoundBytes("Tag"), "HELD    ", 8);  // read by 13, before the stop
        SetBoundValue("Friction", 4.25F);               // read by 221, after the stop
        // Silent from the request on, so that the line is stopped while the server waits for
        // that request's answer, whenever the stop comes.
        m_line.ScriptFaults(0,
                            OnRequest(kVanishAt, Fault{FaultKind::NoReply},
                                      kCommandTries * static_cast<int>(kReads.size() - kVanishAt)));
        // The line's thread tells when the device hears that request; another thread stops the
        // line (the line cannot stop itself from its own thread).
        std::mutex mutex;
        std::condition_variable_any heard;
        bool reached = false;
        SetRequestHook([&](std::size_t seen) {
            if (seen == kVanishAt + 1) {
                {
                    const std::lock_guard guard(mutex);
                    reached = true;
                }
                heard.notify_all();
            }
        });
        std::jthread vanish([&](std::stop_token stop) {
            std::unique_lock lock(mutex);
            if (!heard.wait(lock, stop, [&] { return reached; })) {
                return;
            }
            lock.unlock();
            StopLine();
            // No line answers any more: the server's waits run on a faster clock.
            m_clock.SetFactor(200.0);
        });
        const std::filesystem::path file = m_scratch.Root() / "valve.dp1";
        int chosen = 0;
        Jvp1DataFileHooks hooks;
        hooks.readReportData = ReadReportData;
        hooks.chooser = [&](const kv::appkit::FileChoice&) {
            ++chosen;
            return std::optional(file.string());
        };
        m_notifier.QueueAnswer(IDOK);  // the failure

        const bool saved =
            kv::ui::RunGuarded("Monitor command", [&] { (void)SaveDeviceDataFile(hooks); });

        vanish.request_stop();
        vanish.join();
        SetRequestHook(nullptr);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(chosen, 0) << "no file is asked for after the reads broke off";
        EXPECT_EQ(Commands(), std::vector<int>(kReads.begin(), kReads.begin() + kVanishAt + 1))
            << "nothing after the stop reached a device";
        EXPECT_EQ(Jvp1().parameters.TrimmedText("Tag"), "JVP") << "the device's tag";
        EXPECT_EQ(BoundValue<float>("Friction"), 4.25F);
    });
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1U) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("stopped answering at command 139"), std::string::npos) << boxes[0];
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
