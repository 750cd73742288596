/*
 * Reads and writes the device's filter settings through device variables: a write fills the
 * variables, then command 149 with a block number sends that group. Sends share m_block, except
 * the mode read, which uses a block of its own. No exception is caught here, so whatever a send
 * throws reaches the caller.
 */
#include "filters/CL1FilterAccess.h"

#include <cstdint>
#include <string>

#include "device/CHartDevice.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {
namespace {

constexpr int kFaCmdReadDeviceInfo = 15;
constexpr int kFaCmdReadFilter = 148;
constexpr int kFaCmdWriteFilter = 149;
constexpr int kFaCmdReadMode = 249;
constexpr int kFaCmdReadProcedure = 251;

// T decides the type handed to SetValue, which is why callers cast whole numbers to int32 and pass
// the filter parameters as float.
template <class T>
void FaSetValue(const char* name, T value) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name); variable != nullptr) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

}  // namespace

// Only the three status blocks have a variable; the parameter, time and autotune blocks must not
// be passed to ReadStatus or WriteStatus.
const char* FilterStatusName(FilterBlock block) {
    switch (block) {
        case kFilterRatioStatus:
            return "RatioFilterStatus";
        case kFilterSmartStatus:
            return "SmartFilterStatus";
        case kFilterA1Status:
            return "A1FilterStatus";
        default:
            return "";
    }
}

CL1FilterAccess::CL1FilterAccess() = default;

void CL1FilterAccess::Send(int command, int sub) {
    CHartDevice::GetInstance(true)->SendHartCmd(command, &m_block, sub);
}

// With read false nothing is sent, and the answer is whatever the variable last held.
bool CL1FilterAccess::ReadStatus(FilterBlock block, bool read) {
    if (read) {
        Read(block);
    }
    return kv::pallas::DeviceByte(FilterStatusName(block)) != 0;
}

void CL1FilterAccess::Read(FilterBlock block) { Send(kFaCmdReadFilter, block); }

// With send false only the variable changes; the device learns of it when the block is sent later.
void CL1FilterAccess::WriteStatus(FilterBlock block, bool on, bool send) {
    FaSetValue(FilterStatusName(block), static_cast<std::int32_t>(on ? 1 : 0));
    if (send) {
        Send(kFaCmdWriteFilter, block);
    }
}

// All three parameters travel in one block, so they are set before the single send.
void CL1FilterAccess::WriteSmartFilterParams(float timeConstant, float deadZone,
                                             float validateWindow, bool send) {
    FaSetValue("SmartFilterTimeConstant", timeConstant);
    FaSetValue("SmartFilterDeadZone", deadZone);
    FaSetValue("SmartFilterValidateWindow", validateWindow);
    if (send) {
        Send(kFaCmdWriteFilter, kFilterSmartParams);
    }
}

void CL1FilterAccess::WriteRatioTimeConstant(float value, bool send) {
    FaSetValue("RatioFilterTimeConstant", value);
    if (send) {
        Send(kFaCmdWriteFilter, kFilterRatioTime);
    }
}

void CL1FilterAccess::WriteA1TimeConstant(float value, bool send) {
    FaSetValue("A1FilterTimeConstant", value);
    if (send) {
        Send(kFaCmdWriteFilter, kFilterA1Time);
    }
}

// Unlike the parameter writes this one always sends, and TuneType must be set first because it
// goes with the command.
void CL1FilterAccess::StartAutotune(int tuneType) {
    FaSetValue("TuneType", static_cast<std::int32_t>(tuneType));
    Send(kFaCmdWriteFilter, kFilterAutotune);
}

bool CL1FilterAccess::IsDeviceMode(int mode, bool read) {
    if (read) {
        // A separate block keeps this read from changing the status held in m_block.
        CmdCtrlBlock block(false, 1, 1);
        CHartDevice::GetInstance(true)->SendHartCmd(kFaCmdReadMode, &block, -1);
    }
    return kv::pallas::DeviceByte("Device Mode") == mode;
}

bool CL1FilterAccess::IsWriteProtected(bool show, bool refresh) {
    Send(kFaCmdReadDeviceInfo);
    // After a pure refresh, false says nothing about protection; the caller has to look at the
    // variable itself.
    if (refresh) {
        return false;
    }
    const bool isProtected = kv::pallas::DeviceByte("Write Protect Code") != 0;
    if (isProtected && show) {
        LevelMessageBox(std::string(kFilterWriteProtectText), MB_OK | MB_ICONERROR);
    }
    return isProtected;
}

bool CL1FilterAccess::IsDeviceIdle() {
    Send(kFaCmdReadProcedure);
    // The status is tested first, right after the send, because the next command reuses m_block.
    // Without a status of 1 the two bytes may be left from an earlier read. A Percent Complete of
    // 40 or a nonzero Process Id means not idle.
    return m_block.m_Status == 1 && kv::pallas::DeviceByte("Percent Complete") == 0 &&
           kv::pallas::DeviceByte("Process Id") == 0;
}

}  // namespace kv::level38900
