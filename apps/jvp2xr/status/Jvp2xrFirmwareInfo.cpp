/*
 * Gathers the firmware texts from two sources, the device's memory through an NvmLink and the
 * bound values, and shows them in a dialog. The reading is kept apart from the dialog and needs
 * only a link and an identity.
 */
#include "status/Jvp2xrFirmwareInfo.h"

#include <algorithm>
#include <optional>

#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "nvm/NvmBackup.h"
#include "nvm/ServerNvmLink.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

// ShowTexts in OnInitDialog lists its texts in this same order, so a row added or moved here needs
// the same change there.
constexpr kv::appkit::FirmwareFieldRow kFirmwareRows[] = {
    {CFirmwareInfoDlg::kDeviceId, "Device ID"},
    {CFirmwareInfoDlg::kVersion, "Version"},
    {CFirmwareInfoDlg::kBuilt, "Built"},
    {CFirmwareInfoDlg::kCheckSum, "CheckSum"},
    {CFirmwareInfoDlg::kNvmVersion, "NVM Version"},
};
constexpr int kFirmwareFieldWidth = 160;

}  // namespace

Jvp2xrFirmwareTexts ReadJvp2xrFirmwareTexts(kv::appkit::NvmLink& link,
                                            const Jvp2xrFirmwareIdentity& identity) {
    Jvp2xrFirmwareTexts texts;
    if (const auto read = kv::appkit::ReadNvmIdentity(link)) {
        // At most the ten identity bytes, up to a zero byte.
        const auto end = std::ranges::find(read->identity, 0);
        texts.built.assign(read->identity.begin(), end);
        texts.checkSum = std::to_string(read->tag);
    }
    // A guarded memory is left alone; an unreadable identity may hide one.
    const std::optional<bool> guarded = kv::appkit::CheckNvmLayoutMarker(link);
    // Three outcomes are possible: no value when the marker could not be read, true for guarded,
    // false for open. Only a definite false lets the layout be read.
    if (guarded.has_value() && !*guarded) {
        const kv::appkit::NvmLayoutRead layout = kv::appkit::ReadNvmLayout(link);
        if (layout.result == 0) {
            texts.nvmVersion = std::to_string(layout.version);
        }
    }
    // These two need no memory read, so they are filled even when the link fails. std::to_string
    // widens the revision bytes to int, so 2, 1 and 5 give "2.1.5" and not characters.
    texts.deviceId = std::to_string(identity.deviceId);
    texts.version = std::to_string(identity.hwRev) + "." + std::to_string(identity.txRev) + "." +
                    std::to_string(identity.swRev);
    return texts;
}

Jvp2xrFirmwareIdentity BoundFirmwareIdentity() {
    Jvp2xrGlobals& g = Jvp2xr();
    return {g.boundValues.DeviceID, g.boundValues.HWRev, *BoundBytes("TXRev"),
            *BoundBytes("SWRev")};
}

CFirmwareInfoDlg::CFirmwareInfoDlg(QWidget* parent)
    : FirmwareFieldsDialog(kFirmwareRows, kFirmwareFieldWidth, parent) {}

void CFirmwareInfoDlg::OnInitDialog() {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    Jvp2xrFirmwareTexts t;
    // Without a server the texts stay empty, device ID and version included, and the dialog still
    // opens.
    if (server) {
        kv::appkit::ServerNvmLink link(*server, Jvp2xr().parameters);
        t = ReadJvp2xrFirmwareTexts(link, BoundFirmwareIdentity());
    }
    ShowTexts({t.deviceId, t.version, t.built, t.checkSum, t.nvmVersion});
}

void ShowJvp2xrFirmwareInfo() {
    CFirmwareInfoDlg dialog;
    dialog.DoModal();
}

}  // namespace kv::jvp2xr
