#pragma once
// Orlent JVP II XR's Diagnostics page: the shared page with this program's rules (the tests
// follow the device mode, the extended signature by option bit or firmware, the limits from the
// open stop, the counters of 139 at each activation, the signature's result lines, the menus'
// Diagnostic Report and Update Configured Data, the identity block with the long tag) and its
// host: each test runs in the program's procedure runner ("Param" holding the sample rate of the
// step test and the extended signature), the ramp stops and restarts the Monitor's poll timer,
// Manual Mode goes on to the Monitor, help and Detach Trend are the sheet's. Offline the tests
// load records of a diagnostic data file through the program's picker. UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "diagnostics/CDiagnosticsPage.h"
#include "diagnostics/DiagnosticsHost.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp2xrDiagDevice.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/SetupRunner.h"
#include "sheet/Jvp2xrPageHooks.h"

class QMenu;
class QWidget;

namespace kv::appkit {
class DgnFileDialog;
}

namespace kv::jvp2xr {

// The Monitor's display code of a device that no longer answers.
inline constexpr int kDeviceLostDisplay = 100;

// What the page reaches of the program; a missing link does nothing.
struct DiagnosticsLinks {
    // Runs the procedure modally; IDOK when it ended well.
    std::function<int(const kv::appkit::SetupTexts& texts,
                      const kv::appkit::ProcedureRequest& request)>
        runProcedure;
    std::function<void(bool running)> pollTimer;  // the Monitor's poll timer (id 1)
    std::function<int()> monitorDisplay;          // the Monitor's display code
    std::function<void()> manualMode;             // posted to the Monitor
    std::function<void()> updateConfiguredData;   // the sheet's
    std::function<void()> detachTrend;            // the sheet's
    std::function<void()> showHelp;               // the sheet's help for this page
    // The diagnostic report: the graph in report mode over `request`.
    std::function<void(const kv::appkit::DiagGraphRequest& request)> runReport;
};

// The shared page's options of this program; `monitorDisplay` gives the Monitor's display code.
kv::appkit::DiagnosticsPageOptions Jvp2xrDiagnosticsOptions(std::function<int()> monitorDisplay);

// The position limits of the tests for an open stop of `openStopPercent` %: -5 and the integer
// part of 10000 / open stop + 5; an open stop not above 0 (not read) gives 105.
kv::appkit::DiagPositionLimits PositionLimitsFor(float openStopPercent);

// The stroke time of the bound "Damping" in seconds, whatever its direction.
int BoundStrokeTime();

class Jvp2xrDiagnosticsHost final : public kv::appkit::DiagnosticsHost {
public:
    explicit Jvp2xrDiagnosticsHost(DiagnosticsLinks links) : m_links(std::move(links)) {}

    // Runs the test in the procedure runner: true when the run ended well. A run that failed
    // (a task failed or was cancelled, the line was lost) returns false and is the last run
    // that failed.
    bool RunTest(const kv::appkit::DiagTestRequest& request) override;
    bool LastRunFailed() const override { return m_lastRunFailed; }
    void SetRefreshTimer(bool running) override;
    void PostToFirstPage(int command) override;
    void ShowHelp() override;
    void DetachTrend() override;
    bool TrendDetached() const override;
    void UpdateConfiguredData() override;
    const DiagnosticsLinks& Links() const { return m_links; }

private:
    DiagnosticsLinks m_links;
    bool m_lastRunFailed = false;
};

// The page's dialogs: the program's Diagnostic Graph (also quiet, for the results only, and in
// report mode), the record picker over a diagnostic data file, Save Signatures and the Extended
// Signature Preference.
class Jvp2xrPageDialogs final : public kv::appkit::DiagnosticsPageDialogs {
public:
    Jvp2xrPageDialogs(QWidget* parent, const DiagnosticsLinks& links);
    ~Jvp2xrPageDialogs() override;

    void ShowGraph(const kv::appkit::DiagGraphRequest& request) override;
    std::optional<kv::appkit::DiagCurveSet> PickOfflineRecord(const char* kind) override;
    std::optional<kv::appkit::DgnRecord> PickRecord(const char* kind) override;
    std::optional<kv::appkit::SignatureSaveChoice> ChooseSignatures() override;
    void EditExtendedPreference() override;
    kv::appkit::DgnFileChooser& DataFileChooser() override;
    void RunReport(const kv::appkit::DiagGraphRequest& request) override;
    std::optional<kv::appkit::ExtendedEvaluation> EvaluateExtended(
        const kv::appkit::DiagGraphRequest& request) override;
    // Parent of the dialogs, once the page exists.
    void SetParent(QWidget* parent) { m_parent = parent; }
    // Tests pick records without the dialog.
    void SetPicker(std::function<std::optional<kv::appkit::DgnRecord>(const char* kind)> picker) {
        m_picker = std::move(picker);
    }
    // Tests see the graph requests instead of the dialog.
    void SetGraph(std::function<void(const kv::appkit::DiagGraphRequest&)> graph) {
        m_graph = std::move(graph);
    }

private:
    QWidget* m_parent;
    const DiagnosticsLinks& m_links;
    std::unique_ptr<kv::appkit::DgnFileDialog> m_dgnDialog;
    std::function<std::optional<kv::appkit::DgnRecord>(const char* kind)> m_picker;
    std::function<void(const kv::appkit::DiagGraphRequest&)> m_graph;
};

// The parts the page works over, built before it.
struct Jvp2xrDiagnosticsParts {
    explicit Jvp2xrDiagnosticsParts(DiagnosticsLinks links)
        : host(std::move(links)), dialogs(nullptr, host.Links()) {}
    Jvp2xrDiagDevice device;
    Jvp2xrDiagnosticsHost host;
    Jvp2xrPageDialogs dialogs;
};

class Jvp2xrDiagnosticsPage final : private Jvp2xrDiagnosticsParts,
                                    public kv::appkit::CDiagnosticsPage,
                                    public DiagnosticsHooks {
public:
    explicit Jvp2xrDiagnosticsPage(DiagnosticsLinks links, QWidget* parent = nullptr);

    Jvp2xrPageDialogs& Dialogs() { return dialogs; }
    // DiagnosticsHooks
    void EnableTests(bool enable) override { CDiagnosticsPage::EnableTests(enable); }
    void ShowDeviceIdentity() override { CDiagnosticsPage::ShowDeviceIdentity(); }
};

}  // namespace kv::jvp2xr
