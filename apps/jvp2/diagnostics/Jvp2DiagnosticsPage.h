#pragma once
// Orlent JVP2's Diagnostics page: the shared page with this program's rules (the tests follow
// the device mode; one question before every test; speeds in whole %/s from 1 to 10; step times
// up to 10 s below firmware 10201, else 60 s, and no sample rate; the positioner signature in
// manual mode between 135 and 150; the extended signature's results from the curves'
// hysteresis; positions from -5 to 105 %; the counters as the device sends them; the signature
// functions from firmware 10201 with a pressure sensor; menus with Diagnostic Report) and its
// host: the tests go to the program's procedure runner (which says that it is not available
// yet until the program has one), the poll timer is the Monitor's, help topic 37. Offline the
// tests load records of a diagnostic data file through the picker. Diagnostic data files are of
// the generation "JVP2.0" under [DIR2] DGN2. UI thread only, like the bound variables.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/CDiagnosticsPage.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp2DiagDevice.h"
#include "diagnostics/LinkedDiagnosticsHost.h"
#include "diagnostics/ProgramDiagDialogs.h"
#include "sheet/Jvp2PageHooks.h"

class QWidget;

namespace kv::jvp2 {

// The Monitor's display state of a device that no longer answers.
inline constexpr int kDiagDeviceLost = 100;
// The firmware numbers the page's rules name.
inline constexpr int kSignatureFirmware = 10201;  // the signature functions
inline constexpr int kOptionFirmware = 10204;     // the option without ConfigFlags1 bit 2

// The procedure runner of the tests; the program's setup progress runner fills it.
using Jvp2DiagRunner = kv::appkit::DiagTestRunner;
using kv::appkit::kDiagRunnerNotAvailable;

// What the page reaches of the program: the shared host's links (Detach Trend is the sheet's;
// help topic 37; no first-page command); a missing link does nothing. Without a graph link the
// page opens the program's graph (OpenJvp2DiagGraph) over itself.
using Jvp2DiagnosticsLinks = kv::appkit::DiagnosticsHostLinks;

// The result lines of a signature after the response times: friction (with its share of the
// spring range, "n/a" when both ends are equal), spring range, low and high pressure, each
// bound value times `k`, in the unit of PresUnits.
std::string Jvp2SignatureLines(float k);

// The shared page's options of this program; `displayState` gives the Monitor's display state.
kv::appkit::DiagnosticsPageOptions Jvp2DiagnosticsOptions(std::function<int()> displayState);

// The options the page saves diagnostic data files with: "JVP2.0" under DGN2, the device id in
// the header, records dated when written, SIG-S and SIG-F read by 192 with "Curve" 1 and 2 (the
// speed as read; offline the saved and the baseline signature kept from the device data file).
kv::appkit::DiagDataFileOptions Jvp2DiagDataFileOptions();

// The stored signature `curve` (1 saved, 2 baseline) as a record's curves; none when the device
// did not answer the read online.
std::optional<kv::appkit::DiagCurveSet> ReadJvp2StoredSignature(int curve);

using Jvp2DiagnosticsHost = kv::appkit::LinkedDiagnosticsHost<Jvp2DiagnosticsLinks>;

// The page's dialogs: the program's graph (or the link's), the record picker over a diagnostic
// data file, Save Signatures (181) and the file dialog.
class Jvp2DiagDialogs final : public kv::appkit::ProgramDiagDialogs {
public:
    Jvp2DiagDialogs(QWidget* parent, const Jvp2DiagnosticsLinks& links)
        : ProgramDiagDialogs(parent), m_links(links) {}

    std::optional<kv::appkit::DgnRecord> PickRecord(const char* kind) override;

    // Tests choose without the windows.
    void SetPicker(std::function<std::optional<kv::appkit::DgnRecord>(const char* kind)> picker) {
        m_picker = std::move(picker);
    }

private:
    void Graph(const kv::appkit::DiagGraphRequest& request, bool report) override;

    const Jvp2DiagnosticsLinks& m_links;
    std::function<std::optional<kv::appkit::DgnRecord>(const char* kind)> m_picker;
};

// The parts the page works over, built before it.
struct Jvp2DiagnosticsParts {
    explicit Jvp2DiagnosticsParts(Jvp2DiagnosticsLinks links);
    Jvp2DiagDevice device;
    Jvp2DiagnosticsHost host;
    Jvp2DiagDialogs dialogs;
};

class Jvp2DiagnosticsPage final : private Jvp2DiagnosticsParts,
                                  public kv::appkit::CDiagnosticsPage,
                                  public PageHooks {
public:
    explicit Jvp2DiagnosticsPage(Jvp2DiagnosticsLinks links, QWidget* parent = nullptr);

    Jvp2DiagDialogs& Dialogs() { return dialogs; }
    Jvp2DiagnosticsHost& Host() { return host; }
    // PageHooks
    void EnableControls(bool enable) override { EnableTests(enable); }
    void ReadInfoFields() override { ShowDeviceIdentity(); }
};

}  // namespace kv::jvp2
