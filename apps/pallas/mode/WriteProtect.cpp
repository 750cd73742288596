/*
 * Sends command 15 and then takes the result from the device's variable map, not from the command
 * block; a missing map or variable reads as not protected.
 */
#include "mode/WriteProtect.h"

#include <cstdint>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::pallas {

namespace {

constexpr int kReadPvOutputInfo = 15;

}  // namespace

bool ReadDeviceWriteProtection() {
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(1, 1);
    {
        // Held for the exchange alone; the lock is released before the map is searched.
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        device->SendHartCmd(kReadPvOutputInfo, &block, -1);
    }
    CHartVariableMap* map = device->GetCurrentVariableMap();
    const CKvHartVariable* code =
        map != nullptr ? map->FindVariableByName("Write Protect Code", false) : nullptr;
    return code != nullptr && code->Value(std::uint8_t{}) != 0;
}

}  // namespace kv::pallas
