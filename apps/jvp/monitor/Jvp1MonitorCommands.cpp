/*
 * Carries out the Monitor's menu commands by sending HART commands through the model and judging
 * the outcome by the bound device values. Except for a bumpless transfer, a mode change sends its
 * request, reads the mode until the target shows, and only then updates the displayed mode and the
 * trend; if the target never shows, a message appears and the display keeps its mode. Offline, the
 * handlers write the expected values themselves. Pages and sheet routines may be null, so they are
 * tested before use.
 */
#include "monitor/Jvp1MonitorCommands.h"

#include <string>
#include <utility>

#include "dialogs/Jvp1ModeChoices.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1HartCommands.h"
#include "monitor/Jvp1MonitorDisplay.h"
#include "monitor/Jvp1MonitorModel.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "startup/Jvp1Globals.h"
#include "ui/WaitCursor.h"

namespace kv::jvp {

namespace {

// "ConfigFlags1" bit 6: the device moves to its input signal slowly (bumpless transfer).
constexpr std::uint8_t kBumplessBit = 0x40;
constexpr float kFullOpenPercent = 100.0F;
constexpr float kFullClosedPercent = 0.0F;

int ModeOf() {
    return BoundValue<std::uint8_t>("Mode");
}

// Used offline only, where the handler puts the target into "Mode" itself for WaitForMode to find.
void SetMode(int mode) {
    SetBoundValue<std::uint8_t>("Mode", static_cast<std::uint8_t>(mode));
}

// Returns the id of the button pressed, so callers compare it with IDOK; `symbol` is the key of a
// program text, not the text itself.
int Ask(const char* symbol, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol)),
                                                  kProgramTitle, type);
}

void Tell(const char* symbol) {
    (void)Ask(symbol, MB_OK);
}

void Send(int command, CmdCtrlBlock& block) {
    Jvp1MonitorModel::Send(command, block);
}

// Up to kModeReads reads of the mode until the device reports `target`.
bool WaitForMode(int target, CmdCtrlBlock& block) {
    // Stops at the first match: a device that reports the target on its third read costs three
    // reads, one that never does costs kModeReads.
    for (int i = 0; i < kModeReads; ++i) {
        Send(cmd::kReadMode, block);
        if (ModeOf() == target) {
            return true;
        }
    }
    return false;
}

void UpdateTrend(const Jvp1PageSet& pages) {
    if (pages.trend != nullptr) {
        pages.trend->UpdateTagAndMode();
    }
}

}  // namespace

void ShowNotAvailableYet(const char* what) {
    (void)kv::platform::GetNotifier().MessageBox(std::string(what) + " is " + kNotAvailableYet,
                                                 kProgramTitle, MB_OK | MB_ICONINFORMATION);
}

// Model and view are held by reference, so both must outlive this object.
Jvp1MonitorCommands::Jvp1MonitorCommands(Jvp1MonitorModel& model, Jvp1MonitorView& view,
                                         Jvp1MonitorServices services)
    : m_model(model), m_view(view), m_services(std::move(services)) {}

// Replaces the whole set: a function left empty in `services` becomes unavailable even if it was
// filled before.
void Jvp1MonitorCommands::SetServices(Jvp1MonitorServices services) {
    m_services = std::move(services);
}

void Jvp1MonitorCommands::OnSetNormalMode() {
    if (m_model.DisplayedMode() == kModeOperating) {
        return;
    }
    CmdCtrlBlock block(1, 1);
    Send(cmd::kSetNormalMode, block);
    // The mode is written before the bumpless test, but offline too that flag decides whether the
    // display goes straight to Operating.
    if (IsOffline()) {
        SetMode(kModeOperating);
    }
    if ((BoundValue<std::uint8_t>("ConfigFlags1") & kBumplessBit) != 0) {
        // The device takes its time; the poll watches the transfer until it reports mode 3.
        m_model.ShowMode(kDisplayedProcedure);
        // The scale must not accept a new setpoint while the transfer is under way.
        m_view.SetScaleDrag(false);
        Tell("sQ1MON7");
        return;
    }
    if (!WaitForMode(kModeOperating, block)) {
        Tell("sCL5_36");
        return;
    }
    m_model.ShowMode(kModeOperating);
    UpdateTrend(m_view.Pages());
}

