/*
 * Copies the fault status out of the device variables and sends the commands that clear it.
 * ReadStatus sends nothing and takes whatever the variables hold. ClearFaults leaves the copies
 * alone, so a caller must run ReadStatus afterwards to see the effect.
 */
#include "faults/FaultsModel.h"

#include <algorithm>

#include "device/CHartDevice.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

constexpr int kFaultsClearCmd = 138;
constexpr int kFaultsAdditionalStatusCmd = 48;
constexpr int kFaultsNoSubCommand = -1;
constexpr char kFaultFlagCurrent[] = "0";
constexpr char kFaultFlagAll[] = "1";

}  // namespace

FaultBytes ReadFaultBytes(const char* name, bool throwIfMissing) {
    FaultBytes bytes{};
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, throwIfMissing);
    if (variable == nullptr) {
        return bytes;
    }
    // The smaller count keeps a longer variable from overrunning the array; a shorter one leaves
    // the remaining bytes at their initial 0.
    const int count = std::min(variable->ActualCount(), static_cast<int>(bytes.size()));
    if (count > 0) {
        variable->GetValueAt(bytes.data(), 0, count);
    }
    return bytes;
}

void FaultsModel::ReadStatus() {
    m_current = ReadFaultBytes("CurrentStatus", false);
    m_history = ReadFaultBytes("HistoryStatus", false);
}

bool FaultsModel::ClearFaults(bool all) {
    // The lookup is asked to throw for a missing variable, so the pointer is used without a null
    // test.
    CKvHartVariable* flag = kv::devframework::FindDeviceVariable("Fault Flag", true);
    flag->Update(all ? kFaultFlagAll : kFaultFlagCurrent);
    bool answered = false;
    kv::pallas::SendShowingFailure([&answered](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(kFaultsClearCmd, &block, kFaultsNoSubCommand);
        device->SendHartCmd(kFaultsAdditionalStatusCmd, &block, kFaultsNoSubCommand);
        // Reached only when neither send threw; otherwise the result stays false.
        answered = true;
    });
    return answered;
}

}  // namespace kv::jvp4000
