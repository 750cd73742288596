/*
 * Runs the positioner's diagnostic tests for one page and keeps what the page shows: entries,
 * labels, enabled controls, result text and counters. A test picked with ChooseTest is started by
 * OnPerformDiag, which notes the pressure unit and dispatches to a Run method; that one has the
 * host fill Diagnostics().diagCurves, or works offline from a record or kept data, and hands a
 * graph request to the dialogs. The curve store, the device's "Speed Level" and the m_last values
 * are shared by tests, graph, report and saving, so a refused or failed run must leave them as the
 * result still shown needs them. Hooks in the options replace single steps, and many of them have
 * a fallback that reads the device.
 */
#include "diagnostics/DiagnosticsPageModel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <utility>

#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/CurveHysteresis.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/SigRecordSets.h"
#include "hart/PressureUnits.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

using kv::hartcmds::StringPrintf;


constexpr std::uint8_t kSignatureOption = 0x03;   // "OptionConfig" byte 0, bits 0-1
constexpr std::uint8_t kBlockingFlags = 0x8C;     // "ConfigFlagsArray" byte 1, with...
constexpr std::uint8_t kBlockingTogether = 0x02;  // ...this bit: no test can run
constexpr int kMinSpeedLevel = 3;                 // a read-back speed level up to this is refused
// Upper end of the times-4 scale: an entry of 10 gives level 40 and is accepted, 10.25 gives 41
// and is refused.
constexpr int kMaxSpeedLevel = 40;
constexpr int kMinFineSpeed = 1;  // extended signature, fine scale: speed x 8 in 1..200
constexpr int kMaxFineSpeed = 200;
constexpr int kFineSpeedFactor = 8;
constexpr float kMinExtendedSpan = 10.0F;
// A record whose start and end both lie closer to zero than this counts as carrying no range;
// RunExtended then takes the range from the curve itself.
constexpr float kPageRangeUnset = 0.001F;
constexpr float kResponseScale = 0.1F;  // "ResponseOpen" and "ResponseClosed" count 0.1 s
// 0.34475 bar and 34.475 kPa are the same pressure, since 1 bar is 100 kPa; the third threshold
// applies unconverted to all other units. Change the first two together.
constexpr float kBarThreshold = 0.34475F;
constexpr float kKpaThreshold = 34.475F;
constexpr float kOtherThreshold = 5.0F;
// A supply pressure at or below this counts as not read, so the upper spring range is not compared
// with it.
constexpr float kSupplyRead = 0.01F;
constexpr int kMaxStepTime = 60;
constexpr int kMinSampleRate = 2;
constexpr int kMaxSampleRate = 20;
// Limit on whole seconds times sample rate: 20 s at 20 gives 400 and passes, 21 s at 20 gives 420
// and does not.
constexpr int kMaxSamples = 400;
constexpr int kSetManualMode = 135;
constexpr int kSetSetupMode = 150;
constexpr float kMinRampLength = 1.0F;
constexpr float kMaxRampLength = 200.0F;
constexpr int kSecondsPerHour = 3600;
// Used when the settings file has no "DiagWarningOnRateLimit" entry.
constexpr int kDefaultRateLimit = 10;
constexpr int kSignatureLevelFactor = 4;  // "Speed Level" = speed x 4
// These two undo the multiplication done when a speed is written: level 16 is 4.0 on the times-4
// scale and 2.0 on the times-8 scale.
constexpr float kStandardSpeedFactor = 0.25F;
constexpr float kExtendedSpeedFactor = 0.125F;

constexpr int kStandardKind = static_cast<int>(DiagDataKind::StandardSignature);
constexpr int kStepKind = static_cast<int>(DiagDataKind::StepTest);
constexpr int kRampKind = static_cast<int>(DiagDataKind::RampTest);
constexpr int kExtendedKind = static_cast<int>(DiagDataKind::ExtendedSignature);
constexpr int kGraphOnlyKind = static_cast<int>(DiagDataKind::GraphOnly);

// Not a number counts as outside every range: an entry the checks let through is sent.
bool Outside(float value, float low, float high) {
    // Both bounds are inside. Both comparisons are false for NaN, so the negated form reports it
    // as outside; "value < low || value > high" would let it pass.
    return !(value >= low && value <= high);
}

// The integer part of an entry; 0 for one that is not a finite number or beyond an int, so
// that the range checks refuse it.
int WholePart(float value) {
    // Widened to double because the largest int has no exact float, and the cast below is
    // undefined for a value an int cannot hold. Truncation goes toward zero: 10.9 becomes 10.
    const double whole = std::trunc(static_cast<double>(value));
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())) {
        return 0;
    }
    return static_cast<int>(whole);
}

// The integer part of `value`, or none when it does not fit the 8 bits a speed code is sent in
// (a code that wrapped would run the test at another speed).
std::optional<int> SpeedCode(float value) {
    // Truncated before the check, so 255.9 gives 255 while 256 gives none. -0.5 truncates to
    // negative zero, which passes as 0; callers that need at least 1 check that themselves.
    const double whole = std::trunc(static_cast<double>(value));
    if (!(whole >= 0.0 && whole <= 255.0)) {
        return std::nullopt;
    }
    return static_cast<int>(whole);
}

// The difference of spring ranges below which their values are not available, by unit.
float NotAvailableThreshold(int unit) {
    if (unit == kPressureUnitBar) {
        return kBarThreshold;
    }
    return unit == kPressureUnitKpa ? kKpaThreshold : kOtherThreshold;
}

// Builds a new DiagSettings at each call instead of keeping the answer in the model.
bool ShowsNotAvailable() {
    return DiagSettings(Diagnostics().context.settingsPath).DisplaySigDataNAResult();
}

bool Online() { return !Diagnostics().context.offline; }

int Firmware() { return Diagnostics().context.firmwareVersion; }

}  // namespace

// Adapts a picker that yields curves alone: the record's other fields keep their defaults, and no
// pick is passed on as none.
std::optional<DgnRecord> DiagnosticsPageDialogs::PickRecord(const char* kind) {
    std::optional<DiagCurveSet> curves = PickOfflineRecord(kind);
    if (!curves) {
        return std::nullopt;
    }
    DgnRecord record;
    record.curves = std::move(*curves);
    return record;
}

// Options for a page whose tests are switched on and off through EnableTests instead of by
// OnSetActive, with the extended signature available and the counters read when the page becomes
// active.
DiagnosticsPageOptions ModeDrivenPageOptions(std::function<void()> refreshContext) {
    DiagnosticsPageOptions options;
    options.refreshContext = std::move(refreshContext);
    options.testsByMode = true;
    options.extendedSignature = true;
    options.countersOnActivation = true;
    return options;
}

// The file options start as a default object, not null, because the save methods dereference the
// pointer without a check. The clock is a replaceable function that stamps tests and records.
DiagnosticsPageModel::DiagnosticsPageModel(DiagDevice& device, DiagnosticsHost& host,
                                           DiagnosticsPageDialogs& dialogs)
    : m_device(device),
      m_host(host),
      m_dialogs(dialogs),
      m_fileOptions(std::make_shared<const DiagDataFileOptions>()),
      m_now(LocalTimeNow) {}

void DiagnosticsPageModel::SetDataFileOptions(DiagDataFileOptions options) {
    m_fileOptions = std::make_shared<const DiagDataFileOptions>(std::move(options));
}

// True for the one button given as `yes`; any other answer counts as a refusal, so callers need
// only this single check.
bool DiagnosticsPageModel::Ask(const std::string& text, unsigned type, int yes) {
    return kv::platform::GetNotifier().MessageBox(text, Diagnostics().context.appTitle, type) ==
           yes;
}

void DiagnosticsPageModel::Tell(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, Diagnostics().context.appTitle,
                                           MB_OK);
}

// Called first wherever the shared context, such as user level or firmware, is about to be used;
// without a hook the context stays as it is.
void DiagnosticsPageModel::RefreshContext() {
    if (m_options.refreshContext) {
        m_options.refreshContext();
    }
}

bool DiagnosticsPageModel::SignatureOption() {
    return (DiagByte(m_device, "OptionConfig", 0) & kSignatureOption) != 0;
}

// TestOption decides what the page offers, that is the caption, the entries and which of the two
// tests is chosen. SignatureFunctions decides whether the signature is run, read, shown and saved.
// Both fall back to the same device bits but can be overridden separately.
bool DiagnosticsPageModel::TestOption() {
    return m_options.testOption ? m_options.testOption() : SignatureOption();
}

bool DiagnosticsPageModel::SignatureFunctions() {
    return m_options.signatureFunctions ? m_options.signatureFunctions() : SignatureOption();
}

// Takes the entry itself as the level, without a factor. The fraction is dropped first: 5.9 runs
// as 5, 0.9 becomes 0 and is refused. With wholeSpeedMax at 0 no entry passes.
std::optional<int> DiagnosticsPageModel::WholeSpeed(float entry) {
    const std::optional<int> speed = SpeedCode(entry);
    if (!speed || *speed < 1 || *speed > m_options.wholeSpeedMax) {
        return std::nullopt;
    }
    return speed;
}

// Hidden only on a page that words its captions by the option, when the option is absent.
bool DiagnosticsPageModel::ExtendedShown() {
    return !m_options.captionByOption || TestOption();
}

bool DiagnosticsPageModel::ExtendedEnabled() {
    return m_enabled && (!m_options.extendedAllowed || m_options.extendedAllowed());
}

// A fixed caption from the options wins; next comes the plain text for pages that ignore the
// option, and last the library text picked by TestOption.
std::string DiagnosticsPageModel::ResponseCaption() {
    if (!m_options.responseCaption.empty()) {
        return m_options.responseCaption;
    }
    if (!m_options.captionByOption) {
        return "Response Test";
    }
    return DiagLibraryText(TestOption() ? "sDG24" : "sDG24a");
}

