/*
 * Adapts the shared maintenance page to this positioner by handing the base its dialogs, form and
 * task runner, and by overriding the steps that need extra checks. Commands from the menus enter
 * through OnCommand; RunPositionerCommand handles Apply, Auto Tune and the open stop itself and
 * leaves the others to the base. The tuning model is filled from the device by LoadTuningValues
 * before the base initialises the page. ValidateTuning then guards both ways on: leaving the page
 * and applying the values.
 */
#include "calibrate/CQ2Cal.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <string>

#include "calibrate/CalibrateMenu.h"
#include "calibrate/JvpTaskRunner.h"
#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/DialogBase.h"
#include "dialogs/JvpDialogHelp.h"
#include "helpers/NumericEntry.h"
#include "helpers/WaitCursor.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "maintenance/MaintenanceModel.h"
#include "maintenance/MaintenanceTuning.h"
#include "positioner/AdvancedTuningModel.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp4000 {

namespace {

void CalibrateMessage(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, kJvpTitle, MB_OK);
}

// Rounds to one decimal, so 12.34 is shown as "12.3".
std::string OpenStopText() {
    return kv::hartcmds::StringPrintf("%0.1f", kv::pallas::DeviceNumber("adj_OpenStopAdj"));
}

// The constructor calls this before the base class exists, so `page` may only be stored here; it
// is first used when the dialog is run. Dialogs other than the advanced one stay as
// NoTuningDialogs supplies them.
kv::pallas::TuningDialogs CalibrateTuningDialogs(QWidget* page) {
    kv::pallas::TuningDialogs dialogs = kv::pallas::NoTuningDialogs();
    dialogs.advanced = [page](const kv::appkit::TuningValues& values, bool editable) {
        kv::pallas::DeviceObjectTuningVariables variables;
        return kv::appkit::RunAdvancedTuning(variables, values, editable, page->window(),
                                             JvpAdvTuningOptions());
    };
    return dialogs;
}

kv::pallas::MaintenanceForm CalibrateForm() {
    kv::pallas::MaintenanceForm form;
    form.positioner = true;
    form.caption = "Calibrate";
    form.procedures.settingsSection = "JVp4000";
    // The program has no application-wide HART lock.
    form.procedures.lockFullStroke = false;
    return form;
}

}  // namespace

CQ2Cal::CQ2Cal(QWidget* parent)
    : MaintenancePage(CalibrateTuningDialogs(this), CalibrateForm(), parent) {
    setObjectName(QStringLiteral("calibratePage"));
}

// The runner is captured as a plain pointer. Its owner must keep it alive as long as the page can
// start a task, or call this with null first.
void CQ2Cal::SetRunner(JvpTaskRunner* runner) {
    if (runner == nullptr) {
        SetTaskRunner({});
        return;
    }
    SetTaskRunner([this, runner](int task, const std::string& caption, const std::string& done,
                                 const std::string& failed, double supplyPressure,
                                 const std::optional<kv::pallas::TuningSnapshot>& deviceTuning) {
        if (task == kv::pallas::kAutoTuneTask) {
            // The tuning's runner comes up over the main sheet, which the questions may have
            // left behind another window.
            window()->raise();
            window()->activateWindow();
        }
        // The request is filled by position. Caption, done and failed are all strings, so swapping
        // them would still compile and show the wrong text.
        return runner->RunSetupTask({task, caption, done, failed, supplyPressure, deviceTuning});
    });
}

// The model is reloaded even without a window; only the display is skipped then, and a later call
// with a window shows the values.
void CQ2Cal::LoadTuningValues() {
    ReadInfoFields();
    Tuning().Reload(Procedures().ReadTuningValues());
    if (HasWindow()) {
        ShowOpenStop(OpenStopText());
        ShowTuning();
    }
}

// Two stages, each with its own message: first whether the entries can be read as numbers, then
// whether the gains are accepted. The second needs the values of the first, so the order is fixed.
bool CQ2Cal::ValidateTuning() {
    if (!Editable()) {
        return true;
    }
    const std::optional<kv::appkit::TuningValues> edits = ReadTuningEdits();
    if (!edits) {
        CalibrateMessage(kv::devframework::kIntegerEntryMessage);
        return false;
    }
    if (const auto failure = kv::appkit::ValidateGains(*edits)) {
        CalibrateMessage(std::string(kv::rc::ProgramText(failure->symbol)));
        return false;
    }
    return true;
}

// The state is gathered afresh on each call, so a menu reflects level, mode and trend as they are
// when it is built.
std::vector<kv::pallas::PageMenuItem> CQ2Cal::MenuItems(bool tools) const {
    return CalibrateMenuItems(tools, {ControlsEnabled(), kv::appkit::Shell().launch.userLevel,
                                      kv::pallas::DeviceByte("Device Mode"),
                                      kv::appkit::DetachedTrend() != nullptr});
}

// The entries call back into this page, so they must not be triggered after it is destroyed.
void CQ2Cal::BuildToolsMenu(QMenu& tools) {
    kv::pallas::FillPageMenu(tools, MenuItems(true), [this](int id) { OnCommand(id); });
}

void CQ2Cal::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    kv::pallas::FillPageMenu(menu, MenuItems(false), [this](int id) { OnCommand(id); });
    menu.exec(event->globalPos());
}

void CQ2Cal::OnInitDialog() {
    // An abandoned start skips the base's initialisation as well, not just the loading.
    if (kv::appkit::Shell().startAbandoned) {
        return;
    }
    LoadTuningValues();
    MaintenancePage::OnInitDialog();
}

bool CQ2Cal::OnKillActive() {
    // The page stays in front after a refused entry, its refresh running on.
    return ValidateTuning() && MaintenancePage::OnKillActive();
}

void CQ2Cal::RunPositionerCommand(int id) {
    switch (id) {
        case kIdApply:
            OnApplyButton();
            break;
        case kCmdAutoTune:
            OnRunAutoTune();
            break;
        case kCmdOpenStopAdjustment:
        // Both ids, the menu command and the button, end in the same handler.
        case kIdSetOpenStop:
            OnOpenStopAdjustment();
            break;
        default:
            MaintenancePage::RunPositionerCommand(id);
            break;
    }
}

void CQ2Cal::OnApplyButton() {
    if (!ValidateTuning()) {
        return;
    }
    // Created after the checks, so their message boxes do not appear under the wait cursor, and
    // held until OnApplyTuning returns.
    const WaitCursor wait;
    OnApplyTuning();
}

void CQ2Cal::OnRunAutoTune() {
    // Entries that are no numbers leave nothing to remember the damping and beta from.
    if (HasWindow() && !ReadTuningEdits()) {
        return;
    }
    // The qualified call is needed: the virtual one would come back to this method and recurse
    // without end.
    MaintenancePage::RunPositionerCommand(kCmdAutoTune);
}

void CQ2Cal::OnOpenStopAdjustment() {
    // An empty result leaves the shown value as it is.
    if (const auto shown = OnSetOpenStopAdj()) {
        ShowOpenStop(*shown);
    }
}

}  // namespace kv::jvp4000
