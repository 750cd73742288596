#pragma once
// The Transmitter Diagnostics page's device work without widgets: the continuous diagnostic
// data and service time (160/0, 160/10 through the console formatter), the trim ranges of AO0,
// AO1 and the signal (229/230, 229/231), the calibration ranges (152, "N/A" at the limits), the
// SG meter check with its 1500 ms poll of 151/15, Reset Data, Reset Time, Set Interval, the AO1
// sweep with its graph, and the sweep records of the diagnostic data files. The page implements
// TransmitterDiagHost; tests use a recording host. UI thread only: the meter poll runs on the
// page's worker, everything here on the caller's thread.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "diagnostics/DiagCurveSet.h"
#include "workers/HartCmdPair.h"

class CmdCtrlBlock;

namespace kv::appkit {
class DgnFile;
class DgnFileChooser;
}  // namespace kv::appkit

namespace kv::level38900 {

// Controls whose texts the model sets.
namespace diag_ctl {
inline constexpr int kTag = 1027;
inline constexpr int kDescriptor = 1028;
inline constexpr int kMessage = 1170;
inline constexpr int kDate = 1029;
inline constexpr int kAssyNumber = 1260;
inline constexpr int kContinuous = 1422;
inline constexpr int kServiceTime = 1064;
inline constexpr int kAo1DeviceLow = 1051;
inline constexpr int kAo1DeviceHigh = 1057;
inline constexpr int kAo1UserLow = 1052;
inline constexpr int kAo1UserHigh = 1060;
inline constexpr int kAo0DeviceLow = 1053;
inline constexpr int kAo0DeviceHigh = 1058;
inline constexpr int kAo0UserLow = 1054;
inline constexpr int kAo0UserHigh = 1061;
inline constexpr int kSignalDeviceLow = 1055;
inline constexpr int kSignalDeviceHigh = 1059;
inline constexpr int kSignalUserLow = 1056;
inline constexpr int kSignalUserHigh = 1062;
inline constexpr int kCalibLrv = 6051;
inline constexpr int kCalibUrv = 5052;
inline constexpr int kSgMeterLrv = 6053;
inline constexpr int kSgMeterUrv = 5054;
inline constexpr int kSgMeter = 1026;
inline constexpr int kStartCurrent = 5053;
inline constexpr int kEndCurrent = 5055;
inline constexpr int kIncrement = 5056;
}  // namespace diag_ctl

inline constexpr std::chrono::milliseconds kMeterPollPeriod{1500};
inline constexpr HartCmdPair kMeterPollList[] = {{151, 15}, {0, 0}};
inline constexpr std::chrono::milliseconds kResetDataPause{2000};
inline constexpr std::chrono::milliseconds kResetTimePause{200};

inline constexpr const char* kMeterNotCalibrated = "SG Meter has not been calibrated.";
inline constexpr const char* kDiagCommunicationError = "Communication error!";
inline constexpr const char* kIntervalTitle = "Input New Service Interval";
inline constexpr const char* kIntervalPrompt = "Service Time Interval(days)";
inline constexpr const char* kSweepQuestion = "Do you want to start AO1 Sweep(ramp) Test?";
inline constexpr const char* kSweepCaption = "AO1 Sweep Test in Progress";
inline constexpr const char* kSweepAxisX = "AO (mA)";
inline constexpr const char* kSweepAxisY = "AO Read back (mA)";
inline constexpr const char* kViewAxisY = "AO Read Back (mA)";
inline constexpr const char* kSweepRangeFormat = "Please enter a number between %g and %g.";

inline constexpr int kMaxIntervalDays = 24855;
inline constexpr std::uint32_t kSecondsPerDay = 86400;

// The sweep currents (mA) and their accepted ranges.
struct SweepParameters {
    float start = 4.0F;
    float end = 20.0F;
    float increment = 1.0F;
};
struct SweepLimit {
    int control;
    float low;
    float high;
};
inline constexpr SweepLimit kSweepLimits[] = {
    {diag_ctl::kStartCurrent, 3.6F, 20.0F},
    {diag_ctl::kEndCurrent, 3.6F, 20.0F},
    {diag_ctl::kIncrement, 0.05F, 30.0F},
};

// Whether the SG meter's range is calibrated at both ends.
bool MeterCalibrated(std::int32_t lower, std::int32_t upper);

// What the model asks of its page.
class TransmitterDiagHost {
public:
    virtual ~TransmitterDiagHost() = default;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void SetControlText(int control, const std::string& text) = 0;
    // The editing controls (sweep edits, Reset Data, Reset Time, Set Interval, Meter, the lamp,
    // Perform Diag., View Diag., Save Diag.).
    virtual void EnableEditingControls(bool on) = 0;
    virtual void SetMeterLamp(bool lit) = 0;
    // The meter poll: started on first use, else woken from its pause; paused after its pass.
    virtual void StartMeterPoll() = 0;
    virtual void PauseMeterPoll() = 0;
    virtual void ShowSaveAndView(bool shown) = 0;
    // The Input Value dialog (whole days 0 to 24855) with the preset; none on Cancel.
    virtual std::optional<int> AskServiceInterval(int presetDays) = 0;
    // The Running Procedure dialog in sweep mode; true when it ended with OK.
    virtual bool RunSweep(float start, float end, float increment) = 0;
    // The Pick Diagnostic Data dialog over the open file; the chosen record's four series, none
    // on Cancel.
    virtual std::optional<kv::appkit::DiagCurveSet> PickSweepRecord(kv::appkit::DgnFile& file) = 0;
    virtual void ShowGraph(const std::string& title, const std::string& xTitle,
                           const std::string& yTitle) = 0;
    virtual void RunDetail() = 0;
    virtual kv::appkit::DgnFileChooser& FileChooser() = 0;
};

class TransmitterDiagModel {
public:
    explicit TransmitterDiagModel(TransmitterDiagHost& host);

