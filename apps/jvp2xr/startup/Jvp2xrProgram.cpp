/*
 * Builds the pages of the main sheet, joins them through callbacks and runs the sheet until it
 * ends. The page set and the monitor page come first because the other pages' callbacks capture
 * them. The runner, wizard, backup and data objects are locals of RunSheet that the pages reach by
 * raw pointer, so they have to last as long as the sheet runs. Callbacks look up the hooks,
 * routines and sheet when they are called, because much of that does not exist yet while the links
 * are being made.
 */
#include "startup/Jvp2xrProgram.h"

#include <QMetaObject>
#include <memory>

#include "backup/Jvp2xrNvmBackup.h"
#include "calibrate/Jvp2xrCalibratePage.h"
#include "check/Jvp2xrCheckPage.h"
#include "configure/Jvp2xrConfigurePage.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "datafile/Jvp2xrDeviceData.h"
#include "diagnostics/Jvp2xrDiagnosticsPage.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "positioner/LiveTuningModel.h"
#include "report/Jvp2xrReport.h"
#include "settings/CKvHelp.h"
#include "setup/Jvp2xrSetupRun.h"
#include "setup/Jvp2xrSetupWizard.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "status/Jvp2xrStatus.h"
#include "status/LampGridPage.h"
#include "trend/TrendHost.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr {

namespace {

// The pages' Manual Mode: the Monitor runs it once the menu has closed.
std::function<void()> QueuedManualMode(Jvp2xrMonitorPage& monitor) {
    // The returned function only posts the call and comes back before OnManualMode has run. With
    // the monitor as context object, Qt drops the call if the page is destroyed first. RunGuarded
    // sits inside the posted lambda because that runs from the event loop, outside any try block
    // around the caller.
    return [&monitor] {
        QMetaObject::invokeMethod(
            &monitor, [&monitor] { kv::ui::RunGuarded("Manual Mode", [&] { monitor.OnManualMode(); }); },
            Qt::QueuedConnection);
    };
}

void ShowProgramHelp(int topic) {
    CKvHelp::Instance()->ShowHelp(topic);
}

CalibratePageLinks CalibrateLinks(Jvp2xrMonitorPage& monitor) {
    // The live-tuning state starts from the settings the start-up read.
    const kv::appkit::StartupSettings& settings = Jvp2xr().settings;
    kv::appkit::ApplicationLiveTuning() = {settings.liveTuningOn, settings.liveTuningMaxChange};
    CalibratePageLinks links;
    // The commands answer with an int, and only 1 counts as success; any other value reaches the
    // calibrate page as false.
    links.setSetupMode = [&monitor] { return monitor.Commands().SetSetupMode() == 1; };
    links.setNormalMode = [&monitor] { return monitor.Commands().SetNormalMode() == 1; };
    links.manualMode = QueuedManualMode(monitor);
    links.showHelp = ShowProgramHelp;
    return links;
}

ConfigurePageLinks ConfigureLinksFor(Jvp2xrPages& pages, Jvp2xrMonitorPage& monitor) {
    ConfigurePageLinks links;
    links.model.refreshAllPages = [&pages] { pages.RefreshPages(); };
    // The trend hook may be null, and the unit change is then skipped. The new code is set first,
    // so that the label and unit updates after it work from it.
    links.model.pressureUnitsChanged = [&pages](std::uint8_t code) {
        if (TrendHooks* trend = pages.Hooks().trend; trend != nullptr) {
            trend->SetPressureUnits(code);
            trend->UpdatePressureLabels();
            trend->ApplyPressureUnits();
        }
    };
    links.manualMode = QueuedManualMode(monitor);
    links.showHelp = ShowProgramHelp;
    return links;
}

DiagnosticsLinks DiagnosticsLinksFor(Jvp2xrPages& pages, Jvp2xrMonitorPage& monitor) {
    DiagnosticsLinks links;
    // Hooks and routines are passed as functions, so a procedure gets the set registered when it
    // asks, not the one present when this page was built. Only the result member of the outcome is
    // handed back.
    links.runProcedure = [&pages, &monitor](const kv::appkit::SetupTexts& texts,
                                            const kv::appkit::ProcedureRequest& request) {
        return RunJvp2xrProcedure(
                   &monitor,
                   {[&pages] { return pages.Hooks(); }, [&pages] { return pages.Routines(); }},
                   texts, request)
            .result;
    };
    links.pollTimer = [&monitor](bool running) {
        running ? monitor.Model().StartPollTimer() : monitor.Model().StopPollTimer();
    };
    links.monitorDisplay = [&monitor] { return monitor.DisplayCode(); };
    links.manualMode = QueuedManualMode(monitor);
    // The diagnostics page is built before CreateJvp2xrSheet is called, so the sheet is fetched at
    // call time and a null one means nothing to do.
    links.updateConfiguredData = [&pages] {
        if (pages.Sheet() != nullptr) {
            pages.Sheet()->UpdateConfiguredData();
        }
    };
    links.detachTrend = [&pages] {
        // The cast gives null both for a missing sheet and for one that is not a TrendHost, so one
        // test covers both cases.
        if (auto* sheet = dynamic_cast<kv::appkit::TrendHost*>(pages.Sheet())) {
            sheet->DetachTrend();
        }
    };
    links.showHelp = [] { ShowProgramHelp(kDiagnosticsHelp); };
    return links;
}

}  // namespace

