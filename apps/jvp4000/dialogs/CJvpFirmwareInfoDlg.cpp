/*
 * Gives the shared firmware dialog its five rows and fills them with freshly read values when it
 * opens.
 */
#include "dialogs/CJvpFirmwareInfoDlg.h"

namespace kv::jvp4000 {

namespace {

// The row order must match the order of the texts in OnInitDialog.
constexpr kv::pallas::FirmwareFieldRow kJvpRows[] = {
    {CJvpFirmwareInfoDlg::kDeviceId, "Device ID"},
    {CJvpFirmwareInfoDlg::kVersion, "Version"},
    {CJvpFirmwareInfoDlg::kBuilt, "Built"},
    {CJvpFirmwareInfoDlg::kCheckSum, "CheckSum"},
    {CJvpFirmwareInfoDlg::kNvmVersion, "NVM Version"},
};

constexpr int kJvpFieldWidth = 140;

}  // namespace

CJvpFirmwareInfoDlg::CJvpFirmwareInfoDlg(QWidget* parent)
    : FirmwareInfoDialog(kJvpRows, kJvpFieldWidth, parent) {}

void CJvpFirmwareInfoDlg::OnInitDialog() {
    const JvpFirmwareFields f = ReadJvpFirmwareInfo();
    // Texts carry no field ids, so a new row needs its text at the same position here.
    ShowTexts({f.deviceId, f.version, f.buildDate, f.checksum, f.nvmVersion});
}

void ShowJvpFirmwareInfo() {
    CJvpFirmwareInfoDlg dialog;
    dialog.DoModal();
}

}  // namespace kv::jvp4000
