#pragma once
// Orlent JVP's Diagnostics page (dialog 145): the shared page with this program's rules and its
// host. Four tests: the standard actuator signature (whole speed 1..10, refused while
// ConfigFlags2 bit 2 or 3 holds the valve), the step response (positions -5..105 that differ,
// step time 1..10 s, evaluated by T86 and overshoot), the positioner signature (signals 3.5..22
// mA, time 1..200 s, with the Monitor's poll stopped around the runner and the device put back
// in Diagnostic mode after it) and the extended actuator signature (start and end put in order,
// 10 % apart, speed 1..10, friction and spring range from the curves' hysteresis). Online the
// tests go to the program's test runner; offline the standard signature shows the signature held
// and the others a record picked from a diagnostic data file. Records are saved to the JVP's
// ".dgn" files; Save Current Sig. as Saved or Factory sends 184 with its guard value in
// "Password". The menus are the JVP's. UI thread only, like the bound variables.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/CDiagnosticsPage.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp1DiagDevice.h"
#include "diagnostics/LinkedDiagnosticsHost.h"
#include "diagnostics/ProgramDiagDialogs.h"
#include "sheet/Jvp1PageHooks.h"

class QWidget;

namespace kv::jvp {

// The Monitor's displayed mode of a device that no longer answers.
inline constexpr int kDiagDeviceLost = 100;
// The values 184 takes in "Password": store the current signature as the saved one or as the
// factory one.
inline constexpr std::uint16_t kSaveSignatureGuard = 0x5341;
inline constexpr std::uint16_t kFactorySignatureGuard = 0x4641;
inline constexpr int kDiagSetFactoryValues = 184;
inline constexpr int kDiagSetDiagMode = 152;
inline constexpr int kDiagModeValue = 7;
inline constexpr int kDiagModeReads = 20;

// The page's commands (menu 147).
inline constexpr int kDiagRunReport = 32848;
inline constexpr int kDiagSaveAsSaved = 32839;
inline constexpr int kDiagSaveAsFactory = 32838;
inline constexpr int kDiagReportSetup = 32900;
inline constexpr int kDiagReport = 32780;

// The test runner (the Setup Progress runner with one test task switched on).
using Jvp1DiagRunner = kv::appkit::DiagTestRunner;

// What the page reaches of the program: the shared host's links (Detach Trend is the sheet's
// command; help topic 198) and the record picker; a missing link does nothing.
struct Jvp1DiagnosticsLinks : kv::appkit::DiagnosticsHostLinks {
    // A record of `kind` picked from a diagnostic data file; empty: the shared picker.
    std::function<std::optional<kv::appkit::DgnRecord>(const char* kind)> picker;
};

// Friction with its share of the spring range ("n/a" when both ends are equal) and the spring
// range, from the bound values times `k`, in the unit of PresUnits (sHC14b).
std::string Jvp1FrictionLines(float k);

// The Results text of a step (its evaluation over the step time `time`; equal ends are refused
// with s2DG1 and give none) or of a positioner signature (none).
std::string Jvp1AnalysisText(kv::appkit::DiagDataKind kind, const kv::appkit::DiagCurveSet& curves,
                             float time);

// After a positioner signature: Set Diag Mode (152), then Read Mode up to 20 times until the
// device reports Diagnostic mode; false (after sDIAG2) when it never does.
bool Jvp1BackToDiagnosticMode(kv::appkit::DiagDevice& device);

// The standard signature read and shown: online Read Valve Signature (192) first; then Read Diag
// Data (191) with its conversion, the console's reply text as the Results text, and the curves
// of SignatureIn over the spring range.
kv::appkit::SignatureView Jvp1ReadSignatureView(kv::appkit::DiagDevice& device);

// Save Current Sig. as Saved (curve 1) or Factory (curve 2): 184 with the guard value in
// "Password", which is 0 again afterwards whatever the reply.
void SaveJvp1SignatureAs(kv::appkit::DiagDevice& device, int curve);

// The Tools and context menus of the page over its state.
std::vector<kv::appkit::DiagMenuItem> Jvp1DiagnosticsMenu(
    const kv::appkit::DiagnosticsPageModel& model, bool trendDetached);

// The shared page's options of this program over `device`; `displayState` gives the Monitor's
// displayed mode, `trendDetached` whether the trend window is detached.
kv::appkit::DiagnosticsPageOptions Jvp1DiagnosticsOptions(kv::appkit::DiagDevice& device,
                                                          std::function<int()> displayState,
                                                          std::function<bool()> trendDetached);

using Jvp1DiagnosticsHost = kv::appkit::LinkedDiagnosticsHost<Jvp1DiagnosticsLinks>;

// The page's dialogs: the program's graph (or the link's), the program's record picker over a
// diagnostic data file (or the link's), its Save Signatures (181) and the file dialog. Run Report
// opens the graph without the current result.
class Jvp1DiagDialogs final : public kv::appkit::ProgramDiagDialogs {
public:
    Jvp1DiagDialogs(QWidget* parent, const Jvp1DiagnosticsLinks& links)
        : ProgramDiagDialogs(parent), m_links(links) {}

    std::optional<kv::appkit::DgnRecord> PickRecord(const char* kind) override;
    void RunReport(const kv::appkit::DiagGraphRequest& request) override;

    // Tests see the graph's requests without the window.
    void SetGraph(
        std::function<void(const kv::appkit::DiagGraphRequest& request, bool report)> graph) {
        m_graph = std::move(graph);
    }

protected:
    std::unique_ptr<kv::appkit::CSaveSignaturesDlg> SaveSignaturesDialog() override;

private:
    void Graph(const kv::appkit::DiagGraphRequest& request, bool report) override;

    const Jvp1DiagnosticsLinks& m_links;
    std::function<void(const kv::appkit::DiagGraphRequest& request, bool report)> m_graph;
};

// The parts the page works over, built before it.
struct Jvp1DiagnosticsParts {
    explicit Jvp1DiagnosticsParts(Jvp1DiagnosticsLinks links);
    Jvp1DiagDevice device;
    Jvp1DiagnosticsHost host;
    Jvp1DiagDialogs dialogs;
};

// The page's model set up with the program's options and data file options.
void SetUpJvp1DiagnosticsModel(kv::appkit::DiagnosticsPageModel& model,
                               Jvp1DiagnosticsParts& parts);

class Jvp1DiagnosticsPage final : private Jvp1DiagnosticsParts,
                                  public kv::appkit::CDiagnosticsPage,
                                  public PageHooks {
public:
    explicit Jvp1DiagnosticsPage(Jvp1DiagnosticsLinks links, QWidget* parent = nullptr);

    Jvp1DiagDialogs& Dialogs() { return dialogs; }
    Jvp1DiagnosticsHost& Host() { return host; }
    // PageHooks
    void EnableControls(bool enable) override { EnableTests(enable); }
    void RefreshValues() override { ShowDeviceIdentity(); }
};

}  // namespace kv::jvp
