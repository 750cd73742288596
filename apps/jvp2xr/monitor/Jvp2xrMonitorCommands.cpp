/*
 * Turns the Monitor page's menu and slider actions into device commands: a value goes into a bound
 * variable by name, then a numbered command is sent and its status checked. Mode changes write the
 * wanted mode and, unless a bumpless transfer follows, read the mode back until it matches before
 * the display is changed. "Mode", "SubMode" and the Monitor() state are shared with the model, so
 * whatever is left in them here is what its timer works with next. Offline, the code sets the
 * expected mode or position itself. Save, restore, backup and the wizard run through action
 * objects that must be installed first; without one the command only shows a note.
 */
#include "monitor/Jvp2xrMonitorCommands.h"

#include <cmath>
#include <functional>

#include "datafile/DataFileSteps.h"
#include "datafile/RestoreSequence.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrHartCommands.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "sheet/Jvp2xrSheet.h"

namespace kv::jvp2xr {

namespace {

// Status of a command block that got its reply; the checks here treat every other status as a
// failure.
constexpr std::int32_t kAnswered = 1;
// Upper limit of reads in one wait for a mode; an unanswered read uses up a try as well.
constexpr int kModeReads = 20;
// "Type" of 155: the setpoint's kind.
constexpr std::uint8_t kSetpointValue = 1;
constexpr std::uint8_t kSetpointClosed = 2;
constexpr std::uint8_t kSetpointOpen = 3;
constexpr std::uint8_t kSetpointFail = 4;
constexpr float kFullOpen = 100.0F;
// Percent range SetManualSetpoint accepts; both limits themselves are allowed.
constexpr float kSliderLow = -5.0F;
constexpr float kSliderHigh = 160.0F;
constexpr std::uint8_t kBumplessTransferBit = 0x40;  // "ConfigFlags1"
constexpr std::uint32_t kManualSettle = 3000;
constexpr std::uint32_t kFailPositionPause = 500;
constexpr std::uint32_t kCancelTransferPause = 1000;
constexpr std::uint8_t kHart5Revision = 5;
constexpr std::uint8_t kBurstCommand9 = 9;
constexpr std::uint8_t kBurstCommand33 = 33;
constexpr std::uint8_t kHart5PollingLimit = 15;
constexpr int kCloseRequest = 101;
// The factor 8 is a shift by three bits, which the model takes back offline with its own shift by
// 3; the multiplexer factor 64 is a shift by six.
constexpr int kNvmRevisionFactor = 8;
constexpr int kNvmRevisionFactorMux = 64;
// After the wizard's run the mode check may find the server busy; it is asked this often.
constexpr int kWizardModeChecks = 3;
constexpr int kMuxTypeWideShiftA = 3;
constexpr int kMuxTypeWideShiftB = 5;
// A memory read's reply starts with the two address bytes.
constexpr int kMemoryDataOffset = 2;

// Returns the id of the button pressed, so callers compare with IDOK or IDYES, whichever fits the
// buttons they asked for.
int AskUser(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

void TellUser(const std::string& text, unsigned type = MB_OK) {
    (void)AskUser(text, type);
}

std::string CommandText(const char* name) {
    return std::string(kv::rc::ProgramText(name));
}

// Gives the mode last stored in the bound byte and sends nothing. A caller that needs the device's
// present mode has to send kReadMode first.
std::uint8_t DeviceMode() {
    return BoundByte("Mode");
}

// Belongs after each mode read: the shift drops the lower "SubMode" bits, and a result other than
// 0 makes the mode display show marginal power.
void ReadMarginalPower() {
    Monitor().marginalPower = BoundByte("SubMode") >> kMarginalPowerShift;
}

// Like SendWaited, but the caller decides whether a server failure may show its box. The silent
// mode changes and the reset after a backup pass false.
int SendWith(int command, bool errorBox) {
    CmdCtrlBlock block(1, errorBox ? 1 : 0);
    Jvp2xrMonitorModel::Send(command, block);
    return block.m_Status;
}

}  // namespace

// Keeps references only, so the model and the view must outlive this object. The three action
// pointers stay null until their setters are called.
Jvp2xrMonitorCommands::Jvp2xrMonitorCommands(Jvp2xrMonitorModel& model, Jvp2xrMonitorView& view)
    : m_model(model), m_view(view) {}

// The send status is ignored, so the post-processing also runs after an unanswered read.
void Jvp2xrMonitorCommands::ReadSetpoints() {
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kReadSetpoints);
    PostProcessCommandData(cmd::kReadSetpoints);
}

// True means only that the write was answered. The device may still be in its old mode, which is
// why callers go on to WaitForDeviceMode.
bool Jvp2xrMonitorCommands::WriteMode(int mode, int previous, bool errorBox) {
    SetBound<std::uint8_t>("WriteMode", static_cast<std::uint8_t>(mode));
    if (SendWith(cmd::kWriteMode, errorBox) != kAnswered) {
        SetBound<std::uint8_t>("Mode", static_cast<std::uint8_t>(previous));
        return false;
    }
    return true;
}

// Stops at the first read that shows the mode and gives up with false after 20. The status of each
// read is ignored; only the value in "Mode" decides.
bool WaitForDeviceMode(int mode, bool errorBox) {
    for (int i = 0; i < kModeReads; ++i) {
        (void)SendWith(cmd::kReadMode, errorBox);
        // Offline this makes the comparison below succeed in the first pass.
        if (IsOffline()) {
            SetBound<std::uint8_t>("Mode", static_cast<std::uint8_t>(mode));
        }
        ReadMarginalPower();
        if (DeviceMode() == mode) {
            return true;
        }
    }
    return false;
}

// Steps 1 to 4 of the normal-mode change: the setpoint held where the valve is, then 135.
void Jvp2xrMonitorCommands::NormalSteps(bool& reached, bool withTransfer) {
    // Cleared first, so that the early return after a failed mode write reports failure without
    // further code.
    reached = false;
    // Taken before anything is sent, because WriteMode needs it to put "Mode" back when the write
    // fails.
    const int previous = DeviceMode();
    // The setpoint has to be written before the mode, so that the change starts from the present
    // position. With "Pos" at 42.5 the device gets setpoint 42.5 and type 1, and the slider value
    // follows. The status of this write is ignored; the mode write goes ahead in either case.
    const float position = Bound<float>("Pos");
    SetBound("Setpoint", position);
    SetBound<std::uint8_t>("Type", kSetpointValue);
    Monitor().setpointPercent = position;
    (void)SendWith(cmd::kWriteSetpoint, withTransfer);
    // Here `withTransfer` only decides whether server failures show a box. The transfer itself is
    // handled in OnNormalMode.
    if (!WriteMode(kDisplayNormal, previous, withTransfer)) {
        return;
    }
    if (IsOffline()) {
        SetBound<std::uint8_t>("Mode", kDisplayNormal);
    }
    reached = true;
}

// Goes by the mode byte and not by the displayed code, so during a transfer, where the display
// differs, the byte alone decides whether anything is sent.
void Jvp2xrMonitorCommands::OnNormalMode() {
    if (DeviceMode() == kDisplayNormal) {
        return;
    }
    bool written = false;
    NormalSteps(written, true);
    if (!written) {
        return;
    }
    // With bumpless transfer configured (0x42 has the bit, 0x02 has not) the device is not waited
    // for: the transfer display goes up and the command ends. The model's timer later moves the
    // display on to normal mode.
    if ((BoundByte("ConfigFlags1") & kBumplessTransferBit) != 0) {
        m_model.ShowDeviceMode(kDisplayTransfer);
        TellUser(CommandText("sQ2MON7"));
        return;
    }
    // The display is changed only after the mode has been read back, so a device that stays where
    // it was keeps its old display.
    if (!WaitForDeviceMode(kDisplayNormal, true)) {
        TellUser(CommandText("sCL5_36"));
        return;
    }
    m_model.ShowDeviceMode(kDisplayNormal);
    if (const Jvp2xrPageSet pages = m_view.Pages(); pages.trend != nullptr) {
        pages.trend->ApplyPressureUnits();
    }
    ReadSetpoints();
}

// Leaves the display and the pages alone and does not look at the bumpless transfer bit: it waits
// for the mode in either case. Server failures show no box.
int Jvp2xrMonitorCommands::SetNormalMode() {
    if (DeviceMode() == kDisplayNormal) {
        return 1;
    }
    bool written = false;
    NormalSteps(written, false);
    // The wait is skipped when the write failed, so a dead line does not cost 20 more reads.
    return written && WaitForDeviceMode(kDisplayNormal, false) ? 1 : 0;
}

// Chooses its path by the displayed code, because a transfer or a fault is visible there and not
// in the plain mode byte. Returning 0 means that the user declined or the device did not get to
// manual mode.
int Jvp2xrMonitorCommands::OnManualMode() {
    bool fromSetup = false;
    switch (m_model.DisplayMode()) {
        case kDisplaySetup:
            // A 0 from SaveChanges stops the command before anything is sent, so the device stays
            // in setup mode.
            if (m_view.SaveChanges() == 0) {
                return 0;
            }
            fromSetup = true;
            break;
        case kDisplayManual:
            return 1;
        case kDisplayNormal:
            if (AskUser(CommandText("sNOR1"), MB_OKCANCEL) != IDOK) {
                return 0;
            }
            break;
        // A transfer is ended with an abort instead of a mode write. The 1 says that the cancel
        // was carried out, not that manual mode was reached.
        case kDisplayTransfer:
            OnCancelTransfer();
            return 1;
        default:
            break;
    }
    m_view.SetWaitCursor(true);
    // Takes the wait cursor off on every way out, including a server failure thrown by one of the
    // sends.
    struct Cursor {
        Jvp2xrMonitorView& view;
        ~Cursor() { view.SetWaitCursor(false); }
    } cursor{m_view};
    if (!WriteMode(kDisplayManual, DeviceMode())) {
        // The pages were already prepared for leaving setup by SaveChanges, so they are updated
        // again for the mode that remains.
        if (fromSetup) {
            m_view.UpdatePagesForMode();
        }
        return 0;
    }
    if (WaitForDeviceMode(kDisplayManual, true)) {
        m_model.ShowDeviceMode(kDisplayManual);
        if (const Jvp2xrPageSet pages = m_view.Pages(); pages.trend != nullptr) {
            pages.trend->ApplyPressureUnits();
        }
        // The pause has to come before the setpoint read, so that the values fetched are those the
        // device has after settling in manual mode.
        kv::platform::Sleep(kManualSettle);
        ReadSetpoints();
        return 1;
    }
    if (fromSetup) {
        m_view.UpdatePagesForMode();
    }
    // The cursor is normal while the message waits for the user, then set again so that the
    // guard's reset has its counterpart.
    m_view.SetWaitCursor(false);
    TellUser(CommandText("sCL5_40"));
    m_view.SetWaitCursor(true);
    return 0;
}

void Jvp2xrMonitorCommands::OnSetupMode() {
    if (m_model.DisplayMode() == kDisplaySetup) {
        return;
    }
    // Only leaving normal mode asks first; from the other modes the change starts at once.
    if (DeviceMode() == kDisplayNormal && AskUser(CommandText("sNOR1"), MB_OKCANCEL) != IDOK) {
        return;
    }
    if (SetSetupMode() == 0) {
        // Tells a write that was answered but never took effect from one that failed. SetSetupMode
        // leaves the manual code in "WriteMode" after a failed write, so this message appears only
        // when the setup code is still there and the mode did not follow.
        if (DeviceMode() != kDisplaySetup && BoundByte("WriteMode") == kDisplaySetup &&
            m_model.DisplayMode() != kDisplaySetup) {
            TellUser(CommandText("sCL5_39"));
        }
        return;
    }
    if (const Jvp2xrPageSet pages = m_view.Pages(); pages.trend != nullptr) {
        pages.trend->ApplyPressureUnits();
    }
    // The pages are updated before the mode is shown, in the same order as in the model's mode
    // check; the editing rules that ShowDeviceMode applies thus come last.
    m_view.UpdatePagesForMode();
    m_model.ShowDeviceMode(kDisplaySetup);
    ReadSetpoints();
}

// Does not use WriteMode, because a failed write here must also change "WriteMode" as a sign for
// OnSetupMode. The display is left to the caller.
int Jvp2xrMonitorCommands::SetSetupMode() {
    if (m_model.DisplayMode() == kDisplaySetup) {
        return 1;
    }
    const int previous = DeviceMode();
    SetBound<std::uint8_t>("WriteMode", kDisplaySetup);
    const int status = SendWith(cmd::kWriteMode, true);
    // Comes before the status check on purpose: if the send did not count as answered, the
    // previous mode is put back over it below.
    if (IsOffline()) {
        SetBound<std::uint8_t>("Mode", kDisplaySetup);
    }
    if (status != kAnswered) {
        SetBound<std::uint8_t>("Mode", static_cast<std::uint8_t>(previous));
        // Not the mode read-back: no further message.
        SetBound<std::uint8_t>("WriteMode", kDisplayManual);
        return 0;
    }
    return WaitForDeviceMode(kDisplaySetup, false) ? 1 : 0;
}

// Does not assume where the device ends up: it aborts, reads the mode again and shows what was
// found.
void Jvp2xrMonitorCommands::OnCancelTransfer() {
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kAbort);
    // The mode is read only after this pause; read at once, it could still be the one from before
    // the abort took effect.
    kv::platform::Sleep(kCancelTransferPause);
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kReadMode);
    ReadMarginalPower();
    switch (DeviceMode()) {
        case kDisplayManual:
            m_model.ShowDeviceMode(kDisplayManual);
            ReadSetpoints();
            break;
        case kDisplayNormal:
            m_model.ShowDeviceMode(kDisplayNormal);
            break;
        case kDisplaySetup:
            // In setup mode the sub-mode bits can call for another display than plain setup, so
            // the code goes through the same check as in the model.
            m_model.ShowDeviceMode(CheckedDisplayCode(kDisplaySetup, BoundByte("SubMode")));
            break;
        default:
            break;
    }
}

