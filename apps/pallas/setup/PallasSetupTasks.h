#pragma once
// Orlent Pallas's tasks of the set-up runner: the request of a run (Setup Wizard, Maintenance
// page, Diagnostics page), the rows it gives in their execution order, and what each task code
// does on the adapter: tag and descriptor, power mode, network join, reset to defaults, find
// stops, AutoTune with its response analysis, report and backup, the signature start, the
// step, ramp, extended signature and JMZ tests ended by the watch's result bits. The device,
// the sheet's routines and the dialogs come through SetupDevice and PallasSetupHooks, so each
// task is tested on a recording device and against the simulator. UI thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsHost.h"
#include "setup/SetupMeasurements.h"
#include "setup/SetupRunner.h"
#include "setup/TuningSnapshot.h"

namespace kv::pallas {

// Task codes.
inline constexpr int kTaskTagAndDescriptor = 1;
inline constexpr int kTaskReset = 2;
inline constexpr int kTaskFindStops = 4;
inline constexpr int kTaskAutoTune = 5;
inline constexpr int kTaskSignature = 6;
inline constexpr int kTaskStepTest = 7;
inline constexpr int kTaskRampTest = 8;
inline constexpr int kTaskExtendedSignature = 9;
inline constexpr int kTaskJmzTest = 11;
inline constexpr int kTaskPowerMode = 12;
inline constexpr int kTaskJoin = 13;
inline constexpr int kTaskReportAndBackup = 14;

inline constexpr int kJoinKeys = 4;

struct PallasSetupRequest {
    bool setTag = false;
    std::string tag, longTag, descriptor, message;
    bool powerMode = false;
    int adapterPower = 0;
    bool join = false;
    int networkId = 0;
    std::array<std::uint32_t, kJoinKeys> joinKeys{};
    bool reset = false;
    bool resetToDefaults = false;  // else "Set Air Action"
    bool findStops = false;
    bool autoTune = false;
    double supplyPressure = 30.0;
    // A page that read slot 0 from the device just before its tuning run (the Maintenance and
    // Calibrate pages' AutoTune) hands over what it read, none when that read was lost: a tuning
    // that ran and did not end well puts back that set, or nothing at all. A run of its own (the
    // Setup Wizard's) reads the set itself after its set point, before its 189.
    bool tuningReadByPage = false;
    std::optional<TuningSnapshot> deviceTuning;
    bool reportAndBackup = false;
    bool standardSignature = false;
    int speedLevel = 3;
    bool responseTest = false;
    bool stepTest = false;
    bool rampTest = false;
    double start = 0.0, end = 0.0, third = 0.0;  // the step size, or the ramp's points
    bool extendedSignature = false;
    bool jmzTest = false;
};

// A device variable's value as a reset stores it.
struct DeviceDefault {
    const char* name;
    double value;
};
// The configuration "Reset Configuration to Defaults" stores, in order, before a program's PID
// set; the positioners differ in their tight shut-off.
std::vector<DeviceDefault> ConfigurationDefaults(double tightShutOff);

// The rows of a request in their execution order.
std::vector<kv::appkit::SetupTask> PallasTaskList(const PallasSetupRequest& request);

// A test of the Diagnostics page as a run of its one task: the speed level of the signature
// and response test; start, end and step size of the step test; start, end and length of the
// ramp (in the runner's shared start, end and third value).
PallasSetupRequest DiagTestSetupRequest(const kv::appkit::DiagTestRequest& test);

// PID set values as the PID Values dialog shows them (the dead zone in percent, "%0.2f").
struct PidValues {
    int p = 0, i = 0, d = 0, padj = 0, beta = 0, nonlin1 = 0, posComp = 0;
    std::string deadZone;
    friend bool operator==(const PidValues&, const PidValues&) = default;
};

inline constexpr char kPallasOpenStopMessage[] =
    "The current setting of Open Stop Adjustment is not 100%. \r\nYou may need to modify its "
    "setting.";

// What the tasks need of the program beside the device.
struct PallasSetupHooks {
    std::function<bool()> offline;
    // The Overview's setup-mode command.
    std::function<void()> goSetup;
    // The Configure page's current tab and the Maintenance page's identification fields.
    std::function<void()> refreshPages;
    // The automatic report into the temporary folder; true when written.
    std::function<bool()> createReport;
    // The device data into the file; an error text when the save failed.
    std::function<std::optional<std::string>(const std::filesystem::path&)> saveBackup;
    // A message box with the product title.
    std::function<void(const std::string&)> message;
    // The error dialog with its Help button (help context 24).
    std::function<void(const std::string&)> errorDialog;
    // The server-bound "DiagTest" and "SupplyPres".
    std::function<void(int)> setDiagTest;
    std::function<void(double)> setSupplyPressure;
    // The line is a SoftMux multiplexer (type 5).
    std::function<bool()> softMux;
    // SWRev + 100 x TxRev + 10000 x HWRev of the identity.
    std::function<int()> revision;
    std::function<bool(int command)> commandAllowed;
    // The Configure page's process-wide language choice back to its default (reset task).
    std::function<void()> resetLanguage;
    // The PID Values dialog (values before and after the tuning) and the diagnostic graph.
    std::function<void(const PidValues& before, const PidValues& after)> showPidValues;
    std::function<void()> showGraph;
    std::filesystem::path tempFolder;
    // Find Stops ended well with an open stop adjustment other than 100 %.
    std::string openStopMessage = kPallasOpenStopMessage;
    // Set Tag and Descriptor also writes the long tag (command 22).
    bool writeLongTag = true;
    // The read and analysis of AutoTune's recorded response.
    kv::appkit::ResponseOptions responseOptions;
};

inline constexpr int kAutoTuneStabilizing = 7;
inline constexpr int kAutoTuneTuning = 8;
inline constexpr int kAutoTuneDone = 5;

// Slot 0 chosen and the PID set it holds read (216) into the variables: what the device has,
// whatever the variables held before. False when the device did not answer either.
bool ReadSlotZeroTuning(kv::appkit::SetupDevice& device);
// Slot 0's set as the device holds it (ReadSlotZeroTuning), by kTuningSet's names; none when the
// read was lost.
std::optional<TuningSnapshot> ReadSlotZeroSet(kv::appkit::SetupDevice& device);
// The end of an automatic tuning of slot 0 as the runner's task ends it (kv::appkit::EndTuning),
// the one read and write-back of the tuned set (a page after the run only takes the values):
// slot 0 chosen and its tuned values read, a result code of 10 or more in its beta put back to
// the values `before` the tuning (those it holds; none known, the read values stay), and the set
// written back. Returns the reason the tuning fails with, empty for a success.
std::string EndSlotZeroTuning(kv::appkit::SetupDevice& device, const TuningSnapshot& before);
// `before` into the variables and slot 0's set written (173): the set from before a tuning put
// back. False when the device did not take it.
bool WriteBackTuning(kv::appkit::SetupDevice& device, const TuningSnapshot& before);
// Told after kNoDataFound when a tuning was read, judged and written back but its check step
// could not be read: the tuning is kept, nothing is put back.
inline constexpr char kTunedNotChecked[] =
    "The tuning stands, but what it was checked with could not be read.";

class PallasSetupTasks : public kv::appkit::SetupTaskSet {
public:
    PallasSetupTasks(kv::appkit::SetupDevice& device, PallasSetupHooks hooks,
                     PallasSetupRequest request);

