/*
 * Carries out the page's actions: each one sends HART commands through the single device object,
 * then passes texts from the device's variables or the console formatter to the host by control
 * id. Sends run inside Guarded, which turns exceptions into message boxes. SetUp has to come
 * first, since editing and tag data reach the controls only once the model is initialized. The
 * meter flag decides whether poll results are shown and whether the poll resumes with the page. A
 * sweep goes from checked parameters to a live run or a loaded record, and then to the graph.
 */
#include "diag/TransmitterDiagModel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "basicsetup/CL1SetupAccess.h"
#include "check/CheckReadouts.h"
#include "console/LevelConsoleFormatter.h"
#include "device/CHartDevice.h"
#include "diag/LevelDiagFile.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagText.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "sheet/ShellState.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace {

using kv::hartcmds::StringPrintf;
using WaitCursor = kv::ui::HostWaitCursor<TransmitterDiagHost>;

constexpr int kReadDiagCommand = 160;
constexpr int kResetDiagCommand = 161;
constexpr int kFillingCounters = 0;
constexpr int kResetFillingLow = 0;
constexpr int kResetFillingHigh = 1;
// Used with both commands: under 160 it reads the service time, under 161 it resets it.
constexpr int kServiceTime = 10;
constexpr int kWriteServiceInterval = 11;
constexpr int kTrimRangeCommand = 229;
constexpr int kOutputTrimRanges = 230;
constexpr int kInputTrimRanges = 231;
constexpr int kCalibrationRangesCommand = 152;
// Stands for "no sub-command" in Send and for "no output channel" in ShowTrimRanges.
constexpr int kNoSelector = -1;
constexpr int kAo0 = 0;
constexpr int kAo1 = 1;
constexpr const char* kMeterVariable = "SG_SerSGMeter";
constexpr const char* kMeterFormat = "%.3f";
constexpr const char* kResetQuestion = "sLDIAG6";
constexpr const char* kWriteFailureFormat = "Couldn't write file - %d";

// The controls of a trim-range row in the order the device's values fill them: device low,
// user low, device high, user high.
constexpr int kAo0Row[4] = {diag_ctl::kAo0DeviceLow, diag_ctl::kAo0UserLow,
                            diag_ctl::kAo0DeviceHigh, diag_ctl::kAo0UserHigh};
constexpr int kAo1Row[4] = {diag_ctl::kAo1DeviceLow, diag_ctl::kAo1UserLow,
                            diag_ctl::kAo1DeviceHigh, diag_ctl::kAo1UserHigh};
constexpr int kSignalRow[4] = {diag_ctl::kSignalDeviceLow, diag_ctl::kSignalUserLow,
                               diag_ctl::kSignalDeviceHigh, diag_ctl::kSignalUserHigh};

// The exception for a missing device is not a HART one, so it ends in Guarded's second handler and
// the user sees the communication error.
CHartDevice& Device() {
    CHartDevice* device = CHartDevice::GetInstance(false);
    if (device == nullptr) {
        throw std::runtime_error("no device object");
    }
    return *device;
}

void Send(CmdCtrlBlock& block, int command, int subCommand = kNoSelector) {
    Device().SendHartCmd(command, &block, subCommand);
}

// An unknown variable gives an empty text, so its control is blanked instead of the page failing.
std::string VariableText(const char* name) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

// Whole seconds up to 24855 days: more digits than the number texts of the value exchange carry.
void StoreServiceInterval(std::uint32_t seconds) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue("Service Interval")) {
        variable->SetValue(seconds);
        variable->SetInitialized(true);
    }
}

void MarkNotInitialized(const char* name) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name)) {
        variable->SetInitialized(false);
    }
}