// Common path of the three strokes. Type and setpoint must be in their bound variables before the
// send; the closing read brings the setpoints up to date.
void Jvp2xrMonitorCommands::Stroke(int type, float setpoint, bool pause, bool offlineMoves) {
    SetBound<std::uint8_t>("Type", static_cast<std::uint8_t>(type));
    SetBound("Setpoint", setpoint);
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kWriteSetpoint);
    if (pause) {
        kv::platform::Sleep(kFailPositionPause);
    }
    // No valve answers offline, so position and slider value jump to the target. The fail position
    // passes false and leaves both as they are: its setpoint of 0 accompanies the type and is not
    // a known position.
    if (offlineMoves && IsOffline()) {
        SetBound("Pos", setpoint);
        Monitor().setpointPercent = setpoint;
    }
    ReadSetpoints();
}

void Jvp2xrMonitorCommands::OnFullOpen() {
    Stroke(kSetpointOpen, kFullOpen, false, true);
}

void Jvp2xrMonitorCommands::OnFullClosed() {
    Stroke(kSetpointClosed, 0.0F, false, true);
}

void Jvp2xrMonitorCommands::OnSetToFailPosition() {
    Stroke(kSetpointFail, 0.0F, true, false);
}

void Jvp2xrMonitorCommands::OnReset() {
    m_view.SetWaitCursor(true);
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kReset);
    m_view.SetWaitCursor(false);
}

