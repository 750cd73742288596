/*
 * Opens the firmware dialog on an offline device and compares its two texts with bytes planted by
 * the test. The callbacks in sends take the place of reads from a transmitter and store raw bytes
 * in named device variables. The device singleton, its command map and the callbacks must be ready
 * before the dialog is built, and the dialog must be gone before the singleton is destroyed.
 */
#include "dialogs/CL1FirmwareInfoDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <cstdint>
#include <vector>

#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "sheet/ShellState.h"
#include "startup/LevelStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900::firmware_dialog_test {
namespace {

// The name must be a variable of the loaded command map, since the pointer found is used at once.
void SetFirmwareDialogBytes(const char* name, std::vector<std::uint8_t> bytes) {
    CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, true);
    variable->SetValue(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    variable->SetInitialized(true);
}

TEST(CL1FirmwareInfoDlgTest, TheFieldsShowWhatTheReadsFilled) {
    kv::appkit::ResetShell();
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetDefinitionFolder(KV_DEVICES_FOLDER);
    device->SetIoLink(new CHartIoLink());
    device->SetOffline(true);
    ASSERT_EQ(device->LoadCmdMapFor(kLevelMfgId, kLevelDeviceType, 0, true), 0);
    LevelFirmwareSends sends;
    sends.firmwareInfo = [] {
        // The first two bytes, low byte first, give 0x1234 = 4660; the last two are the letters V
        // and M, shown as MV.
        SetFirmwareDialogBytes("zFramSignature", {0x34, 0x12, 0x56, 0x4D});
        SetFirmwareDialogBytes("BuildDate", {'2', '6', '1', '1', '3', '0'});
    };
    sends.identity = [] {
        // The hardware revision sits above the low three bits, so 0x40 gives 64 / 8 = 8, the first
        // part of 8.1.4.
        SetFirmwareDialogBytes("HWRev", {0x40});
        SetFirmwareDialogBytes("TxRev", {1});
        SetFirmwareDialogBytes("SWRev", {4});
    };
    {
        CL1FirmwareInfoDlg dialog(nullptr, sends);
        dialog.show();
        EXPECT_EQ(dialog.Field(CL1FirmwareInfoDlg::kNvmVersion)->text(), QStringLiteral("MV  4660"));
        EXPECT_EQ(dialog.Field(CL1FirmwareInfoDlg::kVersion)->text(), QStringLiteral("8.1.4"));
        EXPECT_TRUE(dialog.Field(CL1FirmwareInfoDlg::kVersion)->isReadOnly());
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(dir);
        EXPECT_TRUE(
            kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/firmware_info.png")));
        dialog.close();
    }
    CHartDevice::DestroyInstance();
}

}  // namespace
}  // namespace kv::level38900::firmware_dialog_test
