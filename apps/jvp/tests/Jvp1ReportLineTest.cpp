// Orlent JVP's ReadReportData through the real HART I/O server on the simulated JVP (fast
// clock), on the frame log: the commands in their order with the conversions after them, and the
// same order when a reply is lost, late, busy, from the wrong address, or the line is gone (no
// reply is judged, nothing ends the reads early). Offline nothing is sent.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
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

// The line is gone: every command is still tried, and the values read before stay.
TEST_F(Jvp1ReportLineEndsTest, AGoneLineLeavesTheValuesHeld) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        SetBoundValue("Friction", 4.25F);
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        // Nothing can answer any more: the server's waits run on a faster clock.
        m_clock.SetFactor(200.0);
        ReadReportData();
        EXPECT_EQ(Commands(), kReads);
        EXPECT_EQ(BoundValue<float>("Friction"), 4.25F);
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