// Puts the page into its starting state. Pages not driven by mode stop after the counters and keep
// their choice and result.
void DiagnosticsPageModel::Initialise() {
    RefreshContext();
    if (m_options.countersOnActivation) {
        (void)m_device.Send(139);
        ShowCounters();
    }
    if (!m_options.testsByMode) {
        return;
    }
    m_choice.reset();
    // With no data kind, RunKeepingResult has no result to preserve and puts back empty curves
    // after a failed run.
    m_dataKind = DiagDataKind::None;
    m_dataShown = false;
    m_recordFirmware = 0;
    // Remembered so that OnSetActive can tell when the device's unit has changed since.
    m_pressureUnitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    // Applies the last permission given to EnableTests again, as the user level may have changed
    // in the meantime.
    EnableTests(m_testsAllowed);
    m_performEnabled = false;
}

// `enable` is kept apart from m_enabled, because the user level can deny what the mode allows.
// Level 2 is enough to choose a test, but Perform needs level 4 and a chosen test.
void DiagnosticsPageModel::EnableTests(bool enable) {
    RefreshContext();
    m_testsAllowed = enable;
    const int level = Diagnostics().context.userLevel;
    m_enabled = enable && level > 1;
    m_performEnabled = m_enabled && level > 3 && m_choice.has_value();
}

// Fits the entries to the option as the device reports it on activation, without changing the
// choice. It does nothing on pages that ignore the option or before a test is chosen.
void DiagnosticsPageModel::ShowTestOptions() {
    if (!m_options.captionByOption || !m_choice) {
        return;
    }
    const bool first =
        m_choice == DiagTestChoice::ResponseTest || m_choice == DiagTestChoice::StandardSignature;
    // With the option, the response test and the standard signature take a speed, so the first
    // entry is shown again with its preset. Other choices keep what they have.
    if (TestOption()) {
        if (first) {
            SetShown({DiagEntry::First});
            m_labels[0] = DiagLibraryText("sDIAG3");
            m_entries[0] = m_options.optionSpeed;
        }
        return;
    }
    // Without the option these tests take no parameters: the first three entries are hidden and
    // four values cleared, so no earlier number stays behind them. The step and ramp tests are
    // left alone.
    if (first || m_choice == DiagTestChoice::ExtendedSignature) {
        for (DiagEntry entry : {DiagEntry::First, DiagEntry::Second, DiagEntry::Third}) {
            m_shown.at(static_cast<std::size_t>(entry)) = false;
            m_labels.at(static_cast<std::size_t>(entry)).clear();
        }
        m_entries[0] = m_entries[1] = m_entries[2] = m_entries[3] = 0.0F;
    }
}

// Permissions are settled before the device is asked for anything, so a lost device still leaves
// the controls matching the user level.
void DiagnosticsPageModel::OnSetActive() {
    RefreshContext();
    const int level = Diagnostics().context.userLevel;
    // On pages driven by mode, EnableTests owns these flags; setting them here would enable tests
    // the mode forbids.
    if (!m_options.testsByMode) {
        m_enabled = level > 1;
        m_performEnabled = m_enabled && level > 3 && m_choice.has_value();
    }
    // Leaves before the limits, the counters and the redraw, which would work with a device that
    // is gone.
    if (m_options.deviceLost && m_options.deviceLost()) {
        return;
    }
    if (m_options.positionLimits) {
        // When the hook gives none, the limits already held stay in force.
        if (const std::optional<DiagPositionLimits> limits = m_options.positionLimits()) {
            m_limits = *limits;
        }
    }
    if (m_options.countersOnActivation) {
        ReadCounters();
    }
    ShowTestOptions();
    const bool signatureKind = m_dataKind == DiagDataKind::StandardSignature ||
                               m_dataKind == DiagDataKind::ExtendedSignature;
    // The spring ranges and friction are shown in the device's unit, so a signature on screen is
    // redrawn when that unit differs from the one remembered. It is drawn quietly, as the user did
    // not ask for it.
    if (m_options.signatureResults && m_options.redrawOnUnitChange && signatureKind &&
        m_pressureUnitsCode != static_cast<int>(m_device.Number("Pressure Units"))) {
        ShowCurrentGraph(true);
    }
}

std::string DiagnosticsPageModel::SpeedLabel(bool extended) const {
    // The hook replaces the firmware and setting test completely. For a test that is not the
    // extended one, a page with the hook gets %/s without calling it, while a page without it
    // still needs the newer firmware.
    const bool percentPerSecond =
        m_options.fineSpeedScale
            ? (!extended || m_options.fineSpeedScale())
            : Firmware() >= kExtSignatureFirmware &&
                  (!extended || DiagSettings(Diagnostics().context.settingsPath).Param3() == 1);
    return percentPerSecond ? "Speed (%/s)" : DiagLibraryText("sDIAG3");
}

// Replaces the whole set: entries not listed become hidden. Labels are not touched, so callers set
// or clear them separately.
void DiagnosticsPageModel::SetShown(std::initializer_list<DiagEntry> entries) {
    m_shown.fill(false);
    for (DiagEntry entry : entries) {
        m_shown.at(static_cast<std::size_t>(entry)) = true;
    }
}

// Sets up the page for a test: which entries show, their labels, their default values and whether
// a direction is offered. The values are written at the end, after the switch has adjusted the
// defaults to the page's options.
void DiagnosticsPageModel::ChooseTest(DiagTestChoice choice) {
    RefreshContext();
    struct Defaults {
        float first, second, third, stepSize;
        std::optional<float> sampleRate;
    };
    // Read before anything changes: a value too short ends the choice with nothing changed.
    const bool response =
        choice == DiagTestChoice::ResponseTest || choice == DiagTestChoice::StandardSignature;
    const bool option = response && TestOption();
    Defaults defaults{};
    m_labels.fill({});
    m_directionShown = false;
    switch (choice) {
    case DiagTestChoice::ResponseTest:
    case DiagTestChoice::StandardSignature: {
        // Either choice ends as the one the device's option supports, so callers may pass either
        // and must look at m_choice for the outcome.
        choice = option ? DiagTestChoice::StandardSignature : DiagTestChoice::ResponseTest;
        // 4 is a usable speed on both scales: sent as 4 by whole-speed pages, otherwise as level
        // 16. The empty sample rate leaves the fifth entry as it was.
        defaults = {4, 0, 0, 0, std::nullopt};
        if (option) {
            SetShown({DiagEntry::First});
            m_labels[0] = DiagLibraryText("sDIAG3");
        } else {
            SetShown({});
        }
        break;
    }
    case DiagTestChoice::StepTest:
        // These pass StepParametersValid's fixed checks: step 5 is within the span of 20, and 10 s
        // at rate 10 makes 100 of the 400 samples allowed.
        defaults = {40, 60, 10, 5, 10.0F};
        SetShown({DiagEntry::First, DiagEntry::Second, DiagEntry::Third, DiagEntry::StepSize,
                  DiagEntry::SampleRate});
        m_labels = {DiagLibraryText("sDIAG4"), DiagLibraryText("sDIAG5"), DiagLibraryText("sDIAG6"), DiagLibraryText("sDIAG10"),
                    DiagLibraryText("sDIAG12")};
        if (!m_options.stepSampleRate) {
            // The entry keeps its old value while hidden; RunStep sends 0 as the rate on such
            // pages.
            defaults.sampleRate.reset();
            m_shown.at(static_cast<std::size_t>(DiagEntry::SampleRate)) = false;
            m_labels.at(static_cast<std::size_t>(DiagEntry::SampleRate)).clear();
        }
        m_directionShown = true;
        // Two way. The value stays 1 where the direction control is hidden below, and RunStep
        // sends it all the same.
        m_direction = 1;
        if (!m_options.stepSizeEntry) {
            defaults.stepSize = 0.0F;
            m_shown.at(static_cast<std::size_t>(DiagEntry::StepSize)) = false;
            m_labels.at(static_cast<std::size_t>(DiagEntry::StepSize)).clear();
            m_directionShown = false;
        }
        break;
    case DiagTestChoice::RampTest:
        // Here the first two entries are signal values, checked by RunRamp against the options'
        // ramp limits and not against the position limits.
        defaults = {4.8F, 19.2F, 10, 0, 0.0F};
        SetShown({DiagEntry::First, DiagEntry::Second, DiagEntry::Third});
        m_labels[0] = DiagLibraryText("sDIAG7");
        m_labels[1] = DiagLibraryText("sDIAG8");
        m_labels[2] = DiagLibraryText("sDIAG9");
        break;
    case DiagTestChoice::ExtendedSignature:
    case DiagTestChoice::JmzTest: {
        const bool extended = choice == DiagTestChoice::ExtendedSignature;
        // The extended signature's default speed of 4 becomes level 32 on the fine scale, level 16
        // on the times-4 scale, or 4 on a whole-speed page.
        defaults = extended ? Defaults{40, 60, 4, 0, 10.0F} : Defaults{100, 80, 10, 0, 0.0F};
        SetShown({DiagEntry::First, DiagEntry::Second, DiagEntry::Third});
        m_labels[0] = DiagLibraryText("sDIAG4");
        m_labels[1] = DiagLibraryText("sDIAG5");
        m_labels[2] = SpeedLabel(extended);
        break;
    }
    }
    m_choice = choice;
    m_entries[0] = defaults.first;
    m_entries[1] = defaults.second;
    m_entries[2] = defaults.third;
    m_entries[3] = defaults.stepSize;
    // A default of none differs from 0: none leaves the entry alone, 0 overwrites it.
    if (defaults.sampleRate) {
        m_entries[4] = *defaults.sampleRate;
    }
    // A choice exists from here on, so only the permission and the user level are left of the
    // condition EnableTests uses.
    m_performEnabled = m_enabled && Diagnostics().context.userLevel > 3;
}

