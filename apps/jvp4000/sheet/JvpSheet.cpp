/*
 * Creates the program's pages, ties them to each other and gives the main sheet its titles, help
 * topics and commands. The JvpPages constructor makes the pages, binds the Calibrate and Check
 * routines into m_modePages and hands the Calibrate page its runner. CreateJvpSheet then builds
 * the sheet's routines from the Monitor's modes and those edit pages, so ReadConfiguredData and
 * AfterConfiguredData must allow for m_routines still being null. Offline, the start file is dealt
 * with before a sheet is made.
 */
#include "sheet/JvpSheet.h"

#include <QApplication>
#include <QMenu>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>

#include "calibrate/CQ2Cal.h"
#include "check/CQ2Check.h"
#include "configure/CQ2Config.h"
#include "datafile/JvpDataFileUi.h"
#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CJvpFirmwareInfoDlg.h"
#include "dialogs/JvpDialogHelp.h"
#include "faults/CQ2Faults.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "mode/WriteProtect.h"
#include "monitor/JvpTrend.h"
#include "monitor/MonitorPage.h"
#include "setup/JvpSetupRun.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasSheet.h"
#include "sheet/SetupExitQuestion.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

// A set-up with only other state bits than failsafe and low power.
constexpr char kFailureQuestion[] =
    "The JVP is in Failure mode. The JVPA will not respond\r\nto the input signal.  Do you "
    "still want to exit?";

using kv::devframework::FindDeviceVariable;

kv::ui::PropertyPage* JvpPage(const char* title) {
    auto* page = new kv::ui::PropertyPage(QString::fromUtf8(title));
    // The title "Monitor" gives the object name "monitorPage".
    page->setObjectName(QString::fromUtf8(title).toLower() + QStringLiteral("Page"));
    return page;
}

// Asks the exit question of the device's mode; true when the sheet may close.
bool ConfirmJvpExit() {
    // A device without this variable passes -1 as its submode.
    const CKvHartVariable* submode = FindDeviceVariable("Device Submode", false);
    const std::string question = kv::appkit::SetupExitQuestion(
        kv::pallas::DeviceModeVariable(), submode != nullptr ? submode->Value(std::uint8_t{}) : -1,
        kFailureQuestion);
    // An empty question means there is nothing to ask: the sheet may close and no box is shown.
    // Otherwise only OK lets it close.
    return question.empty() ||
           kv::platform::GetNotifier().MessageBox(question, kJvpTitle, MB_OKCANCEL) == IDOK;
}

}  // namespace

// The Monitor's maker is handed this object before the other pages exist, so it may keep the
// reference but must not use those pages yet.
JvpPages::JvpPages(const std::function<kv::ui::PropertyPage*(JvpPages&)>& makeMonitor) {
    m_monitor = makeMonitor ? makeMonitor(*this) : JvpPage("Monitor");
    m_configure = new CQ2Config;
    m_calibrate = new CQ2Cal;
    m_status = new CQ2Faults;
    m_check = new CQ2Check;
    // Has to follow the creation of the Calibrate and Check pages, as the routines copy the page
    // pointers at this point and would otherwise hold null for good.
    ConnectModePages();
    m_taskRunner = std::make_unique<JvpSetupTaskRunner>(m_calibrate.data(), *this);
    // The page gets a bare pointer while m_taskRunner keeps the ownership, which is why the
    // destructor takes the pointer back.
    static_cast<CQ2Cal*>(m_calibrate.data())->SetRunner(m_taskRunner.get());
    // Find stops is refused while the Monitor reports marginal power.
    if (QPointer<MonitorPage> monitor = qobject_cast<MonitorPage*>(m_monitor.data())) {
        // Set only when the Monitor is a real MonitorPage; the plain page made without a maker
        // fails the cast. If the Monitor page is deleted later, the answer is that power is not
        // marginal.
        static_cast<CQ2Cal*>(m_calibrate.data())->SetMarginalPower([monitor] {
            return monitor != nullptr && monitor->Model().MarginalPower();
        });
    }
}

void JvpPages::ConnectModePages() {
    // The sheet owns the pages once it holds them, so the routines hold guarded pointers.
    const QPointer<CQ2Cal> calibrate(static_cast<CQ2Cal*>(m_calibrate.data()));
    const QPointer<CQ2Check> check(static_cast<CQ2Check*>(m_check.data()));
    JvpModePages& pages = m_modePages;
    // A Calibrate page that is gone counts as valid, unmodified and sent, so it cannot hold up a
    // mode change or an update.
    pages.validateMaintenance = [calibrate] { return calibrate == nullptr || calibrate->ValidateTuning(); };
    pages.maintenanceModified = [calibrate] { return calibrate != nullptr && calibrate->IsModified(); };
    pages.storeTuning = [calibrate] {
        if (calibrate != nullptr) {
            calibrate->StoreTuningVariables();
        }
    };
    pages.sendTuning = [calibrate] { return calibrate == nullptr || calibrate->SendCmd173(); };
    pages.refreshMaintenanceInfo = [calibrate] {
        if (calibrate != nullptr) {
            calibrate->LoadTuningValues();
        }
    };
    pages.enableMaintenance = [calibrate](bool enable) {
        if (calibrate != nullptr) {
            calibrate->EnableControls(enable);
        }
    };
    pages.unsetIP = [check] {
        if (check != nullptr) {
            check->UnsetIPIfSet();
        }
    };
    pages.enableCheck = [check](bool enable) {
        if (check != nullptr) {
            check->EnableControls(enable);
        }
    };
}

JvpPages::~JvpPages() {
    // The sheet may keep the Calibrate page after the pages: it must not reach the runner then.
    if (auto* calibrate = static_cast<CQ2Cal*>(m_calibrate.data())) {
        calibrate->SetRunner(nullptr);
    }
}

