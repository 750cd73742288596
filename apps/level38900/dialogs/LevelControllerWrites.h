#pragma once
// The trend page's writes after an accepted controller dialog: the setpoint (191), the PID loop
// (185, read back with 184) and the controller output (40 in setup mode, then 2). Each sends
// with a block that waits and shows the device's errors, and tells the controller pages to show
// the result. A failed write returns false and is never shown as success; the values the user
// entered stay in the device variables for another try. UI thread only.

#include <chrono>
#include <cstdint>
#include <functional>

#include "dialogs/LevelControllerEntry.h"

namespace kv::level38900 {

inline constexpr std::chrono::milliseconds kLevelSetpointSettle{500};
inline constexpr std::string_view kLevelApplyPidFailedText = "Apply PID failed.";

// The controller pages as the writes refresh them (placeholders until those pages exist).
class LevelControllerPages {
public:
    virtual ~LevelControllerPages() = default;
    // The Controller Monitor shows the controller values again.
    virtual void ShowControllerValues() = 0;
    // The Controller Monitor's PID group shows the device values (its Cancel).
    virtual void CancelPid() = 0;
    // The Controller Setup page shows the PID texts again.
    virtual void ShowPidTexts() = 0;
    // The Controller Monitor redraws its output gauge on its next show.
    virtual void MarkOutputFirstShow() = 0;
};

// "Change LocalSP" and "Local Setpoint" set, 191, the settle pause, the controller values.
// When 191 is not answered well, 3 reads back what the device runs with.
bool WriteLevelSetpoint(double setpoint, LevelControllerPages& pages);

// "P", "I", "D", "Kd", "Beta" set, 185; on success the values are read back with 184.
// On failure "Apply PID failed." is shown.
bool WriteLevelPid(const LevelPidValues& values, LevelControllerPages& pages);

// "AO_type_Selector" 1, "Output Current", "Signal" and "Signal Percent" set; 40 when the device
// is in setup mode (0), then 2.
bool WriteLevelOutput(const LevelOutputCheck& output, std::uint8_t deviceMode,
                      LevelControllerPages& pages);

}  // namespace kv::level38900