// Entry point for the Perform button. The old unit code is kept because RunExtended puts it back
// when its test brings no result; the other tests do not use it.
void DiagnosticsPageModel::OnPerformDiag() {
    RefreshContext();
    m_previousUnitsCode = m_pressureUnitsCode;
    m_pressureUnitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    OnPerformSignature();
}

// Confirms, stamps the time, runs the chosen test and reads the counters. A refusal at the
// confirmation ends it before anything has changed.
void DiagnosticsPageModel::OnPerformSignature() {
    if (!m_choice) {
        return;
    }
    // Pages that ask once get their question here, and only when online; the Run methods then skip
    // their own. Other pages get the stroke time warning here and the start question later in the
    // Run method.
    if (m_options.askOnceBeforeTest) {
        if (Online() && !Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            return;
        }
    } else if (const int strokeTime = StrokeTime();
               strokeTime >= static_cast<int>(kv::platform::GetPrivateProfileInt(
                                 "JVP2XR", "DiagWarningOnRateLimit", kDefaultRateLimit,
                                 Diagnostics().context.settingsPath)) &&
               *m_choice != DiagTestChoice::ExtendedSignature &&
               !Ask(
                   StringPrintf(
                       "The device has Stroke Time been set to %ds. If you continue performing the "
                       "test,\r\nthe test result may not be accurate.\r\n\r\nAre you sure you want "
                       "to proceed?",
                       strokeTime),
                   MB_YESNO, IDYES)) {
        // Reached when the stroke time has met the limit, the test is not the extended signature
        // and the user did not answer Yes. With the default limit, 10 s asks and 9 s does not.
        return;
    }
    // The time of the test, kept only with a result it brings: the result shown keeps its own.
    const std::tm timeBefore = m_testTime;
    const std::string dateBefore = m_testDate;
    // Each Run method sets this once it takes over a result; if it is still false after the
    // switch, the old time and date return.
    m_resultTaken = false;
    // Taken once, so that the caption's time and the date text come from the same instant.
    const std::tm now = m_now();
    m_testTime = now;
    // Numbers are padded with blanks, not zeros: 9:05 appears as " 9: 5".
    m_testDate = StringPrintf("%2d/%2d/%4d %2d:%2d", now.tm_mon + 1, now.tm_mday,
                              now.tm_year + 1900, now.tm_hour, now.tm_min);
    switch (*m_choice) {
    case DiagTestChoice::ResponseTest:
    case DiagTestChoice::StandardSignature:
        RunSignature();
        break;
    case DiagTestChoice::StepTest:
        RunStep();
        break;
    case DiagTestChoice::RampTest:
        RunRamp();
        break;
    case DiagTestChoice::ExtendedSignature:
        if (m_options.extendedSignature) {
            RunExtended();
        } else {
            Tell("Tmr does not support Extended signature now.");
        }
        break;
    case DiagTestChoice::JmzTest:
        break;
    }
    if (!m_resultTaken) {
        m_testTime = timeBefore;
        m_testDate = dateBefore;
    }
    // Runs after a failed or refused test too, since the positioner may have moved before the test
    // ended.
    ReadCounters();
}

// Without a hook, "Damping" is read as the stroke time and its fraction dropped, so 9.9 compares
// as 9.
int DiagnosticsPageModel::StrokeTime() {
    return m_options.strokeTime ? m_options.strokeTime()
                                : static_cast<int>(m_device.Number("Damping"));
}

bool DiagnosticsPageModel::DeviceAllowsTest() {
    const std::uint8_t flags = m_options.blockingFlags ? m_options.blockingFlags()
                                                       : DiagByte(m_device, "ConfigFlagsArray", 1);
    // A bit of the mask blocks alone only where the options say so; otherwise bit 0x02 must be set
    // as well. With mask 0x8C, flags 0x86 block the test, while 0x84 lets it run unless
    // blockingBitsAlone is set.
    if ((flags & m_options.blockingMask) != 0 &&
        (m_options.blockingBitsAlone || (flags & kBlockingTogether) != 0)) {
        Tell(DiagLibraryText(m_options.blockingMessage));
        return false;
    }
    return true;
}

// Runs the standard signature, or the response test when the signature functions are absent.
// Offline there is no run: the method goes straight to showing the signature data the context
// holds.
void DiagnosticsPageModel::RunSignature() {
    // The signature checks the device state where the program names the flags to check.
    if (m_options.blockingFlags && !DeviceAllowsTest()) {
        return;
    }
    const bool option = SignatureFunctions();
    const bool whole = m_options.wholeSpeedMax > 0;
    if (Online()) {
        // Kept before the entry is written to the device value, so that each later exit without a
        // result can return it.
        const double speedBefore = m_device.Number("Speed Level");
        if (option && whole) {
            const std::optional<int> speed = WholeSpeed(m_entries[0]);
            if (!speed) {
                Tell(DiagLibraryText("sDG2"));
                return;
            }
            m_device.SetNumber("Speed Level", *speed);
        } else if (option) {
            // An entry of 10 gives 40. An entry of 64 gives 256, which does not fit the byte, and
            // is refused before anything is written.
            const std::optional<int> code =
                SpeedCode(m_entries[0] * static_cast<float>(kSignatureLevelFactor));
            if (!code) {
                Tell(DiagLibraryText("sDG2"));
                return;
            }
            m_device.SetNumber("Speed Level", *code);
            // Checks what the device value holds after the write, not the computed code. Entry 1
            // reads back as 4 and passes; 0.9 truncates to 3, is refused, and the earlier level
            // returns.
            const auto readBack = static_cast<int>(m_device.Number("Speed Level"));
            if (readBack <= kMinSpeedLevel || readBack > kMaxSpeedLevel) {
                PutSpeedBack(speedBefore);
                Tell(DiagLibraryText("sDG2"));
                return;
            }
        } else if (!whole) {
            // The response test takes no speed from the user here. The entry is fixed at 4, and
            // the request below multiplies it by 4 again, so the runner gets 16.
            m_entries[0] = static_cast<float>(kSignatureLevelFactor);
        }
        // Asked after the speed is checked, so the user confirms only a test that can start; a
        // cancel therefore has to undo the speed already written.
        if (!m_options.askOnceBeforeTest && !Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            PutSpeedBack(speedBefore);
            return;
        }
        DiagTestRequest request;
        request.task = option ? DiagTestTask::StandardSignature : DiagTestTask::ResponseTest;
        request.completeText = option ? "Std. Signature Complete" : "Response Test Complete";
        request.failedText = option ? "Std. Signature Failed" : "Response Test Failed";
        // Without the option the entry has not been checked on a whole-speed page, so one that
        // does not fit a byte goes to the runner as 0.
        if (whole) {
            request.speedLevel = SpeedCode(m_entries[0]).value_or(0);
        } else {
            request.speedLevel = option ? static_cast<int>(m_device.Number("Speed Level"))
                                        : static_cast<int>(m_entries[0] * kSignatureLevelFactor);
        }
        // RunKeepingResult puts back the level it found, which is already the new one; the level
        // from before the entry has to be restored here.
        if (!RunKeepingResult(request)) {
            PutSpeedBack(speedBefore);
            return;
        }
    }
    // A signature from the device is captioned with the device's tag, not with that of a record
    // loaded earlier.
    m_recordTag.reset();
    // Set before the drawing call, because GraphRequest copies the kind and ShowCurrentGraph later
    // chooses its path by it.
    m_dataKind = DiagDataKind::StandardSignature;
    m_dataShown = true;
    m_resultTaken = true;
    LoadAndShowSignature();
}

// The shown result's speed (its graph, its record's speed field) stays when a test is refused,
// cancelled or fails: the entry and the runner only change it for a result they bring.
void DiagnosticsPageModel::PutSpeedBack(double speedLevel) {
    m_device.SetNumber("Speed Level", speedLevel);
}

// The runner collects into the current curves. A run that does not end well (cancelled, a
// task failed, the line lost) would leave part of its data under the result shown, which the
// graph, the report and Save Diagnostic Data then take for it: the shown result's curves come
// back instead (none when no result is shown).
bool DiagnosticsPageModel::RunKeepingResult(const DiagTestRequest& request) {
    DiagCurveSet& curves = Diagnostics().diagCurves;
    // A copy, not a reference: the store is emptied two lines further down.
    const DiagCurveSet shown = m_dataKind == DiagDataKind::None ? DiagCurveSet{} : curves;
    const double speedBefore = m_device.Number("Speed Level");
    // Emptied so that a test which fills only some of the curves cannot leave older ones beside
    // them.
    curves = {};
    if (m_host.RunTest(request)) {
        return true;
    }
    curves = shown;
    // The runner may have changed the level while it worked. After a good run its level is kept,
    // as it belongs to the new data.
    PutSpeedBack(speedBefore);
    return false;
}

// Stops at the first check that fails and shows that check's message alone. It changes nothing, so
// a refusal needs no undoing.
bool DiagnosticsPageModel::StepParametersValid() {
    const float start = m_entries[0];
    const float end = m_entries[1];
    const float span = std::fabs(end - start);
    const float time = m_entries[2];
    const float step = m_entries[3];
    const int rate = WholePart(m_entries[4]);
    if (!PositionsWithinLimits(start, end)) {
        return false;
    }
    // Zero and the full span both pass. From 40 to 60, a step of 20 is accepted and 25 refused.
    if (Outside(step, 0.0F, span)) {
        Tell(DiagLibraryText("s2DG2"));
        return false;
    }
    if (span < m_options.minStepSpan) {
        Tell(DiagLibraryText(m_options.stepSpanMessage));
        return false;
    }
    // The hook replaces the default of 60 s, and the message names whichever limit applied.
    const int timeLimit = m_options.stepTimeLimit ? m_options.stepTimeLimit() : kMaxStepTime;
    if (Outside(time, 1.0F, static_cast<float>(timeLimit))) {
        Tell(StringPrintf(DiagLibraryText("s2DG3").c_str(), timeLimit));
        return false;
    }
    // Pages without a rate entry send 0 as the rate, so the two checks below would refuse them
    // wrongly.
    if (!m_options.stepSampleRate) {
        return true;
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        Tell("The Sample Rate must be between 2 and 20");
        return false;
    }
    // Multiplies the whole seconds that RunStep sends: 20.9 s at rate 20 counts as 400 and passes.
    if (rate * WholePart(time) > kMaxSamples) {
        Tell("The total samples (Time * SampleRate) exceeds 400.");
        return false;
    }
    return true;
}

