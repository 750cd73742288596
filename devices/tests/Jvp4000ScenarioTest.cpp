// Short scenarios of the positioner's program against the simulated JVp4000, through Kv65cc,
// the device object and the real server, on the fast clock: mode changes, the bumpless
// transfer, find stops, auto tune with its recorded step, signatures, faults, the polling
// address, write protection and a line that loses and refuses replies. The simulated valve lives
// on a fake clock of its own that only the polls move: it stands still between two readings
// however slowly the machine runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Jvp4000Model.h"
#include "MapRoundTrip.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::devframework::test {
namespace jvp4000_scenario_test {

using kv::hartsim::Jvp4000Options;
using namespace std::chrono_literals;

constexpr std::uint8_t kHardwareByte = 3;
constexpr int kMostPolls = 60;
constexpr auto kPollPause = 250ms;  // of the device's time, between two polls

class Jvp4000ScenarioTest : public SimulatedLineTest {
protected:
    // Starts the line with a JVp4000 of these options and loads its map (call under
    // ASSERT_NO_FATAL_FAILURE).
    void Start(Jvp4000Options options, std::uint8_t softwareRevision = 5, bool protect = false) {
        kv::hartsim::DeviceState state = kv::hartsim::Jvp4000DeviceState(0, kHardwareByte);
        state.softwareRevision = softwareRevision;
        state.writeProtected = protect;
        m_line.AddDevice(state);
        if (options.procedureTime == Jvp4000Options{}.procedureTime) {
            options.procedureTime = 3s;
        }
        m_model = kv::hartsim::Jvp4000Model::Install(m_line, 0, std::move(options));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_NO_FATAL_FAILURE(
            ConnectWithMap(*m_server, m_device, KV_DEVICES_FOLDER, 101, 204,
                           m_notifier.Boxes()));
    }

    // Sends a command with the values given and returns its response code (-1: no reply).
    int Send(int cmd, int sub = -1, std::vector<std::pair<const char*, const char*>> set = {}) {
        for (const auto& [name, value] : set) {
            SetMapValue(*m_device, name, value);
        }
        CmdCtrlBlock block(false, 1, 0);
        m_device->SendHartCmd(cmd, &block, sub);
        return block.m_Status == 1 ? StatusByte("HartCmdStatus") : -1;
    }
    int SendCanned(const char* name) {
        CmdCtrlBlock block(false, 1, 0);
        m_device->SendCannedCmd(name, &block);
        return block.m_Status == 1 ? StatusByte("HartCmdStatus") : -1;
    }
    double Num(const std::string& name) { return std::stod(MapValueText(*m_device, name)); }
    // The framework's status variables print in hex: take their bytes.
    int StatusByte(const char* name) {
        return m_device->GetCurrentVariableMap()->FindVariableByName(name, true)->Value(
            std::uint8_t{});
    }
    int DeviceStatus() { return StatusByte("DeviceStatus"); }
    // The word array the program assembles from 193 until an empty block.
    std::vector<std::int16_t> ReadRecord() {
        std::vector<std::int16_t> words;
        for (int block = 0; block < kMostPolls; ++block) {
            EXPECT_EQ(Send(193), 0);
            const int n = static_cast<int>(Num("Number Of Samples"));
            if (n == 0) {
                break;
            }
            for (int i = 0; i < n; ++i) {
                words.push_back(
                    static_cast<std::int16_t>(Num("Diagnostic Data#" + std::to_string(i))));
            }
        }
        return words;
    }

    // Reads `cmd` until `done` holds; false when it never does.
    bool PollUntil(int cmd, int sub, const std::function<bool()>& done) {
        for (int i = 0; i < kMostPolls; ++i) {
            if (Send(cmd, sub) == 0 && done()) {
                return true;
            }
            m_deviceTime.Advance(kPollPause);
        }
        return false;
    }
    bool WaitIdle() {
        return PollUntil(251, -1, [this] { return Num("Busy Flag") == 0.0; });
    }
    void ToSetup() {
        ASSERT_EQ(Send(135, -1, {{"Device Mode", "0"}}), 0);
        ASSERT_EQ(Send(249), 0);
        ASSERT_EQ(Num("Device Mode"), 0.0);
    }
    int ResultBits() {
        EXPECT_EQ(Send(136), 0);
        return static_cast<int>(Num("CurrentStatus#1"));
    }