// NaN is tested by itself because every comparison with it is false, so it would pass both range
// tests. -5 and 160 are accepted, 160.5 gets the message.
void Jvp2xrMonitorCommands::SetManualSetpoint(double percent) {
    if (std::isnan(percent) || percent < kSliderLow || percent > kSliderHigh) {
        TellUser(CommandText("sQ2MON8"));
        return;
    }
    // A busy or silent device drops the request without a message. The check comes before the
    // bound values are touched, so "Setpoint" and the slider value keep what they had.
    if (Jvp2xrMonitorModel::SendWaited(cmd::kReadBusy) != kAnswered ||
        BoundByte("BusyFlag") != 0) {
        return;
    }
    const auto value = static_cast<float>(percent);
    SetBound<std::uint8_t>("Type", kSetpointValue);
    SetBound("Setpoint", value);
    Monitor().setpointPercent = value;
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kWriteSetpoint);
    if (IsOffline()) {
        SetBound("Pos", value);
    }
}

void Jvp2xrMonitorCommands::OnChangeHARTRev() {
    // A command revision above 5 counts as HART 6. Only that direction needs the checks below,
    // because burst command and polling address may hold values that HART 5 does not take.
    const bool hart6 = BoundByte("CmdRev") > kHart5Revision;
    if (hart6) {
        const std::uint8_t burst = BoundByte("BurstCmd");
        if (burst == kBurstCommand9 || burst == kBurstCommand33) {
            TellUser(kHartRevBurstText);
            return;
        }
        // Address 15 passes and 16 is refused, in line with the "less than 16" of the message.
        if (BoundByte("PollingAddress") > kHart5PollingLimit) {
            TellUser(kHartRevAddressText);
            return;
        }
    }
    // With "CmdRev" 6 the warning reads from 6 to 5 and "HARTRevision" becomes 1; with 5 it reads
    // from 5 to 6 and the byte becomes 0.
    const int present = hart6 ? 6 : 5;
    const int next = hart6 ? 5 : 6;
    if (AskUser(kv::hartcmds::StringPrintf(kHartRevWarning, present, next),
            MB_OKCANCEL | MB_ICONWARNING) != IDOK ||
        AskUser(kHartRevQuestion, MB_YESNO | MB_ICONWARNING) != IDYES) {
        return;
    }
    SetBound<std::uint8_t>("HARTRevision", hart6 ? 1 : 0);
    // A refused or unanswered change (its block has shown why) leaves the program running.
    if (IsCommandSupported(cmd::kChangeHartRevision) != 0 &&
        Jvp2xrMonitorModel::SendWaited(cmd::kChangeHartRevision) != kAnswered) {
        return;
    }
    // The running program still holds what it read under the old device type, so it is closed
    // instead of going on.
    TellUser(kHartRevClosing, MB_OK | MB_ICONWARNING);
    kv::platform::GetNotifier().RequestClose(kCloseRequest, m_view.WindowToken());
}

