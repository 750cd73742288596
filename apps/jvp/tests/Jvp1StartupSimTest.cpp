/*
 * Runs the program's startup against a simulated positioner line and checks that the replies land
 * in the bound variables. The test first builds the line, then hands the startup a function that
 * takes the place of the sheet. That function runs inside Run, connects, sends the commands and
 * copies what it finds into a struct, which is checked after Run has returned. The same test is
 * repeated for a device with and without the controller and for several line faults.
 */
#include "startup/Jvp1Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JvpModel.h"
#include "StartupTestSupport.h"
#include "binding/Jvp1Conversions.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_startup_sim_test {
namespace {

constexpr int kCmdReadTag = 13;
constexpr int kCmdReadConfig = 210;
constexpr int kCmdReadBlock = 128;
// Sent along with command 128 to choose the one parameter that is read, the controller option.
constexpr int kControllerEnableParam = 6;

// Several starting values are ones the test never expects, such as -1 for the connect error and
// 0xFF for the option. A value that was never filled is then not mistaken for a good one.
struct Jvp1SimSeen {
    int connectError = -1;
    std::vector<int> statuses;
    std::uint8_t deviceType = 0;
    std::uint8_t hardwareRevision = 0;
    std::uint32_t deviceId = 0;
    std::string tag;
    std::uint8_t ctrlEnable = 0xFF;
    std::uint8_t presUnits = 0;
    float highPositionLimit = -1.0F;
};

struct Jvp1SimCase {
    const char* name;
    bool controller;
    std::vector<kv::hartsim::Fault> faults;
};

class Jvp1StartupSimTest
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<Jvp1Startup>,
                                              Jvp1SimCase> {
protected:
    Jvp1StartupSimTest() { AllowMultipleInstances(); }

    // The device gets its state before the model is installed at the same index, and the line is
    // served last. The model is kept so that the test can compare with its table.
    void StartLine(bool controller) {
        kv::hartsim::JvpOptions options;
        options.controller = controller;
        m_line.AddDevice(kv::hartsim::JvpDeviceState(options, 0));
        m_model = kv::hartsim::JvpModel::Install(m_line, 0, options);
        ServeLine();
    }

    std::shared_ptr<kv::hartsim::JvpModel> m_model;
};

// From the launcher's command line through the real server's device-200 tables to the simulated
// JVP: the identity, the tag, the configuration and the controller option land in the
// program's bound variables with the widths the server fills.
TEST_P(Jvp1StartupSimTest, TableDrivenCommandsFillTheBoundVariables) {
    const Jvp1SimCase& c = GetParam();
    StartLine(c.controller);
    if (!c.faults.empty()) {
        m_line.ScriptFaults(0, c.faults);
    }
    Jvp1SimSeen seen;
    // An ASSERT in here ends only this function, not the test. What was not reached keeps its
    // starting value, and the expectations after Run then fail as well.
    m_startup.sheet = [&] {
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        ASSERT_TRUE(server);
        std::int16_t error = 0;
        std::int16_t status = 0;
        ASSERT_EQ(server->Connect(&error, &status), S_OK);
        seen.connectError = error;
        CmdCtrlBlock block(1, 0);
        for (const int command : {kCmdReadUniqueId, kCmdReadTag, kCmdReadConfig}) {
            // S_OK says only that the call was accepted. How the exchange with the device went is
            // in the block's status, which is collected separately.
            ASSERT_EQ(server->HartCmd(command, &block), S_OK);
            seen.statuses.push_back(block.m_Status);
            // Has to follow its own command before the next one is sent, because it works on the
            // values that command has just filled.
            PostProcessCommandData(command);
        }
        ASSERT_EQ(server->HartCmd128(kCmdReadBlock, kControllerEnableParam, &block), S_OK);
        seen.statuses.push_back(block.m_Status);
        seen.deviceType = BoundValue<std::uint8_t>("DeviceType");
        seen.hardwareRevision = Jvp1().derived.g_HardwareRevision;
        seen.deviceId = BoundValue<std::uint32_t>("DeviceID");
        seen.tag = Jvp1().parameters.Text("Tag");
        seen.ctrlEnable = BoundValue<std::uint8_t>("CtrlEnable");
        seen.presUnits = BoundValue<std::uint8_t>("PresUnits");
        seen.highPositionLimit = BoundValue<float>("HighPositionLimit");
    };

    // The switch reads as polling address 00, COM port 07, baud rate 01200 and P for the primary
    // master.
    EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(seen.connectError, 0);
    // Three statuses from the loop and one from the block read. The fault cases expect the same,
    // so a retry must not show in the result.
    EXPECT_EQ(seen.statuses, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(seen.deviceType, 200);
    EXPECT_EQ(seen.hardwareRevision, 8);
    EXPECT_EQ(seen.deviceId, 0x00C801U);
    EXPECT_EQ(seen.tag.substr(0, 3), "JVP");
    EXPECT_EQ(seen.ctrlEnable, c.controller ? 1 : 0);
    // Late in 210's reply: a width error before them would have shifted them.
    EXPECT_EQ(seen.presUnits, 6);
    // Compared with the simulated device's own table, so the expected value follows the model if
    // that changes.
    EXPECT_FLOAT_EQ(seen.highPositionLimit, m_model->Table().Float("HighPositionLimit"));
}

const Jvp1SimCase kJvp1SimCases[] = {
    {"WithController", true, {}},
    {"WithoutController", false, {}},
    // The block's retries ride out a busy device, a stray reply and a lost one.
    {"Busy", true, {{kv::hartsim::FaultKind::Busy}}},
    {"WrongAddress", true, {{kv::hartsim::FaultKind::WrongAddress}}},
    {"NoReply", true, {{kv::hartsim::FaultKind::NoReply}}},
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Devices, Jvp1StartupSimTest, ::testing::ValuesIn(kJvp1SimCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::jvp1_startup_sim_test
