/*
 * Creates the sheet's pages, wires them to one another and builds the main sheet around them.
 * PallasPages fills m_modePages with lambdas, and m_modeGuard reaches the Maintenance, Check and
 * Configure pages through these when the Overview changes modes. The tab pages sit in QPointers
 * and are looked up again at each use, because the sheet may delete them first. CreatePallasSheet
 * takes the manufacturer id, has ApplyDeviceNames write the names and titles into the shell state,
 * and only then builds the sheet from that state. ApplyDeviceNames can run again with the sheet
 * once the device is known.
 */
#include "sheet/PallasSheet.h"

#include <QApplication>
#include <QMenu>
#include <QString>

#include <QLabel>
#include "configure/CQ2Config.h"
#include "configure/CustomCurve.h"
#include "dialogs/CFirmwareInfoDlg.h"
#include "hart/HartLock.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/KvComError.h"
#include "maintenance/CheckPage.h"
#include "maintenance/DeviceValues.h"
#include "maintenance/MaintenancePage.h"
#include "mode/WriteProtect.h"
#include "overview/OverviewMenu.h"
#include "overview/OverviewPage.h"
#include "settings/AboutBox.h"
#include "settings/ApplicationRegistry.h"
#include "settings/CKvHelp.h"
#include "setup/PallasSetupRun.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasTrend.h"
#include "startup/PallasStartup.h"
#include "startup/PallasState.h"
#include "status/CQ2Alerts.h"
#include "status/CQ2BatteryInfo.h"
#include "status/CQ2Communication.h"
#include "status/CQ2Faults.h"
#include "status/StatusPageMenu.h"
#include "trend/CTrendPage.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertyPage.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

// The Configure page's long-operation frame: the Overview's refresh, the sheet's status row and
// its lamp (yellow while the page talks to the device).
ConfigureFrame ConfigureFrameOf(PallasPages& pages) {
    // As COLORREF 0x00BBGGRR, 0xFFFF is blue 0, green 255, red 255, which is yellow; kUnlit is red
    // 1 and nothing else, almost black.
    constexpr std::uint32_t kYellow = 0xFFFF;
    constexpr std::uint32_t kUnlit = 1;
    ConfigureFrame frame;
    // These lambdas hold `pages` by reference, so a frame must not outlive the PallasPages it was
    // made from.
    frame.stopRefresh = [&pages] { pages.StopRefresh(); };
    frame.startRefresh = [&pages] { pages.StartRefresh(); };
    frame.pump = [] { kv::appkit::PumpMessages(); };
    kv::appkit::SheetHost* sheet = pages.Sheet();
    // Before AttachSheet there is no status row or lamp. The frame then carries only the refresh
    // and pump routines, and the rest stay unset.
    if (sheet == nullptr) {
        return frame;
    }
    if (QLabel* status = sheet->StatusText(); status != nullptr) {
        frame.statusText = [status] { return status->text().toStdString(); };
        frame.setStatusText = [status](const std::string& text) {
            status->setText(QString::fromStdString(text));
        };
    }
    if (kv::ui::IndicatorLamp* lamp = sheet->Lamp(); lamp != nullptr) {
        // Only sets the two colours; whether the lamp is lit is left to frame.lamp, so the page
        // can choose the colour first and switch it afterwards.
        frame.yellowLamp = [lamp] {
            lamp->SetLitColor(kv::ui::ColorFromColorRef(kYellow));
            lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kUnlit));
        };
        frame.lamp = [lamp](bool lit) { lamp->SetLit(lit); };
    }
    return frame;
}

}  // namespace

// Every id other than kPallasMfgId gives LANCET, and that includes 0. A caller that means "not
// known yet" has to choose the id itself, as CreatePallasSheet does.
DeviceNames NamesForManufacturer(int mfgId) {
    const std::string name = mfgId == kPallasMfgId ? "PALLAS" : "LANCET";
    return {name, "Orlent " + name, name + " Trend"};
}

int DeviceMfgId() {
    const CKvHartVariable* variable = DeviceValue("MfgID");
    return variable != nullptr ? variable->Value(std::uint8_t{}) : 0;
}