// Shared by the step test and the extended signature. Either end may be the higher one; the order
// does not matter here.
bool DiagnosticsPageModel::PositionsWithinLimits(float start, float end) {
    if (Outside(start, m_limits.low, m_limits.high) || Outside(end, m_limits.low, m_limits.high)) {
        if (m_options.positionMessage != nullptr) {
            Tell(DiagLibraryText(m_options.positionMessage));
            return false;
        }
        // The limits are cut to whole percents for the text, while the check uses their exact
        // values.
        Tell(StringPrintf("Start and End positions must be between %d%% and %d%%",
                          static_cast<int>(m_limits.low), static_cast<int>(m_limits.high)));
        return false;
    }
    return true;
}

bool DiagnosticsPageModel::LoadOfflineRecord(const char* kind) {
    const std::optional<DgnRecord> record = m_dialogs.PickRecord(kind);
    if (!record) {
        return false;
    }
    Diagnostics().diagCurves = record->curves;
    // Pages that follow the record's firmware also take over its end positions as device values,
    // which AppendRecord reads when the data is saved again.
    if (m_options.setFirmware) {
        m_recordFirmware = record->firmwareVersion;
        m_options.setFirmware(record->firmwareVersion);
        m_device.SetNumber("EXT Start Position", record->start);
        m_device.SetNumber("EXT Stop Position", record->end);
    }
    m_recordDoubleActing = record->doubleActing != 0;
    // From here GraphCaption names the graph after the file's tag, until a test on the device
    // resets it.
    m_recordTag = record->fileTag;
    m_fileUnit = record->pressureUnits;
    m_recordStart = record->start;
    m_recordEnd = record->end;
    return true;
}

void DiagnosticsPageModel::RunStep() {
    // Pages whose blocking bits count alone are not checked here; on the others a blocked device
    // ends the step test before entries or records are looked at.
    if (!m_options.blockingBitsAlone && !DeviceAllowsTest()) {
        return;
    }
    // The parameters become the result's only with its data: a refused, cancelled or failed
    // test leaves the record of the result shown as it was taken.
    const float start = m_entries[0];
    const float end = m_entries[1];
    const float time = m_entries[2];
    const int sampleRate = m_options.stepSampleRate ? WholePart(m_entries[4]) : 0;
    const float stepSize = m_entries[3];
    if (!Online()) {
        // Offline the entries are not checked; the record brings the curves, and the entries still
        // become the range that is analysed.
        if (!LoadOfflineRecord("STEP")) {
            return;
        }
    } else {
        // The entries are checked before the question, so the user is not asked to confirm a test
        // that would then be refused.
        if (!StepParametersValid() ||
            (!m_options.askOnceBeforeTest && !Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK))) {
            return;
        }
        DiagTestRequest request;
        request.task = DiagTestTask::StepResponse;
        request.completeText = "Signature Complete";
        request.failedText = "Signature Failed";
        request.start = start;
        request.end = end;
        request.stepSize = stepSize;
        request.time = WholePart(time);
        request.sampleRate = sampleRate;
        request.direction = m_direction;
        if (!RunKeepingResult(request)) {
            return;
        }
        m_recordTag.reset();
    }
    // These feed the analysis below and later the saved record, which is why they change only
    // after the data has arrived.
    m_lastStart = start;
    m_lastEnd = end;
    m_lastTime = time;
    m_lastSampleRate = sampleRate;
    m_lastStepSize = stepSize;
    ShowAnalysed(kStepKind, "sDG17", "sDG16", m_lastStart, m_lastEnd);
}

// Same order as RunStep: check, ask, run, then take over the parameters. The run goes through
// RunRampTest, which handles the positioner's mode and the refresh timer.
void DiagnosticsPageModel::RunRamp() {
    const float start = m_entries[0];
    const float end = m_entries[1];
    const float rampLength = m_entries[2];
    if (!Online()) {
        if (!LoadOfflineRecord("SIG-POS")) {
            return;
        }
    } else {
        if (Outside(start, m_options.minRampSignal, m_options.maxRampSignal) ||
            Outside(end, m_options.minRampSignal, m_options.maxRampSignal)) {
            Tell(DiagLibraryText("sDG14"));
            return;
        }
        if (Outside(rampLength, kMinRampLength, kMaxRampLength)) {
            Tell(DiagLibraryText(m_options.rampTimeMessage));
            return;
        }
        if (!m_options.askOnceBeforeTest && !Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            return;
        }
        DiagTestRequest request;
        request.task = DiagTestTask::RampTest;
        request.completeText = "Signature Complete";
        request.failedText = "Signature Failed";
        request.start = start;
        request.end = end;
        request.rampLength = rampLength;
        if (!RunRampTest(request)) {
            return;
        }
        m_recordTag.reset();
    }
    m_lastStart = start;
    m_lastEnd = end;
    m_lastRampLength = rampLength;
    ShowAnalysed(kRampKind, "sDG20", "sDG19", m_lastStart, m_lastEnd);
}

namespace {

// The positioner signature's way out of manual mode: however the run ends (a result, a
// cancel, an exception from the runner or a vanished line), setup mode is asked for once and
// the Monitor's refresh timer runs again.
class ManualModeRun {
public:
    // The object exists for each ramp, in manual mode or not, so the timer pauses in both cases;
    // `manual` governs only the setup mode command.
    ManualModeRun(DiagDevice& device, DiagnosticsHost& host, bool manual)
        : m_device(device), m_host(host), m_manual(manual) {
        m_host.SetRefreshTimer(false);
    }
    ~ManualModeRun() {
        // An exception leaving a destructor would end the program, so each step has its own
        // handler; with two separate ones, a failing mode change cannot keep the timer stopped.
        try {
            if (!m_left) {
                (void)Leave();
            }
        } catch (const std::exception& error) {
            // The run's own failure is on its way to the caller; this one can only be logged.
            kv::devframework::FrameworkLog(kLogError, "Setup mode after the test: %s",
                                           error.what());
        }
        try {
            m_host.SetRefreshTimer(true);
        } catch (const std::exception& error) {
            kv::devframework::FrameworkLog(kLogError, "Refresh timer after the test: %s",
                                           error.what());
        }
    }
    // A copy would send setup mode and restart the timer a second time, while the run may still be
    // going on.
    ManualModeRun(const ManualModeRun&) = delete;
    ManualModeRun& operator=(const ManualModeRun&) = delete;

    // Sends setup mode (once); true when the positioner took it or was never put in manual.
    bool Leave() {
        // Set before sending, so that if the send throws, the destructor does not try it again.
        m_left = true;
        return !m_manual || m_device.SendTaken(kSetSetupMode);
    }

private:
    DiagDevice& m_device;
    DiagnosticsHost& m_host;
    bool m_manual;
    bool m_left = false;
};

}  // namespace

// Wraps the run in the mode change and timer pause. Returns true only when the runner delivered a
// result and the afterRamp hook, if set, accepted it.
bool DiagnosticsPageModel::RunRampTest(const DiagTestRequest& request) {
    const bool manual = m_options.rampInManualMode;
    if (manual && !m_device.SendTaken(kSetManualMode)) {
        // Never a ramp on a positioner that still follows its input signal.
        Tell(DiagLibraryText("sCL5_40"));
        return false;
    }
    // RunKeepingResult restores the curves only when the run itself fails. This second copy covers
    // a run that succeeded but is then rejected by afterRamp.
    const DiagCurveSet shown =
        m_dataKind == DiagDataKind::None ? DiagCurveSet{} : Diagnostics().diagCurves;
    bool done = false;
    bool setupTaken = true;
    {
        // The scope ends before the messages below, so the timer is running again while a message
        // box is open.
        ManualModeRun run(m_device, m_host, manual);
        done = RunKeepingResult(request);
        // Called explicitly to learn whether the positioner took the command; the destructor then
        // sees it done and does not repeat it.
        setupTaken = run.Leave();
    }
    // Tells the user but does not discard the result, as the data was measured before the mode
    // change.
    if (!setupTaken) {
        Tell(DiagLibraryText("sCL5_39"));
    }
    // The hook runs after a failed run as well, and its refusal overrides a good one.
    if (m_options.afterRamp && !m_options.afterRamp()) {
        // No result: the curves of the result shown come back.
        Diagnostics().diagCurves = shown;
        return false;
    }
    return done;
}

// Selects the speed scale and does not forbid the test: when false, the extended signature still
// runs, on the times-4 scale. The condition must match SpeedLabel's for the extended test, or
// label and sent speed would disagree.
bool DiagnosticsPageModel::CanRunExtended() const {
    return m_options.fineSpeedScale
               ? m_options.fineSpeedScale()
               : Firmware() >= kExtSignatureFirmware &&
                     DiagSettings(Diagnostics().context.settingsPath).Param3() == 1;
}

