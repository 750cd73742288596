/*
 * Fills five labelled rows with the device's firmware details when the dialog is initialised,
 * using the send functions given at construction.
 */
#include "dialogs/CL1FirmwareInfoDlg.h"

#include <QApplication>
#include <utility>

namespace kv::level38900 {

namespace {

// The row order must match the list passed to ShowTexts in OnInitDialog.
constexpr kv::pallas::FirmwareFieldRow kLevelRows[] = {
    {CL1FirmwareInfoDlg::kDeviceId, "Device ID"},
    {CL1FirmwareInfoDlg::kVersion, "Version"},
    {CL1FirmwareInfoDlg::kBuilt, "Built"},
    {CL1FirmwareInfoDlg::kCheckSum, "CheckSum"},
    {CL1FirmwareInfoDlg::kNvmVersion, "NVM Version"},
};

constexpr int kLevelFieldWidth = 140;

}  // namespace

CL1FirmwareInfoDlg::CL1FirmwareInfoDlg(QWidget* parent, LevelFirmwareSends sends)
    : FirmwareInfoDialog(kLevelRows, kLevelFieldWidth, parent), m_sends(std::move(sends)) {}

void CL1FirmwareInfoDlg::OnInitDialog() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The read finishes before the next line runs, so the wait cursor covers it whole.
    const LevelFirmwareFields f = ReadLevelFirmwareInfo(m_sends);
    QApplication::restoreOverrideCursor();
    ShowTexts({f.deviceId, f.version, f.buildDate, f.checksum, f.nvmVersion});
}

}  // namespace kv::level38900
