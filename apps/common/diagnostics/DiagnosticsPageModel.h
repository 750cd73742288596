#pragma once
// The Diagnostics page's decisions without widgets: the test choice and its defaults, the checks
// of each test, the runs through the host's test runner, the signature read from the device, the
// travel counters, saving the data to diagnostic data files and the device's 'Last' and
// baseline signatures, the graph requests and the context menu's state. The widget binds the
// entries to it and shows what it holds. UI thread only; a device value too short for a byte the
// page reads raises CKvHartRspOvrException out of the handler, which the widget's boundary shows.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/DiagCurveSet.h"

namespace kv::appkit {

class DgnFile;
class DgnFileChooser;
struct DgnRecord;
class DiagDevice;
class DiagnosticsHost;
struct DiagTestRequest;
struct DiagDataFileOptions;

enum class DiagTestChoice : int {
    ResponseTest = 0,
    StandardSignature = 1,
    ExtendedSignature = 2,
    StepTest = 3,
    RampTest = 4,
    JmzTest = 5,
};

// The entries of the page, in the order the defaults table names them.
enum class DiagEntry : int { First, Second, Third, StepSize, SampleRate };
constexpr int kDiagEntries = 5;

// What the page hands the Diagnostic Graph when it opens it.
struct DiagGraphRequest {
    bool showCurrent = true;
    std::string date;
    int pressureUnitsCode = 0;
    int kind = 0;
    std::string xTitle;
    std::string yTitle;
    std::string unitText;
    bool doubleActing = false;
    int speedLevel = 0;
    float speedValue = 0.0F;
    float rangeLow = 0.0F;
    float rangeHigh = 0.0F;
    std::string caption;      // the report's name of the current curve
    int firmwareVersion = 0;  // of an offline extended signature (online: the device's)
    // The graph only takes the current curves over for the report and is not shown.
    bool quiet = false;
    // The signature's values the graph shows for the current curve (standard signature).
    bool hasSignatureParameters = false;
    float responseOpen = 0.0F;
    float responseClosed = 0.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
};

// The graph's evaluation of an extended signature: high and low spring range, maximum,
// minimum and mean friction each with its percentage, and the curve's supply pressure.
struct ExtendedEvaluation {
    std::array<float, 8> values{};
    float supplyPressure = 0.0F;
};

// Which signatures the Save Signatures dialog chose.
struct SignatureSaveChoice {
    bool current = false;
    bool saved = false;
    bool factory = false;
};

// The dialogs the page opens.
class DiagnosticsPageDialogs {
public:
    virtual ~DiagnosticsPageDialogs() = default;
    virtual void ShowGraph(const DiagGraphRequest& request) = 0;
    // Offline step and ramp tests: a record of `kind` ("STEP", "SIG-POS") picked from a
    // diagnostic data file; none when cancelled.
    virtual std::optional<DiagCurveSet> PickOfflineRecord(const char* kind) = 0;
    // The same with the record's values (firmware, start and end, unit, actuator); by default
    // only the curves.
    virtual std::optional<DgnRecord> PickRecord(const char* kind);
    virtual std::optional<SignatureSaveChoice> ChooseSignatures() = 0;
    virtual void EditExtendedPreference() = 0;
    virtual DgnFileChooser& DataFileChooser() = 0;
    // The diagnostic report over the current result (the graph in report mode); none by default.
    virtual void RunReport(const DiagGraphRequest& /*request*/) {}
    // The graph's extended-signature evaluation of the current curve; none when it fails.
    virtual std::optional<ExtendedEvaluation> EvaluateExtended(
        const DiagGraphRequest& /*request*/) {
        return std::nullopt;
    }
};

// The limits of the positions the step test and the extended signature take.
struct DiagPositionLimits {
    float low = -5.0F;
    float high = 105.0F;
};

// A standard signature as a program reads and shows it itself: its curves, the Results text and
// the values its graph shows.
struct SignatureView {
    DiagCurveSet curves;
    std::string results;
    int speed = 0;
    float responseOpen = 0.0F;
    float responseClosed = 0.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
};

class DiagnosticsPageModel;

// One entry of the page's context menu; id 0 is a separator.
struct DiagMenuItem {
    int id = 0;
    std::string text;
    bool enabled = true;
};

// Where a program's page differs from the shared one; empty hooks and false flags keep the
// shared page's behaviour.
struct DiagnosticsPageOptions {
    // The stroke time in seconds the question before a test compares; empty: "Damping" as read.
    std::function<int()> strokeTime;
    // The positions' limits, taken again at each activation; none keeps the limits held.
    std::function<std::optional<DiagPositionLimits>()> positionLimits;
    // The tests follow EnableTests (the device mode, the user level above 1) instead of only the
    // user level at activation.
    bool testsByMode = false;
    // The extended signature runs (else the page refuses it with a message); `extendedAllowed`
    // tells whether its radio is enabled, `fineSpeedScale` whether its speed is x 8 in 1..200.
    bool extendedSignature = false;
    std::function<bool()> extendedAllowed;
    std::function<bool()> fineSpeedScale;
    // The travel counters are read when the page is set up (whatever the status) and at each
    // activation (only a completed read).
    bool countersOnActivation = false;
    // The standard signature's result lines, the extended signature's results and a quiet graph
    // run when the pressure unit changed since the result.
    bool signatureResults = false;
    // After the current signature's read (192 with "Speed" put back).
    std::function<void()> signatureRead;
    // The menus' "Diagnostic Report" (32845), and the Tools menu's Update Configured Data
    // (32839), greyed with the tests off while `setupMode` says the device is in setup mode.
    bool reportItem = false;
    std::function<bool()> setupMode;
    // The device's tag the graph caption starts with; empty: "Tag" as read.
    std::function<std::string()> tag;
    // The caption of the first test's radio follows the signature option, the extended
    // signature's radio is shown only with it, and a chosen first test's entries follow it.
    bool captionByOption = false;
    // The byte whose bits 0x8C with 0x02 keep tests from running (then the signature checks
    // it too); empty: "ConfigFlagsArray" byte 1, checked by the step test only.
    std::function<std::uint8_t()> blockingFlags;
    // The device no longer answers: activation leaves limits, counters and results as they are.
    std::function<bool()> deviceLost;
    // The step and ramp analyses' evaluation.
    AnalysisOptions analysis;
    // Brings the diagnostics' context up to date with the program before the page decides.
    std::function<void()> refreshContext;
    // A record loaded offline hands on its firmware number.
    std::function<void(int firmware)> setFirmware;
    // The positioner's model name the page's label shows (control 1179); empty: no label.
    std::function<std::string()> modelText;

