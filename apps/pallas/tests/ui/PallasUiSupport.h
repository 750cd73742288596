#pragma once
// For the window tests: an offline device object with the program's command map, whose variables
// a test sets as the connect and the Overview's synchronisation would.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/PallasState.h"

namespace kv::pallas::test {

inline void LoadOfflinePallasDevice() {
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetDefinitionFolder(KV_DEVICES_FOLDER);
    device->SetIoLink(new CHartIoLink());
    device->SetOffline(true);
    ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
}

// The program's texts, its state as at start (user level 9, offline) and the offline device.
inline void StartOfflinePallas() {
    std::string error;
    if (kv::rc::ProgramTexts() == nullptr) {
        ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
    }
    ResetShell();
    ResetPallasState();
    Shell().launch.userLevel = 9;
    Shell().offlineMode = 1;
    ASSERT_NO_FATAL_FAILURE(LoadOfflinePallasDevice());
}

inline void SetDeviceByte(const char* name, std::uint8_t value) {
    CKvHartVariable* variable =
        CHartDevice::GetInstance(false)->GetCurrentVariableMap()->FindVariableByName(name, true);
    ASSERT_NE(variable, nullptr) << name;
    variable->SetValue(&value, 1);
}

inline void SetDeviceText(const char* name, const char* text) {
    CKvHartVariable* variable =
        CHartDevice::GetInstance(false)->GetCurrentVariableMap()->FindVariableByName(name, true);
    ASSERT_NE(variable, nullptr) << name;
    ASSERT_TRUE(variable->UpdateAt(0, text)) << name;
}

}  // namespace kv::pallas::test
