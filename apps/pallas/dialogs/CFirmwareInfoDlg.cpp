/*
 * Fills a nine-field identity dialog when it initialises: values handed to the constructor win
 * over those of the current device object, and FirmwareInfoFor turns either into display texts.
 */
#include "dialogs/CFirmwareInfoDlg.h"

namespace kv::pallas {

namespace {

constexpr FirmwareFieldRow kFirmwareRows[] = {
    {CFirmwareInfoDlg::kManufacturer, "Manufacturer"},
    {CFirmwareInfoDlg::kModel, "Model"},
    {CFirmwareInfoDlg::kDeviceId, "Device ID"},
    {CFirmwareInfoDlg::kSerialNumber, "Device Serial Number"},
    {CFirmwareInfoDlg::kMacAddress, "MAC Address"},
    {CFirmwareInfoDlg::kCmdRev, "Univ Cmd Rev"},
    {CFirmwareInfoDlg::kTxRev, "Trans Cmd Rev"},
    {CFirmwareInfoDlg::kHwRev, "Hardware Rev"},
    {CFirmwareInfoDlg::kSwRev, "Software Rev"},
};

constexpr int kFieldWidth = 220;

}  // namespace

CFirmwareInfoDlg::CFirmwareInfoDlg(QWidget* parent)
    : FirmwareInfoDialog(kFirmwareRows, kFieldWidth, parent) {}

CFirmwareInfoDlg::CFirmwareInfoDlg(const FirmwareValues& values, QWidget* parent)
    : CFirmwareInfoDlg(parent) {
    m_values = values;
}

void CFirmwareInfoDlg::OnInitDialog() {
    const FirmwareInfoFields f = FirmwareInfoFor(m_values ? *m_values : ReadFirmwareValues());
    // The texts carry no ids, so their order has to follow kFirmwareRows; a row added or moved
    // there needs the same change here.
    ShowTexts({f.manufacturer, f.model, f.deviceId, f.serialNumber, f.macAddress, f.cmdRev, f.txRev,
               f.hwRev, f.swRev});
}

void ShowFirmwareInfo() {
    CFirmwareInfoDlg dialog;
    dialog.DoModal();
}

}  // namespace kv::pallas
