/*
 * Keeps the set of GLMX pages and drives them through the device's modes. GlmxPages maps a page to
 * its widget and to its operations, and GlmxSheet works on lists of pages through those
 * operations, skipping a page that has none. Entering a mode reads and unlocks its pages. Leaving
 * it asks about changes, writes them, locks the pages and returns to the Monitor. ChangeMode sends
 * the device itself from mode to mode, and the mode is always taken from the bound "Mode" variable
 * rather than from a copy in the sheet.
 */
#include "sheet/GlmxSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "dialogs/GlmxChangeMode.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "report/GlmxReport.h"
#include "settings/AboutBox.h"
#include "settings/CKvHelp.h"
#include "startup/GlmxGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/WaitCursor.h"

namespace kv::glmx {

namespace {

// One row for each page: its tab title, its object name and its help context.
struct GlmxPageInfo {
    GlmxPage page;
    const char* title;
    const char* objectName;
    int helpContext;
};

// GlmxHelpContext indexes this table by the enum value, so the rows must stand in the order of
// GlmxPage. A row out of place would give a page another page's help.
constexpr GlmxPageInfo kGlmxPageInfo[kGlmxPageCount] = {
    {GlmxPage::Monitor, "Monitor", "monitorPage", 76},
    {GlmxPage::Trend, "Trend", "trendPage", kTrendPageHelp},
    {GlmxPage::Configuration, "Configuration", "configurationPage", 17},
    {GlmxPage::Calibration, "Calibration", "calibrationPage", 8},
    {GlmxPage::CalibrationParameters, "Calibration Parameters", "calibrationParametersPage", 9},
    {GlmxPage::CalibrationTools, "Calibration Tools", "calibrationToolsPage", 7},
    {GlmxPage::Diagnostics, "Transmitter Diagnostics", "diagnosticsPage", 43},
    {GlmxPage::ConfigurationDataBase, "Configuration Data Base", "configurationDataBasePage", 16},
    {GlmxPage::Controller, "Controller", "controllerPage", kControllerHelp},
    {GlmxPage::ControllerParameters, "Controller Parameters", "controllerParametersPage",
     kControllerParametersHelp},
};

constexpr std::size_t Index(GlmxPage page) {
    return static_cast<std::size_t>(page);
}

// The text comes as a string_view, which need not end in a null character, so its length is passed
// along.
QString GlmxText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A tab whose page is not built yet: it says so.
kv::ui::PropertyPage* GlmxPlaceholderPage(const GlmxPageInfo& info) {
    return kv::appkit::PlaceholderPage(QString::fromUtf8(info.title),
                                       QString::fromUtf8(info.objectName));
}

int DeviceMode() {
    // The mode is the first byte of the bound variable, read anew at each call, so two calls can
    // differ when a mode command ran between them.
    return *BoundBytes("Mode");
}

}  // namespace

int GlmxHelpContext(GlmxPage page) {
    return kGlmxPageInfo[Index(page)].helpContext;
}

void ShowGlmxNotAvailable(const char* what) {
    kv::platform::GetNotifier().MessageBox(std::string(what) + " is " + kNotAvailableYet,
                                           kProgramTitle, MB_OK | MB_ICONINFORMATION);
}

// Gives each page in the table a placeholder, so a page can be added to the sheet before its real
// version is placed.
GlmxPages::GlmxPages() {
    for (const GlmxPageInfo& info : kGlmxPageInfo) {
        m_pages[Index(info.page)] = GlmxPlaceholderPage(info);
    }
}

GlmxPages::~GlmxPages() {
    for (const QPointer<kv::ui::PropertyPage>& page : m_pages) {
        // A page with a parent belongs to that parent under Qt's ownership and must not be deleted
        // here. The QPointer turns null when the parent has already destroyed the page.
        if (page != nullptr && page->parent() == nullptr) {
            delete page.data();
        }
    }
}

// Puts a built page in the slot and deletes the old one if no parent owns it. This does not swap a
// tab already in the sheet, so pages must be placed before the sheet adds them; Trend is added in
// the sheet's constructor.
void GlmxPages::Place(GlmxPage page, kv::ui::PropertyPage* built) {
    QPointer<kv::ui::PropertyPage>& slot = m_pages[Index(page)];
    if (slot != nullptr && slot->parent() == nullptr) {
        delete slot.data();
    }
    slot = built;
}

kv::ui::PropertyPage* GlmxPages::Page(GlmxPage page) const {
    return m_pages[Index(page)];
}

std::optional<GlmxPage> GlmxPages::Which(const kv::ui::PropertyPage* page) const {
    for (const GlmxPageInfo& info : kGlmxPageInfo) {
        // The null test matters because a slot whose page was destroyed reads as null too, and a
        // null argument would otherwise match it.
        if (page != nullptr && m_pages[Index(info.page)] == page) {
            return info.page;
        }
    }
    return std::nullopt;
}

// Leaves out Trend, which the sheet's constructor adds, and the two controller pages, which come
// and go with AddControllerPages and RemoveControllerPages.
std::vector<kv::ui::PropertyPage*> GlmxPages::RemainingPages() {
    return {Page(GlmxPage::Configuration),         Page(GlmxPage::Calibration),
            Page(GlmxPage::CalibrationParameters), Page(GlmxPage::CalibrationTools),
            Page(GlmxPage::Diagnostics),           Page(GlmxPage::ConfigurationDataBase)};
}

// Null means the page has no operations at present, and callers have to skip it.
GlmxPageOps* GlmxPages::Ops(GlmxPage page) {
    const GlmxPageSet set = Hooks();
    switch (page) {
        case GlmxPage::Monitor:
            return set.monitor;
        case GlmxPage::Trend:
            // The trend hooks are not a GlmxPageOps, so code that must reach the trend page as
            // well, such as UpdateTagData, handles it through Hooks().
            return nullptr;
        case GlmxPage::Configuration:
            return set.configuration;
        case GlmxPage::Calibration:
            return set.calibration;
        case GlmxPage::CalibrationParameters:
            return set.calibrationParameters;
        case GlmxPage::CalibrationTools:
            return set.calibrationTools;
        case GlmxPage::Diagnostics:
            return set.diagnostics;
        case GlmxPage::ConfigurationDataBase:
            return set.configurationDataBase;
        case GlmxPage::Controller:
            return set.controller;
        case GlmxPage::ControllerParameters:
            return set.controllerParameters;
    }
    return nullptr;
}

// Three sources in order: the trend page's own hooks, the active page's operations, and otherwise
// the sheet's commands. An active page that is null or not in the set also ends at the last one.
void GlmxPages::BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) {
    const std::optional<GlmxPage> page = Which(active);
    GlmxTrendHooks* trend = Hooks().trend;
    if (page == GlmxPage::Trend && trend != nullptr) {
        trend->BuildToolsMenu(tools);
        return;
    }
    if (GlmxPageOps* ops = page ? Ops(*page) : nullptr) {
        ops->BuildToolsMenu(tools);
        return;
    }
    // A page not built yet: the sheet's own commands.
    const std::pair<const char*, std::function<void()>*> commands[] = {
        {"Report", &report}, {"Report Setup", &reportSetup}, {"Detach Trend", &detachTrend}};
    for (const auto& [text, command] : commands) {
        // The action keeps a pointer to the member, not a copy of the function, so a command
        // assigned after the menu was built still runs. The GlmxPages object must therefore
        // outlive the menu.
        tools.addAction(QString::fromUtf8(text), &tools, kv::ui::Guarded(text, [command] {
                            if (*command) {
                                (*command)();
                            }
                        }));
    }
}

