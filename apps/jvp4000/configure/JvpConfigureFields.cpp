#include "configure/JvpConfigureFields.h"

#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "startup/PallasGlobals.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

bool JvpConfigureFields::SendsPollingAddress() const {
    const CKvHartVariable* address = kv::devframework::FindDeviceVariable("PollingAddress", true);
    return kv::pallas::LegacyFields::SendsPollingAddress() &&
           address->Value(std::uint8_t{}) != kv::pallas::Pallas().launch.pollingAddress;
}

}  // namespace kv::jvp4000