    // Before the model, which takes its start from it.
    kv::platform::FakeTimeSource m_deviceTime;
    kv::hartsim::ScopedDeviceClock m_deviceClock{m_deviceTime};
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_model;
    CHartDevice* m_device = nullptr;
};

TEST_F(Jvp4000ScenarioTest, ChangeToNormalRunsTheBumplessTransferThenShowsNormal) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_EQ(Send(155, -1, {{"Setpoint Type", "1"}, {"Setpoint Value", "20"}}), 0);
    ASSERT_TRUE(PollUntil(1, -1, [this] { return Num("Position") < 20.5; }));
    // 5 s per 100 %: the 30 % to the input's 50 % take about 1.5 s of the device's time, which
    // stands still until the polls below move it.
    ASSERT_EQ(Send(171, 177,
                   {{"Bumpless Required", "1"}, {"Bumpless Speed", "5"},
                    {"Position Rate Limits Enabled Lower", "0"},
                    {"Position Rate Limits Enabled Upper", "0"}, {"Position Rate Limits", "100"}}),
              0);
    ASSERT_EQ(Send(135, -1, {{"Device Mode", "3"}}), 0);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(Num("Busy Flag"), 1.0);
    ASSERT_EQ(Send(249), 0);
    EXPECT_EQ(Num("Device Mode"), 1.0);  // not Normal while the valve travels
    ASSERT_EQ(Send(1), 0);
    const double first = Num("Position");
    ASSERT_TRUE(PollUntil(249, -1, [this] { return Num("Device Mode") == 3.0; }));
    ASSERT_EQ(Send(1), 0);
    EXPECT_GT(Num("Position"), first);
    EXPECT_NEAR(Num("Position"), 50.0, 0.5);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(Num("Busy Flag"), 0.0);
    ASSERT_EQ(Send(154), 0);
    EXPECT_EQ(Num("Control Algorithm Mode"), 0.0);
}

TEST_F(Jvp4000ScenarioTest, StopProcessCancelsTheTransferInTheOldMode) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_EQ(Send(155, -1, {{"Setpoint Type", "2"}, {"Setpoint Value", "0"}}), 0);
    ASSERT_TRUE(PollUntil(1, -1, [this] { return Num("Position") < 0.5; }));
    ASSERT_EQ(Send(171, 177,
                   {{"Bumpless Required", "1"}, {"Bumpless Speed", "200"},
                    {"Position Rate Limits Enabled Lower", "0"},
                    {"Position Rate Limits Enabled Upper", "0"}, {"Position Rate Limits", "100"}}),
              0);
    ASSERT_EQ(Send(135, -1, {{"Device Mode", "3"}}), 0);
    ASSERT_EQ(Send(253), 0);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(Num("Busy Flag"), 0.0);
    ASSERT_EQ(Send(249), 0);
    EXPECT_EQ(Num("Device Mode"), 1.0);
}

TEST_F(Jvp4000ScenarioTest, SetupAndManualAreConfirmedByTheModeRead) {
    // The device answers the old mode to the first two 249 it hears after a change. A reply that
    // comes late on a loaded machine is asked again, and that second 249 counts too: each
    // exchange must show an answer the device gave to one of the 249 it heard in that exchange
    // (only one, on a quiet line).
    std::atomic<int> heard{0};
    m_line.SetLogSink([&heard](const kv::hartsim::FrameLogEntry& entry) {
        if (entry.direction == kv::hartsim::Direction::Received &&
            entry.note.find(" cmd=249 ") != std::string::npos) {
            ++heard;
        }
    });
    Jvp4000Options options;
    options.modeDelayReads = 2;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Send(135, -1, {{"Device Mode", mode}}), 0);
        const int before = heard.load();
        const double old = mode[0] == '0' ? 1.0 : 0.0;
        const double now = std::stod(mode);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const int first = heard.load() - before + 1;
            ASSERT_EQ(Send(249), 0);
            const int last = heard.load() - before;
            ASSERT_GE(last, first);
            std::vector<double> given;
            for (int n = first; n <= last; ++n) {
                given.push_back(n <= 2 ? old : now);
            }
            EXPECT_NE(std::find(given.begin(), given.end(), Num("Device Mode")), given.end())
                << "249 number " << first << " to " << last << " after the change";
        }
    }
}

TEST_F(Jvp4000ScenarioTest, RefusedModeChangesKeepTheMode) {
    Jvp4000Options options;
    options.refuseModeChange = true;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    EXPECT_EQ(Send(135, -1, {{"Device Mode", "0"}}), 16);
    EXPECT_EQ(Send(135, -1, {{"Device Mode", "2"}}), 2);  // no such mode
    ASSERT_EQ(Send(249), 0);
    EXPECT_EQ(Num("Device Mode"), 1.0);
}