// An active detached trend window wins over whatever page the sheet shows. A page outside the set
// gets the general topic.
int GlmxPages::HelpTopic(kv::ui::PropertyPage* active) {
    GlmxTrendHooks* trend = Hooks().trend;
    if (trend != nullptr && trend->DetachedWindowActive()) {
        return kDetachedTrendHelp;
    }
    const std::optional<GlmxPage> page = Which(active);
    return page ? GlmxHelpContext(*page) : kOtherPageHelp;
}

GlmxSheet::GlmxSheet(const QString& caption, GlmxPages& pages,
                     std::function<void(int context)> showHelp)
    : MainSheet(caption, pages,
                [this, showHelp = std::move(showHelp)]() mutable {
                    // This lambda runs while the base is being built, before m_glmxPages is set.
                    // It may only capture the sheet in the callbacks, and those must not be called
                    // until construction is over.
                    kv::appkit::SheetOptions o;
                    o.productTitle = kProgramTitle;
                    o.otherHelpTopic = kOtherPageHelp;
                    o.sharedTrendPage = false;
                    o.trendHelpTopic = kDetachedTrendHelp;
                    o.firmwareInfoItem = false;
                    o.isOffline = [] { return IsOffline(); };
                    // A help function passed by the caller replaces the standard help, which
                    // serves only when none was given.
                    o.showHelp = showHelp ? std::move(showHelp) : [](int context) {
                        CKvHelp::Instance()->ShowHelp(context);
                    };
                    o.about = [] { kv::devframework::ShowAboutBox(); };
                    o.changeMode = [this] { OnChangeMode(); };
                    o.confirmExit = [this] { return ConfirmClose(); };
                    o.detachTrend = [this] { OnDetachTrend(); };
                    return o;
                }()),
      m_glmxPages(pages) {
    AddPage(pages.Page(GlmxPage::Trend));
    // The page menus reach the sheet's commands through these members, and until they are set a
    // menu entry does nothing.
    pages.report = [this] { OnReport(); };
    pages.reportSetup = [this] { OnReportSetup(); };
    pages.detachTrend = [this] { OnDetachTrend(); };
    BuildModeRow();
    GlmxGlobals& g = Glmx();
    g.mainSheet = this;
    // Offline there is no device to report a mode, so a loaded file is followed by Manual as the
    // bound mode. A file not chosen or not loaded marks the start as aborted and leaves the mode
    // as it was. Without a loader neither happens.
    if (IsOffline()) {
        GlmxDataFileLoader* loader = pages.Hooks().dataFileLoader;
        if (loader != nullptr && !loader->LoadDeviceDataFile()) {
            g.startAborted = true;
        } else if (loader != nullptr) {
            *BoundBytes("Mode") = kManualMode;
        }
    }
}