// Members are built in the order the class declares them, so m_modePages exists when m_modeGuard
// receives it. Its routines are still unset at that point and are filled in the body below; keep
// m_modePages declared before m_modeGuard.
PallasPages::PallasPages()
    : m_overview(new kv::pallas::OverviewPage([this] { return m_sheet; },
                                              [this] {
                                                  // Configure() is asked when the routine runs, since
                                                  // m_configure is not built yet while the Overview is
                                                  // being constructed.
                                                  if (CQ2Config* configure = Configure()) {
                                                      configure->ReadConfigurationData();
                                                  }
                                              })),
      m_configure(new CQ2Config([this] { return ConfigureFrameOf(*this); })),
      m_maintenance(new kv::pallas::MaintenancePage),
      m_status(new CQ2Faults([] { return PallasOwnState().dataFileDeviceStatus; })),
      m_communication(new CQ2Communication),
      m_alerts(new CQ2Alerts),
      m_battery(new CQ2BatteryInfo),
      m_check(new kv::pallas::CheckPage),
      m_modeGuard(m_modePages, &ReadDeviceWriteProtection) {
    // The sheet may have deleted the Maintenance page already (its window went with it).
    m_modePages.refreshMaintenanceInfo = [this] {
        if (MaintenancePage* page = Maintenance(); page != nullptr) {
            page->RefreshInfoFields();
        }
    };
    m_modePages.enableMaintenance = [this](bool on) {
        if (MaintenancePage* page = Maintenance(); page != nullptr) {
            page->EnableControls(on);
        }
    };
    // Leaving setup mode stores and sends the tuning the Maintenance page holds.
    m_modePages.maintenanceModified = [this] {
        // A page that is gone counts as unmodified, the same answer HookedModePages gives for an
        // unset routine.
        MaintenancePage* page = Maintenance();
        return page != nullptr && page->IsModified();
    };
    m_modePages.storeTuning = [this] {
        if (MaintenancePage* page = Maintenance(); page != nullptr) {
            page->StoreTuningVariables();
        }
    };
    m_modePages.sendTuning = [this] {
        MaintenancePage* page = Maintenance();
        // With the page gone there is nothing to send, so this answers true and does not report a
        // failed write.
        return page == nullptr || page->SendCmd173();
    };
    // The page was made in the initialiser list just above, so no check is needed here. The
    // routines passed to it run later, when the Overview may be gone, and so test it at each call.
    Maintenance()->SetMarginalPower([this] {
        kv::pallas::OverviewPage* overview = Overview();
        return overview != nullptr && overview->Modes().MarginalPower();
    });
    Maintenance()->SetLiveTuningModes(
        [this] {
            // Only a result of 1 counts as having reached the mode; any other result, or a missing
            // Overview, is reported to the Maintenance page as false.
            kv::pallas::OverviewPage* overview = Overview();
            return overview != nullptr && overview->Modes().EnsureSetupMode() == 1;
        },
        [this] {
            kv::pallas::OverviewPage* overview = Overview();
            return overview != nullptr && overview->Modes().EnsureNormalMode() == 1;
        });
    // No null test is needed: m_check is owned here and is never among the pages given to the
    // sheet, so it lives as long as this object.
    m_modePages.unsetIP = [this] { Check()->UnsetIPIfSet(); };
    m_modePages.restoreCurvePoints = [] { RestoreCurvePoints(); };
    m_modePages.refreshConfigureTab = [this] {
        if (CQ2Config* configure = Configure(); configure != nullptr) {
            configure->RefreshCurrentTab();
        }
    };
    m_modePages.enableCheck = [this](bool on) { Check()->EnableControls(on); };
    m_modePages.legacyFields = [this]() -> LegacyFields* {
        CQ2Config* configure = Configure();
        // Null once the page is gone; PallasModePages asks anew at each call and takes null as
        // nothing to validate, store or write.
        return configure != nullptr ? &configure->Legacy() : nullptr;
    };
    // Closes the loop of mode changes: the Overview calls the guard, and the guard acts on the
    // pages through m_modePages.
    Overview()->SetSheetModeRoutines([this] { return m_modeGuard.LeaveSetupMode(); },
                                     [this] { return m_modeGuard.DisablePageControls(); },
                                     [this] { m_modeGuard.ReadWriteProtect(); });
    ConnectSetupRuns();
}

// The Setup Wizard of the Overview and the Maintenance page's Find Stops and AutoTune run in
// the Setup Progress runner.
void PallasPages::ConnectSetupRuns() {
    PallasSetupPages setup;
    setup.goSetup = [this] {
        if (kv::pallas::OverviewPage* overview = Overview(); overview != nullptr) {
            overview->Modes().OnGoSetup();
        }
    };
    // Goes through m_modePages and not the pages themselves, so a page that is gone is skipped
    // without a test here.
    setup.refreshPages = [this] {
        m_modePages.RefreshConfigureTab();
        m_modePages.RefreshMaintenanceInfo();
    };
    setup.refreshAfterWizard = [this] {
        // The frame is made when the wizard asks for the refresh. Made here and now it would lack
        // the status text and lamp, as no sheet is attached while the constructor runs.
        InConfigureFrame(ConfigureFrameOf(*this), [this] {
            if (kv::appkit::SheetHost* sheet = Sheet(); sheet != nullptr) {
                sheet->RefreshPages();
            }
            if (CQ2Config* configure = Configure(); configure != nullptr) {
                configure->RefreshAllPanels();
            }
        });
    };
    // AutoTune's dialogs open over the runner, the modal window of the moment.
    setup.showPidValues = [](const PidValues& before, const PidValues& after) {
        ShowPidValuesDialog(QApplication::activeModalWidget(), before, after);
    };
    setup.showGraph = [] { ShowResponseGraph(QApplication::activeModalWidget()); };
    // `setup` is captured by value, here and for the wizard below, because the local ends with
    // this method. A routine added to it after this point would not reach the runner.
    Maintenance()->SetTaskRunner([this, setup](int task, const std::string& caption,
                                               const std::string& done, const std::string& failed,
                                               double supplyPressure,
                                               const std::optional<TuningSnapshot>& deviceTuning) {
        return RunMaintenanceTask(Maintenance(), setup, task, caption, done, failed, supplyPressure,
                                  deviceTuning);
    });
    if (kv::pallas::OverviewPage* overview = Overview(); overview != nullptr) {
        overview->SetSetupWizardCommand(
            [this, setup] { RunPallasSetupWizard(Overview(), setup); });
    }
}

