#pragma once
// Orlent JVp4000's host of the shared Diagnostics page: each test runs in the program's set-up
// task runner, the ramp stops and restarts the Monitor's refresh
// timer (500 ms), the page's first-page command goes on to the Monitor, and help and Detach
// Trend are the main sheet's. The diagnostic data files' folder is kept under "DGN2XR" in the
// program's settings section. UI thread only.

#include <functional>

#include "diagnostics/DiagnosticsHost.h"

namespace kv::appkit {
class TrendHost;
}

namespace kv::jvp4000 {

class JvpPages;
class MonitorPage;

struct JvpDiagnosticsParts {
    // The Monitor page and the main sheet as they are now (none while they do not exist).
    std::function<MonitorPage*()> monitor;
    std::function<kv::appkit::TrendHost*()> sheet;
    // Runs the test in the set-up task runner (the task of its test): true when it ended
    // well, the measured data left in the diagnostics' curves.
    std::function<bool(const kv::appkit::DiagTestRequest& test)> runTest;
};

// The program's parts: its Monitor page and main sheet, and the tests run in the set-up task
// runner over `pages`.
JvpDiagnosticsParts JvpProgramDiagnostics(JvpPages& pages);

class JvpDiagnosticsHost final : public kv::appkit::DiagnosticsHost {
public:
    explicit JvpDiagnosticsHost(JvpDiagnosticsParts parts);

    bool RunTest(const kv::appkit::DiagTestRequest& request) override;
    void SetRefreshTimer(bool running) override;
    void PostToFirstPage(int command) override;
    void ShowHelp() override;
    void DetachTrend() override;
    bool TrendDetached() const override;

private:
    JvpDiagnosticsParts m_parts;
};

}  // namespace kv::jvp4000