// Checks the entries and, through ExtendedSpeedValid, writes the speed to the device value. The
// caller must therefore put the old speed back after a refusal or a cancel.
bool DiagnosticsPageModel::ExtendedParametersValid() {
    const float start = m_entries[0];
    const float end = m_entries[1];
    const float speed = m_entries[2];
    if (!PositionsWithinLimits(start, end)) {
        return false;
    }
    if (m_options.extendedSwapsPositions) {
        if (!ExtendedSpeedValid(speed)) {
            return false;
        }
        // Swaps the entries themselves, so the page shows what will run: 60 and 40 become 40 and
        // 60. RunExtended reads them again afterwards for its request.
        if (m_entries[0] > m_entries[1]) {
            std::swap(m_entries[0], m_entries[1]);
        }
        if (m_entries[1] - m_entries[0] < kMinExtendedSpan) {
            Tell(DiagLibraryText(m_options.extendedSpanMessage));
            return false;
        }
        return true;
    }
    // Without swapping, a downward run is allowed, so the distance is taken without its sign; 10
    // exactly is enough.
    if (std::fabs(start - end) < kMinExtendedSpan) {
        Tell(DiagLibraryText(m_options.extendedSpanMessage));
        return false;
    }
    // Comes last because it writes the speed: a refused position or span then leaves the level
    // untouched.
    return ExtendedSpeedValid(speed);
}

// Checks the speed on the scale in force and writes the level when it passes. Whole-speed pages
// take the entry as the level; otherwise it is multiplied by 8 or by 4.
bool DiagnosticsPageModel::ExtendedSpeedValid(float speed) {
    if (m_options.wholeSpeedMax > 0) {
        const std::optional<int> whole = WholeSpeed(speed);
        if (!whole) {
            Tell(DiagLibraryText("sDG2"));
            return false;
        }
        m_device.SetNumber("Speed Level", *whole);
        return true;
    }
    if (CanRunExtended()) {
        const float code = speed * static_cast<float>(kFineSpeedFactor);
        // Checks the product before its fraction is dropped: 0.125 gives 1 and 25 gives 200, both
        // accepted, while 25.1 gives 200.8 and is refused. The times-4 scale below checks after
        // truncation instead.
        if (Outside(code, static_cast<float>(kMinFineSpeed), static_cast<float>(kMaxFineSpeed))) {
            Tell("Speed must be 0.125 to 25 %/s.");
            return false;
        }
        m_device.SetNumber("Speed Level", static_cast<int>(code));
        return true;
    }
    const std::optional<int> code = SpeedCode(speed * static_cast<float>(kSignatureLevelFactor));
    if (!code || *code <= kMinSpeedLevel || *code > kMaxSpeedLevel) {
        Tell(DiagLibraryText("sDG2"));
        return false;
    }
    m_device.SetNumber("Speed Level", *code);
    return true;
}

// Gets the data from a record or a run, then shows the graph and its evaluation. OnPerformDiag has
// already switched the unit, so the exits before a result call putUnitBack; otherwise the old
// result would be shown in the wrong unit.
void DiagnosticsPageModel::RunExtended() {
    const auto putUnitBack = [this] { m_pressureUnitsCode = m_previousUnitsCode; };
    if (m_options.extendedChecksFlags && !DeviceAllowsTest()) {
        putUnitBack();
        return;
    }
    // Cleared first, because the offline path does not ask the runner and would otherwise inherit
    // an earlier test's failure.
    m_runnerFailed = false;
    if (!Online()) {
        if (!LoadOfflineRecord("SIG-EXT")) {
            putUnitBack();
            return;
        }
        // Pages that derive their results from the curves' hysteresis stop here and do not take
        // over the record's unit or range.
        if (m_options.extendedByHysteresis) {
            m_dataKind = DiagDataKind::ExtendedSignature;
            m_dataShown = true;
            m_resultTaken = true;
            ExtendedByHysteresis();
            return;
        }
        DiagCurveSet& curves = Diagnostics().diagCurves;
        // A1 and A2 are used point by point as pairs, so the longer one loses its tail.
        const std::size_t shorter = std::min(curves.A1.size(), curves.A2.size());
        curves.A1.resize(shorter);
        curves.A2.resize(shorter);
        m_pressureUnitsCode = m_fileUnit;
        m_lastStart = m_recordStart;
        m_lastEnd = m_recordEnd;
        // A record without a range gets the first and last value of A2; with A2 empty the
        // near-zero values stay.
        if (std::fabs(m_lastStart) < kPageRangeUnset && std::fabs(m_lastEnd) < kPageRangeUnset &&
            !curves.A2.empty()) {
            m_lastStart = curves.A2.front();
            m_lastEnd = curves.A2.back();
        }
        // Shows the record's range in the entries instead of what was typed before.
        m_entries[0] = m_lastStart;
        m_entries[1] = m_lastEnd;
        // ShowExtendedResults writes no text when the evaluation gives none; without this, the
        // earlier test's results would stand beside the new record.
        m_results.clear();
    } else {
        const double speedBefore = m_device.Number("Speed Level");
        if (!ExtendedParametersValid()) {
            PutSpeedBack(speedBefore);
            putUnitBack();
            return;
        }
        if (!m_options.askOnceBeforeTest && !Ask(DiagLibraryText("sCMON1b"), MB_OKCANCEL, IDOK)) {
            PutSpeedBack(speedBefore);
            putUnitBack();
            return;
        }
        DiagTestRequest request;
        request.task = DiagTestTask::ExtendedSignature;
        request.heading = "Extended Actuator Signature";
        request.completeText = "Extended Signature Complete";
        request.failedText = "Extended Signature Failed";
        // Read after the check, which may have swapped the two.
        request.start = m_entries[0];
        request.end = m_entries[1];
        request.speed = m_entries[2];
        request.sampleRate = m_options.stepSampleRate ? WholePart(m_entries[4]) : 0;
        if (!RunKeepingResult(request)) {
            PutSpeedBack(speedBefore);
            putUnitBack();
            return;
        }
        // The runner can return true although a task failed. The graph is then still drawn, but
        // the numbers are not evaluated.
        m_runnerFailed = m_host.LastRunFailed();
        m_recordTag.reset();
        m_lastStart = request.start;
        m_lastEnd = request.end;
    }
    m_dataKind = DiagDataKind::ExtendedSignature;
    m_dataShown = true;
    m_resultTaken = true;
    const DiagCurveSet& curves = Diagnostics().diagCurves;
    // By now the kind, the data and the test time have been taken over; only the unit code goes
    // back.
    if (curves.A1.empty() || curves.A3.empty()) {
        Tell("The extended signature did not perform correctly.");
        putUnitBack();
        return;
    }
    if (m_options.extendedByHysteresis) {
        ExtendedByHysteresis();
        return;
    }
    m_dialogs.ShowGraph(ExtendedGraphRequest());
    if (!m_runnerFailed) {
        ShowExtendedResults();
    }
}

void DiagnosticsPageModel::ExtendedByHysteresis() {
    DiagCurveSet& curves = Diagnostics().diagCurves;
    const CurveHysteresis found = ComputeCurveHysteresis(curves.A1, curves.A2, curves.A3, curves.A4,
                                                         static_cast<int>(curves.A1.size()),
                                                         static_cast<int>(curves.A3.size()));
    // The found values replace the device's own, so whatever reads friction and spring ranges
    // afterwards gets those of this curve.
    m_device.SetNumber("Friction", found.hysteresis);
    m_device.SetNumber("LowerSpringRange", found.lower);
    m_device.SetNumber("UpperSpringRange", found.upper);
    // The factor is 1 here, whereas SignatureResults passes a computed one to the same hook.
    m_results = m_options.signatureLines ? m_options.signatureLines(1.0F) : std::string();
    m_dialogs.ShowGraph(ExtendedGraphRequest());
}

// Common ending of the step and ramp tests: marks the result as taken, makes the result text and
// draws the graph. The kind must be set before GraphRequest is called, as that copies it.
void DiagnosticsPageModel::ShowAnalysed(int kind, const char* xTitle, const char* yTitle,
                                        float low, float high) {
    m_dataKind = static_cast<DiagDataKind>(kind);
    m_dataShown = true;
    m_resultTaken = true;
    // The hook replaces the analysis altogether and gets the third entry, which is the time of a
    // step test or the ramp length.
    if (m_options.analysisText) {
        m_results = m_options.analysisText(static_cast<DiagDataKind>(kind),
                                           Diagnostics().diagCurves, m_entries[2]);
        m_dialogs.ShowGraph(GraphRequest(xTitle, yTitle));
        return;
    }
    CSignatureAnalysis analysis(kind, m_options.analysis);
    analysis.SetRange(low, high);
    std::vector<float> output;
    // The graph is drawn whether or not the analysis finishes; the result text changes only when
    // it does.
    if (analysis.Analyze(output, low, high) == CSignatureAnalysis::kDone) {
        m_results = analysis.ResultText();
    }
    m_dialogs.ShowGraph(GraphRequest(xTitle, yTitle));
}

// Also hands the bare unit text to callers that put it into the graph request; pass null to get
// the title alone.
std::string DiagnosticsPageModel::PressureTitle(int unitsCode, std::string* unitText) {
    const std::string unit = kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(unitsCode));
    if (unitText != nullptr) {
        *unitText = unit;
    }
    return DiagLibraryText(m_options.pressureTitle) + " - " + unit;
}

// Fills what all graphs share. With null titles the caller sets them itself, as the pressure
// graphs do; when xTitle is given, yTitle must be given too.
DiagGraphRequest DiagnosticsPageModel::GraphRequest(const char* xTitle, const char* yTitle) {
    DiagGraphRequest request;
    request.date = m_testDate;
    request.pressureUnitsCode = m_pressureUnitsCode;
    request.kind = static_cast<int>(m_dataKind);
    request.caption = GraphCaption();
    // Every test's curves come from the positioner at hand: its graph and export name its
    // actuator. A program whose extended signature reads no actuator bit gives it there only.
    if (!m_options.extendedByHysteresis) {
        request.doubleActing = CurrentDoubleActing(false);
    }
    if (xTitle != nullptr) {
        request.xTitle = DiagLibraryText(xTitle);
        request.yTitle = DiagLibraryText(yTitle);
    }
    return request;
}