void Jvp2xrProgram::RunSheet() {
    Jvp2xrPages pages;
    auto* monitor = new Jvp2xrMonitorPage(pages);
    pages.UseMonitorPage(monitor, monitor,
                         [monitor](QMenu& menu) { monitor->BuildMonitorMenu(menu, true); });
    auto* configure = new Jvp2xrConfigurePage(ConfigureLinksFor(pages, *monitor));
    pages.UseConfigurePage(configure, &configure->Model(),
                           [configure](QMenu& menu) { configure->BuildConfigureMenu(menu, true); });
    auto* calibrate = new Jvp2xrCalibratePage(CalibrateLinks(*monitor));
    pages.UseCalibratePage(calibrate, calibrate,
                           [calibrate](QMenu& menu) { calibrate->BuildCalibrateMenu(menu, true); });
    // The runner and the wizard are made before the diagnostics, check and status pages are
    // registered. Functions instead of a copied set let them see those pages later.
    const ProcedurePageLinks procedureLinks{[&pages] { return pages.Hooks(); },
                                            [&pages] { return pages.Routines(); }};
    Jvp2xrProcedureRunner procedures(monitor, procedureLinks);
    calibrate->Commands().SetRunner(&procedures);
    Jvp2xrSetupWizard wizard(WizardWindow(monitor), WizardRun(monitor, procedureLinks));
    monitor->Commands().SetWizardActions(&wizard);
    CheckLinks checkLinks;
    // True strokes to fully open, false to fully closed, both through the monitor page's commands.
    checkLinks.fullStroke = [monitor](bool open) {
        open ? monitor->Commands().OnFullOpen() : monitor->Commands().OnFullClosed();
    };
    auto* diagnostics = new Jvp2xrDiagnosticsPage(DiagnosticsLinksFor(pages, *monitor));
    pages.UseDiagnosticsPage(diagnostics, diagnostics,
                             [diagnostics](QMenu& menu) { diagnostics->BuildToolsMenu(menu); });
    auto* check = new Jvp2xrCheckPage(std::move(checkLinks));
    pages.UseCheckPage(check, check, [check](QMenu& menu) { check->BuildCheckMenu(menu); });
    Jvp2xrNvmBackup backup(NvmBackupDialogLinks(monitor));
    monitor->Commands().SetNvmActions(&backup);
    DataFileHooks dataHooks;
    dataHooks.chooser = kv::appkit::QtFileChooser(monitor);
    dataHooks.waitCursor = [view = static_cast<Jvp2xrMonitorView*>(monitor)](bool on) {
        view->SetWaitCursor(on);
    };
    dataHooks.readReportData = ReadReportData;
    Jvp2xrDeviceData deviceData(std::move(dataHooks));
    monitor->Commands().SetDataActions(&deviceData);
    auto* status = new kv::appkit::LampGridPage(
        QStringLiteral("Status"), Jvp2xrStatusLayout([] { ShowProgramHelp(kStatusHelp); }),
        Jvp2xrStatusOptions([monitor] { return monitor->DisplayCode(); }));
    status->setObjectName(QStringLiteral("statusPage"));
    pages.UseStatusPage(status, [status](QMenu& menu) { status->BuildToolsMenu(menu); });
    // This loader builds its own hooks, with no parent window, wait cursor or report reader,
    // unlike those given to deviceData. A nonzero result from LoadDeviceDataFile counts as loaded.
    pages.SetStartDataLoader([] {
        DataFileHooks hooks;
        hooks.chooser = kv::appkit::QtFileChooser(nullptr);
        return LoadDeviceDataFile(hooks, true) != 0;
    });
    // Declared last, so it is destroyed first, while the runner, wizard, backup, data object and
    // page set that its pages' commands point to still exist. Keep new helpers of that kind above
    // this line.
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp2xrSheet(pages);
    // Without a sheet the event loop is never entered and RunSheet simply returns.
    if (sheet == nullptr) {
        return;
    }
    // The Monitor page adds the other pages once it has read the device.
    kv::appkit::RunMainSheet(*sheet);
}

}  // namespace kv::jvp2xr
