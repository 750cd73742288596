/*
 * Builds the program's pages, hands them their links to the rest of the program and puts them with
 * their menus into the slots of Jvp1Pages. The links are mostly lambdas that hold a reference to
 * Jvp1Pages and look up a hook only when called, so pages can refer to each other whatever order
 * they are installed in. SetPage leaves the hooks alone, so an installer also fills the matching
 * MutableHooks entry where there is one. Mode commands from other pages reach the Monitor through
 * the event queue, except where the asking page needs the result.
 */
#include "sheet/Jvp1ProgramPages.h"

#include <QApplication>
#include <QMenu>
#include <QObject>
#include <functional>
#include <memory>

#include "calibrate/Jvp1CalibratePage.h"
#include "check/Jvp1CheckPage.h"
#include "configure/Jvp1ConfigurePage.h"
#include "controller/Jvp1ControllerConfigPage.h"
#include "controller/Jvp1ControllerPage.h"
#include "controller/Jvp1ControllerSettingsPage.h"
#include "datafile/Jvp1DataFile.h"
#include "diagnostics/Jvp1DiagnosticsPage.h"
#include "kv/platform/Notifier.h"
#include "monitor/Jvp1MonitorCommands.h"
#include "monitor/Jvp1MonitorPage.h"
#include "report/Jvp1Report.h"
#include "setup/Jvp1SetupRun.h"
#include "setup/Jvp1SetupWizard.h"
#include "sheet/Jvp1Sheet.h"
#include "startup/Jvp1Globals.h"
#include "status/Jvp1Status.h"
#include "status/LampGridPage.h"
#include "trend/TrendGlobals.h"
#include "ui/QtNotifier.h"