    // The programs whose speeds are whole %/s (1 to `wholeSpeedMax`) and that ask once before
    // every test:
    // The question sCMON1b is asked once before every online test, before the test's checks
    // run (the tests do not ask again); no stroke-time warning.
    bool askOnceBeforeTest = false;
    // The signatures' speed is the integer part of the entry in %/s, from 1 to this (else
    // sDG2), sent as "Speed Level" and handed to the graph as it is; 0: the speed level is the
    // entry x 4 (steps of 0.25 %/s).
    int wholeSpeedMax = 0;
    // The option that decides the first test's entries, its caption and the extended
    // signature's radio; empty: the signature option.
    std::function<bool()> testOption;
    // The signature functions (its speed, its curves and result lines, Save as 'Last' and as
    // Baseline) need this; empty: the signature option.
    std::function<bool()> signatureFunctions;
    // The result lines after the response times, with `k` the factor that brings the values of
    // 191 into the unit of the curve; empty: the supply pressure lines with the not-available
    // rule.
    std::function<std::string(float k)> signatureLines;
    // 192 leaves "Speed Level" as the device sent it (the speed of the signature read).
    bool speedFromSignatureRead = false;
    // The step test's longest time in seconds (its message names it); empty: 60.
    std::function<int()> stepTimeLimit;
    // The step test has a sample rate (entry, checks and request).
    bool stepSampleRate = true;
    // Any of the bits 0x8C alone keeps the signatures from running, and the step test runs
    // without the check.
    bool blockingBitsAlone = false;
    // The ramp test's signal limits in mA.
    float minRampSignal = 3.8F;
    float maxRampSignal = 20.2F;
    // The ramp test runs in manual mode: 135 before the runner (not taken: no test, sCL5_40),
    // 150 after it however the run ended (not taken: sCL5_39).
    bool rampInManualMode = false;
    // The extended signature's results from the curves' hysteresis (friction and spring range
    // into "Friction", "LowerSpringRange", "UpperSpringRange", the lines of `signatureLines`
    // with k = 1), the offline record taken as it is; else the graph's evaluation.
    bool extendedByHysteresis = false;
    // The counters as the device sends them (no hours); a read shows them whatever its status.
    bool rawCounters = false;
    // A quiet graph run after a unit change brings the results up to date (with
    // `signatureResults`).
    bool redrawOnUnitChange = true;
    // The menus' "Diagnostic Report" command and whether they offer the Extended Signature
    // Preference; Reset Continuous Diagnostics greyed below level 9 only.
    int reportCommand = 32845;
    bool preferenceItem = true;
    // The Tools menu's Update Configured Data (with `reportItem`).
    bool updateConfiguredItem = true;
    bool resetByLevelOnly = false;
    // The text-library message of start and end positions outside the limits; none: the
    // limits named in the message.
    const char* positionMessage = nullptr;
    // The caption of the ramp test's radio.
    std::string rampCaption = "Ramp Test";
    // The first test's speed shown when the option comes on with it chosen.
    float optionSpeed = 10.0F;