GlmxSheet::~GlmxSheet() {
    // Clears the global pointer only if it still names this sheet, so the end of an older sheet
    // does not wipe out a newer one.
    if (Glmx().mainSheet == this) {
        Glmx().mainSheet = nullptr;
    }
}

void GlmxSheet::BuildModeRow() {
    // Change Mode, the mode's label, its text, its lamp: the shell's lamp moves behind the text.
    kv::ui::IndicatorLamp* lamp = Lamp();
    // The lamp has to leave the row before the text's index is taken, or that index could be one
    // too high.
    ButtonRow()->removeWidget(lamp);
    lamp->SetCaption(QString());
    lamp->setObjectName(QStringLiteral("modeLamp"));
    m_modeLabel = new QLabel(GlmxText("sBASE2"), this);
    m_modeLabel->setObjectName(QStringLiteral("modeLabel"));
    const int textIndex = ButtonRow()->indexOf(StatusText());
    ButtonRow()->insertWidget(textIndex, m_modeLabel);
    // Inserting the label moved the text one place on. With the text first at 1, the label is now
    // at 1, the text at 2, and the lamp goes to 3.
    ButtonRow()->insertWidget(textIndex + 2, lamp);
    StatusText()->setObjectName(QStringLiteral("modeText"));
}

void GlmxSheet::OnInitDialog() {
    MainSheet::OnInitDialog();
    m_initialised = true;
}

