#pragma once
// The Firmware Information dialog: the connected device's identity and revisions in read-only
// fields, from the values FirmwareInfoFor gives (no command is sent). UI thread only.

#include <optional>

#include "dialogs/FirmwareInfo.h"
#include "dialogs/FirmwareInfoDialog.h"

namespace kv::pallas {

class CFirmwareInfoDlg : public FirmwareInfoDialog {
    Q_OBJECT

public:
    // The field ids, in the order the dialog shows them.
    static constexpr int kManufacturer = 1278;
    static constexpr int kModel = 1277;
    static constexpr int kDeviceId = 1272;
    static constexpr int kSerialNumber = 1273;
    static constexpr int kMacAddress = 1274;
    static constexpr int kCmdRev = 1275;
    static constexpr int kTxRev = 1276;
    static constexpr int kHwRev = 1279;
    static constexpr int kSwRev = 1280;

    // Shows `values`; without them the current device object's values when it initialises.
    explicit CFirmwareInfoDlg(QWidget* parent = nullptr);
    CFirmwareInfoDlg(const FirmwareValues& values, QWidget* parent);

protected:
    void OnInitDialog() override;

private:
    std::optional<FirmwareValues> m_values;
};

// Runs the dialog modally over the current device object's values.
void ShowFirmwareInfo();

}  // namespace kv::pallas