    // The caption of the first test's radio; empty: by `captionByOption`.
    std::string responseCaption;
    // The text-library title of the pressure axis (followed by " - " and the unit name).
    const char* pressureTitle = "sGDG16";
    // The step test has a step size entry and a direction.
    bool stepSizeEntry = true;
    // The step test refuses start and end positions closer than this with this message.
    float minStepSpan = 0.05F;
    const char* stepSpanMessage = "sDG25";
    // The positioner signature's time outside 1..200 s.
    const char* rampTimeMessage = "sDG27";
    // Runs after the positioner signature's runner however it ended, with the refresh timer
    // running again; false ends the test without a result (the hook told the user why).
    std::function<bool()> afterRamp;
    // The Results text of a step test or positioner signature over its curves (`time`: the third
    // entry); empty: the shared analysis.
    std::function<std::string(DiagDataKind kind, const DiagCurveSet& curves, float time)>
        analysisText;
    // The extended signature's start above its end are swapped (in the entries too), the speed
    // is checked before the distance, and a distance below 10 % gives this message.
    bool extendedSwapsPositions = false;
    const char* extendedSpanMessage = "s2DG1a";
    // The extended signature checks the blocking bits as the standard signature does.
    bool extendedChecksFlags = true;
    // The blocking bits and their message.
    std::uint8_t blockingMask = 0x8C;
    const char* blockingMessage = "sDG26";
    // The standard signature read and shown by the program (after a test or offline); none when
    // it cannot be shown. The graph of the result already shown opens on the held curves.
    std::function<std::optional<SignatureView>()> signatureView;
    // Save as 'Last' (1) or baseline (2) done by the program; empty: "Curve Select" and 184.
    std::function<void(int curve)> saveSignatureAs;
    // The commands of Save as 'Last' and Save as Baseline.
    std::array<int, 2> saveAsCommands{32826, 32827};
    // The menus built by the program over the page's state; empty: the shared menus.
    std::function<std::vector<DiagMenuItem>(DiagnosticsPageModel& model, bool tools)> menu;
};

// The options the JVP, JVP2 and JVP II XR pages start from: the tests follow the device's mode,
// the extended signature runs and the travel counters are read at each activation; the context
// comes up to date through `refreshContext` before the page decides.
DiagnosticsPageOptions ModeDrivenPageOptions(std::function<void()> refreshContext);

class DiagnosticsPageModel {
public:
    // Command ids of the page's menu and handlers.
    static constexpr int kViewGraph = 32792;
    static constexpr int kSaveData = 32793;
    static constexpr int kSaveAsLast = 32826;
    static constexpr int kSaveAsBaseline = 32827;
    static constexpr int kResetCounters = 32790;
    static constexpr int kParam3Setup = 32844;
    static constexpr int kDetachTrend = 32824;
    static constexpr int kHelp = 32795;
    static constexpr int kFirstPageCommand = 32772;
    static constexpr int kDiagnosticReport = 32845;
    static constexpr int kUpdateConfigured = 32839;
    static constexpr float kLowerPositionLimit = -5.0F;
    static constexpr float kUpperPositionLimit = 105.0F;

