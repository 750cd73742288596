/*
 * Checks that the parameter names, widths and addresses given to the HART server agree with the
 * program's variables, and that replies end up in them. The first tests need no line: they compare
 * a recording server's bindings with a fixed table and look at the addresses DeviceBindings hands
 * out. The parameterised test runs the start-up against a simulated transmitter, sends three read
 * commands and copies the bound values out while the program runs. Glmx() is shared by the whole
 * process, so the tests that inspect bindings directly reset it first.
 */
#include "startup/GlmxParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "GlmxModel.h"
#include "RecordingHartServer.h"
#include "ScratchEnvironment.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "settings/ProductSettings.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxStartup.h"
#include "values/GlmxConversions.h"

namespace kv::glmx::glmx_binding_test {
namespace {

using kv::launcher::test::RecordingHartServer;

// `width` is the byte count handed over with the name. The text parameters hold one byte more than
// their HART lengths: Tag 9 for 8 characters, Descriptor 17 for 16, Message 33 for 32.
struct GlmxBound {
    const char* name;
    std::size_t width;
};

// The server's device-100 parameters in binding order with the widths of their types.
const GlmxBound kGlmxExpectedBindings[] = {
    {"PollingAddress", 1},
    {"Dummy", 1},
    {"MfgID", 1},
    {"DeviceType", 1},
    {"Preambles", 1},
    {"CmdRev", 1},
    {"TXRev", 1},
    {"SWRev", 1},
    {"HWRev", 1},
    {"Flags", 1},
    {"DeviceID", 4},
    {"BurstCmd", 1},
    {"BurstMode", 1},
    {"LevUnits3", 1},
    {"LevUnits", 1},
    {"Level", 4},
    {"Sig", 4},
    {"SigPercent", 4},
    {"TempUnits3", 1},
    {"TempCircuit", 4},
    {"TempExternal", 4},
    {"SPUnits3", 1},
    {"SPUnits", 1},
    {"SP", 4},
    {"Tag", 9},
    {"Message", 33},
    {"Descriptor", 17},
    {"Date", 3},
    {"AssyNumber", 4},
    {"SensorNumber", 4},
    {"SensorUnits", 1},
    {"SensorULim", 4},
    {"SensorLLim", 4},
    {"SensorSpan", 4},
    {"AlarmCode", 1},
    {"TransferFunc", 1},
    {"URV", 4},
    {"LRV", 4},
    {"Damping", 4},
    {"WriteProtect", 1},
    {"PrivLabel", 1},
    {"FixedSignal", 4},
    {"MeasuredSignal", 4},
    {"NumberPreambles", 1},
    {"AlarmSignal", 4},
    {"LowerAlarm", 4},
    {"UpperAlarm", 4},
    {"LevTime1", 2},
    {"LevTime2", 2},
    {"SGCal", 4},
    {"SGSer", 4},
    {"SGLowerCal", 4},
    {"SGUpperCal", 4},
    {"SGLowerSer", 4},
    {"SGUpperSer", 4},
    {"ConfigFlag1", 1},
    {"ConfigFlag2", 1},
    {"ConfigFlag3", 1},
    {"Language", 1},
    {"DispVolUnits", 1},
    {"DispVol", 4},
    {"DispWtUnits", 1},
    {"DispWt", 4},
    {"DispHtUnits", 1},
    {"DispHt", 4},
    {"DispDiam", 4},
    {"ConfigData1", 1},
    {"ConfigData2", 1},
    {"ConfigData3", 1},
    {"ConfigData4", 1},
    {"ConfigData5", 1},
    {"ConfigData6", 1},
    {"ConfigData7", 1},
    {"A1Head", 4},
    {"A2Head", 4},
    {"B1Head", 4},
    {"B2Head", 4},
    {"ATube", 4},
    {"BTube", 4},
    {"FaultCode1", 1},
    {"FaultCode2", 1},
    {"FaultCode3", 1},
    {"FaultCode4", 1},
    {"LevelMin", 4},
    {"LevelMax", 4},
    {"TimeFull", 2},
    {"TimeEmpty", 2},
    {"TimeWorking", 2},
    {"SGMeter", 4},
    {"SGMeterCal", 4},
    {"SGCalibrate", 1},
    {"FaultCodeHist1", 1},
    {"FaultCodeHist2", 1},
    {"FaultCodeHist3", 1},
    {"FaultCodeHist4", 1},
    {"Mode", 1},
    {"LowerSignal", 4},
    {"UpperSignal", 4},
    {"ZeroShift", 4},
    {"ReducedSpan", 4},
    {"SmartSm", 4},
    {"SmartSmDB", 4},
    {"ValCount", 2},
    {"TempHallCal", 4},
    {"TempTubeCal", 4},
    {"TempTube", 4},
    {"CodeNumber", 2},
    {"UpperLevel", 4},
    {"Lowerlevel", 4},
    {"SGMeterFactCal", 4},
    {"SPSet", 4},
    {"PCount", 2},
    {"SPInitial", 4},
    {"LSP", 4},
    {"USP", 4},
    {"Kp", 2},
    {"Ti", 2},
    {"Td", 2},
    {"Kd", 2},
    {"Beta", 2},
    {"LSPLimit", 4},
    {"USPLimit", 4},
    {"LAlarm", 4},
    {"UAlarm", 4},
    {"OutRateLimit", 2},
    {"ManualResetBias", 2},
    {"LCFlags", 1},
    {"DeadBand", 2},
    {"RatioGain", 4},
    {"RatioBias", 4},
    {"RawLevel", 4},
    {"SmoothedLevel", 4},
    {"LowerLevCal", 4},
    {"UpperLevCal", 4},
    {"Data24", 24},
    {"Address", 2},
};

// The sizes are asserted before the loop because it indexes both lists with one counter. A failed
// ASSERT leaves this helper, not the calling test. The trace names the parameter, so a shifted
// order shows where it starts.
void ExpectGlmxBindings(const std::vector<kv::launcher::test::Binding>& bound) {
    ASSERT_EQ(std::size(kGlmxExpectedBindings), static_cast<std::size_t>(kBoundParameterCount));
    ASSERT_EQ(bound.size(), std::size(kGlmxExpectedBindings));
    for (std::size_t i = 0; i < bound.size(); ++i) {
        SCOPED_TRACE(kGlmxExpectedBindings[i].name);
        EXPECT_EQ(bound[i].name, kGlmxExpectedBindings[i].name);
        EXPECT_EQ(bound[i].size, kGlmxExpectedBindings[i].width);
    }
}

TEST(GlmxBindingTest, The136NamesAreBoundInOrderWithTheirWidthsAtCreationAndAgainLater) {
    kv::hartio::test::ScratchEnvironment scratch;
    ResetGlmx();
    KvComPtr<RecordingHartServer> server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
    kv::appkit::InitializeServer(*server, GlmxServerOptions(), nullptr);
    ExpectGlmxBindings(server->Bindings());
    // The Monitor selects the tables of the device's revisions and binds again.
    const std::vector<kv::launcher::test::Binding> first = server->Bindings();
    ASSERT_EQ(server->SetDeviceType(kDeviceCode, 5, 1, 2), S_OK);
    BindDeviceParameters(*server);
    // The recording server appends, so the list now holds both rounds; what lies behind the first
    // round's length is the second binding alone.
    const auto& all = server->Bindings();
    const std::vector<kv::launcher::test::Binding> second(all.begin() + first.size(), all.end());
    ExpectGlmxBindings(second);
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Binding again must give the server the same variables, or replies would land where the
        // program does not read.
        EXPECT_EQ(second[i].address, first[i].address) << first[i].name;
    }
}

TEST(GlmxBindingTest, UrvAndLrvShareTheRangeVariables) {
    ResetGlmx();
    const auto bindings = DeviceBindings();
    // Compares the names as text and gives null for one that is not bound.
    auto addressOf = [&](const std::string& name) -> void* {
        for (const auto& b : bindings) {
            if (name == b.name) {
                return b.address;
            }
        }
        return nullptr;
    };
    // Asserted first, because two missing names would both give null and pass the comparison
    // below.
    ASSERT_NE(addressOf("URV"), nullptr);
    EXPECT_EQ(addressOf("URV"), addressOf("UpperLevel"));
    EXPECT_EQ(addressOf("LRV"), addressOf("Lowerlevel"));
    SetBound("UpperLevel", 14.5f);
    float urv = 0;
    // Written through one name and read through the other's raw address, which shows shared
    // storage and not merely equal pointers. memcpy avoids casting the void pointer to a float.
    std::memcpy(&urv, addressOf("URV"), sizeof urv);
    EXPECT_EQ(urv, 14.5f);
    // Every other name has a variable of its own.
    std::vector<void*> seen;
    for (const auto& b : bindings) {
        // URV and LRV are left out while UpperLevel and Lowerlevel stay in, so the shared pairs
        // are counted once and any further sharing fails.
        if (std::string(b.name) != "URV" && std::string(b.name) != "LRV") {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), b.address), 0) << b.name;
            seen.push_back(b.address);
        }
    }
}

