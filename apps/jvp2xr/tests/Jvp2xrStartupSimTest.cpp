/*
 * Runs a whole launch of the program against a simulated positioner and checks that the identity
 * read over the HART line ends up in the variables the program binds. StartLine puts the device on
 * the line, then m_startup.Run takes the command line and calls the sheet callback, which
 * connects, sends commands 0 and 13 and copies the results into a SimIdentity. The expectations
 * come after Run has returned, so the callback copies what they need while the program is still
 * running. The parameter table varies the device type and the scripted faults.
 */
#include "startup/Jvp2xrStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Jvp2XrModel.h"
#include "StartupTestSupport.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::jvp2xr_startup_sim_test {
namespace {

constexpr int kCmdReadUniqueId = 0;
constexpr int kCmdReadTag = 13;

// The defaults differ from the expected results: connectError starts at -1 and the statuses at 0,
// where success is 0 and 1. A callback that never ran or stopped early therefore cannot pass as a
// good read.
struct SimIdentity {
    int connectError = -1;
    int status0 = 0;
    int status13 = 0;
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t hwRev = 0;
    std::uint32_t deviceId = 0;
    std::string tag;
};

struct Jvp2xrSimCase {
    const char* name;
    std::uint8_t deviceType;
    std::vector<kv::hartsim::Fault> faults;
};

class Jvp2xrStartupSimTest
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<Jvp2xrStartup>,
                                              Jvp2xrSimCase> {
protected:
    void StartLine(std::uint8_t deviceType) {
        kv::hartsim::Jvp2XrOptions options;
        options.deviceType = deviceType;
        // State and model are built from the same options, so they describe the same device, and
        // the line is served once both are in place.
        m_line.AddDevice(kv::hartsim::Jvp2XrDeviceState(options, 0));
        m_model = kv::hartsim::Jvp2XrModel::Install(m_line, 0, options);
        ServeLine();
    }

    std::shared_ptr<kv::hartsim::Jvp2XrModel> m_model;
};

// From the launcher's command line through the real server's command tables to the simulated
// positioner: command 0 and 13 land in the program's bound variables.
TEST_P(Jvp2xrStartupSimTest, TableDrivenCommandsFillTheBoundIdentity) {
    const Jvp2xrSimCase& c = GetParam();
    StartLine(c.deviceType);
    if (!c.faults.empty()) {
        m_line.ScriptFaults(0, c.faults);
    }
    SimIdentity seen;
    // An ASSERT inside the lambda returns from the lambda alone, so the expectations below still
    // run, on whatever was copied up to then.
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
        ASSERT_EQ(server->HartCmd(kCmdReadUniqueId, &block), S_OK);
        seen.status0 = block.m_Status;
        PostProcessCommandData(kCmdReadUniqueId);
        ASSERT_EQ(server->HartCmd(kCmdReadTag, &block), S_OK);
        seen.status13 = block.m_Status;
        const Jvp2xrGlobals& g = Jvp2xr();
        seen.mfgId = *BoundBytes("MfgID");
        seen.deviceType = *BoundBytes("DeviceType");
        seen.hwRev = g.boundValues.HWRev;
        seen.deviceId = g.boundValues.DeviceID;
        seen.tag = Jvp2xr().parameters.Text("Tag");
    };

    // The digits give polling address 00, port 07 and 01200 baud.
    EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp2xr", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(seen.connectError, 0);
    EXPECT_EQ(seen.status0, 1);
    EXPECT_EQ(seen.status13, 1);
    EXPECT_EQ(seen.deviceType, c.deviceType);
    EXPECT_NE(seen.mfgId, 0);
    // Revision 3; the HART 6 device type shows bit 2 as well.
    EXPECT_EQ(seen.hwRev, c.deviceType == kHart6DeviceType ? 7 : 3);
    EXPECT_EQ(seen.deviceId, 0x00C801U);
    EXPECT_EQ(seen.tag.substr(0, 6), "JVP2XR");
}

const Jvp2xrSimCase kJvp2xrSimCases[] = {
    {"Jvp2xr", 202, {}},
    {"Hart6", 206, {}},
    // The connect and the block's retries ride out a busy device and a stray reply.
    {"Busy", 202, {{kv::hartsim::FaultKind::Busy}}},
    {"WrongAddress", 202, {{kv::hartsim::FaultKind::WrongAddress}}},
};

// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Devices, Jvp2xrStartupSimTest, ::testing::ValuesIn(kJvp2xrSimCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_startup_sim_test
