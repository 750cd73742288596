/*
 * Collects the connected device's identity from its variables and turns it into display texts.
 * ReadFirmwareValues gathers the raw values; FirmwareInfoFor formats whatever values it is given,
 * so it also serves a caller that brings its own.
 */
#include "dialogs/FirmwareInfo.h"

#include "helpers/HardwareRevision.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "startup/PallasStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

// A missing variable gives T's zero: without "MfgID" the maker reads 0, not 101, and
// FirmwareInfoFor takes the Lancet names.
template <class T>
T FirmwareValue(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? variable->Value(T{}) : T{};
}

}  // namespace

FirmwareInfoFields FirmwareInfoFor(const FirmwareValues& v) {
    const bool pallas = v.mfgId == kPallasMfgId;
    // Filled by position in the order FirmwareInfoFields declares; all are strings, so a swapped
    // pair would still compile.
    return {pallas ? "Quendrabor-Brokmar" : "Harrowgate Corporation",
            pallas ? "Pallas" : "Lancet",
            std::to_string(static_cast<int>(v.deviceId)),
            v.serialNumber,
            v.macAddress,
            std::to_string(v.cmdRev),
            std::to_string(v.txRev),
            std::to_string(kv::devframework::DisplayedHardwareRevision(v.hwRev)),
            std::to_string(v.swRev)};
}

FirmwareValues ReadFirmwareValues() {
    FirmwareValues v;
    v.mfgId = FirmwareValue<std::uint8_t>("MfgID");
    v.deviceId = FirmwareValue<std::uint32_t>("DeviceID");
    v.serialNumber = DeviceText("device_serial_num");
    v.macAddress = DeviceText("device_mac_address");
    v.cmdRev = FirmwareValue<std::uint8_t>("CmdRev");
    v.txRev = FirmwareValue<std::uint8_t>("TxRev");
    v.hwRev = FirmwareValue<std::uint8_t>("HWRev");
    v.swRev = FirmwareValue<std::uint8_t>("SWRev");
    return v;
}

}  // namespace kv::pallas