    DiagnosticsPageModel(DiagDevice& device, DiagnosticsHost& host, DiagnosticsPageDialogs& dialogs);

    void SetOptions(DiagnosticsPageOptions options) { m_options = std::move(options); }
    const DiagnosticsPageOptions& Options() const { return m_options; }

    // Entries as the widget reads them from and writes them to the edits.
    float Entry(DiagEntry entry) const { return m_entries.at(static_cast<std::size_t>(entry)); }
    void SetEntry(DiagEntry entry, float value) {
        m_entries.at(static_cast<std::size_t>(entry)) = value;
    }
    int Direction() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }
    const std::string& Label(DiagEntry entry) const {
        return m_labels.at(static_cast<std::size_t>(entry));
    }
    bool EntryShown(DiagEntry entry) const { return m_shown.at(static_cast<std::size_t>(entry)); }
    bool DirectionShown() const { return m_directionShown; }
    std::optional<DiagTestChoice> Choice() const { return m_choice; }
    bool PerformEnabled() const { return m_performEnabled; }
    bool DataShown() const { return m_dataShown; }
    bool Enabled() const { return m_enabled; }
    // The flag EnableTests last gave (the device mode allows tests).
    bool TestsAllowed() const { return m_testsAllowed; }
    DiagDataKind DataKind() const { return m_dataKind; }
    const std::string& Results() const { return m_results; }
    const std::string& TestDate() const { return m_testDate; }
    // Strokes, Cycles, Time Open, Time Closed, Time Near Closed (hours).
    const std::array<std::string, 5>& Counters() const { return m_counters; }
    void SetOfflineDoubleActing(bool doubleActing) { m_offlineDoubleActing = doubleActing; }
    void SetClock(std::function<std::tm()> now) { m_now = std::move(now); }
    // How Save Diagnostic Data writes the program's files; the first page's way until set.
    void SetDataFileOptions(DiagDataFileOptions options);
    const DiagPositionLimits& PositionLimits() const { return m_limits; }
    int DataUnit() const { return m_pressureUnitsCode; }
    // The signature option (bits 0 and 1 of "OptionConfig" byte 0).
    bool SignatureOption();
    // The extended signature's radio: shown with the signature option, enabled as the tests and
    // the program's rule allow.
    bool ExtendedShown();
    bool ExtendedEnabled();
    // The caption of the first test's radio: sDG24 with the signature option, else sDG24a.
    std::string ResponseCaption();

    // The page is set up: the counters read, no test chosen, no result, the data unit taken.
    void Initialise();
    // The device mode allows tests (the user level above 1 as well).
    void EnableTests(bool enable);
    // The test options for the signature option: the entries of a chosen first test follow it.
    void ShowTestOptions();
    // The counters read (139); shown when the read completes, or always with `rawCounters`.
    void RefreshCounters() { ReadCounters(); }

