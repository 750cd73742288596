#pragma once
// The positioner procedures of the Maintenance page family without widgets: full open and
// closed, find stops (automatic and by hand), automatic PID tuning, the manual setpoint, the
// open stop adjustment, the tuning values' store, compare and write, and the sensor
// calibrations (pressure zero, signal low and high). Orlent Pallas hides their controls; the
// positioner programs show them and change what PositionerOptions names. The device, the
// questions and the dialogs are reached through PositionerDevice and PositionerHooks, so every
// rule is tested on a recording device. UI thread only; waits run on the platform clock.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "overview/OverviewModes.h"
#include "positioner/TuningValues.h"
#include "setup/SetupRunner.h"
#include "setup/TuningSnapshot.h"

namespace kv::appkit {
class SetupDevice;
}

namespace kv::pallas {

// The device as the procedures use it: the mode routines' device and one element of an array.
// Its sends return 1 only for an answer without an error code (the command was done), else the
// block's status, or 0 for an answer that carries an error code.
class PositionerDevice : public ModeDevice {
public:
    // Element `index` of the variable; none when the variable has fewer elements.
    virtual std::optional<double> GetAt(const char* name, int index) = 0;
    // Sends without an error box; returns as Send does.
    virtual int SendQuiet(int command, int subCommand) = 0;
    // Sets "TuneParameter1" to "TuneParameter4" (bound server parameters) to zero.
    virtual void ClearTuneParameters() = 0;
    // The same device as the set-up runner's tasks reach it: the end of a tuning is theirs.
    virtual kv::appkit::SetupDevice& Setup() = 0;
};

// The device object of the program through PositionerDevice.
class DeviceObjectPositioner final : public PositionerDevice {
public:
    int Send(int command, int subCommand) override;
    void SendCanned(const char* name) override;
    double Get(const char* name) override;
    void Set(const char* name, double value) override;
    void PostProcess(int command) override;
    void Pause(std::chrono::milliseconds pause) override;
    std::optional<double> GetAt(const char* name, int index) override;
    int SendQuiet(int command, int subCommand) override;
    void ClearTuneParameters() override;
    kv::appkit::SetupDevice& Setup() override;
};

// What differs between the programs that show these procedures.
struct PositionerOptions {
    std::string settingsSection = "PALLAS";  // of "AutoTuneFlag"
    bool lockFullStroke = true;               // full open and closed under the HART lock
};

// What the set-up runner's run of one task came to: its result and how it ended.
using TaskRun = kv::appkit::TaskRun;
using kv::appkit::TaskEnd;

// The page's side: questions, entry dialogs and the set-up runner.
struct PositionerHooks {
    // A box with the product title; returns the answer.
    std::function<int(const std::string& text, unsigned type)> ask;
    // The Input Value dialog: none on Cancel.
    std::function<std::optional<double>(const std::string& prompt, double value, bool integer,
                                        bool readOnly)>
        inputValue;
    // The Setup Progress runner with one task; AutoTune's gets slot 0's set as read from the
    // device just before (none: that read was lost), which a tuning stopped by the runner puts
    // back.
    std::function<TaskRun(int task, const std::string& caption, const std::string& done,
                          const std::string& failed, double supplyPressure,
                          const std::optional<TuningSnapshot>& deviceTuning)>
        runTask;
    std::function<void(bool running)> setTimer3;
    // The Manual Find Stops prompt dialog: true for OK.
    std::function<bool(const std::string& text)> prompt;
    // The Sensor Calibration dialog ("Signal Value", "mA"): the value and whether the user chose
    // the high end; none on Cancel.
    struct SignalEntry {
        double value;
        bool high;
    };
    std::function<std::optional<SignalEntry>()> signalEntry;
};

// The page's tuning values.
using TuningValues = kv::appkit::TuningValues;

inline constexpr int kFindStopsTask = 4;
inline constexpr int kAutoTuneTask = 5;
inline constexpr int kCancelCurrentTask = 3;
using kv::appkit::kDeadZoneFromDevice;
using kv::appkit::kDeadZoneToDevice;

class PositionerProcedures {
public:
    PositionerProcedures(PositionerDevice& device, PositionerHooks hooks,
                         PositionerOptions options = {});