TEST_F(Jvp4000ScenarioTest, FindStopsNeedsSetupRunsBusyAndSetsNewStops) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    EXPECT_EQ(Send(180), 16);
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(167, 0, {{"adj_OpenStopAdj", "80"}}), 0);
    ASSERT_EQ(Send(180), 0);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(Num("Busy Flag"), 1.0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Send(141), 0);
    EXPECT_EQ(Num("Lower Position Stop"), 2100.0);
    EXPECT_EQ(Num("Upper Position Stop"), 29900.0);
    ASSERT_EQ(Send(169, 0), 0);
    EXPECT_EQ(Num("adj_OpenStopAdj"), 100.0);
    EXPECT_EQ(ResultBits() & 0x02, 0);
}

TEST_F(Jvp4000ScenarioTest, WritesWaitForTheProcedureOrItsStop) {
    Jvp4000Options options;
    options.procedureTime = std::chrono::hours{1};
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(180), 0);
    EXPECT_EQ(Send(180), 0);  // a repeated start (a lost reply) is answered again
    EXPECT_EQ(Send(189, -1,
                   {{"Default Supply Pressure", "42"}, {"Tune Aggressiveness", "0"},
                    {"Tune Flags", "0"}}),
              32);
    EXPECT_EQ(Send(155, -1, {{"Setpoint Type", "1"}, {"Setpoint Value", "30"}}), 32);
    EXPECT_EQ(Send(154), 0);  // reads go on
    ASSERT_EQ(Send(253), 0);
    EXPECT_EQ(Send(155, -1, {{"Setpoint Type", "1"}, {"Setpoint Value", "30"}}), 0);
    // Stopped, not finished: the stops stay.
    ASSERT_EQ(Send(141), 0);
    EXPECT_EQ(Num("Lower Position Stop"), 2000.0);
}

TEST_F(Jvp4000ScenarioTest, FailedFindStopsSetsItsFaultAndKeepsTheStops) {
    Jvp4000Options options;
    options.findStops = Jvp4000Options::Outcome::Fail;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(180), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ResultBits() & 0x02, 0x02);
    EXPECT_EQ(static_cast<int>(Num("HistoryStatus#1")) & 0x02, 0x02);
    ASSERT_EQ(Send(141), 0);
    EXPECT_EQ(Num("Lower Position Stop"), 2000.0);
}

TEST_F(Jvp4000ScenarioTest, AutoTuneStoresNewValuesAndRecordsTheStep) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(155, -1, {{"Setpoint Type", "1"}, {"Setpoint Value", "50"}}), 0);
    ASSERT_EQ(Send(189, -1,
                   {{"Default Supply Pressure", "42"}, {"Tune Aggressiveness", "1"},
                    {"Tune Flags", "0"}}),
              0);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(Num("Busy Flag"), 1.0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ResultBits() & 0x04, 0);
    ASSERT_EQ(Send(216), 0);
    EXPECT_EQ(Num("PIDData P"), 120.0);
    EXPECT_EQ(Num("PIDData BETA"), -3.0);
    ASSERT_EQ(SendCanned("Read PID Slot 0"), 0);
    EXPECT_EQ(Num("PIDData P_0"), 120.0);
    EXPECT_EQ(Num("PIDData NOLIN1_0"), 5.0);
    const std::vector<std::int16_t> words = ReadRecord();
    ASSERT_GT(words.size(), 4u);
    const auto r0 = static_cast<std::uint16_t>(words[0]);
    const auto r1 = static_cast<std::uint16_t>(words[1]);
    const std::size_t count = static_cast<std::uint16_t>(words[3]);
    EXPECT_EQ(words.size(), count + 4);
    EXPECT_GT(r1, r0);
    // The step from 40 % to 45 %: the samples start at r0, end near r1, and the rise moves
    // more than 80 counts between samples several times.
    EXPECT_EQ(words[4], static_cast<std::int16_t>(r0));
    EXPECT_NEAR(words.back(), r1, 2);
    int big = 0;
    for (std::size_t i = 5; i < words.size(); ++i) {
        big += words[i] - words[i - 1] > 80 ? 1 : 0;
    }
    EXPECT_GE(big, 3);
    const double period = static_cast<double>(static_cast<std::uint16_t>(words[2])) / count;
    EXPECT_NEAR(period * count, 6.0, 1e-9);  // seconds, as the program takes them
    // The read starts over after the empty block.
    EXPECT_EQ(Send(193), 0);
    EXPECT_GT(Num("Number Of Samples"), 0.0);
}