    // The page became current: tests may run from user level 2 on.
    void OnSetActive();
    void ChooseTest(DiagTestChoice choice);
    // "Perform Diag.": the pressure units of the run, then Perform.
    void OnPerformDiag();
    void OnPerformSignature();
    void OnResetContinuousDiagnostics();
    void ReadCounters();
    void OnSaveAs(int curve);  // 1 'Last', 2 baseline
    void OnViewDiagnosticGraph();
    void OnViewSavedDiag();
    void OnSaveDiagnosticData();
    void OnParam3Setup();
    std::vector<DiagMenuItem> ContextMenu();
    // The main sheet's Tools menu: the context menu's items with Update Configured Data.
    std::vector<DiagMenuItem> ToolsMenu();
    void OnDiagnosticReport();
    // The extended signature's results from the graph's evaluation (none: the results stay).
    void ShowExtendedResults();

private:
    void RefreshContext();
    bool DeviceAllowsTest();
    void RunSignature();
    void RunStep();
    void RunRamp();
    // The ramp test's run, in manual mode with the option (stopped with sCL5_40 when the
    // positioner does not take it; sCL5_39 when it does not take setup mode afterwards); true
    // when it gave a result.
    bool RunRampTest(const DiagTestRequest& request);
    void RunExtended();
    bool ExtendedParametersValid();
    bool ExtendedSpeedValid(float speed);
    bool PositionsWithinLimits(float start, float end);
    bool StepParametersValid();
    bool LoadOfflineRecord(const char* kind);
    bool RunKeepingResult(const DiagTestRequest& request);
    void PutSpeedBack(double speedLevel);
    int StrokeTime();
    bool CanRunExtended() const;
    bool TestOption();
    bool SignatureFunctions();
    std::optional<int> WholeSpeed(float entry);
    void ExtendedByHysteresis();
    void SignatureResults(float pLow, float pHigh);
    DiagGraphRequest ExtendedGraphRequest();
    // Whether the curves at hand are a double-acting positioner's: online the device's
    // "OptionConfig" byte 1 (an extended signature's too short bytes throw), offline the picked
    // record's or the one set for the program.
    bool CurrentDoubleActing(bool extended);
    std::string GraphCaption() const;
    std::vector<DiagMenuItem> Menu(bool tools);
    void ShowCurrentGraph(bool quiet);
    bool Ask(const std::string& text, unsigned type, int yes);
    void Tell(const std::string& text);
    void LoadAndShowSignature(bool quiet = false);
    void ShowSignatureView();
    std::optional<DiagCurveSet> ReadSignatureCurves(int curve);
    DiagCurveSet SignatureCurvesFromBytes();
    void ShowAnalysed(int kind, const char* xTitle, const char* yTitle, float low, float high);
    DiagGraphRequest GraphRequest(const char* xTitle, const char* yTitle);
    std::string PressureTitle(int unitsCode, std::string* unitText = nullptr);
    std::string SpeedLabel(bool extended) const;
    void SaveSignatures(DgnFile& file);
    bool AppendRecord(DgnFile& file, const char* kindText, float speed);
    void ShowCounters();
    void SetShown(std::initializer_list<DiagEntry> entries);

    DiagDevice& m_device;
    DiagnosticsHost& m_host;
    DiagnosticsPageDialogs& m_dialogs;
    DiagnosticsPageOptions m_options;
    DiagPositionLimits m_limits;
    bool m_testsAllowed = false;  // EnableTests' flag
    std::array<float, kDiagEntries> m_entries{};
    std::array<std::string, kDiagEntries> m_labels;
    std::array<bool, kDiagEntries> m_shown{};
    std::array<std::string, 5> m_counters;
    int m_direction = 0;
    bool m_directionShown = false;
    std::optional<DiagTestChoice> m_choice;
    DiagDataKind m_dataKind = DiagDataKind::None;
    bool m_enabled = false;
    bool m_performEnabled = false;
    bool m_dataShown = false;
    bool m_offlineDoubleActing = false;
    int m_pressureUnitsCode = 0;  // the unit of the current result
    int m_previousUnitsCode = 0;  // the unit before the last test
    int m_recordFirmware = 0;     // of the last record loaded from a file
    bool m_recordDoubleActing = false;
    int m_fileUnit = 0;  // the unit of the last record loaded from a file
    float m_recordStart = 0.0F;
    float m_recordEnd = 0.0F;
    // The device tag of the file the current result was loaded from; none for a measured one.
    std::optional<std::string> m_recordTag;
    bool m_runnerFailed = false;
    bool m_resultTaken = false;  // the test being performed brought a result
    // The current signature's values in the unit of its curve.
    float m_friction = 0.0F;
    float m_lowerSpring = 0.0F;
    float m_upperSpring = 0.0F;
    // The parameters of the test that produced the current data.
    float m_lastStart = 0.0F;
    float m_lastEnd = 0.0F;
    float m_lastTime = 0.0F;
    int m_lastSampleRate = 0;
    float m_lastStepSize = 0.0F;
    float m_lastRampLength = 0.0F;
    std::string m_testDate;
    std::tm m_testTime{};
    std::shared_ptr<const DiagDataFileOptions> m_fileOptions;
    std::string m_results;
    std::function<std::tm()> m_now;
    // The graph request of the signature the program's view showed last.
    DiagGraphRequest m_signatureRequest;
};

}  // namespace kv::appkit
