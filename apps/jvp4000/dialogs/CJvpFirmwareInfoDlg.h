#pragma once
// The positioner's Firmware Information dialog (the shared dialog shell with its own rows): device
// id, version, build date, checksum and NVM version in read-only fields, filled when it opens
// (ReadJvpFirmwareInfo). UI thread only.

#include "dialogs/FirmwareInfoDialog.h"
#include "dialogs/JvpFirmwareInfo.h"

namespace kv::jvp4000 {

class CJvpFirmwareInfoDlg : public kv::pallas::FirmwareInfoDialog {
    Q_OBJECT

public:
    static constexpr int kDeviceId = 1272;
    static constexpr int kVersion = 1273;
    static constexpr int kBuilt = 1274;
    static constexpr int kCheckSum = 1275;
    static constexpr int kNvmVersion = 1276;

    explicit CJvpFirmwareInfoDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
};

// Runs the dialog modally over the current device object.
void ShowJvpFirmwareInfo();

}  // namespace kv::jvp4000
