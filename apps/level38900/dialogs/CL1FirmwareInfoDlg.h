#pragma once
// The 38900's Firmware Information dialog (the shared dialog shell with its own rows): device id,
// version, build date, checksum and NVM version in read-only fields, filled when it opens
// (ReadLevelFirmwareInfo). UI thread only.

#include "dialogs/FirmwareInfoDialog.h"
#include "dialogs/LevelFirmwareInfo.h"

namespace kv::level38900 {

class CL1FirmwareInfoDlg : public kv::pallas::FirmwareInfoDialog {
    Q_OBJECT

public:
    static constexpr int kDeviceId = 1051;
    static constexpr int kVersion = 1052;
    static constexpr int kBuilt = 1053;
    static constexpr int kCheckSum = 1054;
    static constexpr int kNvmVersion = 1055;

    explicit CL1FirmwareInfoDlg(QWidget* parent = nullptr, LevelFirmwareSends sends = {});

protected:
    void OnInitDialog() override;

private:
    LevelFirmwareSends m_sends;
};

}  // namespace kv::level38900