// The page of the mode shown gives up its mode (a write or a drop of its changes); false when
// it refuses or the user declines.
bool Jvp1MonitorCommands::LeaveShownMode() {
    // Routines and pages are taken once here; with no routines, no page can refuse and the mode
    // counts as left.
    Jvp1SheetRoutines* routines = m_view.Routines();
    const Jvp1PageSet pages = m_view.Pages();
    switch (m_model.DisplayedMode()) {
        case kModeConfigure:
            if (routines != nullptr && routines->LeaveConfigureMode() == 0) {
                return false;
            }
            if (pages.controller != nullptr) {
                pages.controller->RefreshValues();
            }
            m_view.SetCaption(SheetCaptionWithTag());
            // The controller may have been switched in Configure mode.
            if (routines != nullptr && Jvp1().derived.g_ControllerOn != 0) {
                // Pages are added or removed by g_ControllerOn as it stands after the page has
                // given up its mode, so a switch made there takes effect now.
                routines->AddControllerPages();
            } else if (routines != nullptr) {
                routines->RemoveControllerPages();
            }
            return true;
        case kModeCalibrate:
            if (routines != nullptr && routines->LeaveCalibrateMode() == 0) {
                return false;
            }
            if (pages.controller != nullptr) {
                pages.controller->RefreshValues();
            }
            if (pages.trend != nullptr) {
                pages.trend->RescaleControllerAxis(Jvp1().derived.g_ControllerOn != 0);
            }
            return true;
        case kModeDiagnostic:
            if (routines != nullptr && routines->LeaveDiagnosticMode() == 0) {
                return false;
            }
            m_model.RestartPollTimer();
            return true;
        // Operating, a running procedure, a failure and a missing answer have no page to leave.
        default:
            return true;
    }
}

int Jvp1MonitorCommands::OnSetManualMode() {
    // Order matters below: the user's consent, then the shown page's, then the stop of a
    // procedure, then the mode request. A refusal at either of the first two returns 0 before the
    // manual request goes out.
    const int shown = m_model.DisplayedMode();
    if (shown == kModeManual) {
        return 1;
    }
    // Only leaving Operating asks, since that takes the valve off its input signal.
    if (shown == kModeOperating && Ask("sNOR1", MB_OKCANCEL) != IDOK) {
        return 0;
    }
    const kv::ui::HostWaitCursor<Jvp1MonitorView> cursor(m_view);
    if (!LeaveShownMode()) {
        return 0;
    }
    CmdCtrlBlock block(1, 1);
    // A procedure still shown as running is stopped first, using the same block.
    if (m_model.DisplayedMode() == kDisplayedProcedure) {
        Send(cmd::kStopProcess, block);
    }
    Send(cmd::kSetManualMode, block);
    if (IsOffline()) {
        SetMode(kModeManual);
    }
    if (!WaitForMode(kModeManual, block)) {
        Tell("sCL5_40");
        return 0;
    }
    m_model.ShowMode(kModeManual);
    UpdateTrend(m_view.Pages());
    // Dragging needs the access level as well as Manual mode, the same rule DescribeMode applies.
    m_view.SetScaleDrag(Jvp1().launch.userLevel >= kDragAccessLevel);
    // Comes last because the position command is meant for a device that has already reported
    // Manual.
    HoldValve();
    return 1;
}

// The valve holds where it stands: the manual setpoint becomes the position read now.
void Jvp1MonitorCommands::HoldValve() {
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReadVariables, block);
    // The fresh reading is copied before the command goes out: with "Pos" at 42.5, "ManualPos"
    // becomes 42.5 and the valve is told to stay there.
    SetBoundValue("ManualPos", BoundValue<float>("Pos"));
    Send(cmd::kSetPosition, block);
}

// Shared path of the three setup modes; `failText` is the program text shown when the device does
// not reach `target`.
void Jvp1MonitorCommands::SetSetupMode(int target, int command, const char* failText) {
    if (m_model.DisplayedMode() == target) {
        return;
    }
    CmdCtrlBlock block(1, 1);
    Send(command, block);
    if (IsOffline()) {
        SetMode(target);
    }
    if (!WaitForMode(target, block)) {
        Tell(failText);
        return;
    }
    // The new mode is displayed before the sheet routine runs, so the Enter routines find the
    // model already in `target`.
    m_model.ShowMode(target);
    UpdateTrend(m_view.Pages());
    Jvp1SheetRoutines* routines = m_view.Routines();
    if (routines == nullptr) {
        return;
    }
    switch (target) {
        case kModeConfigure:
            routines->EnterConfigureMode();
            break;
        case kModeCalibrate:
            routines->EnterCalibrateMode();
            break;
        // Stands for Diagnostic, the one other target passed in.
        default:
            routines->EnterDiagnosticMode();
            break;
    }
}

void Jvp1MonitorCommands::OnSetConfigureMode() {
    SetSetupMode(kModeConfigure, cmd::kSetConfigureMode, "sCL5_39");
}

void Jvp1MonitorCommands::OnSetCalibrateMode() {
    SetSetupMode(kModeCalibrate, cmd::kSetCalibrateMode, "sCL5_39");
}

void Jvp1MonitorCommands::OnSetDiagnosticMode() {
    SetSetupMode(kModeDiagnostic, cmd::kSetDiagnosticMode, "sCL5_37");
}

void Jvp1MonitorCommands::ValveTo(int command, float percent) {
    CmdCtrlBlock block(1, 1);
    Send(command, block);
    // Online, "Pos" is left to later reads of the device; offline, position and manual setpoint
    // both jump to the end value.
    if (IsOffline()) {
        SetBoundValue("Pos", percent);
        SetBoundValue("ManualPos", percent);
    }
}

void Jvp1MonitorCommands::OnFullOpen() {
    ValveTo(cmd::kFullOpen, kFullOpenPercent);
}

