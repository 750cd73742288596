// From the launcher's command line through the real HART I/O server on a pseudo-terminal to the
// simulated JVP2: the bound variables fill from the device's replies, also after the Monitor's
// change of table, and the exchanges ride out the line's faults.
#include "startup/Jvp2Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2Model.h"
#include "StartupTestSupport.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_startup_sim_test {
namespace {

struct Jvp2SimSeen {
    int connectError = -1;
    std::uint8_t optionConfig = 0xFF;
    int status0 = 0;
    int status13 = 0;
    int status3 = 0;
    int status216 = 0;
    int status3Again = 0;
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t hwRevisionNumber = 0;
    std::uint8_t txRev = 0;
    std::uint8_t swRev = 0;
    std::uint32_t deviceId = 0;
    std::string tag;
    std::string message;
    float pres = -1.0F;
    float pos = -1.0F;
    float deadZonePercent = -1.0F;
    std::string tagAfterRebind;
};

struct Jvp2SimCase {
    const char* name;
    std::uint8_t optionConfig;
    std::vector<kv::hartsim::Fault> faults;
    bool pressure;
};

class Jvp2StartupSimTest
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<Jvp2Startup>,
                                              Jvp2SimCase> {
protected:
    void StartLine(std::uint8_t optionConfig) {
        kv::hartsim::Jvp2Options options;
        options.optionConfig = optionConfig;
        m_line.AddDevice(kv::hartsim::Jvp2DeviceState(options, 0));
        m_model = kv::hartsim::Jvp2Model::Install(m_line, 0, options);
        ServeLine();
    }

    std::shared_ptr<kv::hartsim::Jvp2Model> m_model;
};

TEST_P(Jvp2StartupSimTest, TableDrivenCommandsFillTheBoundVariables) {
    const Jvp2SimCase& c = GetParam();
    StartLine(c.optionConfig);
    if (!c.faults.empty()) {
        m_line.ScriptFaults(0, c.faults);
    }
    Jvp2SimSeen seen;
    m_startup.sheet = [&] {
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        ASSERT_TRUE(server);
        // The Monitor's first connect: the device's identity and its long address.
        std::int16_t error = 0;
        std::int16_t status = 0;
        ASSERT_EQ(server->Connect(&error, &status), S_OK);
        seen.connectError = error;
        // A command the user starts: waits and retries, no error box.
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(server->HartCmd(0, &block), S_OK);
        seen.status0 = block.m_Status;
        PostProcessCommandData(0);
        ASSERT_EQ(server->HartCmd(13, &block), S_OK);
        seen.status13 = block.m_Status;
        Jvp2Globals& g = Jvp2();
        seen.mfgId = Bound<std::uint8_t>("MfgID");
        seen.deviceType = Bound<std::uint8_t>("DeviceType");
        seen.hwRevisionNumber = g.hwRevisionNumber;
        seen.txRev = Bound<std::uint8_t>("TXRev");
        seen.swRev = Bound<std::uint8_t>("SWRev");
        seen.deviceId = g.boundValues.DeviceID;
        seen.tag = g.parameters.Text("Tag");
        // The Monitor's firmware number and its choice of the device's own table.
        g.firmwareNumber =
            static_cast<std::uint16_t>(seen.hwRevisionNumber * 10000 + seen.txRev * 100 + seen.swRev);
        ASSERT_EQ(server->SetDeviceType(kDeviceCode, seen.hwRevisionNumber, seen.txRev, seen.swRev),
                  S_OK);
        BindDeviceParameters(*server);
        seen.tagAfterRebind = g.parameters.Text("Tag");
        ASSERT_EQ(server->HartCmd(12, &block), S_OK);
        seen.message = g.parameters.Text("Message");
        ASSERT_EQ(server->HartCmd(200, &block), S_OK);  // OptionConfig: the pressure sensors
        seen.optionConfig = Bound<std::uint8_t>("OptionConfig");
        ASSERT_EQ(server->HartCmd(3, &block), S_OK);
        seen.status3 = block.m_Status;
        PostProcessCommandData(3);
        seen.pres = Bound<float>("Pres");
        seen.pos = Bound<float>("Pos");
        ASSERT_EQ(server->HartCmd(216, &block), S_OK);
        seen.status216 = block.m_Status;
        PostProcessCommandData(216);
        seen.deadZonePercent = g.frameworkGlobals.DeadZonePercent;
    };

    EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp2", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(seen.connectError, 0);
    EXPECT_EQ(seen.status0, 1);
    EXPECT_EQ(seen.status13, 1);
    EXPECT_EQ(seen.status3, 1);
    EXPECT_EQ(seen.status216, 1);
    EXPECT_EQ(seen.mfgId, 101);
    EXPECT_EQ(seen.deviceType, 201);
    EXPECT_EQ(seen.hwRevisionNumber, 1);
    EXPECT_EQ(seen.txRev, 2);
    EXPECT_EQ(seen.swRev, 4);
    EXPECT_EQ(seen.deviceId, 0x00C901U);
    EXPECT_EQ(seen.tag.substr(0, 4), "JVP2");
    EXPECT_EQ(seen.tagAfterRebind, seen.tag) << "a second binding keeps the values";
    EXPECT_EQ(seen.message.substr(0, 14), "JVP2 SIMULATED");
    EXPECT_EQ(seen.optionConfig, c.optionConfig);
    // The valve moves off its closed start at once; the actuator's pressure follows it.
    EXPECT_GT(seen.pos, 0.0F);
    if (c.pressure) {
        EXPECT_NEAR(seen.pres, 0.3F * seen.pos, 0.01F);
    } else {
        EXPECT_EQ(seen.pres, 0.0F) << "no pressure sensor";
    }
    EXPECT_GE(seen.deadZonePercent, 0.0F);
}

const Jvp2SimCase kJvp2SimCases[] = {
    {"OneSensor", 0x01, {}, true},
    {"NoSensor", 0x00, {}, false},
    // The block's retries ride out a busy device, a stray reply and a lost one.
    {"Busy", 0x01, {{kv::hartsim::FaultKind::Busy}}, true},
    {"WrongAddress", 0x01, {{kv::hartsim::FaultKind::WrongAddress}}, true},
    {"NoReply", 0x01, {{kv::hartsim::FaultKind::NoReply}}, true},
};

INSTANTIATE_TEST_SUITE_P(Devices, Jvp2StartupSimTest, ::testing::ValuesIn(kJvp2SimCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2::jvp2_startup_sim_test
