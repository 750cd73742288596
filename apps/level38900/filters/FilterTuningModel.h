#pragma once
// The Filters and Tuning dialog's model: the smart filter (on, time constant, dead zone,
// validate window), the ratio filter (on, time constant), the damping (A1 filter on and its time
// constant) and the autotune. It takes its values from the variable map without a command,
// enables the controls only in setup mode, applies in the device's order (149 sub 1, 5, 4, 2, 6,
// then the read-back 148 sub 1, 5, 2, 6, 0, 4 and 15) and runs the autotune behind the Running
// Procedure dialog with the program's autotune flag set. Failed requests are shown with
// ShowHartExceptionBox; the flag and the wait cursor come back on every way out. UI thread only.

#include <functional>
#include <string>

#include "filters/CL1FilterAccess.h"

namespace kv::level38900 {

inline constexpr std::string_view kFilterWrongModeText = "Wrong mode, the dialog will be closed";
inline constexpr std::string_view kFilterAutotuneWrongModeText =
    "Wrong mode, stop to run autotune operation";
inline constexpr std::string_view kFilterCloseQuestion =
    "Do you want to cancel the changes and exit?";
inline constexpr std::string_view kAutotuneFailedText = "Autotune failed.";
inline constexpr std::string_view kAutotuneDoneText = "Autotune completed successfully.";
inline constexpr float kDampingMin = 0.1F;
inline constexpr float kDampingMax = 60.0F;
inline constexpr int kFiltersHelpTopic = 48;

// What the dialog shows: the three switches and the five numbers as edited texts.
struct FilterEntries {
    bool smartOn = false;
    bool ratioOn = false;
    bool dampingOn = false;
    std::string smartTimeConstant;
    std::string smartDeadZone;
    std::string smartValidateWindow;
    std::string ratioTimeConstant;
    std::string damping;
};

// What the model needs of its window.
class FilterTuningHost {
public:
    virtual ~FilterTuningHost() = default;
    virtual void SetWaitCursor(bool on) = 0;
    // The Running Procedure dialog in poll mode with `text`; true when it ended with OK.
    virtual bool RunProcedure(const std::string& text) = 0;
};

class FilterTuningModel {
public:
    enum class ApplyEnd { Stay, Applied, Close };

    explicit FilterTuningModel(FilterTuningHost& host) : m_host(host) {}

    CL1FilterAccess& Access() { return m_access; }

    // The values from the variable map (nothing sent); the three statuses go back as 1 or 0.
    FilterEntries Load();
    // Every filter control and Autotune are enabled only in setup mode ("Device Mode" 0).
    static bool ControlsEnabled();

    // Apply: protection, mode, range checks, then the writes and the read-back. Applied (and
    // `entries` reloaded) once written and read back; Close when the device was found outside
    // setup mode; Stay after anything refused or failed.
    ApplyEnd Apply(FilterEntries& entries);
    // The range messages of the entries (empty: all acceptable).
    static std::string RangeMessage(const FilterEntries& entries);
    // The autotune from the Autotune button; `entries` reloaded after a run.
    bool Autotune(FilterEntries& entries);

private:
    bool WriteAll(const FilterEntries& entries);
    bool ReadAll();
    bool RunAutotune();

    FilterTuningHost& m_host;
    CL1FilterAccess m_access;
};

}  // namespace kv::level38900
