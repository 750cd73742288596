#pragma once
// For the tests: an offline device object with the positioner's command map, whose variables a
// test sets as the connect and the pages' reads would.

#include <gtest/gtest.h>

#include <cstdint>

#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "startup/JvpStartup.h"

namespace kv::jvp4000::test {

inline void LoadOfflineJvpDevice() {
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetDefinitionFolder(KV_DEVICES_FOLDER);
    device->SetIoLink(new CHartIoLink());
    device->SetOffline(true);
    ASSERT_EQ(device->LoadCmdMapFor(kJvpMfgId, kJvpDeviceType, 0, true), 0);
}

inline CKvHartVariable* JvpVariable(const char* name) {
    return CHartDevice::GetInstance(false)->GetCurrentVariableMap()->FindVariableByName(name, true);
}

inline void SetJvpByte(const char* name, std::uint8_t value) {
    CKvHartVariable* variable = JvpVariable(name);
    ASSERT_NE(variable, nullptr) << name;
    variable->SetValue(&value, 1);
}

}  // namespace kv::jvp4000::test
