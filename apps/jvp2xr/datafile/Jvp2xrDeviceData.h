#pragma once
// The Monitor's Save and Restore JVP Data of Orlent JVP II XR over the program's device data
// file functions (Jvp2xrDataFiles): the file dialogs and wait cursor come from the hooks. UI
// thread only.

#include "datafile/Jvp2xrDataFiles.h"
#include "monitor/Jvp2xrMonitorCommands.h"

namespace kv::jvp2xr {

class Jvp2xrDeviceData final : public DeviceDataActions {
public:
    explicit Jvp2xrDeviceData(DataFileHooks hooks) : m_hooks(std::move(hooks)) {}

    int SaveDeviceDataFile() override;
    int LoadDeviceDataFile() override;
    // A restore that did not write everything has told the user and left the device's own
    // values bound, so the Monitor's reloads that follow show the device, not the file.
    void RestoreDeviceData() override;
    // The reads after a restore; reads that break off throw KvComError (the Monitor's restore
    // tells them and still reloads the pages).
    void ReadReportData() override;

private:
    DataFileHooks m_hooks;
};

}  // namespace kv::jvp2xr