// A page without a parent was never taken by the sheet and is freed here; one with a parent is
// left to that parent, and one already deleted reads as null. If no sheet was ever built, all
// seven are deleted here. m_check is absent from the list because its unique_ptr frees it.
PallasPages::~PallasPages() {
    for (const QPointer<kv::ui::PropertyPage>& page :
         {m_overview, m_configure, m_maintenance, m_status, m_communication, m_alerts, m_battery}) {
        if (page != nullptr && page->parent() == nullptr) {
            delete page.data();
        }
    }
}

// qobject_cast passes null through, so a deleted page gives null. Callers test the result at each
// use and should not keep the pointer.
kv::pallas::OverviewPage* PallasPages::Overview() const {
    return qobject_cast<kv::pallas::OverviewPage*>(m_overview.data());
}

void PallasPages::StopRefresh() {
    if (kv::pallas::OverviewPage* overview = Overview(); overview != nullptr) {
        overview->StopRefreshTimer();
    }
}

void PallasPages::StartRefresh() {
    if (kv::pallas::OverviewPage* overview = Overview(); overview != nullptr) {
        overview->StartRefreshTimer();
    }
}

CQ2Config* PallasPages::Configure() const {
    return qobject_cast<CQ2Config*>(m_configure.data());
}

// This step only reads; the Configure panels are refreshed by AfterConfiguredData.
void PallasPages::ReadConfiguredData() {
    if (CQ2Config* configure = Configure(); configure != nullptr) {
        configure->ReadConfigurationData();
    }
    // The battery page is read only when its window exists, while Configure is read whether or not
    // it has been shown.
    if (auto* battery = qobject_cast<CQ2BatteryInfo*>(m_battery.data());
        battery != nullptr && battery->HasWindow()) {
        battery->ReadBatteryInfo();
    }
}

void PallasPages::AfterConfiguredData() {
    if (CQ2Config* configure = Configure(); configure != nullptr) {
        configure->RefreshAllPanels();
    }
}

// Renews the Overview's device information alone; the Configure panels have their own refresh in
// AfterConfiguredData.
void PallasPages::RefreshPages() {
    if (kv::pallas::OverviewPage* overview = Overview(); overview != nullptr) {
        overview->ShowDeviceInfo();
    }
}

// The Overview is handed out separately by OverviewPage(), and the Check page is left out because
// it is never a tab. A page already deleted appears as a null entry.
std::vector<kv::ui::PropertyPage*> PallasPages::RemainingPages() {
    return {m_configure, m_maintenance, m_status, m_communication, m_alerts, m_battery};
}

// Each branch tests its page for null before comparing. Otherwise a null `active` would equal a
// page that is gone, and the branch would call through null.
void PallasPages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    // The other pages' Tools entries come with those pages.
    if (kv::pallas::OverviewPage* overview = Overview();
        overview != nullptr && active == overview) {
        BuildOverviewToolsMenu(tools, true, [overview](int id) { overview->OnCommand(id); });
    } else if (MaintenancePage* maintenance = Maintenance();
               maintenance != nullptr && active == maintenance) {
        maintenance->BuildToolsMenu(tools);
    } else if (CQ2Config* configure = Configure(); configure != nullptr && active == configure) {
        configure->BuildToolsMenu(tools);
    } else if (auto* status = qobject_cast<CQ2Faults*>(active); status != nullptr) {
        status->BuildToolsMenu(tools);
    } else if (active != nullptr &&
               (active == m_alerts || active == m_battery || active == m_communication)) {
        // These three pages share one menu builder, which takes the page by reference; hence the
        // null test on `active` above.
        BuildStatusPageToolsMenu(tools, *active);
    }
}

