/*
 * Passes the Monitor's save, load and restore on to the program's data file functions with the
 * stored hooks; the report read needs its hook set.
 */
#include "datafile/Jvp2xrDeviceData.h"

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
    if (m_hooks.readReportData) {
        m_hooks.readReportData();
    }
}

}  // namespace kv::jvp2xr