kv::dialogs::MemoryBytes Jvp2xrMonitorCommands::ReadDeviceMemory(
    std::optional<std::uint32_t> address) {
    // Without an address the one already in "Address" is used again. A typed one is cut to its low
    // 16 bits.
    if (address) {
        SetBound("Address", static_cast<std::uint16_t>(*address));
    }
    // The block shows its own failure; the bytes are shown as the buffer holds them.
    (void)Jvp2xrMonitorModel::SendWaited(cmd::kReadMemory);
    const std::uint8_t* data = BoundBytes("Data24");
    return {data[kMemoryDataOffset], data[kMemoryDataOffset + 1], data[kMemoryDataOffset + 2],
            data[kMemoryDataOffset + 3]};
}

void Jvp2xrMonitorCommands::ShowNotAvailable(const std::string& what) {
    TellUser(what + " is " + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
}

// Changes still open on the setup pages are offered for saving first, so that they can be part of
// the file. This is done only in setup mode with no sub-mode bit set.
void Jvp2xrMonitorCommands::OnSaveJVPData() {
    if (m_data == nullptr) {
        ShowNotAvailable("Save JVP Data");
        return;
    }
    if (DeviceMode() == kDisplaySetup && BoundByte("SubMode") == 0 &&
        m_view.SaveChangesForDataFile() == 0) {
        return;
    }
    if (AskUser(CommandText("sAP1"), MB_OKCANCEL) != IDOK) {
        return;
    }
    if (m_data->SaveDeviceDataFile() == 1) {
        TellUser(CommandText("sAP1a"));
    }
}

// Both questions and the file come before the first write, so backing out or a file that does not
// load leaves the device as it was.
void Jvp2xrMonitorCommands::OnRestoreJVPData() {
    if (m_data == nullptr) {
        ShowNotAvailable("Restore JVP Data");
        return;
    }
    if (AskUser(kRestoreQuestion1, MB_YESNO) != IDYES || AskUser(CommandText("sAP4"), MB_OKCANCEL) != IDOK) {
        return;
    }
    if (m_data->LoadDeviceDataFile() == 0) {
        return;
    }
    // Captured by reference in the refresh step, so it has to live until RunRestoreSequence
    // returns.
    const std::function<void(bool on)> waitCursor = [this](bool on) { m_view.SetWaitCursor(on); };
    kv::appkit::RestoreSequence sequence;
    sequence.write = [this] { m_data->RestoreDeviceData(); };
    sequence.readAfter = [this] { m_data->ReadReportData(); };
    sequence.waitCursor = waitCursor;
    // The reloads read the device too: the wait cursor stays on for them.
    sequence.refresh = [this, &waitCursor] {
        const kv::appkit::HookedWaitCursor wait(waitCursor);
        m_view.RefreshPages();
        const Jvp2xrPageSet pages = m_view.Pages();
        if (pages.calibrate != nullptr) {
            pages.calibrate->LoadTuningValues();
        }
        if (pages.configure != nullptr) {
            pages.configure->LoadDeviceValues();
        }
        // Comes last so that unit label and identity are drawn from the values after the restore.
        m_model.OnSetActive();
    };
    kv::appkit::RunRestoreSequence(sequence);
}

// The hardware revision is changed only while the backup runs, and the layout marker is read with
// the changed value in place.
void Jvp2xrMonitorCommands::OnBackupNvm() {
    if (m_nvm == nullptr) {
        ShowNotAvailable("Backup NVM");
        return;
    }
    Jvp2xrGlobals& g = Jvp2xr();
    const std::uint8_t saved = g.boundValues.HWRev;
    const int muxType = g.frameworkGlobals.MuxType;
    const bool wide = g.frameworkGlobals.ConnectionState == kv::devframework::ApplicationGlobals::
                                                               kMultiplexerConnection &&
                      (muxType == kMuxTypeWideShiftA || muxType == kMuxTypeWideShiftB);
    // Revision 2 becomes 16, or 128 over a multiplexer of type 3 or 5. The product is stored in
    // one byte, so it has to stay below 256.
    g.boundValues.HWRev =
        static_cast<std::uint8_t>(saved * (wide ? kNvmRevisionFactorMux : kNvmRevisionFactor));
    // Puts the revision back on every way out: after the backup, after a No to the question and
    // when a server call throws.
    struct Restore {
        std::uint8_t& revision;
        std::uint8_t value;
        ~Restore() { revision = value; }
    } restore{g.boundValues.HWRev, saved};
    // The question comes before the backup, so a user who cannot accept the reset can stop with
    // nothing done.
    const bool resetAfter = m_nvm->CheckNvmLayoutMarker();
    if (resetAfter && AskUser(kBackupResetQuestion, MB_YESNO) != IDYES) {
        return;
    }
    // Only a backup that ended with OK is followed by the reset, and only if the marker asked for
    // it.
    if (m_nvm->RunNvmBackup() == IDOK && resetAfter) {
        (void)SendWith(cmd::kReset, false);
    }
}

void Jvp2xrMonitorCommands::OnSetupWizard() {
    if (m_wizard == nullptr) {
        ShowNotAvailable("The Setup Wizard");
        return;
    }
    if (Monitor().wizardActive) {
        return;
    }
    {
        // While the wizard and its run change the device, the mode check leaves the pages
        // alone; however they end (also by a failed server call) it follows the device again.
        struct Active {
            // Sets two flags: the shared one turns away a second start of the wizard, the model's
            // own one holds back its page changes.
            Jvp2xrMonitorModel& model;
            explicit Active(Jvp2xrMonitorModel& m) : model(m) {
                Monitor().wizardActive = true;
                model.SetWizardRunning(true);
            }
            ~Active() {
                model.SetWizardRunning(false);
                Monitor().wizardActive = false;
            }
            Active(const Active&) = delete;
            Active& operator=(const Active&) = delete;
        } active(m_model);
        // When the wizard ends without Apply, the guard clears both flags and the pages are not
        // reloaded, since nothing was run.
        if (!m_wizard->AskSetupWizard(kv::devframework::FormatUnitsCode(BoundByte("PresUnits")))) {
            return;
        }
        m_wizard->RunSetupWizard();
    }
    // Stands after the block because the guard must have cleared the model's flag: with it set,
    // the mode check returns before it updates the pages.
    m_view.RefreshPages();
    int checks = 0;
    // CheckDeviceMode gives 0 only for a busy server, so the loop ends at the first check that got
    // through and at the latest after three.
    while (checks < kWizardModeChecks && m_model.CheckDeviceMode() == 0) {
        ++checks;
    }
}

}  // namespace kv::jvp2xr
