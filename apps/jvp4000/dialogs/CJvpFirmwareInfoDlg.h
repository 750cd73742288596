#pragma once
// The positioner's Firmware Information dialog: device id, version, build date, checksum and NVM
// version in read-only fields, filled when it opens (ReadJvpFirmwareInfo). UI thread only.

#include <optional>

#include "dialogs/DialogBase.h"
#include "dialogs/JvpFirmwareInfo.h"

class QLineEdit;

namespace kv::jvp4000 {

class CJvpFirmwareInfoDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int kDeviceId = 1272;
    static constexpr int kVersion = 1273;
    static constexpr int kBuilt = 1274;
    static constexpr int kCheckSum = 1275;
    static constexpr int kNvmVersion = 1276;

    explicit CJvpFirmwareInfoDlg(QWidget* parent = nullptr);

    QLineEdit* Field(int id) const;

protected:
    void OnInitDialog() override;
};

// Runs the dialog modally over the current device object.
void ShowJvpFirmwareInfo();

}  // namespace kv::jvp4000
