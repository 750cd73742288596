#pragma once
// Orlent JVP II XR's Firmware Information: the device identity and revision from the connect,
// the firmware's build text and checksum from its identity record, and the layout version of
// its non-volatile memory when the memory is not guarded and the version's CRC holds. A read
// that fails leaves its fields empty; nothing is told. UI thread.

#include <cstdint>
#include <string>

#include "dialogs/FirmwareFieldsDialog.h"

namespace kv::appkit {
class NvmLink;
}

namespace kv::jvp2xr {

struct Jvp2xrFirmwareTexts {
    std::string deviceId;
    std::string version;
    std::string built;
    std::string checkSum;
    std::string nvmVersion;

    bool operator==(const Jvp2xrFirmwareTexts&) const = default;
};

struct Jvp2xrFirmwareIdentity {
    std::uint32_t deviceId = 0;
    std::uint8_t hwRev = 0;  // the bound "HWRev" byte
    std::uint8_t txRev = 0;
    std::uint8_t swRev = 0;
};

// The texts over `link` (the memory commands) and the identity the connect read.
Jvp2xrFirmwareTexts ReadJvp2xrFirmwareTexts(kv::appkit::NvmLink& link,
                                            const Jvp2xrFirmwareIdentity& identity);
// The identity of the bound values.
Jvp2xrFirmwareIdentity BoundFirmwareIdentity();

class CFirmwareInfoDlg : public kv::appkit::FirmwareFieldsDialog,
                         public kv::appkit::PositionerFirmwareFieldIds {
    Q_OBJECT

public:
    explicit CFirmwareInfoDlg(QWidget* parent = nullptr);

protected:
    // Reads the device through the program's server and bound parameters.
    void OnInitDialog() override;
};

// The sheet's Firmware Info: the dialog, modal.
void ShowJvp2xrFirmwareInfo();

}  // namespace kv::jvp2xr