struct TuneFailure {
    const char* name;
    Jvp4000Options::Outcome outcome;
    std::uint8_t code;
    int bit;
    double beta;
};

class Jvp4000TuneFailureTest : public Jvp4000ScenarioTest,
                               public ::testing::WithParamInterface<TuneFailure> {};

TEST_P(Jvp4000TuneFailureTest, ShowsAsTheBitOrTheCode) {
    const TuneFailure& c = GetParam();
    Jvp4000Options options;
    options.autoTune = c.outcome;
    options.autoTuneCode = c.code;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(189, -1,
                   {{"Default Supply Pressure", "42"}, {"Tune Aggressiveness", "0"},
                    {"Tune Flags", "0"}}),
              0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ResultBits() & 0x04, c.bit);
    ASSERT_EQ(Send(216), 0);
    EXPECT_EQ(Num("PIDData BETA"), c.beta);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Jvp4000TuneFailureTest,
    ::testing::Values(TuneFailure{"fails", Jvp4000Options::Outcome::Fail, 0, 0x04, -2.0},
                      TuneFailure{"code_55", Jvp4000Options::Outcome::Good, 55, 0, 55.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp4000ScenarioTest, ASignatureForEachCurveSelect) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(190, -1, {{"Speed Level", "12"}, {"Param3", "0"}}), 0);
    ASSERT_EQ(Send(251), 0);
    EXPECT_EQ(Num("Busy Flag"), 1.0);  // at once
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ResultBits() & 0x08, 0);
    ASSERT_EQ(Send(184, -1, {{"Curve Select", "2"}}), 0);
    struct Want {
        const char* curve;
        double first;
        double lower;
        double speed;
    };
    for (const Want& w : {Want{"0", 12.0, 3012.0, 12.0}, Want{"1", 2.0, 3010.0, 8.0},
                          Want{"2", 12.0, 3012.0, 12.0}}) {
        SCOPED_TRACE(w.curve);
        ASSERT_EQ(Send(191), 0);
        ASSERT_EQ(Send(192, -1, {{"Curve Select", w.curve}}), 0);
        EXPECT_EQ(Num("Signature Data#0"), w.first);
        EXPECT_EQ(Num("Scaled Lower Spring Range"), w.lower);
        EXPECT_EQ(Num("Speed Level"), w.speed);
    }
    EXPECT_EQ(Send(192, -1, {{"Curve Select", "3"}}), 2);
    EXPECT_EQ(Send(190, -1, {{"Speed Level", "41"}, {"Param3", "0"}}), 3);
}

TEST_F(Jvp4000ScenarioTest, AFailedSignatureSetsItsBit) {
    Jvp4000Options options;
    options.signature = Jvp4000Options::Outcome::Fail;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_NO_FATAL_FAILURE(ToSetup());
    ASSERT_EQ(Send(190, -1, {{"Speed Level", "8"}, {"Param3", "0"}}), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ResultBits() & 0x08, 0x08);
}

TEST_F(Jvp4000ScenarioTest, FaultsAreReadAndClearedCurrentThenAll) {
    Jvp4000Options options;
    options.faults = {2, 33};
    ASSERT_NO_FATAL_FAILURE(Start(options));
    // Power-up: more status available until command 48 is read.
    ASSERT_EQ(Send(249), 0);
    EXPECT_NE(DeviceStatus() & 0x10, 0);
    ASSERT_EQ(Send(48), 0);
    EXPECT_EQ(Num("DeviceSpecificStatus#0"), 0x05);
    ASSERT_EQ(Send(136), 0);
    EXPECT_EQ(DeviceStatus() & 0x10, 0);
    EXPECT_EQ(Num("CurrentStatus#0"), 0x05);  // reset and actuator error
    EXPECT_EQ(Num("CurrentStatus#4"), 0x02);  // position sensor fault
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_model->RaiseFault(47); });
    ASSERT_EQ(Send(136), 0);
    EXPECT_NE(DeviceStatus() & 0x10, 0);  // the status changed since 48 was read
    EXPECT_EQ(Num("CurrentStatus#5"), 0x80);
    ASSERT_EQ(Send(138, -1, {{"Fault Flag", "0"}}), 0);
    ASSERT_EQ(Send(136), 0);
    EXPECT_EQ(Num("CurrentStatus#0"), 0.0);
    EXPECT_EQ(Num("CurrentStatus#5"), 0.0);
    EXPECT_EQ(Num("HistoryStatus#0"), 0x05);
    EXPECT_EQ(Num("HistoryStatus#5"), 0x80);
    ASSERT_EQ(Send(138, -1, {{"Fault Flag", "1"}}), 0);
    ASSERT_EQ(Send(136), 0);
    EXPECT_EQ(Num("HistoryStatus#0"), 0.0);
    EXPECT_EQ(Send(138, -1, {{"Fault Flag", "2"}}), 2);
}