    // Page set-up: initialized, the meter off, editing as remembered.
    void SetUp();
    bool Initialized() const { return m_initialized; }
    bool Editing() const { return m_editing; }
    bool MeterOn() const { return m_meterOn; }

    // Editing on or off; off switches a running meter check off.
    void EnableEditing(bool on);
    // The page is shown: the meter poll resumes, then the reads; editing by "Device Mode".
    void OnSetActive();
    // The page is left: a running meter poll pauses (the check stays on).
    void OnKillActive();
    // A pass of the meter poll ended.
    void OnMeterPollDone();

    void ShowTagData();
    void OnSgMeter();
    void OnResetData();
    void OnResetTime();
    void OnSetInterval();
    void OnDetail() { m_host.RunDetail(); }

    // The sweep edits' texts; false after the range message (the focus goes to `control`).
    bool TakeSweepParameters(const std::string& start, const std::string& end,
                             const std::string& increment, int* badControl = nullptr);
    const SweepParameters& Sweep() const { return m_sweep; }
    void OnAoSweep(const std::string& start, const std::string& end, const std::string& increment);
    void OnViewDiag();
    void OnSaveDiag();

    const std::string& FileTag() const { return m_fileTag; }

private:
    void ReadDiagnostics();
    void ShowConsoleText(const CmdCtrlBlock& block, int command, int subCommand, int control);
    void ShowTrimRanges(int subCommand, int selector, const int (&controls)[4]);
    void ShowCalibrationRanges();
    // Sends 161 with each of `writes`, pauses, then reads 160 `readSub` into `control`.
    void WriteThenReadBack(std::initializer_list<int> writes, std::chrono::milliseconds pause,
                           int readSub, int control);
    void MeterOff();
    bool LoadSweepRecord();
    std::string GraphTitle() const;
    // Runs `step` under the page's error handling: a HART exception shows the block's text,
    // another shows "Communication error!" when `commError`; false after a failure.
    template <class Step>
    bool Guarded(CmdCtrlBlock& block, bool commError, Step step);

    TransmitterDiagHost& m_host;
    bool m_initialized = false;
    bool m_editing = false;
    bool m_meterOn = false;
    SweepParameters m_sweep;
    std::string m_deviceTag;
    std::string m_message;
    std::string m_date;
    std::string m_fileTag;
};

}  // namespace kv::level38900