void Jvp1MonitorCommands::OnFullClosed() {
    ValveTo(cmd::kFullClosed, kFullClosedPercent);
}

// The mode the device reports after a reset or a stopped transfer: Manual holds the valve.
void Jvp1MonitorCommands::ShowModeFromDevice() {
    // Any other mode leaves the display as it was. The valve is not commanded here; OnReset does
    // that itself.
    const int mode = ModeOf();
    if (mode == kModeManual) {
        m_model.ShowMode(kModeManual);
    } else if (mode == kModeOperating) {
        m_model.ShowMode(kModeOperating);
    }
}

void Jvp1MonitorCommands::OnReset() {
    const kv::ui::HostWaitCursor<Jvp1MonitorView> cursor(m_view);
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReset, block);
    // The mode is read back because the reset may leave the device in a different one.
    Send(cmd::kReadMode, block);
    ShowModeFromDevice();
    if (ModeOf() == kModeManual) {
        HoldValve();
    } else if (ModeOf() == kModeFailure) {
        // ShowModeFromDevice passes over a failure, so it is displayed here.
        m_model.ShowMode(kModeFailure);
    }
}

void Jvp1MonitorCommands::OnCancelTransfer() {
    CmdCtrlBlock block(1, 1);
    Send(cmd::kStopProcess, block);
    Send(cmd::kReadMode, block);
    ShowModeFromDevice();
}

void Jvp1MonitorCommands::OnScaleSetpoint(float percent) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; -20
    // and 180 themselves are accepted.
    if (!(percent >= kLowestSetpoint && percent <= kHighestSetpoint)) {
        Tell("sQ1MON8");
        return;
    }
    // Set before the command is sent, as HoldValve does.
    SetBoundValue("ManualPos", percent);
    CmdCtrlBlock block(1, 1);
    Send(cmd::kSetPosition, block);
    if (IsOffline()) {
        SetBoundValue("Pos", percent);
    }
}

void Jvp1MonitorCommands::OnSaveJVPData() {
    if (!m_services.saveDeviceDataFile) {
        ShowNotAvailableYet("Saving the JVP data");
        return;
    }
    if (Ask("sAP1", MB_OKCANCEL) == IDOK) {
        m_services.saveDeviceDataFile();
    }
}

void Jvp1MonitorCommands::OnRestoreJVPData() {
    // Both functions are needed before anything is asked, so that a file is not loaded without a
    // way to write it.
    if (!m_services.loadDeviceDataFile || !m_services.writeDeviceDataToDevice) {
        ShowNotAvailableYet("Restoring the JVP data");
        return;
    }
    // The second question appears only after OK to the first.
    if (Ask("sHC303", MB_OKCANCEL) != IDOK || Ask("sAP3", MB_OKCANCEL) != IDOK) {
        return;
    }
    // Without a file read, nothing is written to the device and the pages keep their values.
    if (!m_services.loadDeviceDataFile()) {
        return;
    }
    m_services.writeDeviceDataToDevice();
    const Jvp1PageSet pages = m_view.Pages();
    if (pages.controller != nullptr) {
        pages.controller->RefreshValues();
    }
    // The controller's configuration page joins the list only if "CtrlEnable" is nonzero after the
    // restore; otherwise a null takes its place and is skipped.
    for (EditPageHooks* page :
         {pages.calibrate, pages.configure,
          BoundValue<std::uint8_t>("CtrlEnable") != 0 ? pages.controllerConfig : nullptr}) {
        if (page != nullptr) {
            page->LoadDeviceValues();
        }
    }
    // The restored tuning is shown; entries not applied before the restore are dropped, so that
    // an Apply Settings does not put them over it.
    if (pages.controllerSettings != nullptr) {
        pages.controllerSettings->LoadDeviceValues();
    }
}

void Jvp1MonitorCommands::OnSetupWizard() {
    // A second call while the wizard is open does nothing.
    if (m_wizardRunning) {
        return;
    }
    if (!m_services.setupWizard || !m_services.setupProgress) {
        ShowNotAvailableYet("The Setup Wizard");
        return;
    }
    m_wizardRunning = true;
    // Clears the running flag and resumes mode following on every way out, including a cancelled
    // wizard.
    struct Guard {
        Jvp1MonitorCommands& commands;
        ~Guard() {
            commands.m_wizardRunning = false;
            commands.m_model.SuspendModeFollow(false);
        }
    } guard{*this};
    m_model.SuspendModeFollow(true);
    if (!m_services.setupWizard()) {
        return;
    }
    m_services.setupProgress();
    // Resumed before the pages refresh and the polls below, ahead of the guard, which repeats the
    // call harmlessly at the end.
    m_model.SuspendModeFollow(false);
    if (Jvp1SheetRoutines* routines = m_view.Routines()) {
        routines->RefreshPages();
    }
    // The page set follows the mode in which the runner left the device.
    int polls = 1;
    // Polls at most three times: when each returns 0, `polls` goes 1, 2, 3 and the third failure
    // ends the loop.
    while (m_model.PollMode() == 0 && polls < kWizardModePolls) {
        ++polls;
    }
}

}  // namespace kv::jvp
