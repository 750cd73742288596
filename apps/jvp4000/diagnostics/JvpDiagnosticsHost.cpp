/*
 * Connects the shared Diagnostics page to this program through three replaceable functions: one
 * finds the Monitor, one finds the main sheet and one runs a test. The host looks its target up
 * again on each call and does nothing when there is none, so it holds no page pointer of its own.
 */
#include "diagnostics/JvpDiagnosticsHost.h"

#include <QMetaObject>
#include <QPointer>

#include "monitor/MonitorPage.h"
#include "setup/JvpSetupRun.h"
#include "sheet/JvpSheet.h"
#include "sheet/SheetHost.h"
#include "trend/TrendGlobals.h"
#include "trend/TrendHost.h"

namespace kv::jvp4000 {

JvpDiagnosticsParts JvpProgramDiagnostics(JvpPages& pages) {
    JvpDiagnosticsParts parts;
    // The lambdas capture `pages` by reference, so it must outlive the returned parts. A page of
    // another type casts to null, which the host treats as absent.
    parts.monitor = [&pages] { return qobject_cast<MonitorPage*>(pages.OverviewPage()); };
    parts.sheet = [&pages] { return dynamic_cast<kv::appkit::TrendHost*>(pages.Sheet()); };
    parts.runTest = [&pages](const kv::appkit::DiagTestRequest& test) {
        return RunJvpDiagTest(pages.OverviewPage(), pages, test);
    };
    return parts;
}

JvpDiagnosticsHost::JvpDiagnosticsHost(JvpDiagnosticsParts parts) : m_parts(std::move(parts)) {}

bool JvpDiagnosticsHost::RunTest(const kv::appkit::DiagTestRequest& request) {
    // Without a runner the test counts as failed.
    return m_parts.runTest && m_parts.runTest(request);
}

void JvpDiagnosticsHost::SetRefreshTimer(bool running) {
    MonitorPage* monitor = m_parts.monitor ? m_parts.monitor() : nullptr;
    if (monitor == nullptr) {
        return;
    }
    if (running) {
        monitor->StartRefreshTimer();
    } else {
        monitor->StopRefreshTimer();
    }
}

void JvpDiagnosticsHost::PostToFirstPage(int command) {
    MonitorPage* monitor = m_parts.monitor ? m_parts.monitor() : nullptr;
    if (monitor == nullptr) {
        return;
    }
    // Posted: the Monitor runs it once the page's own handler has returned.
    QMetaObject::invokeMethod(
        monitor,
        [page = QPointer<MonitorPage>(monitor), command] {
            // The Monitor may be destroyed before the queued call runs; the QPointer is then null
            // and the command is dropped.
            if (page) {
                page->OnCommand(command);
            }
        },
        Qt::QueuedConnection);
}

void JvpDiagnosticsHost::ShowHelp() {
    if (kv::appkit::TrendHost* sheet = m_parts.sheet ? m_parts.sheet() : nullptr) {
        sheet->ShowSheetHelp();
    }
}

void JvpDiagnosticsHost::DetachTrend() {
    if (kv::appkit::TrendHost* sheet = m_parts.sheet ? m_parts.sheet() : nullptr) {
        sheet->DetachTrend();
    }
}

bool JvpDiagnosticsHost::TrendDetached() const {
    // Asks the shared trend state, so it needs no sheet.
    return kv::appkit::DetachedTrend() != nullptr;
}

}  // namespace kv::jvp4000
