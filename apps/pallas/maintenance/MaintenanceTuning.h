#pragma once
// The Maintenance page family's tuning state and the rules of its PID group without widgets:
// the edits' change handlers (Apply follows the modified flag, which they derive from the
// comparison with the device variables), Apply, Advanced Parameters, Live Tuning with its busy
// flag, and the store, compare and write the main sheet uses when it leaves setup mode. The
// Advanced Tuning, Live Tuning Settings and Live Tuning Wizard dialogs are reached through
// TuningDialogs. UI thread only.

#include <functional>
#include <optional>
#include <string>

#include "maintenance/PositionerProcedures.h"
#include "positioner/LiveTuningModel.h"

namespace kv::pallas {

struct TuningDialogs {
    // The Advanced Tuning dialog over the page's values, editable or not: the values after OK,
    // none after Cancel.
    std::function<std::optional<TuningValues>(const TuningValues& values, bool editable)> advanced;
    std::function<void()> liveTuningSettings;
    std::function<void()> liveTuningWizard;
};

// The device object as the Live Tuning Wizard uses it: its commands without the HART lock, each
// with the device object's error box, and the Overview's mode changes (none: refused).
class DeviceObjectLiveTuning final : public kv::appkit::LiveTuningDevice {
public:
    DeviceObjectLiveTuning(std::function<bool()> ensureSetup, std::function<bool()> ensureNormal)
        : m_ensureSetup(std::move(ensureSetup)), m_ensureNormal(std::move(ensureNormal)) {}

    double Get(const char* name) override { return m_device.Get(name); }
    void Set(const char* name, double value) override { m_device.Set(name, value); }
    bool SendCommand(int command) override;
    void PostProcess(int command) override { m_device.PostProcess(command); }
    void Pause(std::chrono::milliseconds pause) override { m_device.Pause(pause); }
    bool EnsureSetupMode() override { return m_ensureSetup && m_ensureSetup(); }
    bool EnsureNormalMode() override { return m_ensureNormal && m_ensureNormal(); }

private:
    DeviceObjectPositioner m_device;
    std::function<bool()> m_ensureSetup;
    std::function<bool()> m_ensureNormal;
};

// The current variable map of the device object as the tuning dialogs read and set it.
class DeviceObjectTuningVariables final : public kv::appkit::TuningVariables {
public:
    double Get(const char* name) override { return m_device.Get(name); }
    void Set(const char* name, double value) override { m_device.Set(name, value); }

private:
    DeviceObjectPositioner m_device;
};

// For a program without these dialogs yet: each shows nothing and changes nothing.
TuningDialogs NoTuningDialogs();

class MaintenanceTuning {
public:
    MaintenanceTuning(PositionerDevice& device, PositionerProcedures& procedures,
                      std::function<int(const std::string& text, unsigned type)> ask,
                      TuningDialogs dialogs);

    // The page's values; `edits` below are the page's controls as read (none when an edit does
    // not hold a number), `editable` whether the window exists and its controls are enabled.
    const TuningValues& Values() const { return m_values; }
    void Load(const TuningValues& values) { m_values = values; }
    // The values as read from the device: nothing is modified or waiting to be written.
    void Reload(const TuningValues& values);
    bool Modified() const { return m_modified; }

    // 0 when not editable, 1 when the edits cannot be read, else the comparison with the
    // variables. Takes readable edits into the values.
    bool IsModified(const std::optional<TuningValues>& edits, bool editable);
    // P, I or D changed: the modified flag from IsModified; returns Apply's state.
    bool OnEditChange(const std::optional<TuningValues>& edits, bool editable);
    // Padj changed: as OnEditChange, except that an empty or lone "-" entry (the user is still
    // typing) leaves the flag as it was.
    bool OnPadjChange(const std::optional<TuningValues>& edits, const std::string& padjText,
                      bool editable);
    // Apply: the flag off; when the edits differ from the variables, store and send them.
    // Unreadable edits send nothing and leave the flag as it was. A write the device did not
    // take leaves the flag on and the entries waiting: the variables hold them already, so
    // they count as changed until a later write is taken.
    void OnApply(const std::optional<TuningValues>& edits, bool editable);
    void StoreTuningVariables(const std::optional<TuningValues>& edits);
    // Command 173 after its post-processing and the settle wait; the flag off when the device
    // took it, else on (the stored values wait to be written).
    bool SendCmd173();
    // The Advanced Tuning dialog; true when its values came back into the page (the caller then
    // shows them). Editable only when `controlsEnabled` and "PIDData Selector" is 0.
    bool OnAdvancedParameters(bool controlsEnabled);
    // The Live Tuning Wizard after the bumpless question; true when P, I, D and Padj were read
    // back into the values. Does nothing while an earlier run holds the busy flag.
    bool OnLiveTuning();
    bool LiveTuningBusy() const { return m_liveTuningBusy; }
    void OnLiveTuningSetup();

private:
    PositionerDevice& m_device;
    PositionerProcedures& m_procedures;
    std::function<int(const std::string&, unsigned)> m_ask;
    TuningDialogs m_dialogs;
    TuningValues m_values;
    bool m_modified = false;
    bool m_unwritten = false;  // stored by Apply but not taken by the device
    bool m_liveTuningBusy = false;
};

}  // namespace kv::pallas
