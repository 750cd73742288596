#pragma once
// For the tests: an offline device object with the positioner's command map, whose variables a
// test sets as the connect and the pages' reads would; and the Monitor's mode routines and the
// editing pages as recording fakes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ModeTestSupport.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "sheet/JvpSheetRoutines.h"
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

// The Monitor's mode routines: GoManual is its EnterManualMode, OnGoNormal its OnChangeMode,
// OnGoSetup its OnSetupMode.
using FakeMonitorModes = kv::pallas::test::FakeModeRoutines;

// The Configure, Calibrate ("Maintenance") and Check pages: every call recorded by its name,
// the Calibrate page's entry check too.
class FakeJvpEditPages final : public kv::pallas::test::RecordingModePages<JvpEditPages> {
public:
    FakeJvpEditPages() { recordMaintenanceCheck = true; }
    void ReadAllConfigure() override { calls.push_back("ReadAllConfigure"); }
    void FocusConfigure() override { calls.push_back("FocusConfigure"); }
};

}  // namespace kv::jvp4000::test
