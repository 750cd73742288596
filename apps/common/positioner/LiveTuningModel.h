#pragma once
// Live tuning without widgets: the settings (feature on or off, change limit) in the program's
// settings file and the application-wide state that follows them, and the Live Tuning Wizard's
// rules: the four PID parameters against the device's values, the change limit, and the write
// in setup mode (165, 173) with the return to normal mode. UI thread only.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "positioner/AdvancedTuningModel.h"

namespace kv::appkit {

inline constexpr char kMaxChangeRangeText[] = "The valid range of Max Live Change is (0, 100)";
inline constexpr char kLiveTuningSaveFailed[] = "Failed to save PID parameters.";
inline constexpr char kLiveTuningDone[] = "Live Tuning has been completed successfully.";

struct LiveTuningSettings {
    bool enabled = false;
    int maxChange = 20;  // percent of the value at opening
};

// The program's live-tuning state: read at start-up, changed by the settings dialog's Apply.
LiveTuningSettings& ApplicationLiveTuning();

// The settings in section `section` of `file`: "Live Tuning" is on only as exactly "ON"; a
// "Max Change" of 0 (or no number) is 20, one above 100 read as unsigned (negative ones too) 100.
LiveTuningSettings ReadLiveTuningSettings(const std::filesystem::path& file,
                                          const std::string& section);

class LiveTuningSettingsModel {
public:
    LiveTuningSettingsModel(std::filesystem::path file, std::string section);

    // The dialog's opening: reads the settings and makes them the application's.
    LiveTuningSettings Load();
    // Apply: none when the values were taken and written, else the message to show (the
    // dialog then stays open and the application's state is unchanged).
    std::optional<std::string> Apply(const LiveTuningSettings& entered);

private:
    std::filesystem::path m_file;
    std::string m_section;
};

// The wizard's four parameters.
struct LiveTuningEntries {
    int p = 0, i = 0, d = 0, padj = 0;
    friend bool operator==(const LiveTuningEntries&, const LiveTuningEntries&) = default;
};

// The device as the wizard uses it: its variables, its commands and the Overview's mode changes.
class LiveTuningDevice : public TuningVariables {
public:
    // True when the device answered without an error code (errors are shown by the device
    // object's own box).
    virtual bool SendCommand(int command) = 0;
    virtual void PostProcess(int command) = 0;
    virtual void Pause(std::chrono::milliseconds pause) = 0;
    // True when the device is in the mode afterwards.
    virtual bool EnsureSetupMode() = 0;
    virtual bool EnsureNormalMode() = 0;
};

inline constexpr char kLiveTuningChangeLimitText[] =
    "The maximum permissible change is %d%% of existing value. \r\nAt least one of the "
    "parameters change exceeds the limit. \r\nPlease adjust and try again";

// What differs between the programs' wizards.
struct LiveTuningRules {
    // Each parameter may move at most this percent of its device value (so none from 0);
    // none: no such limit.
    std::optional<int> maxChange;
    // Bumpless transfer was on: after the write "Bumpless Required" is set again with a second
    // 165, so the temporary change does not stay in the device.
    bool restoreBumpless = false;
};

class LiveTuningWizardModel {
public:
    enum class ApplyResult { Refused, Unchanged, Failed, Done };

    explicit LiveTuningWizardModel(LiveTuningDevice& device, LiveTuningRules rules = {})
        : m_device(device), m_rules(rules) {}

    // P, I, D and Padj as the device holds them now (I and D one byte, P and Padj truncated).
    LiveTuningEntries DeviceValues();
    // Unreadable edits count as a change.
    bool IsChanged(const std::optional<LiveTuningEntries>& entries);
    // The five checks with the step rule, then the change limit when the rules have one; the
    // first failure (the change limit's text is kLiveTuningChangeLimitText with the percent).
    std::optional<TuningCheckFailure> Validate(const LiveTuningEntries& entries);
    std::string FailureText(const TuningCheckFailure& failure) const;
    // Apply: checks, setup mode, the write, normal mode. `message` gets the box to show, if any.
    ApplyResult Apply(const LiveTuningEntries& entries, std::string& message);

private:
    LiveTuningDevice& m_device;
    LiveTuningRules m_rules;
};

}  // namespace kv::appkit
