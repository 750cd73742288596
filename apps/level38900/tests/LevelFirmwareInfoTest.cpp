/*
 * Checks how the firmware details are turned into text, first with the two formatting functions
 * alone and then through ReadLevelFirmwareInfo. The read tests need no transmitter: an offline
 * device with a loaded command map supplies the variables, and the sends are replaced by lambdas
 * that fill those variables or throw. ReadLevelFirmwareInfo runs the sends and builds its fields
 * from the variables, with the connection state and multiplexer type taken from the shared shell
 * state. That state must therefore be set before the call.
 */
#include "dialogs/LevelFirmwareInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "sheet/ShellState.h"
#include "startup/LevelStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900::level_firmware_info_test {
namespace {

// The number is the first two bytes, low byte first: 34 12 gives 0x1234 = 4660. The letters follow
// in reverse, so 56 4D reads "MV". A fifth byte is ignored, and fewer than four bytes give no
// text.
TEST(LevelFirmwareInfoTest, TheNvmVersionIsTwoLettersAndTheLowWord) {
    const std::array<std::uint8_t, 4> signature{0x34, 0x12, 0x56, 0x4D};
    EXPECT_EQ(LevelNvmVersionText(signature), std::optional<std::string>("MV  4660"));
    const std::array<std::uint8_t, 5> longer{0x01, 0x00, 0x42, 0x41, 0x99};
    EXPECT_EQ(LevelNvmVersionText(longer), std::optional<std::string>("AB  1"));
    const std::array<std::uint8_t, 3> shorter{0x34, 0x12, 0x56};
    EXPECT_EQ(LevelNvmVersionText(shorter), std::nullopt);
}

struct LevelVersionCase {
    const char* name;
    std::int32_t state;
    int muxType;
    const char* want;
};

// The same hardware byte 0x40 shows as 8 (64 / 8) or as 1. The 1 needs both connection state 2 and
// multiplexer type 3 or 5; either condition alone keeps the 8.
TEST(LevelFirmwareInfoTest, TheHardwareMajorDependsOnTheMultiplexersFraming) {
    const LevelVersionCase cases[] = {
        {"modem", 0, 0, "8.5.4"},        {"multiplexer type 3", 2, 3, "1.5.4"},
        {"multiplexer type 5", 2, 5, "1.5.4"}, {"multiplexer type 1", 2, 1, "8.5.4"},
        {"type 3 without a multiplexer", 0, 3, "8.5.4"},
    };
    for (const LevelVersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelVersionText(0x40, 5, 4, c.state, c.muxType), c.want);
    }
}

class LevelFirmwareReadTest : public ::testing::Test {
protected:
    LevelFirmwareReadTest() {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        device->SetOffline(true);
        // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow. A failed load is recorded, but the test body still runs.
        EXPECT_EQ(device->LoadCmdMapFor(kLevelMfgId, kLevelDeviceType, 0, true), 0);
        kv::appkit::ResetShell();
    }
    // The device is a singleton, so it is destroyed after each test to keep variable values from
    // reaching the next one.
    ~LevelFirmwareReadTest() override { CHartDevice::DestroyInstance(); }

    static void SetLevelBytes(const char* name, std::vector<std::uint8_t> bytes) {
        CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
        variable->SetValue(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        variable->SetInitialized(true);
    }

    // As a member it is set up before the constructor body creates the device and outlives the
    // destructor body that destroys it.
    kv::hartio::test::ScratchEnvironment m_scratch;
};

TEST_F(LevelFirmwareReadTest, TheFieldsComeFromTheVariablesTheReadsFill) {
    int identityReads = 0;
    LevelFirmwareSends sends;
    sends.firmwareInfo = [] {
        SetLevelBytes("zFramSignature", {0x34, 0x12, 0x56, 0x4D});
        SetLevelBytes("BuildDate", {'2', '6', '1', '1', '3', '0'});
    };
    sends.identity = [&] {
        ++identityReads;
        SetLevelBytes("HWRev", {0x40});
        SetLevelBytes("TxRev", {1});
        SetLevelBytes("SWRev", {4});
    };
    kv::appkit::Shell().launch.connectionState = 2;
    kv::appkit::Shell().launch.muxType = 3;
    const LevelFirmwareFields fields = ReadLevelFirmwareInfo(sends);
    EXPECT_EQ(identityReads, 1);
    EXPECT_EQ(fields.nvmVersion, "MV  4660");
    // Hardware byte 0x40 gives 1 behind multiplexer type 3, followed by TxRev 1 and SWRev 4.
    EXPECT_EQ(fields.version, "1.1.4");
    EXPECT_EQ(fields.buildDate.substr(0, 6), "261130");
}

TEST_F(LevelFirmwareReadTest, FailedReadsLeaveTheirFieldsEmpty) {
    LevelFirmwareSends sends;
    const auto noAnswer = [] {
        CKvHartException failure(1);
        failure.Format("%s", "no answer");
        throw failure;
    };
    sends.firmwareInfo = noAnswer;
    sends.identity = noAnswer;
    // Set before the failing reads: the exception does not escape, and the NVM text still comes
    // from this held value, while the version stays empty.
    SetLevelBytes("zFramSignature", {0x34, 0x12, 0x56, 0x4D});
    const LevelFirmwareFields fields = ReadLevelFirmwareInfo(sends);
    EXPECT_EQ(fields.nvmVersion, "MV  4660");
    EXPECT_TRUE(fields.version.empty());
}

}  // namespace
}  // namespace kv::level38900::level_firmware_info_test
