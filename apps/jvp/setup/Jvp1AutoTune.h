#pragma once
// The end of Orlent JVP's automatic tuning on the Setup Progress runner, once the device has
// finished its tuning: the PID values read (216) with the tuning's result code, which the device
// leaves in "Damping"; the damping kept from before put back and the PID set written (173)
// whatever the result, unless 216 went unanswered (then nothing is written); a failure, or a
// write-back the device did not take, told with its reason, a success with the tuning's check step
// (50 to 55 % over 6 s, read from the data buffer), the Diagnostic Graph over it and the PID Values
// dialog with the values before and after. UI thread only.

#include <functional>
#include <string>

namespace kv::appkit {
class SetupDevice;
class SetupRunner;
struct ProcedureHooks;
}  // namespace kv::appkit

namespace kv::jvp {

// The reason told after "sCL2_15" for a tuning result code: empty for 0 (success), the
// program's text of 45, 55, 66 and 77, a blank for any other code.
std::string Jvp1TuneResultText(int resultCode);

// The routine for ProcedureHooks::finishAutoTune: ends the row "Finished" or "Failed". It keeps a
// copy of `hooks` (message, reloadTuning, waitCursor, deadZonePercent, showPidValues, showGraph,
// offline, and the collection's step read for the check step) and a reference to `device`, which
// must outlive the run.
std::function<void(kv::appkit::SetupRunner& runner, int row)> Jvp1FinishAutoTune(
    kv::appkit::SetupDevice& device, const kv::appkit::ProcedureHooks& hooks);

}  // namespace kv::jvp