void GlmxSheet::AddPages() {
    AddRemainingPages();
}

// Shows the two controller pages. Calling it again while they are shown does nothing, so
// LeaveConfigurationMode can call it each time without looking first.
void GlmxSheet::AddControllerPages() {
    if (m_controllerShown) {
        return;
    }
    m_controllerShown = true;
    const kv::ui::WaitCursor wait;
    const GlmxPageSet hooks = m_glmxPages.Hooks();
    // The parameters are read and loaded before the tabs appear, so the page comes up with the
    // device's values.
    if (hooks.controllerParameters != nullptr) {
        hooks.controllerParameters->ReadDeviceValues();
        hooks.controllerParameters->LoadDeviceValues();
    }
    AddPage(m_glmxPages.Page(GlmxPage::Controller));
    AddPage(m_glmxPages.Page(GlmxPage::ControllerParameters));
    // OnShown comes only after both pages are in the sheet.
    for (GlmxControllerHooks* page : {hooks.controller, hooks.controllerParameters}) {
        if (page != nullptr) {
            page->OnShown();
        }
    }
}

// The counterpart of AddControllerPages, and likewise without effect when the pages are not shown.
// The pages themselves stay in the page set, so they can be added again later.
void GlmxSheet::RemoveControllerPages() {
    if (!m_controllerShown) {
        return;
    }
    m_controllerShown = false;
    RemovePage(m_glmxPages.Page(GlmxPage::Controller));
    RemovePage(m_glmxPages.Page(GlmxPage::ControllerParameters));
    const GlmxPageSet hooks = m_glmxPages.Hooks();
    for (GlmxControllerHooks* page : {hooks.controller, hooks.controllerParameters}) {
        if (page != nullptr) {
            page->ClearInitialised();
        }
    }
}

// Does not look at m_controllerShown: the pages are refreshed even while they are out of the
// sheet.
void GlmxSheet::RefreshControllerPages() {
    const GlmxPageSet hooks = m_glmxPages.Hooks();
    for (GlmxControllerHooks* page : {hooks.controller, hooks.controllerParameters}) {
        if (page != nullptr) {
            page->RefreshValues();
        }
    }
}

// Brings the tag and identity data up to date on all pages, the trend first since Ops has no entry
// for it.
void GlmxSheet::UpdateTagData() {
    if (GlmxTrendHooks* trend = m_glmxPages.Hooks().trend) {
        trend->ReadInfoFields();
    }
    for (const GlmxPage page :
         {GlmxPage::Monitor, GlmxPage::Controller, GlmxPage::ControllerParameters,
          GlmxPage::Configuration, GlmxPage::ConfigurationDataBase, GlmxPage::Calibration,
          GlmxPage::CalibrationParameters, GlmxPage::CalibrationTools, GlmxPage::Diagnostics}) {
        if (GlmxPageOps* ops = m_glmxPages.Ops(page)) {
            ops->ReadInfoFields();
        }
    }
}

bool GlmxSheet::IsActive(GlmxPage page) const {
    return GetActivePage() == m_glmxPages.Page(page);
}

// Leaves the user on the current page if it is one of `keep`, and otherwise moves to `target`.
void GlmxSheet::ActivateUnlessActive(std::initializer_list<GlmxPage> keep, GlmxPage target) {
    for (const GlmxPage page : keep) {
        if (IsActive(page)) {
            return;
        }
    }
    SetActivePage(m_glmxPages.Page(target));
}

void GlmxSheet::EnablePages(std::initializer_list<GlmxPage> pages, bool enable) {
    for (const GlmxPage page : pages) {
        if (GlmxPageOps* ops = m_glmxPages.Ops(page)) {
            ops->EnableControls(enable);
        }
    }
}