// Decodes whatever the context's signature buffer and the two spring range values hold at the
// moment, so ReadSignatureCurves must have set them for the curve wanted.
DiagCurveSet DiagnosticsPageModel::SignatureCurvesFromBytes() {
    const DiagnosticsContext& context = Diagnostics().context;
    // The whole 16-bit scaled spring range counts; a first byte alone would cut it at 255.
    const auto count = [&](const char* name) {
        return static_cast<float>(m_device.Number(name)) * context.springRangeScale +
               context.springRangeOffset;
    };
    const float lower = count("Scaled Lower Spring Range");
    const float upper = count("Scaled Upper Spring Range");
    return SignatureCurves(context.signatureIn, lower, upper);
}

// Curve 0 is the current signature, 1 the saved one and 2 the baseline. Online the device is asked
// for it; offline the kept copies of 1 and 2 are loaded first, and 0 decodes the buffer as it is.
std::optional<DiagCurveSet> DiagnosticsPageModel::ReadSignatureCurves(int curve) {
    DiagnosticsContext& context = Diagnostics().context;
    m_device.SetNumber("Curve Select", curve);
    if (Online()) {
        const double speedLevel = m_device.Number("Speed Level");
        const int status = m_device.Send(192);
        // The read can change the level. It is put back before the status is looked at, so a
        // failed read does not leave it altered either.
        if (!m_options.speedFromSignatureRead) {
            m_device.SetNumber("Speed Level", speedLevel);
        }
        if (status != 1) {
            return std::nullopt;  // the buffer still holds an earlier signature
        }
        // Only the current signature is remembered here; reading a saved one for a file must not
        // replace it.
        if (curve == 0) {
            Diagnostics().lastSignatureRead = context.signatureIn;
        }
    } else if (curve > 0) {
        const OfflineSignature& kept =
            curve == 1 ? context.offlineSignature : context.offlineBaselineSignature;
        // The bytes and their two scaled ranges belong together: decoding one signature with
        // another's ranges would give wrong pressures.
        context.signatureIn = kept.bytes;
        m_device.SetNumber("Scaled Lower Spring Range", kept.lowerSpringRangeScaled);
        m_device.SetNumber("Scaled Upper Spring Range", kept.upperSpringRangeScaled);
    }
    return SignatureCurvesFromBytes();
}

// Used where a hook supplies the finished signature; the hook must be set, as it is called without
// a check. If it gives none, the store stays empty and nothing is drawn.
void DiagnosticsPageModel::ShowSignatureView() {
    Diagnostics().diagCurves = {};
    const std::optional<SignatureView> view = m_options.signatureView();
    if (!view) {
        return;
    }
    Diagnostics().diagCurves = view->curves;
    m_results = view->results;
    DiagGraphRequest request = GraphRequest(nullptr, nullptr);
    request.xTitle =
        PressureTitle(static_cast<int>(m_device.Number("Pressure Units")), &request.unitText);
    request.yTitle = DiagLibraryText("sDG16");
    request.hasSignatureParameters = true;
    request.speedLevel = view->speed;
    request.responseOpen = view->responseOpen;
    request.responseClosed = view->responseClosed;
    request.friction = view->friction;
    request.lowerSpring = view->lowerSpring;
    request.upperSpring = view->upperSpring;
    // Kept so that ShowCurrentGraph can draw the same view again without calling the hook.
    m_signatureRequest = request;
    m_dialogs.ShowGraph(request);
}

// Reads the response times, then the signature curves, then computes the results and draws. The
// store is emptied first, so a failed read leaves no curves of an earlier test. `quiet` skips
// command 191 and is passed on to the graph.
void DiagnosticsPageModel::LoadAndShowSignature(bool quiet) {
    if (m_options.signatureView) {
        if (!quiet) {
            ShowSignatureView();
        }
        return;
    }
    Diagnostics().diagCurves = {};
    if (Online() && !quiet) {
        (void)m_device.Send(191);
    }
    if (m_options.signatureResults) {
        // The device counts tenths of a second: 25 is shown as 2.5. SignatureResults later appends
        // its lines to this text.
        m_results = StringPrintf(DiagLibraryText("sCL5_51").c_str(),
                                 m_device.Number("ResponseOpen") * kResponseScale,
                                 m_device.Number("ResponseClosed") * kResponseScale);
    }
    // A response test ends here, with text but no graph.
    if (!SignatureFunctions()) {
        return;
    }
    const int unitsCode = m_options.signatureResults
                              ? static_cast<int>(m_device.Number("Pressure Units"))
                              : m_pressureUnitsCode;
    const std::optional<DiagCurveSet> curves = ReadSignatureCurves(0);
    if (!curves) {
        return;
    }
    Diagnostics().diagCurves = *curves;
    if (m_options.signatureRead) {
        m_options.signatureRead();
    }
    DiagGraphRequest request = GraphRequest(nullptr, nullptr);
    request.xTitle = PressureTitle(unitsCode, &request.unitText);
    request.yTitle = DiagLibraryText("sDG16");
    if (m_options.signatureResults) {
        const DiagnosticsContext& context = Diagnostics().context;
        const auto pressure = [&](const char* name) {
            return static_cast<float>(m_device.Number(name)) * context.springRangeScale +
                   context.springRangeOffset;
        };
        // Has to run before the request is filled, since it computes the friction and spring
        // values copied below.
        SignatureResults(pressure("Scaled Lower Spring Range"),
                         pressure("Scaled Upper Spring Range"));
        request.hasSignatureParameters = true;
        const auto level = static_cast<int>(m_device.Number("Speed Level"));
        // Shifting by 2 undoes the factor 4 and drops the rest: levels 16 and 18 both show as 4.
        request.speedLevel = m_options.wholeSpeedMax > 0 ? level : level >> 2;
        request.responseOpen = static_cast<float>(m_device.Number("ResponseOpen")) * kResponseScale;
        request.responseClosed =
            static_cast<float>(m_device.Number("ResponseClosed")) * kResponseScale;
        request.friction = m_friction;
        request.lowerSpring = m_lowerSpring;
        request.upperSpring = m_upperSpring;
    }
    request.quiet = quiet;
    m_dialogs.ShowGraph(request);
}

void DiagnosticsPageModel::SignatureResults(float pLow, float pHigh) {
    const float upperRead = static_cast<float>(m_device.Number("UpperSpringRange"));
    // Converts the device's values to the scale of the curve: with pHigh 30 and a stored upper
    // range of 2, k is 15, so a friction of 0.5 becomes 7.5. A stored range of 0 would divide by
    // zero and uses 1 instead.
    const float k = upperRead != 0.0F ? pHigh / upperRead : 1.0F;
    m_friction = static_cast<float>(m_device.Number("Friction")) * k;
    m_lowerSpring = static_cast<float>(m_device.Number("LowerSpringRange")) * k;
    m_upperSpring = upperRead * k;
    (void)pLow;
    // Appended, not assigned, because the response times already stand in the text.
    if (m_options.signatureLines) {
        m_results += m_options.signatureLines(k);
        return;
    }
    const float supply = static_cast<float>(m_device.Number("SupplyPresF")) * k;
    const int unitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    const std::string unit =
        kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(unitsCode));
    const char* u = unit.c_str();
    const auto tv = static_cast<float>(m_device.Number("Supply Pressure"));
    // The spring range is withheld when it is narrower than the unit's threshold, reaches above a
    // supply pressure that was read, or starts below zero. In kPa, 100 to 130 spans 30, less than
    // 34.475, and shows N/A.
    const bool notAvailable =
        ShowsNotAvailable() &&
        (NotAvailableThreshold(unitsCode) > std::fabs(m_upperSpring - m_lowerSpring) ||
         (tv > kSupplyRead && m_upperSpring > tv) || m_lowerSpring < 0.0F);
    if (notAvailable) {
        m_results += StringPrintf(
            "Friction = %6.2f %s(N/A)\r\nLower Spring Range = N/A\r\nUpper Spring Range = "
            "N/A\r\nSupply Pressure = %6.2f %s\r\n",
            static_cast<double>(m_friction), u, static_cast<double>(supply), u);
        return;
    }
    // Friction is also given as a percentage of the span: 3 over a span of 60 gives 5. A zero span
    // gives 0 instead of a division by zero.
    const float span = m_upperSpring - m_lowerSpring;
    const auto number = [](const char* format, float value) {
        return StringPrintf(format, static_cast<double>(value));
    };
    // The library's line takes its numbers as texts.
    m_results +=
        StringPrintf(DiagLibraryText("sCL5_51b").c_str(), number("%6.2f", m_friction).c_str(), u,
                     number("%6.2f", span != 0.0F ? m_friction * 100.0F / span : 0.0F).c_str(),
                     number("%6.2f", m_lowerSpring).c_str(), u,
                     number("%6.2f", m_upperSpring).c_str(), u, number("%6.2f", supply).c_str(), u);
}

std::string DiagnosticsPageModel::GraphCaption() const {
    // A record loaded from a file is named after the device the file belongs to.
    std::string tag = m_recordTag     ? *m_recordTag
                      : m_options.tag ? m_options.tag()
                                      : m_device.Text("Tag");
    char date[32] = {};
    // Uses the time of the test, so a graph reopened later keeps its caption.
    std::strftime(date, sizeof date, "%m/%d/%Y %H:%M", &m_testTime);
    return tag + " - " + date;
}

