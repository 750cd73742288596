/*
 * Passes the page's requests on to callbacks fetched through HostLinks at each call, so a runner
 * set later takes effect at the next test. Most requests go straight to their link, while Detach
 * Trend and the trend query have a fallback of their own.
 */
#include "diagnostics/LinkedDiagnosticsHost.h"

#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/Notifier.h"
#include "trend/TrendGlobals.h"

namespace kv::appkit {

bool LinkedDiagnosticsHostBase::RunTest(const DiagTestRequest& request) {
    // Runs before the runner check, so it happens even when the test is then refused.
    if (m_prepareRun) {
        m_prepareRun();
    }
    DiagTestRunner* runner = HostLinks().runner;
    if (runner == nullptr) {
        kv::platform::GetNotifier().MessageBox(
            kDiagRunnerNotAvailable, Diagnostics().context.appTitle, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The copy lets the failure text be cleared while the caller's request stays as it was.
    DiagTestRequest run = request;
    run.failedText.clear();
    return runner->Run(run);
}

void LinkedDiagnosticsHostBase::SetRefreshTimer(bool running) {
    if (HostLinks().pollTimer) {
        HostLinks().pollTimer(running);
    }
}

void LinkedDiagnosticsHostBase::PostToFirstPage(int /*command*/) {
    if (HostLinks().manualMode) {
        HostLinks().manualMode();
    }
}

void LinkedDiagnosticsHostBase::ShowHelp() {
    if (HostLinks().showHelp) {
        HostLinks().showHelp();
    }
}

void LinkedDiagnosticsHostBase::DetachTrend() {
    if (HostLinks().detachTrend) {
        HostLinks().detachTrend();
        // Returning here keeps the sheet command from being sent as well.
        return;
    }
    SheetCommand(DiagnosticsPageModel::kDetachTrend);
}

bool LinkedDiagnosticsHostBase::TrendDetached() const {
    return HostLinks().trendDetached ? HostLinks().trendDetached() : DetachedTrend() != nullptr;
}

void LinkedDiagnosticsHostBase::SheetCommand(int command) {
    if (HostLinks().sheetCommand) {
        HostLinks().sheetCommand(command);
    }
}

}  // namespace kv::appkit