// The Monitor, Configure and Calibrate branches return early, so those pages fill the whole menu
// themselves. The Check page puts its entries above a separator and goes on to the shared entry at
// the end, and the Status page gets that entry alone. A Monitor without a menu function also falls
// through to the end.
void JvpPages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    if (active == m_monitor && m_monitorMenu) {
        m_monitorMenu(tools);
        return;
    }
    if (active == m_configure) {
        ConfigurePage()->BuildToolsMenu(tools);
        return;
    }
    if (active == m_calibrate) {
        // The Calibrate page's commands hold Update Configured Data in their own place.
        static_cast<CQ2Cal*>(m_calibrate.data())->BuildToolsMenu(tools);
        return;
    }
    if (active == m_check) {
        static_cast<CQ2Check*>(m_check.data())->BuildToolsMenu(tools);
        tools.addSeparator();
    }
    // Each page's own Tools entries come with the page; Update Configured Data is always there.
    AddUpdateConfiguredData(tools);
}

// Has three answers: no value when the start names no file, true when the file was loaded, and
// false when it was not.
std::optional<bool> JvpPages::LoadStartDataFile() {
    // Only a start that names its file loads one; an offline start without opens empty.
    if (kv::appkit::Shell().launch.offlineFileName.empty()) {
        return std::nullopt;
    }
    return LoadDeviceDataFile(true, JvpDataFileUiHooks(nullptr)) == 1;
}

// A null pointer and a page of another class both give null, which ReadConfiguration and
// RefreshPages test for.
CQ2Config* JvpPages::ConfigurePage() const {
    return qobject_cast<CQ2Config*>(m_configure.data());
}

void JvpPages::ReadConfiguration() {
    if (CQ2Config* configure = ConfigurePage(); configure != nullptr) {
        configure->Fields().ReadFromDevice();
    }
}

void JvpPages::RefreshPages() {
    if (CQ2Config* configure = ConfigurePage(); configure != nullptr) {
        configure->Fields().ReadInfoFields();
    }
}

void JvpPages::ReadConfiguredData() {
    if (m_routines != nullptr) {
        m_routines->ReadConfiguredData();
    }
}

void JvpPages::AfterConfiguredData() {
    if (m_routines != nullptr) {
        m_routines->AfterConfiguredData();
    }
}

// The device mode is handed over as a function and so read when it is needed, while the user level
// is copied now and later changes to it are not seen.
kv::pallas::ModeChangeHooks JvpPages::ModeHooks() {
    kv::pallas::ModeChangeHooks hooks;
    // The active window is looked up when the question is asked, so the box opens over whatever is
    // in front then, such as the runner dialog.
    hooks.chooseMode = [](const kv::appkit::ModeChoices& choices) {
        return kv::appkit::ChooseMode(choices, JvpChangeModeOptions(),
                                      QApplication::activeWindow());
    };
    hooks.deviceMode = &kv::pallas::DeviceModeVariable;
    hooks.userLevel = kv::appkit::Shell().launch.userLevel;
    return hooks;
}

int JvpPages::HelpTopic(kv::ui::PropertyPage* active) {
    const std::pair<kv::ui::PropertyPage*, int> topics[] = {
        {m_monitor, kMonitorHelp}, {m_configure, kConfigureHelp}, {m_calibrate, kCalibrateHelp},
        {m_status, kStatusHelp},   {m_check, kCheckHelp},
    };
    // Pages are compared by address; 0 means that none of them is the active one.
    for (const auto& [page, topic] : topics) {
        if (page == active) {
            return topic;
        }
    }
    return 0;
}

// Returns null, with startAbandoned set, when the offline start file step fails, so the caller
// must test the result. The sheet and its change mode command refer to the pages, which must stay
// alive as long as these can be used.
std::unique_ptr<kv::appkit::MainSheet> CreateJvpSheet(JvpPages& pages,
                                                      std::function<void(int topic)> showHelp) {
    kv::appkit::ShellState& g = kv::appkit::Shell();
    // The file is loaded through the pages before the sheet exists. Online the second test is not
    // reached and no file is touched.
    if (g.offlineMode != 0 &&
        !LoadOfflineStartFile([&pages] { return pages.LoadStartDataFile(); })) {
        g.startAbandoned = true;
        return nullptr;
    }
    kv::appkit::SheetOptions options = kv::pallas::CommonSheetOptions();
    options.productTitle = kJvpTitle;
    options.detachedTrendTitle = "JVp4000 Trend";
    options.trendSetup = JvpTrendSetup();
    options.trendHelpTopic = kTrendHelp;
    options.otherHelpTopic = kOtherPageHelp;
    options.confirmExit = ConfirmJvpExit;
    // An empty function leaves in place what the common options hold for help.
    if (showHelp) {
        options.showHelp = std::move(showHelp);
    }
    options.firmwareInfo = [] { ShowJvpFirmwareInfo(); };
    // JvpSheetRoutines takes both by reference, so both must exist. If either is missing, no
    // routines are set and the change mode command stays as the common options have it.
    if (pages.MonitorModes() != nullptr && pages.EditPages() != nullptr) {
        pages.SetRoutines(std::make_unique<JvpSheetRoutines>(
            *pages.MonitorModes(), *pages.EditPages(), pages.ModeHooks(),
            [] { (void)kv::pallas::ReadDeviceWriteProtection(); }));
        // Needs no null test, as the routines were set just above. They are looked up through the
        // pages at each call, not captured.
        options.changeMode = [&pages] { pages.Routines()->OnChangeMode(); };
    }
    return std::make_unique<kv::appkit::MainSheet>(QString::fromStdString(g.sheetTitle), pages,
                                                   std::move(options));
}

}  // namespace kv::jvp4000
