#include "dialogs/FirmwareInfo.h"

#include "helpers/HardwareRevision.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "startup/PallasStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

CKvHartVariable* Variable(const char* name) {
    return kv::devframework::FindDeviceVariable(name, false);
}

template <class T>
T Number(const char* name) {
    const CKvHartVariable* variable = Variable(name);
    return variable != nullptr ? variable->Value(T{}) : T{};
}

std::string Text(const char* name) {
    const CKvHartVariable* variable = Variable(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

}  // namespace

FirmwareInfoFields FirmwareInfoFor(const FirmwareValues& v) {
    const bool pallas = v.mfgId == kPallasMfgId;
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
    v.mfgId = Number<std::uint8_t>("MfgID");
    v.deviceId = Number<std::uint32_t>("DeviceID");
    v.serialNumber = Text("device_serial_num");
    v.macAddress = Text("device_mac_address");
    v.cmdRev = Number<std::uint8_t>("CmdRev");
    v.txRev = Number<std::uint8_t>("TxRev");
    v.hwRev = Number<std::uint8_t>("HWRev");
    v.swRev = Number<std::uint8_t>("SWRev");
    return v;
}

}  // namespace kv::pallas