    void StartTask(kv::appkit::SetupRunner& runner, int row, int code) override;
    bool IsDriven(int code) const override { return code == kTaskRampTest; }
    bool Drive(kv::appkit::SetupRunner& runner, int row) override;
    Poll PollDevice() override;
    bool WatchedWhileBusy(int code) const override { return code == kTaskExtendedSignature; }
    bool ReadResultStatus() override;
    void EvaluateResult(kv::appkit::SetupRunner& runner, int row, int code) override;
    bool FinishesAtStart(int code) const override;
    void AbortProcedure(kv::appkit::SetupRunner& runner, int code) override;

    // The backup file of a run at `now`: the tag reduced to safe characters, zero-padded time.
    static std::filesystem::path BackupPath(const std::filesystem::path& folder,
                                            const std::string& tag);
    static std::string AutoTuneErrorText(int resultCode);
    int AutoTunePhase() const { return m_phase; }
    // 189 went out, answered or not: the device may have begun a tuning, so a page may put back
    // the set it held before. A 189 the device refused, or none sent, began nothing.
    bool TuningSent() const { return m_tuningSent; }
    // The tuning's own end put the set from before it back (after a stop, or with a result
    // code), or tried to and said so through EndLost: a page writes it no second time.
    bool TuningPutBack() const { return m_tuningPutBack; }
    const kv::appkit::ResponseFrame& Frame() const { return m_frame; }

protected:
    bool Send(int command, int subCommand = -1);
    bool SendCanned(const char* name);
    bool IsDeviceIdle();
    bool EnsureSetupMode();
    // Whether the device's last result status holds `bit`; a status that could not be read
    // counts as failed, so a lost reply never passes a test.
    bool ResultFailed(std::uint8_t bit);
    PidValues ReadPidValues();

