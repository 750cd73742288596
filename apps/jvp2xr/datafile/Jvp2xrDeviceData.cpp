#include "datafile/Jvp2xrDeviceData.h"

#include "report/PositionerReport.h"

namespace kv::jvp2xr {

int Jvp2xrDeviceData::SaveDeviceDataFile() {
    return kv::jvp2xr::SaveDeviceDataFile(m_hooks);
}

int Jvp2xrDeviceData::LoadDeviceDataFile() {
    return kv::jvp2xr::LoadDeviceDataFile(m_hooks, false);
}

void Jvp2xrDeviceData::RestoreDeviceData() {
    (void)kv::jvp2xr::RestoreDeviceData(m_hooks);
}

void Jvp2xrDeviceData::ReadReportData() {
    kv::appkit::ReadTellingFailure(m_hooks.readReportData, "Restore");
}

}  // namespace kv::jvp2xr