void GlmxSheet::ReadPages(std::initializer_list<GlmxPage> pages) {
    // All reads come before the loads: a page may show values another page's read brings.
    for (const GlmxPage page : pages) {
        if (GlmxPageOps* ops = m_glmxPages.Ops(page)) {
            ops->ReadDeviceValues();
        }
    }
    LoadPages(pages);
}

// Refills the fields from the bound variables without reading the device, which drops entries that
// were not stored.
void GlmxSheet::LoadPages(std::initializer_list<GlmxPage> pages) {
    for (const GlmxPage page : pages) {
        if (GlmxPageOps* ops = m_glmxPages.Ops(page)) {
            ops->LoadDeviceValues();
        }
    }
}

// Returns 1 when the mode may be left and 0 when it must stay. `asked` are the pages whose changes
// raise the question and which No loads again; `written` are those Yes checks, stores and writes.
// Calibration uses this difference: its tools page is asked but not written.
int GlmxSheet::SaveOrDiscard(std::initializer_list<GlmxPage> asked,
                             std::initializer_list<GlmxPage> written) {
    bool modified = false;
    for (const GlmxPage page : asked) {
        const GlmxPageOps* ops = m_glmxPages.Ops(page);
        modified = modified || (ops != nullptr && ops->IsModified());
    }
    if (!modified) {
        return 1;
    }
    const int answer =
        kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText("sCL5_42")),
                                               kProgramTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) {
        return 0;
    }
    if (answer == IDNO) {
        // Nothing has been stored at this point, so the bound variables still hold the values from
        // before the edits and loading them undoes the entries.
        LoadPages(asked);
        return 1;
    }
    // Every page checks its entries before any stores them, and all store before any writes:
    // a page's write may send values another page of the set edits.
    for (const GlmxPage page : written) {
        GlmxPageOps* ops = m_glmxPages.Ops(page);
        if (ops != nullptr && !ops->ValidateEntries()) {
            // The first page that fails its check stops the whole save, with nothing stored or
            // written on the other pages either.
            return 0;
        }
    }
    for (const GlmxPage page : written) {
        if (GlmxPageOps* ops = m_glmxPages.Ops(page)) {
            ops->StoreVariables();
        }
    }
    // Every page writes, also after another's write was refused: each puts back what the device
    // did not take, so no stored value is left unwritten and unasked for.
    bool allTaken = true;
    for (const GlmxPage page : written) {
        if (GlmxPageOps* ops = m_glmxPages.Ops(page)) {
            // The write must stand left of `&&`. With the operands swapped, a first write that
            // returned false would keep the second page from being written at all. As it stands,
            // false then true writes both and still ends in false.
            allTaken = ops->WriteToDevice() && allTaken;
        }
    }
    return allTaken ? 1 : 0;
}

void GlmxSheet::EnterConfigurationMode() {
    const kv::ui::WaitCursor wait;
    const std::initializer_list<GlmxPage> kPages = {GlmxPage::Configuration,
                                                    GlmxPage::ConfigurationDataBase};
    // Read before the pages are unlocked, so that editing starts from the device's present values
    // and the load cannot overwrite a fresh entry.
    ReadPages(kPages);
    EnablePages(kPages, true);
    ActivateUnlessActive(kPages, GlmxPage::Configuration);
}

int GlmxSheet::LeaveConfigurationMode() {
    const kv::ui::WaitCursor wait;
    const std::initializer_list<GlmxPage> kPages = {GlmxPage::Configuration,
                                                    GlmxPage::ConfigurationDataBase};
    // On 0 the pages stay unlocked and in front, so the user can correct the entries and try
    // again.
    if (SaveOrDiscard(kPages, kPages) == 0) {
        return 0;
    }
    EnablePages(kPages, false);
    // Looked at only after the save, so the tabs follow the flag as it stands once the page writes
    // are done.
    if (Glmx().controllerEnabled) {
        AddControllerPages();
    } else {
        RemoveControllerPages();
    }
    SetActivePage(m_glmxPages.Page(GlmxPage::Monitor));
    return 1;
}