// Tells which actuator the graph names. Offline the answer comes from stored flags, as no device
// can be asked.
bool DiagnosticsPageModel::CurrentDoubleActing(bool extended) {
    if (!Online()) {
        return m_options.setFirmware ? m_recordDoubleActing : m_offlineDoubleActing;
    }
    // The extended signature of the curves' hysteresis reads no actuator bit.
    if (m_options.extendedByHysteresis) {
        return true;
    }
    if (extended) {
        // A set bit means single acting, so the result is inverted.
        return (DiagByte(m_device, "OptionConfig", 1) & kSingleActingBit) == 0;
    }
    // The other tests' graphs name the actuator where the device tells it; one whose option
    // bytes are shorter is not taken for a single-acting one.
    const std::vector<std::uint8_t> option = m_device.Bytes("OptionConfig");
    return option.size() < 2 || (option[1] & kSingleActingBit) == 0;
}

// Completes GraphRequest for the extended signature with unit, speed, actuator and range; the
// graph, the evaluation and the report all start from it.
DiagGraphRequest DiagnosticsPageModel::ExtendedGraphRequest() {
    DiagGraphRequest request = GraphRequest(nullptr, nullptr);
    // The unit the graph draws in: the device's now where the results follow it.
    const int unitsCode = m_options.signatureResults
                              ? static_cast<int>(m_device.Number("Pressure Units"))
                              : m_pressureUnitsCode;
    request.xTitle = PressureTitle(unitsCode, &request.unitText);
    request.yTitle = DiagLibraryText("sDG16");
    const auto raw = static_cast<int>(m_device.Number("Speed Level"));
    const bool offlineRecord = !Online() && m_options.setFirmware;
    request.doubleActing = CurrentDoubleActing(true);
    if (offlineRecord) {
        request.firmwareVersion = m_recordFirmware;
    }
    const bool newer = Firmware() >= kExtSignatureFirmware;
    // The whole-number level drops the fraction that speedValue keeps: raw 20 gives 2 and 2.5 on
    // newer firmware, 5 and 5.0 on older.
    request.speedLevel = newer ? raw >> 3 : raw >> 2;
    request.speedValue =
        static_cast<float>(raw) * (newer ? kExtendedSpeedFactor : kStandardSpeedFactor);
    // On whole-speed pages the stored level already is the speed, so the divided values are
    // replaced.
    if (m_options.wholeSpeedMax > 0) {
        request.speedLevel = raw;
        request.speedValue = static_cast<float>(raw);
    }
    // A downward run has its start above its end; the range is put in rising order either way.
    request.rangeLow = std::min(m_lastStart, m_lastEnd);
    request.rangeHigh = std::max(m_lastStart, m_lastEnd);
    return request;
}

// Draws the result held again, by its kind, without running a test. With no data kind it does
// nothing. The titles for step and ramp must match those the Run methods pass to ShowAnalysed.
void DiagnosticsPageModel::ShowCurrentGraph(bool quiet) {
    const int kind = static_cast<int>(m_dataKind);
    if (kind == kStandardKind && m_options.signatureView) {
        // The held curves, without the signature's kind: no result is read again.
        DiagGraphRequest request = m_signatureRequest;
        request.kind = static_cast<int>(DiagDataKind::None);
        request.quiet = quiet;
        m_dialogs.ShowGraph(request);
    } else if (kind == kStandardKind) {
        LoadAndShowSignature(quiet);
    } else if (kind == kStepKind) {
        m_dialogs.ShowGraph(GraphRequest("sDG17", "sDG16"));
    } else if (kind == kRampKind) {
        m_dialogs.ShowGraph(GraphRequest("sDG20", "sDG19"));
    } else if (kind == kExtendedKind) {
        DiagGraphRequest request = ExtendedGraphRequest();
        request.quiet = quiet;
        m_dialogs.ShowGraph(request);
        const DiagCurveSet& current = Diagnostics().diagCurves;
        // The evaluation needs both curves; where hysteresis is used, the result text was made
        // with the test and is left alone.
        if (m_options.extendedSignature && !m_options.extendedByHysteresis && !current.A1.empty() &&
            !current.A2.empty()) {
            ShowExtendedResults();
        }
    } else if (kind == kGraphOnlyKind) {
        DiagGraphRequest request = GraphRequest(nullptr, nullptr);
        request.xTitle = PressureTitle(m_pressureUnitsCode, &request.unitText);
        request.yTitle = DiagLibraryText("sDG16");
        request.speedLevel = static_cast<int>(m_device.Number("Speed Level"));
        m_dialogs.ShowGraph(request);
    }
}

void DiagnosticsPageModel::ShowExtendedResults() {
    const std::optional<ExtendedEvaluation> evaluation =
        m_dialogs.EvaluateExtended(ExtendedGraphRequest());
    // No evaluation leaves the text as it was.
    if (!evaluation) {
        return;
    }
    // Order of the values: high range, low range, then maximum, minimum and mean friction, each
    // followed by its percentage.
    const std::array<float, 8>& v = evaluation->values;
    const float high = v[0];
    const float low = v[1];
    const int unitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    const std::string unit =
        kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(unitsCode));
    const char* u = unit.c_str();
    const auto d = [](float value) { return static_cast<double>(value); };
    // The N/A rule applies only to data of the newer kind, judged by the data file's kind or by
    // the firmware.
    const bool generation =
        static_cast<int>(Diagnostics().dgnFileKind) > 3 || Firmware() > kExtSignatureFirmware - 1;
    const float supply = evaluation->supplyPressure;
    const bool notAvailable = ShowsNotAvailable() && generation &&
                              (NotAvailableThreshold(unitsCode) > std::fabs(high - low) ||
                               (supply > kSupplyRead && supply < high) || low < 0.0F);
    if (notAvailable) {
        // Friction is still shown in pressure units, but its percentage relates to the spring
        // range and is withheld with it.
        m_results = StringPrintf(
            "High Spring Range = N/A\r\nLow Spring Range = N/A\r\nMax Friction = %6.2f %s (N/A "
            "%%)\r\nMin Friction = %6.2f %s (N/A %%)\r\nMean Friction = %6.2f %s (N/A %%)\r\n",
            d(v[2]), u, d(v[4]), u, d(v[6]), u);
        return;
    }
    m_results = StringPrintf(DiagLibraryText("sCL5_51_ExtSig").c_str(), d(high), u, d(low), u,
                             d(v[2]), u, d(v[3]), d(v[4]), u, d(v[5]), d(v[6]), u, d(v[7]));
}

void DiagnosticsPageModel::ShowCounters() {
    const auto whole = [this](const char* name) {
        return static_cast<long>(m_device.Number(name));
    };
    const auto text = [](long value) { return StringPrintf("%d", static_cast<int>(value)); };
    // The device counts seconds. Whole-number division drops the started hour, so 7199 s shows as
    // 1; pages with raw counters divide by 1 and show the value as read.
    const long hour = m_options.rawCounters ? 1 : kSecondsPerHour;
    m_counters = {text(whole("Total Travel")), text(whole("Number of Cycles")),
                  text(whole("Time Open") / hour), text(whole("Time Closed") / hour),
                  text(whole("Time Near") / hour)};
}

void DiagnosticsPageModel::ReadCounters() {
    // The read at activation shows no error box: a failed one leaves the counters shown.
    if (m_options.rawCounters) {
        (void)m_device.Send(139);
        ShowCounters();
        return;
    }
    // Pages that read the counters at activation use the quiet send here after tests too, so no
    // error box interrupts them.
    const int status =
        m_options.countersOnActivation ? m_device.SendQuiet(139) : m_device.Send(139);
    if (status == 1) {
        ShowCounters();
    }
}

void DiagnosticsPageModel::OnResetContinuousDiagnostics() {
    if (!Ask(DiagLibraryText("sCL5_49b"), MB_OKCANCEL, IDOK)) {
        return;
    }
    (void)m_device.Send(140);
    (void)m_device.Send(139);
    ShowCounters();
}

void DiagnosticsPageModel::OnSaveAs(int curve) {
    if (m_options.saveSignatureAs) {
        m_options.saveSignatureAs(curve);
        return;
    }
    // The selection must be set before the command goes out, as it tells which stored curve is
    // meant. The hook, where set, replaces both steps.
    m_device.SetNumber("Curve Select", curve);
    (void)m_device.Send(184);
}

void DiagnosticsPageModel::OnViewDiagnosticGraph() {
    ShowCurrentGraph(false);
}

void DiagnosticsPageModel::OnViewSavedDiag() {
    DiagGraphRequest request;
    // Opens the graph window without the current result; the curve store is not touched.
    request.showCurrent = false;
    request.pressureUnitsCode = static_cast<int>(m_device.Number("Pressure Units"));
    request.xTitle = PressureTitle(request.pressureUnitsCode, &request.unitText);
    request.yTitle = DiagLibraryText("sDG16");
    m_dialogs.ShowGraph(request);
}

