// The diagnostic data collection through the real HART I/O server on the simulated JVP II XR:
// a step test's recording read through 193 blocks (older firmware) or the diagnostic buffer
// (above 30105) into the step response, and the reads on a noisy line (replies lost, busy, from
// the wrong address, a line that vanishes).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "setup/DiagCollection.h"

namespace kv::jvp2xr::test {
namespace {

using kv::appkit::DiagCollector;
using kv::appkit::DiagCurveSet;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kCmdRunDiag = 190;
constexpr std::uint8_t kStepTest = 3;
constexpr int kStepSeconds = 2;

class Jvp2xrDiagCollectionSimTest : public Jvp2xrMonitorLine {
protected:
    // The Monitor's start on the device, then `body` with a collector as the runner makes it.
    void WithCollector(const std::function<void(DiagCollector&)>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            kv::appkit::CollectionSettings settings;
            settings.firmware = Jvp2xr().firmwareNumber;
            settings.startupRetryCount = Jvp2xr().retryCount;
            settings.message = [this](const std::string& text) { messages.push_back(text); };
            DiagCollector collector(kv::appkit::RequireServer(), Jvp2xr().parameters, settings);
            ClearWire();
            body(collector);
        });
    }

    // A step test from 40 % to 50 % as the runner starts it, and its recording time on the
    // fast clock.
    void RunStep(DiagCollector& collector) {
        if (Jvp2xr().firmwareNumber >= kv::appkit::kBufferFirmware) {
            collector.ResetDiagBuffer();
        }
        SetBound<float>("StartPos", 40.0F);
        SetBound<float>("EndPos", 50.0F);
        SetBound<std::uint8_t>("Speed", kStepSeconds);
        SetBound<std::uint16_t>("Param", 0);
        SetBound<std::uint8_t>("DiagTest", kStepTest);
        SetBound<float>("Param3", 0.0F);
        CmdCtrlBlock block(1, 1);
        kv::appkit::SendTableCommand(kCmdRunDiag, block);
        ASSERT_EQ(block.m_Status, 1);
        kv::platform::Sleep(std::chrono::seconds(kStepSeconds + 2));
        ClearWire();
    }

    // The step as the device recorded it: 10 samples a second from 0.9 s before the command,
    // 40 % before it, then towards 50 %.
    static void ExpectStep(const DiagCurveSet& curves) {
        ASSERT_EQ(curves.A1.size(), 20U);
        ASSERT_EQ(curves.A2.size(), 20U);
        EXPECT_NEAR(curves.A1.front(), -0.9F, 1e-4);
        EXPECT_NEAR(curves.A1.back(), 1.0F, 1e-4);
        EXPECT_NEAR(curves.A2.front(), 40.0F, 0.05);
        EXPECT_GT(curves.A2.back(), 45.0F);
        EXPECT_LT(curves.A2.back(), 50.5F);
        EXPECT_EQ(curves.A4, (std::vector<float>{40, 40, 50, 50}));
        EXPECT_NEAR(curves.A3.at(3), 1.0F, 1e-4);
    }

    std::vector<int> Reads() {
        std::vector<int> reads;
        for (int command : Commands(false)) {
            if (command == 176 || command == 193) {
                reads.push_back(command);
            }
        }
        return reads;
    }

    std::vector<std::string> messages;
};

struct FirmwareCase {
    const char* name;
    std::array<std::uint8_t, 3> firmware;
    int readCommand;
};

class Jvp2xrStepCollectionTest : public Jvp2xrDiagCollectionSimTest,
                                 public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(Jvp2xrStepCollectionTest, TheStepComesFromItsRecording) {
    kv::hartsim::Jvp2XrOptions options;
    options.firmware = GetParam().firmware;
    StartLine(options);
    WithCollector([&](DiagCollector& collector) {
        RunStep(collector);
        DiagCurveSet curves;
        EXPECT_EQ(collector.CollectStepResponse({40.0, 50.0, kStepSeconds}, curves), 0);
        ExpectStep(curves);
        const std::vector<int> reads = Reads();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.front(), GetParam().readCommand);
        EXPECT_TRUE(messages.empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Firmware, Jvp2xrStepCollectionTest,
                         ::testing::Values(FirmwareCase{"Blocks", {3, 1, 4}, 193},
                                           FirmwareCase{"BufferFirmwareBlocks", {3, 1, 5}, 193},
                                           FirmwareCase{"LateBufferFirmware", {3, 3, 0}, 176}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lost, stray and busy replies within the server's tries (three on the modem) of each buffer
// read.
TEST_F(Jvp2xrDiagCollectionSimTest, ABufferReadSurvivesANoisyLine) {
    StartLine();
    WithCollector([&](DiagCollector& collector) {
        RunStep(collector);
        m_line.ScriptFaults(0, {Fault{FaultKind::NoReply}, Fault{FaultKind::WrongAddress},
                                Fault{FaultKind::None}, Fault{FaultKind::Busy}});
        DiagCurveSet curves;
        EXPECT_EQ(collector.CollectStepResponse({40.0, 50.0, kStepSeconds}, curves), 0);
        ExpectStep(curves);
        EXPECT_TRUE(messages.empty());
    });
}

// A read that the device never answers gives no data and changes nothing; the recording stays
// in the buffer and a second collection gets it whole.
TEST_F(Jvp2xrDiagCollectionSimTest, ALostBufferReadLosesNothingOfTheRecording) {
    StartLine();
    WithCollector([&](DiagCollector& collector) {
        RunStep(collector);
        m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::NoReply}));
        DiagCurveSet curves;
        EXPECT_EQ(collector.CollectStepResponse({40.0, 50.0, kStepSeconds}, curves), 1);
        EXPECT_EQ(curves, DiagCurveSet{});
        EXPECT_EQ(messages, std::vector<std::string>{"No data found!"});
        EXPECT_EQ(collector.CollectStepResponse({40.0, 50.0, kStepSeconds}, curves), 0);
        ExpectStep(curves);
    });
}

// Through 193 a busy device runs nothing, so its block comes on the server's next try.
TEST_F(Jvp2xrDiagCollectionSimTest, ABusyBlockReadIsTriedAgain) {
    kv::hartsim::Jvp2XrOptions options;
    options.firmware = {3, 1, 4};
    StartLine(options);
    WithCollector([&](DiagCollector& collector) {
        RunStep(collector);
        m_line.ScriptFaults(0, {Fault{FaultKind::Busy}, Fault{FaultKind::NoReply}});
        DiagCurveSet curves;
        EXPECT_EQ(collector.CollectStepResponse({40.0, 50.0, kStepSeconds}, curves), 0);
        ExpectStep(curves);
    });
}

// A line that vanished: every read goes unanswered, the collection ends with "No data found!".
TEST_F(Jvp2xrDiagCollectionSimTest, AVanishedLineEndsTheCollection) {
    StartLine();
    WithCollector([&](DiagCollector& collector) {
        RunStep(collector);
        LoseLine();
        DiagCurveSet curves;
        EXPECT_EQ(collector.CollectStepResponse({40.0, 50.0, kStepSeconds}, curves), 1);
        EXPECT_EQ(curves, DiagCurveSet{});
        EXPECT_EQ(messages, std::vector<std::string>{"No data found!"});
    });
}

}  // namespace
}  // namespace kv::jvp2xr::test