void GlmxSheet::EnterCalibrationMode() {
    const kv::ui::WaitCursor wait;
    // Only these two pages are read. The tools page is put back to its starting state instead,
    // before its controls are enabled.
    ReadPages({GlmxPage::Calibration, GlmxPage::CalibrationParameters});
    if (GlmxCalToolsHooks* tools = m_glmxPages.Hooks().calibrationTools) {
        tools->ResetTools();
    }
    const std::initializer_list<GlmxPage> kPages = {
        GlmxPage::Calibration, GlmxPage::CalibrationParameters, GlmxPage::CalibrationTools};
    EnablePages(kPages, true);
    ActivateUnlessActive(kPages, GlmxPage::Calibration);
}

int GlmxSheet::LeaveCalibrationMode() {
    const kv::ui::WaitCursor wait;
    const std::initializer_list<GlmxPage> kPages = {
        GlmxPage::Calibration, GlmxPage::CalibrationParameters, GlmxPage::CalibrationTools};
    if (SaveOrDiscard(kPages, {GlmxPage::Calibration, GlmxPage::CalibrationParameters}) == 0) {
        return 0;
    }
    // Comes after the save question, so Cancel or a failed check leaves a fixed current or a trim
    // under way as it is.
    if (GlmxCalToolsHooks* tools = m_glmxPages.Hooks().calibrationTools) {
        tools->EndFixedCurrentAndTrim();
    }
    EnablePages(kPages, false);
    SetActivePage(m_glmxPages.Page(GlmxPage::Monitor));
    return 1;
}

void GlmxSheet::EnterDiagnosticMode() {
    const kv::ui::WaitCursor wait;
    // Unlike the other modes, nothing is read from here: the page is brought to the front and then
    // unlocked.
    SetActivePage(m_glmxPages.Page(GlmxPage::Diagnostics));
    EnablePages({GlmxPage::Diagnostics}, true);
}

// Has no entries to save, so it asks nothing and always lets the mode go.
int GlmxSheet::LeaveDiagnosticMode() {
    const kv::ui::WaitCursor wait;
    EnablePages({GlmxPage::Diagnostics}, false);
    SetActivePage(m_glmxPages.Page(GlmxPage::Monitor));
    return 1;
}

// Ends the mode without a question and without writing: unsaved entries are overwritten. With
// `readDevice` the values come fresh from the device, otherwise from the bound variables. Unlike
// LeaveConfigurationMode, it does not touch the controller tabs.
void GlmxSheet::DropConfigurationMode(bool readDevice) {
    const kv::ui::WaitCursor wait;
    const std::initializer_list<GlmxPage> kPages = {GlmxPage::Configuration,
                                                    GlmxPage::ConfigurationDataBase};
    if (readDevice) {
        ReadPages(kPages);
    } else {
        LoadPages(kPages);
    }
    EnablePages(kPages, false);
    SetActivePage(m_glmxPages.Page(GlmxPage::Monitor));
}

// Like DropConfigurationMode, but it also ends a fixed current and a trim before the pages are
// locked.
void GlmxSheet::DropCalibrationMode(bool readDevice) {
    const kv::ui::WaitCursor wait;
    const std::initializer_list<GlmxPage> kPages = {
        GlmxPage::Calibration, GlmxPage::CalibrationParameters, GlmxPage::CalibrationTools};
    if (readDevice) {
        ReadPages({GlmxPage::Calibration, GlmxPage::CalibrationParameters});
    } else {
        LoadPages(kPages);
    }
    if (GlmxCalToolsHooks* tools = m_glmxPages.Hooks().calibrationTools) {
        tools->EndFixedCurrentAndTrim();
    }
    EnablePages(kPages, false);
    SetActivePage(m_glmxPages.Page(GlmxPage::Monitor));
}

void GlmxSheet::TellController(int mode) {
    if (GlmxControllerHooks* controller = m_glmxPages.Hooks().controller) {
        controller->ModeChanged(mode);
    }
}