kv::pallas::CheckPage* PallasPages::Check() const {
    // The constructor puts a CheckPage into m_check, so a static_cast is enough; a different type
    // stored there would make this cast invalid.
    return static_cast<kv::pallas::CheckPage*>(m_check.get());
}

MaintenancePage* PallasPages::Maintenance() const {
    return qobject_cast<MaintenancePage*>(m_maintenance.data());
}

// Configure gives its own topic, so it is asked before the table. The other pages have one fixed
// topic each, for example the battery page gives 4, and a page not listed gives 0.
int PallasPages::HelpTopic(kv::ui::PropertyPage* active) {
    if (CQ2Config* configure = Configure(); configure != nullptr && active == configure) {
        return configure->HelpTopic();
    }
    const std::pair<kv::ui::PropertyPage*, int> topics[] = {
        {m_overview, kOverviewHelp}, {m_maintenance, kMaintenanceHelp},
        {m_status, kStatusHelp},     {m_communication, kCommunicationHelp},
        {m_alerts, kAlertsHelp},     {m_battery, kBatteryHelp},
    };
    for (const auto& [page, topic] : topics) {
        if (page == active) {
            return topic;
        }
    }
    return 0;
}

// The routines capture nothing and read Shell() when called, so they follow later changes of mode
// and title and do not depend on any particular set of pages.
kv::appkit::SheetOptions CommonSheetOptions() {
    kv::appkit::SheetOptions options;
    // The question names Orlent JVP2XR whichever maker's device the sheet serves.
    options.abortQuestion = kv::appkit::AbortToOfflineQuestion("Orlent JVP2XR");
    options.isOffline = [] { return Shell().offlineMode != 0; };
    options.goOffline = [] {
        // Must come first: if the switch fails this throws, and both flags below keep their online
        // values. The two flags are set together so the shell and the framework agree.
        KvThrowIfFailed(kv::devframework::ProcessHartIO()->SetOfflineMode(1), "SetOfflineMode");
        Shell().offlineMode = 1;
        Shell().frameworkGlobals.Offline = 1;
    };
    options.offlineTitle = [] {
        return Shell().sheetTitle + " " + DeviceText("Tag") + " (Offline)";
    };
    options.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    options.firmwareInfo = [] { ShowFirmwareInfo(); };
    options.about = [] { kv::devframework::ShowAboutBox(); };
    return options;
}

// The order matters: the sheet title is built from titleBase, and the window title from the
// finished sheetTitle.
DeviceNames ApplyDeviceNames(int mfgId, kv::appkit::MainSheet* sheet) {
    ShellState& g = Shell();
    const DeviceNames names = NamesForManufacturer(mfgId);
    g.deviceName = names.deviceName;
    g.titleBase = TitleBase(names.deviceName);
    // Offline mode overrides the connection state the program was launched with.
    g.sheetTitle = g.titleBase + ConnectionText(g.offlineMode != 0 ? kv::devframework::ConnOffline
                                                                   : g.launch.connectionState);
    // The device's name captions the program's message boxes from here on.
    kv::devframework::ApplicationInfo application = kv::devframework::RegisteredApplication();
    // The registered record is read, changed in this one field and registered again, so its other
    // fields keep their values.
    application.productTitle = names.productTitle;
    kv::devframework::RegisterApplication(application);
    // CreatePallasSheet passes null because its sheet does not exist yet; there the names reach
    // the sheet through its options instead.
    if (sheet != nullptr) {
        sheet->SetProductNames(names.productTitle, names.trendTitle);
        sheet->setWindowTitle(QString::fromStdString(g.sheetTitle));
    }
    return names;
}

std::unique_ptr<kv::appkit::MainSheet> CreatePallasSheet(PallasPages& pages) {
    ShellState& g = Shell();
    // Online only a device not connected yet has no manufacturer.
    const int mfgId = DeviceMfgId();
    // Online, id 0 is replaced by Pallas's. Offline it stays 0, and the names become LANCET's.
    const DeviceNames names =
        ApplyDeviceNames(mfgId == 0 && g.offlineMode == 0 ? kPallasMfgId : mfgId, nullptr);
    kv::appkit::SheetOptions options = CommonSheetOptions();
    options.productTitle = names.productTitle;
    options.detachedTrendTitle = names.trendTitle;
    options.trendSetup = PallasTrendSetup();
    // The status row holds the lamp, the status text, Exit and Help: the adapter has no device
    // mode to change (its command 135 writes the wired sub-device scan settings), so the sheet
    // offers no mode button.
    options.trendHelpTopic = kPallasTrendHelp;
    // Uses the sheetTitle that ApplyDeviceNames set above. The sheet works on the caller's
    // `pages`, which must stay alive while it runs.
    return std::make_unique<kv::appkit::MainSheet>(QString::fromStdString(g.sheetTitle), pages,
                                                   std::move(options));
}

}  // namespace kv::pallas