// The confirmation of both resets.
bool ConfirmReset() {
    return LevelMessageBox(std::string(kv::rc::ProgramText(kResetQuestion)),
                           MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

// %g drops trailing zeros: 4.0 is shown as "4" and 0.05 as "0.05".
std::string SweepText(float value) {
    return StringPrintf("%g", static_cast<double>(value));
}

// A whole edit text as a number; none for an empty text or trailing characters.
std::optional<float> SweepNumber(const std::string& text) {
    // "4.5 " is accepted, "4.5mA" is not, and an empty text leaves `end` at `begin`. Infinity and
    // NaN must be refused here, because both range comparisons in TakeSweepParameters are false
    // for NaN and would let it through.
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) {
        ++end;
    }
    if (end == begin || end == nullptr || *end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Both comparisons are strict: a value lying exactly on a limit means that end is not calibrated,
// and one such end is enough to refuse the meter.
bool MeterCalibrated(std::int32_t lower, std::int32_t upper) {
    return lower > kCheckNotCalibratedLow && upper < kCheckNotCalibratedHigh;
}

TransmitterDiagModel::TransmitterDiagModel(TransmitterDiagHost& host) : m_host(host) {}

// A throw abandons the rest of `step`, so anything that depends on a successful send belongs
// inside it. The block is handed in so that the HART message can draw on the failed exchange. With
// `commError` false, failures other than HART ones stay silent and show only in the result.
template <class Step>
bool TransmitterDiagModel::Guarded(CmdCtrlBlock& block, bool commError, Step step) {
    try {
        step();
        return true;
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
    } catch (const std::exception&) {
        if (commError) {
            LevelMessageBox(kDiagCommunicationError, MB_OK | MB_ICONERROR);
        }
    }
    return false;
}

// The initialized flag is set before EnableEditing, which otherwise would only remember the state.
// The meter flag is cleared before it too, so that switching editing off does not run the meter's
// shutdown here.
void TransmitterDiagModel::SetUp() {
    m_initialized = true;
    m_meterOn = false;
    EnableEditing(m_editing);
    m_host.SetMeterLamp(false);
    m_host.ShowSaveAndView(false);
    m_host.SetControlText(diag_ctl::kStartCurrent, SweepText(m_sweep.start));
    m_host.SetControlText(diag_ctl::kEndCurrent, SweepText(m_sweep.end));
    m_host.SetControlText(diag_ctl::kIncrement, SweepText(m_sweep.increment));
}

void TransmitterDiagModel::EnableEditing(bool on) {
    // Remembered even before set-up, so that SetUp can apply it once the controls may be touched.
    m_editing = on;
    if (!m_initialized) {
        return;
    }
    m_host.EnableEditingControls(on);
    // Besides stopping the meter, this puts the last accepted sweep values back into the edits and
    // drops text typed but not yet taken.
    if (!on && m_meterOn) {
        m_meterOn = false;
        MeterOff();
        m_host.SetControlText(diag_ctl::kStartCurrent, SweepText(m_sweep.start));
        m_host.SetControlText(diag_ctl::kEndCurrent, SweepText(m_sweep.end));
        m_host.SetControlText(diag_ctl::kIncrement, SweepText(m_sweep.increment));
    }
}

void TransmitterDiagModel::ShowTagData() {
    if (!m_initialized) {
        return;
    }
    m_date = VariableText("Date");
    // The trimmed tag serves as the graph's title, while the control gets the text as the device
    // holds it.
    m_deviceTag = kv::appkit::diag_text::TrimRight(VariableText("Tag"));
    m_message = VariableText("Message");
    m_host.SetControlText(diag_ctl::kDate, m_date);
    m_host.SetControlText(diag_ctl::kTag, VariableText("Tag"));
    m_host.SetControlText(diag_ctl::kDescriptor, VariableText("Descriptor"));
    m_host.SetControlText(diag_ctl::kMessage, m_message);
    m_host.SetControlText(diag_ctl::kAssyNumber, VariableText("AssyNumber"));
}

// A meter left on when the page was hidden resumes polling before the reads begin; otherwise its
// old reading is marked as not initialized. ReadDiagnostics reports its own failures and returns
// normally, so the editing state is set in either case.
void TransmitterDiagModel::OnSetActive() {
    if (m_meterOn) {
        m_host.StartMeterPoll();
    } else {
        MarkNotInitialized(kMeterVariable);
    }
    ShowTagData();
    const WaitCursor wait(m_host);
    ReadDiagnostics();
    // Also after a failure: the device's mode decides.
    EnableEditing(kv::pallas::DeviceByte("Device Mode") == 0);
}

// The whole chain shares one guard: the first failure skips all later reads, while controls filled
// before it keep their new texts. Each response is shown before the next command is sent.
void TransmitterDiagModel::ReadDiagnostics() {
    CmdCtrlBlock block(true, 1, 0);
    Guarded(block, true, [&] {
        Send(block, kReadDiagCommand, kFillingCounters);
        ShowConsoleText(block, kReadDiagCommand, kFillingCounters, diag_ctl::kContinuous);
        Send(block, kReadDiagCommand, kServiceTime);
        ShowConsoleText(block, kReadDiagCommand, kServiceTime, diag_ctl::kServiceTime);
        ShowTrimRanges(kOutputTrimRanges, kAo0, kAo0Row);
        ShowTrimRanges(kOutputTrimRanges, kAo1, kAo1Row);
        ShowTrimRanges(kInputTrimRanges, kNoSelector, kSignalRow);
        Send(block, kCalibrationRangesCommand);
        ShowCalibrationRanges();
    });
}

void TransmitterDiagModel::ShowConsoleText(const CmdCtrlBlock& block, int command, int subCommand,
                                           int control) {
    // The formatter returns nothing here; its text is fetched from ConsoleOutputText, so it must
    // be taken before another response is formatted.
    FormatConsoleResponse(ConsoleTwin::Monitor, block, command, subCommand, true);
    m_host.SetControlText(control, ConsoleOutputText());
}

// AO0 and AO1 use the same sub-command and differ only in the channel stored beforehand, so the
// selector must be set before the send. Each call reads its results from the same two variables,
// element 0 for the low end and 1 for the high end, and copies them to the controls before the
// next call. The signal has no channel and leaves the selector alone.
void TransmitterDiagModel::ShowTrimRanges(int subCommand, int selector, const int (&controls)[4]) {
    CmdCtrlBlock block(true, 1, 0);
    if (selector != kNoSelector) {
        StoreLevelByte("AO Channel Selector", static_cast<std::uint8_t>(selector));
    }
    Send(block, kTrimRangeCommand, subCommand);
    m_host.SetControlText(controls[0], ElementText("Device Range Values", 0));
    m_host.SetControlText(controls[1], ElementText("User Range Values", 0));
    m_host.SetControlText(controls[2], ElementText("Device Range Values", 1));
    m_host.SetControlText(controls[3], ElementText("User Range Values", 1));
}

void TransmitterDiagModel::ShowCalibrationRanges() {
    for (const CheckReadout& readout : CalibrationReadouts()) {
        m_host.SetControlText(readout.control, readout.text);
    }
}

// Toggles the check. Switching on counts only after the calibration ranges were read and both
// meter limits are calibrated; in the other cases the flag is taken back, with the lamp unlit and
// the poll not started.
void TransmitterDiagModel::OnSgMeter() {
    m_meterOn = !m_meterOn;
    if (!m_meterOn) {
        MeterOff();
        return;
    }
    CmdCtrlBlock block(true, 1, 0);
    // The lambda limits the wait cursor to the read, so it is gone before the not-calibrated
    // message appears.
    const bool read = [&] {
        const WaitCursor wait(m_host);
        return Guarded(block, true, [&] { Send(block, kCalibrationRangesCommand); });
    }();
    if (!read) {
        m_meterOn = false;
        return;
    }
    if (MeterCalibrated(kv::pallas::DeviceSigned32("SGmeterLRV"),
                        kv::pallas::DeviceSigned32("SGmeterURV"))) {
        m_host.SetMeterLamp(true);
        m_host.StartMeterPoll();
    } else {
        m_meterOn = false;
        LevelMessageBox(kMeterNotCalibrated, MB_OK | MB_ICONINFORMATION);
    }
}

// Callers clear m_meterOn first. A poll pass that ends after the pause request is then ignored by
// OnMeterPollDone and cannot refill the emptied control.
void TransmitterDiagModel::MeterOff() {
    m_host.SetMeterLamp(false);
    m_host.PauseMeterPoll();
    MarkNotInitialized(kMeterVariable);
    m_host.SetControlText(diag_ctl::kSgMeter, "");
}

// The flag is left set, which is how OnSetActive knows to resume the poll.
void TransmitterDiagModel::OnKillActive() {
    if (m_meterOn) {
        m_host.PauseMeterPoll();
    }
}

void TransmitterDiagModel::OnMeterPollDone() {
    if (m_meterOn) {
        m_host.SetControlText(diag_ctl::kSgMeter,
                              kv::pallas::DeviceText(kMeterVariable, kMeterFormat));
    }
}

// The writes go out in list order, and the pause blocks the calling thread before the read-back.
// If a write fails, the pause and the read are skipped and the control keeps its old text.
void TransmitterDiagModel::WriteThenReadBack(std::initializer_list<int> writes,
                                             std::chrono::milliseconds pause, int readSub,
                                             int control) {
    CmdCtrlBlock block(true, 1, 0);
    const WaitCursor wait(m_host);
    Guarded(block, true, [&] {
        for (const int sub : writes) {
            Send(block, kResetDiagCommand, sub);
        }
        kv::platform::Sleep(static_cast<std::uint32_t>(pause.count()));
        Send(block, kReadDiagCommand, readSub);
        ShowConsoleText(block, kReadDiagCommand, readSub, control);
    });
}

void TransmitterDiagModel::OnResetData() {
    if (ConfirmReset()) {
        // Low and high are reset by separate writes, but one read of 160/0 refreshes the control
        // for both.
        WriteThenReadBack({kResetFillingLow, kResetFillingHigh}, kResetDataPause, kFillingCounters,
                          diag_ctl::kContinuous);
    }
}

void TransmitterDiagModel::OnResetTime() {
    if (ConfirmReset()) {
        WriteThenReadBack({kServiceTime}, kResetTimePause, kServiceTime, diag_ctl::kServiceTime);
    }
}

void TransmitterDiagModel::OnSetInterval() {
    // Whole days, rounded towards zero: 190000 s is offered as 2. The cast keeps the division
    // signed; with an unsigned divisor a negative value would turn into a large positive one.
    const int preset =
        kv::pallas::DeviceSigned32("Service Interval") / static_cast<std::int32_t>(kSecondsPerDay);
    const std::optional<int> days = m_host.AskServiceInterval(preset);
    // The upper limit keeps the seconds within a signed 32-bit value, as the preset reads them:
    // 24855 days are 2147472000 s, below 2147483647, while 24856 would exceed it.
    if (!days || *days < 0 || *days > kMaxIntervalDays) {
        return;
    }
    // Stored before the write is sent, because WriteThenReadBack passes only the sub-command and
    // no value.
    StoreServiceInterval(static_cast<std::uint32_t>(*days) * kSecondsPerDay);
    WriteThenReadBack({kWriteServiceInterval}, kResetTimePause, kServiceTime,
                      diag_ctl::kServiceTime);
}

// The texts are checked in the order of kSweepLimits, and the first bad one ends the check with
// its own range in the message. m_sweep is replaced only when all three pass, so a refused entry
// leaves the earlier values whole.
bool TransmitterDiagModel::TakeSweepParameters(const std::string& start, const std::string& end,
                                               const std::string& increment, int* badControl) {
    const std::string* texts[] = {&start, &end, &increment};
    float values[3] = {};
    for (std::size_t i = 0; i < std::size(kSweepLimits); ++i) {
        const SweepLimit& limit = kSweepLimits[i];
        const std::optional<float> value = SweepNumber(*texts[i]);
        // The limits themselves are accepted: "3.6" is parsed in single precision and so equals
        // 3.6F, while "3.5" is refused.
        if (!value || *value < limit.low || *value > limit.high) {
            LevelMessageBox(StringPrintf(kSweepRangeFormat, static_cast<double>(limit.low),
                                         static_cast<double>(limit.high)),
                            MB_OK | MB_ICONWARNING);
            if (badControl != nullptr) {
                *badControl = limit.control;
            }
            return false;
        }
        values[i] = *value;
    }
    m_sweep = {values[0], values[1], values[2]};
    return true;
}

// Offline the curve comes from a file, so the tag found in that file names it instead of the
// device's.
std::string TransmitterDiagModel::GraphTitle() const {
    return kv::appkit::Shell().offlineMode != 0 ? m_fileTag : m_deviceTag;
}

bool TransmitterDiagModel::LoadSweepRecord() {
    kv::appkit::DgnFile file;
    std::string path;
    const std::string tag = kv::appkit::diag_text::TrimRight(VariableText("Tag"));
    if (SaveDiagnosticData(file, false, m_host.FileChooser(), path, m_fileTag, tag,
                           static_cast<long>(kv::pallas::DeviceNumber("DeviceID"))) == 0) {
        return false;
    }
    const std::optional<kv::appkit::DiagCurveSet> series = m_host.PickSweepRecord(file);
    // Closed before the choice is examined, so a cancelled pick does not leave the file open.
    file.Close();
    if (!series) {
        return false;
    }
    // The process-wide series are replaced only now, so a cancel at either dialog keeps the sweep
    // loaded before.
    SetSweepSeries(*series);
    return true;
}

// The parameters must pass in both modes, although only a live run uses them. Offline, a record is
// loaded in place of the run. Declining the question or a load leaves the Save and View buttons as
// they were, whereas a run that did not end with OK hides them.
void TransmitterDiagModel::OnAoSweep(const std::string& start, const std::string& end,
                                     const std::string& increment) {
    if (!TakeSweepParameters(start, end, increment)) {
        return;
    }
    m_deviceTag = kv::appkit::diag_text::TrimRight(VariableText("Tag"));
    if (kv::appkit::Shell().offlineMode != 0) {
        if (!LoadSweepRecord()) {
            return;
        }
    } else {
        if (LevelMessageBox(kSweepQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
        if (!m_host.RunSweep(m_sweep.start, m_sweep.end, m_sweep.increment)) {
            m_host.ShowSaveAndView(false);
            return;
        }
    }
    m_host.ShowSaveAndView(true);
    m_host.ShowGraph(GraphTitle(), kSweepAxisX, kSweepAxisY);
}

// Starts no sweep and reads no file; it only opens the graph again, with a differently written y
// title.
void TransmitterDiagModel::OnViewDiag() {
    m_host.ShowGraph(GraphTitle(), kSweepAxisX, kViewAxisY);
}

void TransmitterDiagModel::OnSaveDiag() {
    kv::appkit::DgnFile file;
    std::string path;
    // A local tag, so that saving does not change m_fileTag, which titles the graph offline.
    std::string fileTag;
    const std::string tag = kv::appkit::diag_text::TrimRight(VariableText("Tag"));
    if (SaveDiagnosticData(file, true, m_host.FileChooser(), path, fileTag, tag,
                           static_cast<long>(kv::pallas::DeviceNumber("DeviceID"))) == 0) {
        return;
    }
    if (!AppendSweepRecord(file)) {
        // A record that did not reach the disk (a full disk) is told, not taken for saved.
        LevelMessageBox(StringPrintf(kWriteFailureFormat, kv::appkit::FileClassCause(errno)),
                        MB_OK | MB_ICONERROR);
    }
    file.Close();
}

}  // namespace kv::level38900