    void FullOpen();
    void FullClosed();
    // The open stop adjustment's text after the procedure ("%0.1f"), none when it ended early.
    std::optional<std::string> FindStops(bool marginalPower);
    std::optional<std::string> ManualFindStops(bool marginalPower);
    // The tuning values after a finished tuning, as the runner's task's end read, judged and
    // wrote them back (checked): the page sends nothing more. None when it ended early, failed or
    // was cancelled. Just before the run the tuning set is read from the device (slot 0, 216)
    // and handed to the runner. A run that failed, or was cancelled with the device stopped,
    // after its 189 went out puts that set back once (checked): the runner's stop or its end of
    // a failed tuning, else the page. Never the page's edits, which the device may not have
    // taken. Before 189 went out nothing is written; when the read was lost nothing is put back,
    // and the engineer is told. After a stop the runner gave up, a lost line or a runner's end of
    // the tuning that went wrong on the wire nothing is written: the runner has told why. Every
    // failure is told once; the page keeps its values.
    std::optional<TuningValues> AutoTune(const TuningValues& page);
    void SetMidScale();
    // True when the entry was in range and sent (the device's answer is told either way).
    // The shown value when the device took the new setting; nothing after a refused entry or
    // a write the device did not take (the variable keeps the device's value).
    std::optional<std::string> OpenStopAdjustment(const std::string& text);
    // The tuning values as the device variables hold them; no direction and none stored.
    TuningValues ReadTuningValues();

    void StoreTuningVariables(TuningValues& values);
    bool IsModified(const TuningValues& values);
    // Writes the stored tuning (173) and lets it settle; true when the device took it.
    bool SendCmd173();

    // Pressure zero calibration; true when command 185 succeeded.
    bool CalibratePressureZero();
    // The pressure calibration value's range by "Pressure Units" code (0 to 0.6 bar, 60 kPa,
    // else 9): none inside, else the refusal formatted from sSIG15 with the units text and the
    // maximum.
    static std::optional<std::string> PressureValueRefusal(double value, int unitsCode,
                                                           const std::string& unitsText);
    // Signal calibration: asks first, then the Sensor Calibration dialog and the chosen end.
    bool OnCalibSignal();
    // Signal calibration of the entered value: `high` for the 20 mA end.
    bool CalibrateSignal(double value, bool high);

    // The clamp of the aggressiveness entry.
    static int ClampAggressiveness(int value);
    // The supply pressure range by "Pressure Units" code.
    struct PressureRange {
        double low, high;
        const char* format;
    };
    static PressureRange SupplyPressureRange(int unitsCode);
    // The supply pressure's range check by "Pressure Units" code: none inside, else the range
    // message with the units text.
    static std::optional<std::string> SupplyPressureRefusal(double value, int unitsCode,
                                                            const std::string& unitsText);

private:
    std::string UnitsName();
    std::string Text(const char* symbol);
    void Message(const std::string& text);
    bool StopsFailed();
    void FullStroke(int type, double value);
    // The page's side of a tuning's run (AutoTune); `before` is the set the device held when
    // the tuning started, none when it could not be read.
    std::optional<TuningValues> AfterTuning(const TaskRun& run, const TuningValues& page,
                                            const std::optional<TuningSnapshot>& before);
    // The page's values with those a tuning sets taken from the variables.
    TuningValues TunedValues(const TuningValues& page);
    // The set from before a tuning that did not end well and that the runner did not put back,
    // written back (checked); without it nothing is written and the engineer is told.
    void PutBackTuning(const std::optional<TuningSnapshot>& before);

    PositionerDevice& m_device;
    PositionerHooks m_hooks;
    PositionerOptions m_options;
};

}  // namespace kv::pallas
