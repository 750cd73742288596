/*
 * Wires the program's real pages, data file, report and wizard functions into the sheet.
 * RunJvp2Sheet builds a Jvp2ProgramPages, whose constructor puts each finished page into a slot of
 * the base class, and passes it with a context of lambdas over bound values and globals to
 * CreateJvp2Sheet. The links between pages hold no page pointers: they capture the pages object
 * and test its QPointers when called, so they can be made before the pages exist. The pages object
 * must therefore outlive the sheet and every link taken from it.
 */
#include "sheet/Jvp2ProgramSheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "report/FileChoice.h"
#include "report/Jvp2Report.h"
#include "settings/AboutBox.h"
#include "settings/CKvHelp.h"
#include "setup/Jvp2SetupWizard.h"
#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"
#include "startup/Jvp2Globals.h"
#include "status/Jvp2Status.h"
#include "status/LampGridPage.h"
#include "trend/Jvp2Trend.h"
#include "ui/WaitCursor.h"

namespace kv::jvp2 {

namespace {

// The data file's wait-cursor hook over the shared wait cursor: on shows it, off ends it.
std::function<void(bool on)> DataFileWaitCursor() {
    // The cursor sits behind a shared_ptr because a std::function can be copied, and each copy of
    // the hook must show and end the same cursor.
    auto cursor = std::make_shared<std::optional<kv::ui::WaitCursor>>();
    return [cursor](bool on) {
        if (on) {
            // A second "on" replaces the cursor instead of stacking another, so one "off" ends it
            // however often it was switched on.
            cursor->emplace();
        } else {
            cursor->reset();
        }
    };
}

}  // namespace

// The hooks keep a reference to `pages` and must not outlive it. `parent` is null for the offline
// start, when no page is on screen yet.
Jvp2DataFileHooks ProgramDataFileHooks(Jvp2Pages& pages, QWidget* parent) {
    Jvp2DataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(parent);
    hooks.waitCursor = DataFileWaitCursor();
    hooks.readReportData = ReadReportData;
    hooks.windowlessPage = [&pages](Jvp2Page page) { return pages.WindowlessPage(page); };
    return hooks;
}

void Jvp2ProgramServices::SaveJvpData(const Jvp2DataFileMonitor& monitor) {
    OnSaveJvpData(ProgramDataFileHooks(m_pages, m_pages.Monitor()), monitor);
}

void Jvp2ProgramServices::RestoreJvpData(const Jvp2DataFileMonitor& monitor) {
    OnRestoreJvpData(ProgramDataFileHooks(m_pages, m_pages.Monitor()), monitor);
}

void Jvp2ProgramServices::RunReport() {
    RunJvp2Report(m_pages.Monitor());
}

void Jvp2ProgramServices::RunReportSetup() {
    RunJvp2ReportSetup(m_pages.Monitor());
}

std::optional<kv::appkit::ProcedureRequest> Jvp2ProgramServices::RunSetupWizard(
    const std::string& unit) {
    return RunJvp2SetupWizard(m_pages.Monitor(), unit);
}

// The links are made afresh for each run; they read the pages only when the run calls them.
void Jvp2ProgramServices::RunSetupProgress(const kv::appkit::ProcedureRequest& request) {
    (void)RunJvp2WizardProgress(m_pages.Monitor(), m_pages.ProcedureLinks(), request);
}

// Members initialise in declaration order: m_services first, then the pages, then m_runner, all
// before the body runs. A page that asks for the display state once the Monitor is gone gets
// kNoCommState.
Jvp2ProgramPages::Jvp2ProgramPages()
    : m_monitor(new Jvp2MonitorPage(*this, m_services)),
      m_configure(new Jvp2ConfigurePage({[this] { RefreshPages(); }})),
      m_calibrate(new Jvp2CalibratePage()),
      m_check(new Jvp2CheckPage(
          {[this] { return m_monitor != nullptr ? m_monitor->DisplayState() : kNoCommState; }})),
      m_diagnostics(new Jvp2DiagnosticsPage(DiagnosticsLinks())) {
    // UsePage frees the base class's placeholder and takes the real page. The menu builder tests
    // the QPointer because it runs later, when the page may have been destroyed.
    UsePage(Jvp2Page::Monitor, m_monitor, [this](QMenu& tools) {
        if (m_monitor != nullptr) {
            m_monitor->BuildToolsMenu(tools);
        }
    });
    UsePage(Jvp2Page::Configure, m_configure, [this](QMenu& tools) {
        if (m_configure != nullptr) {
            m_configure->BuildConfigureMenu(tools);
        }
    });
    UsePage(Jvp2Page::Calibrate, m_calibrate, [this](QMenu& tools) {
        if (m_calibrate != nullptr) {
            m_calibrate->BuildToolsMenu(tools);
        }
    });
    UsePage(Jvp2Page::Diagnostics, m_diagnostics, [this](QMenu& tools) {
        if (m_diagnostics != nullptr) {
            m_diagnostics->BuildToolsMenu(tools);
        }
    });
    UsePage(Jvp2Page::Check, m_check, [this](QMenu& tools) {
        if (m_check != nullptr) {
            m_check->BuildCheckMenu(tools);
        }
    });
    // The pages keep the address of m_runner, which stays valid as long as this object, since
    // Jvp2Pages cannot be copied.
    m_calibrate->Commands().SetRunner(&m_runner);
    m_diagnostics->Host().SetRunner(&m_runner);
}

// Also called from m_runner's initialiser, while the object is still being constructed; that works
// because the lambdas only capture `this` and touch nothing until a run starts.
Jvp2ProcedureLinks Jvp2ProgramPages::ProcedureLinks() {
    Jvp2ProcedureLinks links;
    // Asks for the hooks at each call, so a page destroyed in the meantime comes back as null and
    // not as a stale pointer.
    links.pages = [this] { return Hooks(); };
    links.refreshTimer = [this](bool running) {
        if (m_monitor != nullptr) {
            running ? m_monitor->Model().StartRefreshTimer()
                    : m_monitor->Model().StopRefreshTimer();
        }
    };
    // The same reads as before a saved device data file, then the automatic report.
    links.readReportData = ReadReportData;
    links.createAutoReport = [](QWidget* parent) { return CreateJvp2AutoReport(parent); };
    return links;
}

// Runs in the constructor's initialiser list before m_diagnostics is set, so nothing here may use
// that page directly. Sheet() is null until CreateJvp2Sheet has set it; until then detaching the
// trend does nothing.
Jvp2DiagnosticsLinks Jvp2ProgramPages::DiagnosticsLinks() {
    Jvp2DiagnosticsLinks links;
    links.pollTimer = [this](bool running) {
        if (m_monitor != nullptr) {
            running ? m_monitor->Model().StartRefreshTimer()
                    : m_monitor->Model().StopRefreshTimer();
        }
    };
    links.displayState = [this] {
        return m_monitor != nullptr ? m_monitor->DisplayState() : kNoCommState;
    };
    links.detachTrend = [this] {
        if (Sheet() != nullptr) {
            Sheet()->DetachTrend();
        }
    };
    links.showHelp = [] { CKvHelp::Instance()->ShowHelp(kDiagnosticsHelp); };
    return links;
}

// Each call makes a new object that the caller owns, separate from the model behind the visible
// tab.
std::unique_ptr<EditPageHooks> Jvp2ProgramPages::WindowlessPage(Jvp2Page page) {
    switch (page) {
        case Jvp2Page::Configure:
            return std::make_unique<Jvp2ConfigureModel>(nullptr);
        case Jvp2Page::Calibrate:
            return MakeWindowlessCalibratePage();
        default:
            return nullptr;
    }
}

// Unlike the base class this never returns nullopt: a result of 0 becomes false, on which
// CreateJvp2Sheet gives up.
std::optional<bool> Jvp2ProgramPages::LoadStartDataFile() {
    // The offline start loads the "-o" file or one the user chooses.
    return LoadDeviceDataFile(ProgramDataFileHooks(*this, nullptr), true) != 0;
}

std::vector<kv::ui::PropertyPage*> Jvp2ProgramPages::RemainingPages() {
    // The Status page's rows follow the connected firmware.
    if (!m_statusBuilt) {
        // The flag keeps a second call from building another Status page. The slot is filled
        // before the base class collects its list, so the list holds the new page and not the
        // placeholder.
        m_statusBuilt = true;
        kv::appkit::LampGridPage* status = CreateJvp2StatusPage(
            [this] { return m_monitor != nullptr ? m_monitor->DisplayState() : kNoCommState; });
        UsePage(Jvp2Page::Status, status, [status](QMenu& menu) { status->BuildToolsMenu(menu); });
    }
    return Jvp2Pages::RemainingPages();
}

// A snapshot of the pages as they are now. Jvp2SheetRoutines keeps the copy it gets, so these
// pages must be built before CreateJvp2Sheet runs.
Jvp2PageSet Jvp2ProgramPages::Hooks() {
    Jvp2PageSet set;
    set.monitor = m_monitor;
    if (m_configure != nullptr) {
        set.configure = &m_configure->Model();
    }
    set.calibrate = m_calibrate != nullptr ? &m_calibrate->Model() : nullptr;
    set.check = m_check != nullptr ? &m_check->Model() : nullptr;
    set.diagnostics = m_diagnostics.data();
    return set;
}

// The two titles are copied now; the other values are read each time their function is called.
Jvp2SheetContext ProgramSheetContext() {
    Jvp2SheetContext c;
    c.title = Jvp2().appTitleText;
    c.appTitle = Jvp2().appTitleText;
    c.mode = [] { return static_cast<int>(Bound<std::uint8_t>("Mode")); };
    c.setMode = [](int mode) { SetBound("Mode", static_cast<std::uint8_t>(mode)); };
    c.optionConfig = [] { return Bound<std::uint8_t>("OptionConfig"); };
    c.tag = BoundTag;
    c.isOffline = [] { return IsOffline(); };
    c.goOffline = [] {
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        // The server goes first: if the call fails and throws, the program's own flag stays unset.
        // Without a server only the flag changes.
        if (server) {
            KvThrowIfFailed(server->SetOfflineMode(1), "SetOfflineMode");
        }
        Jvp2().frameworkGlobals.Offline = 1;
    };
    c.showHelp = [](int topic) { CKvHelp::Instance()->ShowHelp(topic); };
    c.about = [] { kv::devframework::ShowAboutBox(); };
    c.trendSetup = [](Jvp2Pages& pages) {
        return Jvp2TrendSetup([&pages](float percent) {
            if (MonitorHooks* monitor = pages.Hooks().monitor) {
                monitor->SetManualSetpoint(percent);
            }
        });
    };
    return c;
}

// `pages` is declared before `sheet`, so the sheet is destroyed first, while the pages object it
// refers to still exists.
void RunJvp2Sheet() {
    ResetJvp2Monitor();
    Jvp2ProgramPages pages;
    const std::unique_ptr<kv::appkit::MainSheet> sheet =
        CreateJvp2Sheet(pages, ProgramSheetContext());
    if (sheet == nullptr) {
        Jvp2().startAborted = true;
        return;
    }
    kv::appkit::RunMainSheet(*sheet);
}

}  // namespace kv::jvp2