// Writes one record from Diagnostics().diagSaveCurves, which the caller must have filled for this
// record, and the last test parameters. False means the write failed and the user was told.
bool DiagnosticsPageModel::AppendRecord(DgnFile& file, const char* kindText, float speed) {
    const DiagDataFileOptions& options = *m_fileOptions;
    const bool signature = m_dataKind == DiagDataKind::StandardSignature;
    DgnRecordValues record;
    record.kindText = kindText;
    record.speed = speed;
    record.dataKind = m_dataKind;
    // The older record line carries no supply pressure (a program of those files may bind none).
    const bool fixedFields = options.generation.recordLine == DgnRecordLine::FixedFields;
    record.supplyPressure =
        fixedFields ? static_cast<float>(m_device.Number("Supply Pressure")) : 0.0F;
    record.pressureUnits = m_pressureUnitsCode;
    // Keeps unit and supply pressure consistent. A signature is labelled with the device's unit;
    // other online data keeps the unit it was measured in, and the supply is converted to that.
    // Offline the supply is written as held.
    if (options.supplyInDataUnit && fixedFields) {
        const int deviceUnits = static_cast<int>(m_device.Number("Pressure Units"));
        if (signature) {
            record.pressureUnits = deviceUnits;
        } else if (Online()) {
            record.supplyPressure = ConvertPressure(record.supplyPressure, deviceUnits,
                                                    m_pressureUnitsCode, options.curves);
        }
    }
    if (signature && options.signatureResults) {
        record.signatureResults = options.signatureResults();
    }
    const std::vector<std::uint8_t> option = m_device.Bytes("OptionConfig");
    // A device with fewer option bytes is recorded with 0.
    record.optionConfig1 = option.size() > 1 ? option[1] : 0;
    record.step = {m_lastStart, m_lastEnd, m_lastTime, m_lastSampleRate, m_lastStepSize};
    record.ramp = {m_lastStart, m_lastEnd, m_lastRampLength};
    record.extStartPosition = static_cast<float>(m_device.Number("EXT Start Position"));
    record.extStopPosition = static_cast<float>(m_device.Number("EXT Stop Position"));
    const std::tm at = options.recordAtTestTime ? m_testTime : m_now();
    // The header line and the value lines go in at once: a failed write leaves no half record.
    const std::string lines =
        FormatRecordHeader(record, at, options.generation) +
        FormatCurveColumns(Diagnostics().diagSaveCurves, options.generation.wholeValues);
    if (!file.Append(lines)) {
        // errno is read straight after the failed write, before another call can overwrite it.
        Tell(DgnWriteFailureText(errno));
        return false;
    }
    return true;
}

// Writes up to three records: current, saved and baseline. The current one must come first,
// because the loop overwrites the save curves that OnSaveDiagnosticData prepared for it.
void DiagnosticsPageModel::SaveSignatures(DgnFile& file) {
    const std::optional<SignatureSaveChoice> choice = m_dialogs.ChooseSignatures();
    if (!choice) {
        return;
    }
    // Evaluated anew at each call, since reading a stored signature may change the level on pages
    // that take the speed from that read.
    const auto standardSpeed = [this] {
        const auto level = static_cast<float>(m_device.Number("Speed Level"));
        return m_options.wholeSpeedMax > 0 ? level : level * kStandardSpeedFactor;
    };
    if (choice->current && !AppendRecord(file, "SIG-C   ", standardSpeed())) {
        return;
    }
    struct Stored {
        bool wanted;
        const char* kindText;
        const char* name;
    };
    const std::array<Stored, 2> stored{
        {{choice->saved, "SIG-S   ", "saved ('Last')"}, {choice->factory, "SIG-F   ", "baseline"}}};
    // The curve number doubles as the device's selection, 1 for saved and 2 for baseline, hence
    // the shift by one for the array.
    for (int curve = 1; curve <= 2; ++curve) {
        const Stored& kept = stored.at(static_cast<std::size_t>(curve - 1));
        if (!kept.wanted) {
            continue;
        }
        Diagnostics().diagSaveCurves = {};
        const std::optional<DiagCurveSet> curves = m_fileOptions->storedSignature
                                                       ? m_fileOptions->storedSignature(curve)
                                                       : ReadSignatureCurves(curve);
        if (!curves) {
            Tell(
                StringPrintf("The %s signature could not be read from the device;\r\nits record "
                             "was not written to the file.",
                             kept.name));
            // One unreadable signature does not stop the other, whereas a failed write below ends
            // the whole save.
            continue;
        }
        Diagnostics().diagSaveCurves = *curves;
        const float speed = m_fileOptions->storedSignatureSpeed
                                ? m_fileOptions->storedSignatureSpeed(curve)
                                : standardSpeed();
        if (!AppendRecord(file, kept.kindText, speed)) {
            return;
        }
    }
}

void DiagnosticsPageModel::OnSaveDiagnosticData() {
    const DiagDataFileOptions& options = *m_fileOptions;
    // Runs before the curves are copied, so changes the hook makes to them reach the file.
    if (options.prepare) {
        options.prepare();
    }
    // The save works on a copy: reading stored signatures into it leaves the result on screen
    // unchanged.
    Diagnostics().diagSaveCurves = Diagnostics().diagCurves;
    long deviceNumber = 0;
    if (options.deviceNumber) {
        deviceNumber = options.deviceNumber();
    } else {
        const std::vector<std::uint8_t> id = m_device.Bytes("DeviceID");
        // Without a hook the first identification byte serves as the number, and 0 stands for a
        // device that gives none.
        deviceNumber = id.empty() ? 0 : id[0];
    }
    const std::string tag = m_device.Text("Tag");
    DgnFile file;
    std::string path;
    std::string fileTag;
    // 0 means no file was opened, so there is nothing to write or close.
    if (OpenDiagnosticDataFile(file, true, m_dialogs.DataFileChooser(), path, fileTag, tag,
                               deviceNumber, options.generation, m_now) == 0) {
        return;
    }
    const int kind = static_cast<int>(m_dataKind);
    // The kind text names the record type, padded with blanks to eight characters. Kinds without a
    // branch here write no record.
    if (kind == kStepKind) {
        (void)AppendRecord(file, "STEP    ", 0.0F);
    } else if (kind == kRampKind) {
        (void)AppendRecord(file, "SIG-POS ", 0.0F);
    } else if (kind == kExtendedKind) {
        const auto level = static_cast<float>(m_device.Number("Speed Level"));
        (void)AppendRecord(
            file, "SIG-EXT ",
            m_options.wholeSpeedMax > 0 ? level : DgnRecordSpeed(m_dataKind, level, Firmware()));
    } else if (kind == kStandardKind) {
        SaveSignatures(file);
    }
    file.Close();
}

void DiagnosticsPageModel::OnDiagnosticReport() {
    // The extended signature's report needs the range, speed and unit that the plain request
    // leaves out.
    DiagGraphRequest request = m_dataKind == DiagDataKind::ExtendedSignature
                                   ? ExtendedGraphRequest()
                                   : GraphRequest(nullptr, nullptr);
    m_dialogs.RunReport(request);
}

void DiagnosticsPageModel::OnParam3Setup() {
    m_dialogs.EditExtendedPreference();
    // The preference can switch the speed scale, so the label on screen is renewed; an entry
    // already typed keeps its number.
    if (m_choice == DiagTestChoice::ExtendedSignature) {
        m_labels[2] = SpeedLabel(true);
    }
}

std::vector<DiagMenuItem> DiagnosticsPageModel::ContextMenu() {
    return Menu(false);
}

std::vector<DiagMenuItem> DiagnosticsPageModel::ToolsMenu() {
    return Menu(true);
}

// Builds the list in display order, then greys items by user level, page state and data at hand. A
// hook takes over completely, including the greying.
std::vector<DiagMenuItem> DiagnosticsPageModel::Menu(bool tools) {
    RefreshContext();
    if (m_options.menu) {
        return m_options.menu(*this, tools);
    }
    std::vector<DiagMenuItem> menu{
        {kViewGraph, DiagLibraryText("sCL5_47")},
        {kSaveData, DiagLibraryText("sCL5_48")},
    };
    if (m_options.reportItem) {
        menu.push_back({m_options.reportCommand, "Diagnostic Report"});
    }
    menu.insert(menu.end(), {
                                {},
                                {kSaveAsLast, DiagLibraryText("sCL5_48b")},
                                {kSaveAsBaseline, DiagLibraryText("sCL5_48c")},
                                {},
                                {kResetCounters, DiagLibraryText("sCL5_49")},
                                {},
                            });
    // Only the tools menu offers this item, and only together with the report item.
    if (tools && m_options.reportItem && m_options.updateConfiguredItem) {
        menu.insert(menu.end(), {{kUpdateConfigured, DiagLibraryText("sMenu_1")}, {}});
    }
    if (m_options.preferenceItem) {
        menu.push_back({kParam3Setup, "Extended Signature Preference"});
    }
    menu.insert(menu.end(), {
                                {kDetachTrend, DiagLibraryText("sCL5_28")},
                                {kHelp, DiagLibraryText("sCL5_23")},
                            });
    // Looks items up by id, so greying one that was left out above has no effect and needs no
    // check.
    const auto grey = [&menu](int id) {
        for (DiagMenuItem& item : menu) {
            if (item.id == id) {
                item.enabled = false;
            }
        }
    };
    const int level = Diagnostics().context.userLevel;
    if (m_enabled) {
        // Saving data needs level 4; overwriting the baseline or resetting counters needs level 9.
        if (level < 4) {
            grey(kSaveData);
            grey(kSaveAsLast);
        }
        if (level < 9) {
            grey(kSaveAsBaseline);
            grey(kResetCounters);
        }
        const int kind = static_cast<int>(m_dataKind);
        if (kind <= 0) {
            grey(kViewGraph);
            grey(kSaveData);
        }
        const bool option = SignatureFunctions();
        // A response test leaves no curves, so there is nothing to view or save.
        if (kind == kStandardKind && !option) {
            grey(kViewGraph);
            grey(kSaveData);
        }
        // The device can keep only a standard signature as last or baseline, so other results grey
        // both items.
        if (!(kind == kStandardKind && option)) {
            grey(kSaveAsLast);
            grey(kSaveAsBaseline);
        }
    } else {
        for (int id : {kViewGraph, kSaveData, kSaveAsLast, kSaveAsBaseline}) {
            grey(id);
        }
        // On a disabled page the reset stays available only where the level alone decides and is
        // at least 9.
        if (!m_options.resetByLevelOnly || level < 9) {
            grey(kResetCounters);
        }
        if (m_options.setupMode && m_options.setupMode()) {
            grey(kUpdateConfigured);
        }
    }
    // The preference chooses the extended signature's speed scale, which older firmware does not
    // have, so it is grey there and below level 3.
    if (level < 3 || Firmware() < kExtSignatureFirmware) {
        grey(kParam3Setup);
    }
    if (m_host.TrendDetached()) {
        grey(kDetachTrend);
    }
    return menu;
}

}  // namespace kv::appkit