void GlmxSheet::OnChangeMode() {
    GlmxMonitorHooks* monitor = m_glmxPages.Hooks().monitor;
    // Without the Monitor's mode commands a chosen mode could not be carried out.
    if (monitor == nullptr) {
        ShowGlmxNotAvailable("Changing the mode");
        return;
    }
    // The dialog offers the choices of the mode the transmitter reports now.
    monitor->WatchMode();
    const int level = Glmx().launch.userLevel;
    // A chooser set in the page set takes the place of the dialog. Either one gives the mode, and
    // a negative number means no mode was chosen.
    const int chosen = m_glmxPages.chooseMode ? m_glmxPages.chooseMode(DeviceMode(), level)
                                              : ChooseGlmxMode(DeviceMode(), level, this);
    if (chosen >= 0) {
        ChangeMode(chosen);
    }
}

// Takes the device to `target` in at most two steps. From Configure to Calibrate it sends
// SetManualMode and then SetCalibrateMode; from Manual the first step falls away. Asking for the
// mode the device already has does nothing.
void GlmxSheet::ChangeMode(int target) {
    GlmxMonitorHooks* monitor = m_glmxPages.Hooks().monitor;
    if (monitor == nullptr || DeviceMode() == target) {
        return;
    }
    const kv::ui::WaitCursor wait;
    // Every other change passes through Manual mode.
    if (DeviceMode() != kManualMode && !monitor->SetManualMode()) {
        return;
    }
    bool done = true;
    switch (target) {
        case kManualMode:
            // The step above has already brought the device to Manual, so no further command is
            // needed.
            break;
        case kOperatingMode:
            done = monitor->SetNormalMode();
            break;
        case kConfigureMode:
            done = monitor->SetConfigureMode();
            break;
        case kCalibrateMode:
            done = monitor->SetCalibrateMode();
            break;
        case kDiagnosticMode:
            done = monitor->SetDiagnosticMode();
            break;
        default:
            return;
    }
    // Only the mode the device reports counts: a change that said it was done while the device
    // kept another mode changes no page.
    if (!done || DeviceMode() != target) {
        return;
    }
    TellController(target);
    if (target == kManualMode || target == kOperatingMode) {
        // Manual and operating mode have no page of their own to show, so the Monitor or
        // Controller page stays in front and any other page gives way to the Monitor.
        ActivateUnlessActive({GlmxPage::Monitor, GlmxPage::Controller}, GlmxPage::Monitor);
    }
}

// Manual mode has its own question, operating mode closes without one, and the remaining modes
// share the second text. Anything but OK keeps the sheet open.
bool GlmxSheet::ConfirmClose() {
    const int mode = DeviceMode();
    const char* question = nullptr;
    if (mode == kManualMode) {
        question = "sCMON1c";
    } else if (mode != kOperatingMode) {
        question = "sCMON1d";
    }
    if (question != nullptr &&
        kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(question)),
                                               kProgramTitle, MB_OKCANCEL) != IDOK) {
        return false;
    }
    if (GlmxTrendHooks* trend = m_glmxPages.Hooks().trend;
        trend != nullptr && trend->IsDetached()) {
        // Done only once the close is agreed, so a user who cancels keeps the detached window.
        trend->DestroyDetached();
    }
    return true;
}

void GlmxSheet::OnReport() {
    RunGlmxReport(this);
}

void GlmxSheet::OnReportSetup() {
    RunGlmxReportSetup(this);
}

void GlmxSheet::OnDetachTrend() {
    GlmxTrendHooks* trend = m_glmxPages.Hooks().trend;
    if (trend == nullptr) {
        ShowGlmxNotAvailable("The detached trend");
        return;
    }
    // A trend that already has its own window is left alone, so the command can be repeated.
    if (!trend->IsDetached()) {
        trend->Detach();
    }
}

}  // namespace kv::glmx
