/*
 * Carries out an accepted controller dialog: the entered values go into the device variables
 * first, then the HART command that transmits them is sent, then the controller pages are told to
 * refresh. Send turns a HART exception into false, so each write can choose its own follow-up. The
 * PID write refreshes the pages only after success, while the setpoint and output writes refresh
 * them either way.
 */
#include "dialogs/LevelControllerWrites.h"

#include <string>

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Clock.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {
namespace {

constexpr int kNoSub = -1;
constexpr int kCmdReadPrimary = 3;
constexpr int kCmdReadPid = 184;
constexpr int kCmdWritePid = 185;
constexpr int kCmdWriteSetpoint = 191;
constexpr int kCmdFixedCurrent = 40;
constexpr int kCmdWriteOutput = 2;
constexpr std::uint8_t kAoSelectorOutput = 1;
constexpr std::uint8_t kWritesModeSetup = 0;

// Sends one command with a block that waits and shows the device's errors; false when it threw
// (the device object has logged and shown the failure).
bool Send(int command) {
    CmdCtrlBlock block(true, 1, 1);
    try {
        CHartDevice::GetInstance(false)->SendHartCmd(command, &block, kNoSub);
    } catch (CKvHartException& error) {
        // Marked as reported because the exception ends here; callers learn of the failure from
        // the result alone.
        error.SetReported(true);
        return false;
    }
    return true;
}

}  // namespace

bool WriteLevelSetpoint(double setpoint, LevelControllerPages& pages) {
    // Both carry the single-precision setpoint, as the Monitor's tracking write sets them.
    for (const char* name : {"Change LocalSP", "Local Setpoint"}) {
        // A variable the device does not have is skipped, and the command still goes out.
        if (CKvHartVariable* variable = kv::pallas::DeviceValue(name); variable != nullptr) {
            variable->SetValue(static_cast<float>(setpoint));
            variable->SetInitialized(true);
        }
    }
    const bool written = Send(kCmdWriteSetpoint);
    // The pause blocks the calling thread and runs after a failed write too, so a read with
    // command 3 never follows at once.
    kv::platform::Sleep(kLevelSetpointSettle);
    if (!written) {
        Send(kCmdReadPrimary);
    }
    pages.ShowControllerValues();
    return written;
}

bool WriteLevelPid(const LevelPidValues& values, LevelControllerPages& pages) {
    kv::pallas::SetDeviceNumber("P", values.p);
    kv::pallas::SetDeviceNumber("I", values.i);
    kv::pallas::SetDeviceNumber("D", values.d);
    kv::pallas::SetDeviceNumber("Kd", values.kd);
    kv::pallas::SetDeviceNumber("Beta", values.beta);
    // A failure returns before the pages are touched, so they are not refreshed from values the
    // device did not take.
    if (!Send(kCmdWritePid)) {
        LevelMessageBox(std::string(kLevelApplyPidFailedText), MB_OK | MB_ICONERROR);
        return false;
    }
    // Must come before the page calls, which show what the variables hold. Its result is not used:
    // the write itself has succeeded, so the function still returns true.
    Send(kCmdReadPid);
    pages.CancelPid();
    pages.ShowPidTexts();
    return true;
}

bool WriteLevelOutput(const LevelOutputCheck& output, std::uint8_t deviceMode,
                      LevelControllerPages& pages) {
    kv::pallas::SetDeviceNumber("AO_type_Selector", kAoSelectorOutput);
    kv::pallas::SetDeviceNumber("Output Current", output.current);
    kv::pallas::SetDeviceNumber("Signal", output.current);
    kv::pallas::SetDeviceNumber("Signal Percent", output.percent);
    bool written = true;
    if (deviceMode == kWritesModeSetup) {
        written = Send(kCmdFixedCurrent);
    }
    // The && skips command 2 when command 40 has failed; outside setup mode written is still true
    // here, so command 2 is always sent.
    written = written && Send(kCmdWriteOutput);
    pages.MarkOutputFirstShow();
    pages.ShowControllerValues();
    return written;
}

}  // namespace kv::level38900