TEST(GlmxBindingTest, AnUnknownNameIsAProgrammingError) {
    EXPECT_THROW(BoundBytes("URV2"), std::logic_error);
}

struct GlmxSimCase {
    const char* name;
    std::vector<kv::hartsim::Fault> faults;
};

// Filled inside the running program and checked after RunProgram has returned, so the expectations
// do not depend on the bound variables outliving the run.
struct GlmxSimSeen {
    std::vector<int> statuses;
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t hwRev = 0;
    std::uint32_t deviceId = 0;
    std::string tag;
    float upperLevel = 0;
};

class GlmxStartupSimTest : public test::GlmxLineTest,
                           public ::testing::WithParamInterface<GlmxSimCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartLine()); }
};

// From the launcher's command line through the real server's device-100 tables to the simulated
// transmitter: the identity, the tag and the range land in the program's bound variables.
TEST_P(GlmxStartupSimTest, TableDrivenCommandsFillTheBoundIdentity) {
    // The faults are scripted before the program starts, so the first ones meet the connect and
    // not the three commands below.
    if (!GetParam().faults.empty()) {
        m_line.ScriptFaults(0, GetParam().faults);
    }
    GlmxSimSeen seen;
    const int result = RunProgram([&](IKVHartIO& server) {
        CmdCtrlBlock block(1, 0);
        // In HART, command 0 reads the identity, 13 the tag with descriptor and date, and 15 the
        // range. Each reply is post-processed before the next command is sent, and the values are
        // copied out after the last one.
        for (const int command : {0, 13, 15}) {
            ASSERT_EQ(server.HartCmd(command, &block), S_OK);
            seen.statuses.push_back(block.m_Status);
            PostProcessCommandData(command);
        }
        seen.mfgId = *BoundBytes("MfgID");
        seen.deviceType = *BoundBytes("DeviceType");
        seen.hwRev = *BoundBytes("HWRev");
        seen.deviceId = Bound<std::uint32_t>("DeviceID");
        seen.tag = Glmx().parameters.Text("Tag");
        seen.upperLevel = Bound<float>("UpperLevel");
    });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_connectError, 0);
    EXPECT_EQ(seen.statuses, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(seen.mfgId, kGlmxMfgId);
    EXPECT_EQ(seen.deviceType, kGlmxDeviceType);
    // The raw byte 0x2A is 42; shifted right by three bits it gives 5. The low three bits are not
    // part of the hardware revision in HART.
    EXPECT_EQ(seen.hwRev, 5) << "0x2A shifted: revision 5";
    EXPECT_EQ(seen.deviceId, 0x006401U);
    EXPECT_EQ(seen.tag.substr(0, 4), "GLMX");
    EXPECT_FLOAT_EQ(seen.upperLevel, 14.0f);
}

const GlmxSimCase kGlmxSimCases[] = {
    {"Plain", {}},
    // The connect and the block's retries ride out a busy device, a stray reply and a lost one.
    {"Busy", {{kv::hartsim::FaultKind::Busy}}},
    {"WrongAddress", {{kv::hartsim::FaultKind::WrongAddress}}},
    {"NoReply", {{kv::hartsim::FaultKind::NoReply}}},
};

// The case names become part of the test names, so they have to be unique and made of letters and
// digits without blanks.
INSTANTIATE_TEST_SUITE_P(Faults, GlmxStartupSimTest, ::testing::ValuesIn(kGlmxSimCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::glmx::glmx_binding_test