    void SetTagAndDescriptor(kv::appkit::SetupRunner& runner, int row);
    void ConfigurePowerMode(kv::appkit::SetupRunner& runner, int row);
    void JoinDeviceToNetwork(kv::appkit::SetupRunner& runner, int row);
    void ResetToDefaults(kv::appkit::SetupRunner& runner, int row);
    // The written defaults to the device: the position control limits (171/179, 171/177), the
    // outputs (175, 134), the units (181, when allowed) and the open stop (167/0), with the
    // device's settling pauses.
    void SendDefaults();
    void ClearCommandFailure() { m_failedCommand = false; }
    void RunFindStops(kv::appkit::SetupRunner& runner, int row);
    void CreateReportAndBackup(kv::appkit::SetupRunner& runner, int row);
    void StartAutoTune(kv::appkit::SetupRunner& runner, int row);
    // What a tuning that ran and did not end well puts back: the page's read, or in a run of its
    // own slot 0 read here; empty when that read was lost.
    TuningSnapshot SetBeforeTuning();
    // That nothing was put back, told in a run of its own; a page's run leaves it to the page,
    // which tells it after the run.
    void TellNotPutBack();
    void RunAutoTune(kv::appkit::SetupRunner& runner, int row);
    // 189 sent as Send sends it, noted for TuningSent; returns the device's outcome.
    int SendAutoTune();
    void FinishAutoTune(kv::appkit::SetupRunner& runner, int row);
    // The tuning's check step read and drawn; false (told) when it could not be read.
    bool CheckStepRead();
    // The running task's procedure stopped (253 until the device is idle): confirmed, not
    // confirmed within the tries, or a stop unanswered over a line the watch's lost polls had all
    // but lost (LineLostWithOneMore).
    kv::appkit::StopSeen StopProcedure(kv::appkit::SetupRunner& runner);
    // A tuning stopped while it ran may leave its result code in slot 0's damping or beta: the
    // set from before it is put back and written (173) while the run still holds the device
    // (before a program's return to its starting mode). A write the device does not take fails
    // the row with kTunedValuesNotWritten. With the read of the set lost nothing is known to put
    // back: nothing is written, and the engineer is told (TellNotPutBack).
    void PutBackStoppedTuning(kv::appkit::SetupRunner& runner);
    void StartStandardSignature(kv::appkit::SetupRunner& runner, int row);
    bool StartMeasurement();
    void EvaluateFindStops(kv::appkit::SetupRunner& runner, int row);
    void EvaluateAutoTune(kv::appkit::SetupRunner& runner, int row);
    // The last result status read was answered.
    bool ResultRead() const { return m_resultRead; }
    // A command of the running task failed.
    bool CommandFailed() const { return m_failedCommand; }
    kv::appkit::SetupDevice& Device() { return m_device; }
    const PallasSetupHooks& Hooks() const { return m_hooks; }
    const PallasSetupRequest& Request() const { return m_request; }

private:
    kv::appkit::SetupDevice& m_device;
    PallasSetupHooks m_hooks;
    PallasSetupRequest m_request;
    kv::appkit::ResponseFrame m_frame;
    kv::appkit::RampState m_ramp;
    int m_phase = 0;
    bool m_resultRead = false;  // the last read of the result status was answered
    TuningSnapshot m_setBefore;    // what a tuning that did not end well puts back
    bool m_failedCommand = false;  // a command of the task failed
    bool m_tuningSent = false;     // TuningSent
    bool m_tuningPutBack = false;  // TuningPutBack
};

}  // namespace kv::pallas