TEST_F(Jvp4000ScenarioTest, ResetGivesColdStartAndTheResetFault) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_EQ(Send(138, -1, {{"Fault Flag", "1"}}), 0);
    ASSERT_EQ(Send(42), 0);
    EXPECT_EQ(DeviceStatus() & 0x20, 0);  // the reset follows the reply
    ASSERT_EQ(Send(136), 0);
    EXPECT_NE(DeviceStatus() & 0x20, 0);  // cold start, once
    EXPECT_EQ(Num("CurrentStatus#0"), 1.0);
    ASSERT_EQ(Send(136), 0);
    EXPECT_EQ(DeviceStatus() & 0x20, 0);
    ASSERT_EQ(Send(249), 0);
    EXPECT_EQ(Num("Device Mode"), 1.0);
}

TEST_F(Jvp4000ScenarioTest, SubmodeFailureIsAMalfunction) {
    Jvp4000Options options;
    options.submode = 0x0A | 0x80;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_EQ(Send(249), 0);
    EXPECT_EQ(Num("Device Submode"), double(0x8A));
    EXPECT_NE(DeviceStatus() & 0x80, 0);
}

TEST_F(Jvp4000ScenarioTest, SixMovesTheDeviceToItsNewAddress) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_EQ(Send(6, -1, {{"PollingAddress", "3"}}), 0);
    std::uint8_t address = 0;
    m_line.EditDevice(0, [&address](kv::hartsim::SimDevice& d) {
        address = d.State().pollingAddress;
    });
    EXPECT_EQ(address, 3);
    // The device object talks by unique address, so the next command still reaches it.
    ASSERT_EQ(Send(13), 0);
    EXPECT_EQ(MapValueText(*m_device, "Tag").substr(0, 7), "JVP4000");
}

TEST_F(Jvp4000ScenarioTest, WriteProtectionShowsIn15AndRefusesWrites) {
    ASSERT_NO_FATAL_FAILURE(Start({}, 5, true));
    ASSERT_EQ(Send(15), 0);
    EXPECT_EQ(Num("Write Protect Code"), 1.0);
    EXPECT_EQ(Send(135, -1, {{"Device Mode", "0"}}), 7);
    EXPECT_EQ(Send(171, 218, {{"PIDData Selector", "1"}}), 7);
    EXPECT_EQ(Send(170, 218), 0);  // reads still work
}

class Jvp4000FirmwareGateTest : public Jvp4000ScenarioTest,
                                public ::testing::WithParamInterface<std::uint8_t> {};

// The program's firmware number is HWRev x 10000 + TxRev x 100 + SWRev, kept to 16 bits.
TEST_P(Jvp4000FirmwareGateTest, TheIdentityGivesTheFirmwareNumber) {
    const std::uint8_t software = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start({}, software));
    ASSERT_EQ(Send(0), 0);
    const int firmware =
        static_cast<std::uint16_t>(Num("HWRev") * 10000 + Num("TxRev") * 100 + Num("SWRev"));
    EXPECT_EQ(firmware, 30100 + software);
}

INSTANTIATE_TEST_SUITE_P(BothSides, Jvp4000FirmwareGateTest, ::testing::Values(4, 5));

// The line loses, spoils and refuses replies: the server's retries reach the model, and the
// write is done once.
TEST_F(Jvp4000ScenarioTest, RetriesThroughLostCorruptAndBusyRepliesReachTheModel) {
    using kv::hartsim::Fault;
    using kv::hartsim::FaultKind;
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_EQ(m_server->SetRetryCount(4), S_OK);
    m_line.ScriptFaults(0, {Fault{FaultKind::Busy}, Fault{FaultKind::BadChecksum},
                            Fault{FaultKind::NoReply}});
    EXPECT_EQ(Send(155, -1, {{"Setpoint Type", "1"}, {"Setpoint Value", "70"}}), 0);
    m_line.ScriptFaults(0, {Fault{FaultKind::CutShort}, Fault{FaultKind::WrongAddress}});
    EXPECT_EQ(Send(154), 0);
    EXPECT_EQ(Num("Manual Setpoint"), 70.0);
}

}  // namespace jvp4000_scenario_test
}  // namespace kv::devframework::test
