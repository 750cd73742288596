/*
 * Starts the whole program against a simulated HART line that carries one device, and checks the
 * exit code, the sheet and the message boxes. Each case names the device, the definition folder
 * and the line faults, and a null failure text means the start must succeed. The device goes onto
 * the line and is served before the program runs. The device object is gone once the run returns,
 * so the sheet callback copies identity and firmware into locals that are compared afterwards.
 */
#include "startup/JvpStartup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Jvp4000Model.h"
#include "PallasModel.h"
#include "StartupTestSupport.h"
#include "device/CHartDevice.h"
#include "dialogs/JvpFirmwareInfo.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000::jvp_startup_sim_test {
namespace {

// HART keeps the hardware revision in the upper five bits of this byte, so 0x48 >> 3 gives 9 and
// the low three bits are 0. The version check in the test expects a text that starts with "9.", so
// both change together.
constexpr std::uint8_t kJvpHardwareByte = 0x48;  // revision 9

enum class SimDevice { Jvp4000, Pallas };

struct JvpSimCase {
    const char* name;
    SimDevice device;
    const char* definitions;  // null: the program's own folder
    const char* failure;      // the last box, or null
    std::vector<kv::hartsim::Fault> faults = {};
};

class JvpStartupSimTest
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<JvpStartup>,
                                              JvpSimCase> {
protected:
    JvpStartupSimTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }

    // Must run before the program starts, since the line is served only at its end, after the
    // device and its model are in place.
    void StartLine(SimDevice device) {
        if (device == SimDevice::Jvp4000) {
            m_line.AddDevice(kv::hartsim::Jvp4000DeviceState(0, kJvpHardwareByte));
            m_jvp = kv::hartsim::Jvp4000Model::Install(m_line, 0, {});
        } else {
            using Variant = kv::hartsim::PallasOptions::Variant;
            m_line.AddDevice(kv::hartsim::PallasDeviceState(Variant::Pallas, 0));
            kv::hartsim::PallasOptions options;
            options.joinTime = std::chrono::hours{1};
            m_pallas = kv::hartsim::PallasModel::Install(m_line, 0, options);
        }
        ServeLine();
    }

    // Only the model of the case's device is set and the other pointer stays null. The fixture's
    // reference keeps the model alive for the whole test.
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_jvp;
    std::shared_ptr<kv::hartsim::PallasModel> m_pallas;
};

// From the launcher's command line through the real server to the simulated positioner.
TEST_P(JvpStartupSimTest, ConnectsChecksTheIdentityLoadsTheMapAndReadsTheFirmware) {
    const JvpSimCase& c = GetParam();
    StartLine(c.device);
    if (!c.faults.empty()) {
        m_line.ScriptFaults(0, c.faults);
    }
    if (c.definitions != nullptr) {
        const std::filesystem::path empty = m_scratch.Root() / c.definitions;
        std::filesystem::create_directories(empty);
        m_startup.SetDefinitionFolder(empty.string());
    }
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    JvpFirmwareFields firmware;
    m_startup.sheet = [&] {
        CHartDevice* device = CHartDevice::GetInstance(false);
        mfgId = device->GetManufacturerId();
        deviceType = device->GetDeviceType();
        firmware = ReadJvpFirmwareInfo();
    };

    const int result = m_startup.Run(std::vector<std::string>{"orlent-jvp4000", "-p000701200P"});

    if (c.failure == nullptr) {
        EXPECT_EQ(result, 0);
        // The index is evaluated only when the expectation fails, and then the list holds at least
        // one box.
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
        EXPECT_EQ(m_startup.sheets, 1);
        // 101 and 204 are 0x65 and 0xCC in decimal.
        EXPECT_EQ(mfgId, 101);
        EXPECT_EQ(deviceType, 204);
        EXPECT_EQ(kv::appkit::Shell().sheetTitle, "Orlent JVp4000 - ");
        EXPECT_EQ(kv::appkit::Shell().offlineMode, 0);
        EXPECT_FALSE(firmware.deviceId.empty());
        EXPECT_EQ(firmware.version.substr(0, 2), "9.");
        EXPECT_EQ(firmware.checksum, "48879");
        EXPECT_EQ(firmware.buildDate, "261130");
        EXPECT_EQ(firmware.nvmVersion, "NV 1234");
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(m_startup.sheets, 0);
        // Stops the test here when no box was shown, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(), c.failure);
    }
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr);
}

const JvpSimCase kJvpSimCases[] = {
    {"Jvp4000", SimDevice::Jvp4000, nullptr, nullptr},
    {"WrongDevice", SimDevice::Pallas, nullptr,
     "Failure during Connect:\nConnected to wrong device!"},
    {"MissingMap", SimDevice::Jvp4000, "empty",
     "Failure during Connect:\nMissing the command file"},
    // The connect's retries ride out single faults of the line.
    {"LostReply", SimDevice::Jvp4000, nullptr, nullptr, {{kv::hartsim::FaultKind::NoReply}}},
    {"Busy", SimDevice::Jvp4000, nullptr, nullptr, {{kv::hartsim::FaultKind::Busy}}},
    {"WrongAddress",
     SimDevice::Jvp4000,
     nullptr,
     nullptr,
     {{kv::hartsim::FaultKind::WrongAddress}}},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, JvpStartupSimTest, ::testing::ValuesIn(kJvpSimCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp4000::jvp_startup_sim_test
