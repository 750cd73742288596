#pragma once
// The positioner's Firmware Information dialog (the shared dialog shell with its own rows): device
// id, version, build date, checksum and NVM version in read-only fields, filled when it opens
// (ReadJvpFirmwareInfo). UI thread only.

#include "dialogs/FirmwareInfoDialog.h"
#include "dialogs/JvpFirmwareInfo.h"

namespace kv::jvp4000 {

class CJvpFirmwareInfoDlg : public kv::pallas::FirmwareInfoDialog,
                            public kv::appkit::PositionerFirmwareFieldIds {
    Q_OBJECT

public:
    explicit CJvpFirmwareInfoDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
};

// Runs the dialog modally over the current device object.
void ShowJvpFirmwareInfo();

}  // namespace kv::jvp4000