namespace kv::jvp {

namespace jvp1_program_pages {

// Greys the Detach Trend command, so that it cannot be chosen again while the detached window
// exists.
bool TrendDetached() {
    return kv::appkit::DetachedTrend() != nullptr;
}

void ShowModeNotAvailable() {
    kv::platform::GetNotifier().MessageBox(std::string("Changing the mode is ") + kNotAvailableYet,
                                           kProgramTitle, MB_OK | MB_ICONINFORMATION);
}

// A mode command runs on the Monitor page after the asking page's handler has returned; the
// call goes with the Monitor page, so a sheet closed in between gets none.
void PostMonitorMode(Jvp1Pages& pages, const std::function<void(MonitorHooks&)>& command) {
    MonitorHooks* monitor = pages.Hooks().monitor;
    // MonitorHooks is no QObject, so this casts across to the page object that implements it. A
    // missing Monitor gives null here too, and both cases end in the message.
    auto* monitorPage = dynamic_cast<QObject*>(monitor);
    if (monitorPage == nullptr) {
        ShowModeNotAvailable();
        return;
    }
    // The page is the context object: Qt drops the queued call when it is destroyed. The command
    // is captured by value because the caller's reference may be gone by the time the call runs.
    QMetaObject::invokeMethod(
        monitorPage, [monitor, command] { command(*monitor); }, Qt::QueuedConnection);
}

void PostManualMode(Jvp1Pages& pages) {
    // The call is queued, so the asking page cannot get the result; a page that must know whether
    // Manual was reached calls the handler directly, as the Controller page's link does.
    PostMonitorMode(pages, [](MonitorHooks& monitor) { (void)monitor.OnSetManualMode(); });
}

// The sheet's commands at the end of a page's menus, with the page's own Help command.
void BuildSheetItems(Jvp1Pages& pages, QMenu& menu, int helpCommand) {
    pages.AddSheetCommand(menu, kSheetCommandReportSetup, "sCL5_34");
    pages.AddSheetCommand(menu, kSheetCommandReport, "sCL5_35");
    menu.addSeparator();
    pages.AddSheetCommand(menu, kSheetCommandDetachTrend, "sCL5_28", TrendDetached());
    // The page's own help id has no case in RunSheetCommand and so ends in its default branch,
    // which shows the help of the sheet.
    pages.AddSheetCommand(menu, helpCommand, "sCL5_23");
}

bool HasControllerOption() {
    // Read from the bound variable at each call, so a changed option counts at the next question
    // without the pages being installed again.
    return BoundValue<std::uint8_t>("CtrlEnable") != 0;
}

void InstallConfigurePage(Jvp1Pages& pages) {
    Jvp1ConfigurePageLinks links;
    links.model.refreshAllPages = [&pages] { pages.RefreshPages(); };
    // The Controller Config page takes part only while the device has the controller option.
    links.model.controllerConfig = [&pages]() -> EditPageHooks* {
        // Null takes the page out of the common store and write; StoreAndWrite accepts null for
        // either page.
        return HasControllerOption() ? pages.Hooks().controllerConfig : nullptr;
    };
    // The Controller Config page's "Process Controller On" box, while the page takes part.
    links.model.processControllerOn = [&pages] {
        // The hook is held as the general edit page interface, which does not know the box, hence
        // the cast to the model. Without the page the cast gives null and the answer is false.
        auto* controllerConfig =
            dynamic_cast<Jvp1ControllerConfigModel*>(pages.Hooks().controllerConfig);
        return HasControllerOption() && controllerConfig != nullptr &&
               controllerConfig->ProcessControllerOn();
    };
    links.sheetItems = [&pages](QMenu& menu) { BuildSheetItems(pages, menu, kCmdConfigureHelp); };
    // Created without a parent: until a parent takes the page, Jvp1Pages deletes it, either when
    // the slot is filled again or in its destructor.
    auto* configure = new Jvp1ConfigurePage(std::move(links));
    pages.SetPage(Jvp1Page::Configure, configure,
                  [configure](QMenu& menu) { configure->BuildConfigureMenu(menu); });
    // The hook points into the page's model, so it is valid only as long as the page lives.
    pages.MutableHooks().configure = &configure->Model();
}

// Controller Config (edited with the Configure page) and Controller Settings; the sheet adds them
// by the controller option and the controller's switch.
void InstallControllerPages(Jvp1Pages& pages) {
    Jvp1ControllerConfigPageLinks links;
    // Configure and Controller Config refer to each other; looking the hook up at the call avoids
    // needing both pages to exist now.
    links.model.configure = [&pages] { return pages.Hooks().configure; };
    links.model.manualMode = [&pages] { PostManualMode(pages); };
    links.sheetItems = [&pages](QMenu& menu) {
        BuildSheetItems(pages, menu, kCmdControllerConfigHelp);
    };
    auto* config = new Jvp1ControllerConfigPage(std::move(links));
    pages.SetPage(Jvp1Page::ControllerConfig, config,
                  [config](QMenu& menu) { config->BuildToolsMenu(menu); });
    pages.MutableHooks().controllerConfig = &config->Model();

    auto* settings = new Jvp1ControllerSettingsPage(
        [&pages](QMenu& menu) { BuildSheetItems(pages, menu, kCmdControllerSettingsHelp); });
    pages.SetPage(Jvp1Page::ControllerSettings, settings,
                  [settings](QMenu& menu) { settings->BuildToolsMenu(menu); });
    pages.MutableHooks().controllerSettings = &settings->Model();
}

void InstallControllerPage(Jvp1Pages& pages) {
    Jvp1ControllerPageLinks links;
    // Called directly, not queued, because the Controller page uses the answer: 1 when the device
    // ended in Manual. Without a Monitor the user gets the message and the page gets 0, the same
    // as a declined change.
    links.model.setManualMode = [&pages] {
        if (MonitorHooks* monitor = pages.Hooks().monitor) {
            return monitor->OnSetManualMode();
        }
        ShowModeNotAvailable();
        return 0;
    };
    links.model.postNormalMode = [&pages] {
        // Normal mode has no result to hand back, so this one can wait in the queue until the
        // page's handler has returned.
        PostMonitorMode(pages, [](MonitorHooks& monitor) { monitor.OnSetNormalMode(); });
    };
    links.model.sheetCommand = [&pages](int id) { pages.RunSheetCommand(id); };
    links.trendDetached = TrendDetached;
    auto* controller = new Jvp1ControllerPage(std::move(links));
    pages.SetPage(Jvp1Page::Controller, controller,
                  [controller](QMenu& menu) { controller->BuildToolsMenu(menu); });
    pages.MutableHooks().controller = &controller->Model();
}

void DataFileWaitCursor(bool on) {
    // Override cursors belong to the application object, so there is nothing to set without one.
    if (QApplication::instance() == nullptr) {
        return;
    }
    if (on) {
        // Qt stacks override cursors, so each call with true needs one with false; a missing one
        // would leave the wait cursor showing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// The Monitor's poll timer on or off, while there is a Monitor page.
void MonitorPolls(Jvp1Pages& pages, bool running) {
    // The timer is not part of MonitorHooks, hence the cast to the concrete page; for a null or
    // other monitor the call does nothing.
    if (auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Hooks().monitor)) {
        running ? monitor->Model().RestartPollTimer() : monitor->Model().StopPollTimer();
    }
}

// The procedure runs' reach into the sheet's pages: the Monitor's mode handlers and poll timer,
// the pages that reload after a task, the report's reads and the automatic report.
Jvp1ProcedureLinks ProcedureLinks(Jvp1Pages& pages) {
    Jvp1ProcedureLinks links;
    // Asks for the page set at each use, so a run sees the hooks as they are then and not as they
    // were when the links were made.
    links.pages = [&pages] { return pages.Hooks(); };
    links.pollTimer = [&pages](bool running) { MonitorPolls(pages, running); };
    links.readReportData = ReadReportData;
    links.waitCursor = &DataFileWaitCursor;
    links.createAutoReport = [](QWidget* parent) {
        // The report code takes a window token instead of a widget, so the parent is converted
        // here.
        return CreateJvp1AutoReport(kv::ui::QtNotifier::WindowToken(parent));
    };
    return links;
}

// The Calibrate page's runner, owned by the page.
class CalibrateRunnerHolder final : public QObject {
public:
    // As a child of the page, the holder is deleted by Qt in the page's base class destructor,
    // after the page's own members. The commands therefore never outlive the runner they point to.
    CalibrateRunnerHolder(Jvp1CalibratePage* page, Jvp1Pages& pages)
        : QObject(page),
          m_runner(std::make_unique<Jvp1ProcedureRunner>([page] { return page; },
                                                         ProcedureLinks(pages))) {
        page->Commands().SetRunner(m_runner.get());
    }

private:
    std::unique_ptr<Jvp1ProcedureRunner> m_runner;
};

// The Diagnostics page's tests on the procedure runner, owned by the page.
class DiagRunnerHolder final : public QObject, public Jvp1DiagRunner {
public:
    DiagRunnerHolder(Jvp1DiagnosticsPage* page, Jvp1Pages& pages)
        : QObject(page), m_runner([page] { return page; }, ProcedureLinks(pages)) {
        // Registered in the constructor body, when m_runner is already built; the page as parent
        // keeps the holder alive as long as the page.
        page->Host().SetRunner(this);
    }
    bool Run(const kv::appkit::DiagTestRequest& request) override {
        return m_runner.RunTest(request);
    }

private:
    Jvp1ProcedureRunner m_runner;
};

// The Monitor's Save and Restore JVP Data over the device data file and its Setup Wizard with the
// run of its choices, their dialogs over `page`.
void ConnectMonitorServices(Jvp1Pages& pages, Jvp1MonitorPage& page) {
    Jvp1DataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(&page);
    hooks.waitCursor = &DataFileWaitCursor;
    hooks.readReportData = ReadReportData;
    Jvp1MonitorServices services;
    // The closures take copies of the hooks, because the local object ends with this function
    // while the services stay with the page.
    services.saveDeviceDataFile = [hooks] { (void)SaveDeviceDataFile(hooks); };
    services.loadDeviceDataFile = [hooks] { return LoadDeviceDataFile(hooks); };
    services.writeDeviceDataToDevice = [hooks] { (void)WriteDeviceDataToDevice(hooks); };
    // Shared by the two closures below: setupWizard stores the request and setupProgress reads it
    // in a later call, when no local variable would still exist.
    auto choices = std::make_shared<std::optional<kv::appkit::ProcedureRequest>>();
    services.setupWizard = [&page, choices] {
        *choices = RunJvp1SetupWizard(&page);
        return choices->has_value();
    };
    services.setupProgress = [&pages, &page, choices] {
        // Holds only after a confirmed wizard; a call without choices does nothing.
        if (*choices) {
            (void)RunJvp1Procedure(&page, ProcedureLinks(pages), Jvp1WizardRunTexts(), **choices);
        }
    };
    page.Commands().SetServices(std::move(services));
}

void InstallDiagnosticsPage(Jvp1Pages& pages) {
    Jvp1DiagnosticsLinks links;
    // The positioner signature's runner sends its own commands with the Monitor's poll stopped.
    links.pollTimer = [&pages](bool running) { MonitorPolls(pages, running); };
    links.displayState = [&pages] { return DisplayedMode(pages); };
    links.manualMode = [&pages] { PostManualMode(pages); };
    links.sheetCommand = [&pages](int id) { pages.RunSheetCommand(id); };
    links.showHelp = [&pages] { pages.RunSheetCommand(kv::appkit::DiagnosticsPageModel::kHelp); };
    links.trendDetached = TrendDetached;
    auto* diagnostics = new Jvp1DiagnosticsPage(std::move(links));
    pages.SetPage(Jvp1Page::Diagnostics, diagnostics,
                  [diagnostics](QMenu& menu) { diagnostics->BuildToolsMenu(menu); });
    pages.MutableHooks().diagnostics = diagnostics;
    // The holder needs no pointer kept here: the page owns it and its constructor registers it as
    // the test runner.
    new DiagRunnerHolder(diagnostics, pages);
}

}  // namespace jvp1_program_pages

using namespace jvp1_program_pages;

int DisplayedMode(Jvp1Pages& pages) {
    if (MonitorHooks* monitor = pages.Hooks().monitor) {
        return monitor->DisplayedMode();
    }
    // The byte last stored in the bound variable; unlike the Monitor's answer it has no special
    // values for a running procedure or a silent device.
    return *BoundBytes("Mode");
}

void InstallJvp1MonitorPage(Jvp1Pages& pages) {
    auto* monitor = new Jvp1MonitorPage(pages);
    // The services are connected before the page goes into its slot, so its commands are complete
    // when the sheet first uses it.
    ConnectMonitorServices(pages, *monitor);
    pages.SetPage(Jvp1Page::Monitor, monitor,
                  [monitor](QMenu& menu) { monitor->BuildMonitorMenu(menu); });
    // Here the page itself implements the hooks, not a model inside it; PostMonitorMode relies on
    // this for its cast to QObject.
    pages.MutableHooks().monitor = monitor;
}

std::optional<bool> LoadStartDataFile() {
    Jvp1DataFileHooks hooks;
    // No sheet exists yet at the offline start, so the file dialog has no parent window.
    hooks.chooser = kv::appkit::QtFileChooser(nullptr);
    hooks.waitCursor = &DataFileWaitCursor;
    return LoadDeviceDataFile(hooks);
}

void InstallJvp1Pages(Jvp1Pages& pages) {
    InstallConfigurePage(pages);
    InstallControllerPages(pages);
    // Jvp1PageSet has no entry for the Status page, so no hook is filled for it; it asks for the
    // displayed mode through its link.
    auto* status = CreateJvp1StatusPage(
        {[&pages] { return DisplayedMode(pages); },
         [&pages](QMenu& menu) { BuildSheetItems(pages, menu, kStatusHelpCommand); }});
    pages.SetPage(Jvp1Page::Status, status,
                  [status](QMenu& menu) { status->BuildToolsMenu(menu); });

    Jvp1CheckPageLinks links;
    links.model.displayedMode = [&pages] { return DisplayedMode(pages); };
    links.model.manualMode = [&pages] { PostManualMode(pages); };
    links.sheetCommand = [&pages](int id) { pages.RunSheetCommand(id); };
    links.trendDetached = TrendDetached;
    auto* check = new Jvp1CheckPage(std::move(links));
    pages.SetPage(Jvp1Page::Check, check, [check](QMenu& menu) { check->BuildCheckMenu(menu); });
    // The sheet's routines switch and refresh the Check page through its model, not through the
    // widget.
    pages.MutableHooks().check = &check->Model();

    Jvp1CalibratePageLinks calibrateLinks;
    calibrateLinks.model.manualMode = [&pages] { PostManualMode(pages); };
    calibrateLinks.sheetCommand = [&pages](int id) { pages.RunSheetCommand(id); };
    calibrateLinks.trendDetached = TrendDetached;
    auto* calibrate = new Jvp1CalibratePage(std::move(calibrateLinks));
    pages.SetPage(Jvp1Page::Calibrate, calibrate,
                  [calibrate](QMenu& menu) { calibrate->BuildToolsMenu(menu); });
    pages.MutableHooks().calibrate = &calibrate->Model();
    // Comes after the page is built, because the holder's constructor registers the runner with
    // the page's commands.
    new CalibrateRunnerHolder(calibrate, pages);

    InstallDiagnosticsPage(pages);
    InstallControllerPage(pages);
}

}  // namespace kv::jvp
