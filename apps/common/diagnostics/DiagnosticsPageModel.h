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

#include "diagnostics/DiagCurveSet.h"

namespace kv::appkit {

class DgnFile;
class DgnFileChooser;
class DiagDevice;
class DiagnosticsHost;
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
    virtual std::optional<SignatureSaveChoice> ChooseSignatures() = 0;
    virtual void EditExtendedPreference() = 0;
    virtual DgnFileChooser& DataFileChooser() = 0;
};

// One entry of the page's context menu; id 0 is a separator.
struct DiagMenuItem {
    int id = 0;
    std::string text;
    bool enabled = true;
};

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
    static constexpr float kLowerPositionLimit = -5.0F;
    static constexpr float kUpperPositionLimit = 105.0F;

    DiagnosticsPageModel(DiagDevice& device, DiagnosticsHost& host, DiagnosticsPageDialogs& dialogs);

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
    DiagDataKind DataKind() const { return m_dataKind; }
    const std::string& Results() const { return m_results; }
    const std::string& TestDate() const { return m_testDate; }
    // Strokes, Cycles, Time Open, Time Closed, Time Near Closed (hours).
    const std::array<std::string, 5>& Counters() const { return m_counters; }
    void SetOfflineDoubleActing(bool doubleActing) { m_offlineDoubleActing = doubleActing; }
    void SetClock(std::function<std::tm()> now) { m_now = std::move(now); }
    // How Save Diagnostic Data writes the program's files; the first page's way until set.
    void SetDataFileOptions(DiagDataFileOptions options);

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

private:
    bool DeviceAllowsTest();
    void RunSignature();
    void RunStep();
    void RunRamp();
    bool StepParametersValid();
    bool LoadOfflineRecord(const char* kind);
    bool Ask(const std::string& text, unsigned type, int yes);
    void Tell(const std::string& text);
    void LoadAndShowSignature();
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
    int m_pressureUnitsCode = 0;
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
};

}  // namespace kv::appkit
