/*
 * Drives the Monitor page from connection to live display, with the bound variables as the shared
 * store: commands go out through the HART server, and the display code then reads the variables by
 * name. OnInitDialog must finish before the poll timer starts. After that each tick does at most
 * one job, either a waiting mode read or one step of the no-wait live reads, whose result is
 * judged on a later tick. The mode read also detects a lost device and its return, and a changed
 * mode moves the sheet to the matching page.
 */
#include "monitor/Jvp1MonitorModel.h"

#include "binding/Jvp1Conversions.h"
#include "connections/MuxParameters.h"
#include "connections/ParameterBinding.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "hart/HartStatusText.h"
#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1HartCommands.h"
#include "monitor/Jvp1MonitorDisplay.h"
#include "positioner/PositionerMonitorLink.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "startup/Jvp1Globals.h"
#include "ui/WaitCursor.h"

namespace kv::jvp {

namespace {

using kv::hartcmds::StringPrintf;

// Statuses the server leaves in a request block.
constexpr std::int32_t kAnswered = 1;
// Busy means the request was not taken, so the poll repeats it on a later tick and does not count
// it as a failure.
constexpr std::int32_t kServerBusy = -2;
constexpr std::int32_t kNoReply = -3;
constexpr std::int32_t kErrorResponse = -6;
constexpr std::int32_t kMuxRefused = -7;
constexpr std::int32_t kChecksum = -1;
// Like a checksum error or a busy server, this status neither raises nor clears the failure count.
constexpr std::int32_t kNotCounted = -5;

constexpr std::uint8_t kMfgId = 101;
constexpr std::uint8_t kDeviceType = 200;
constexpr int kModeWatchEvery = 4;  // ticks above which the mode is read
constexpr int kPhaseRead3 = 0;
constexpr int kPhaseRead141 = 1;
constexpr int kPhaseTransfer = 2;
// A response word holds the response code in its high byte and the device status in its low byte.
// 0x0010 is therefore a good answer (code 0) with the more-status bit set.
constexpr int kResponseCodeShift = 8;
constexpr int kWordMask = 0xFFFF;
constexpr int kStatusByte = 0xFF;
constexpr int kMoreStatusBit = 0x10;
// "ConfigFlags2" bits 2, 3 and 7: the low and high position limits and tight shutoff in force;
// "ConfigFlags4" bit 7 ratio control.
constexpr std::uint8_t kLowLimitBit = 0x04;
constexpr std::uint8_t kHighLimitBit = 0x08;
constexpr std::uint8_t kTightShutoffBit = 0x80;
constexpr std::uint8_t kRatioControlBit = 0x80;
// The controller output in 16384ths of the signal span; mA to a fraction of 4..20 mA.
constexpr float kOutputCounts = 16384.0F;
constexpr float kOutputLowMa = 4.0F;
constexpr float kFractionPerMa = 0.0625F;

void Box(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
}

int AccessLevel() {
    return Jvp1().launch.userLevel;
}

std::uint8_t Mode() {
    return BoundValue<std::uint8_t>("Mode");
}

// Whether the controller is in use, which decides on read 141, the source of the setpoint and the
// controller page. The option test below only decides whether the controller's configuration is
// read.
bool ControllerOn() {
    return Jvp1().derived.g_ControllerOn != 0;
}

bool HasControllerOption() {
    return BoundValue<std::uint8_t>("CtrlEnable") != 0;
}

// A page the sheet does not have is a null pointer and is skipped. The template lets pages with
// different hook types share the test.
template <class Hooks>
void EnableIf(Hooks* page, bool enable) {
    if (page != nullptr) {
        page->EnableControls(enable);
    }
}

}  // namespace

Jvp1MonitorModel::Jvp1MonitorModel(Jvp1MonitorView& view) : m_view(view) {}

void Jvp1MonitorModel::Send(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
}

// The order matters: connecting supplies the identity, the identity selects the server's tables,
// and the variables must be bound to those tables before the configuration is read into them.
bool Jvp1MonitorModel::OnInitDialog() {
    Jvp1Globals& g = Jvp1();
    if (g.startAborted) {
        return false;
    }
    m_view.ShowDevicePicture();
    m_view.Pump();
    // ShowIdentity does nothing until this is set, and ReadStartData calls it further down.
    m_initialised = true;
    m_failureLimit = kv::appkit::LostDeviceLimit(g.frameworkGlobals.ConnectionState);
    IKVHartIO& server = kv::appkit::RequireServer();
    if (!IsOffline() && !Connect(server)) {
        return false;
    }
    KvThrowIfFailed(
        server.SetDeviceType(BoundValue<std::uint8_t>("DeviceType"), g.derived.g_HardwareRevision,
                             BoundValue<std::uint8_t>("TXRev"), BoundValue<std::uint8_t>("SWRev")),
        "SetDeviceType");
    // The tables just selected know nothing of the program's variables until they are bound.
    kv::devframework::BindParameters(server, DeviceBindings());
    // Checked offline as well, against the bound values. A wrong device marks the whole start as
    // aborted, so a later call returns false at once.
    if (BoundValue<std::uint8_t>("MfgID") != kMfgId ||
        BoundValue<std::uint8_t>("DeviceType") != kDeviceType) {
        m_view.CloseDevicePicture();
        Box(std::string(kv::rc::ProgramText("sHC401")));
        g.startAborted = true;
        m_view.EndSheet();
        return false;
    }
    // The identity kept here is what a device coming back after a loss is checked against. Offline
    // no device was connected, so none is set.
    if (!IsOffline()) {
        m_return.SetIdentity(
            {BoundValue<std::uint8_t>("MfgID"), BoundValue<std::uint8_t>("DeviceType"),
             BoundValue<std::uint32_t>("DeviceID") & kv::devframework::kDeviceIdMask});
    }
    ReadStartData();
    ShowFirstMode();
    m_view.SetCaption(SheetCaptionWithTag());
    if (AccessLevel() < kWizardAccessLevel) {
        m_view.EnableSetupWizard(false);
    }
    // Started last because the ticks use the bound variables and the configuration read above.
    RestartPollTimer();
    m_view.CloseDevicePicture();
    return true;
}

bool Jvp1MonitorModel::Connect(IKVHartIO& server) {
    Jvp1Globals& g = Jvp1();
    if (!kv::appkit::ConnectAtAddress(server, g.launch.pollingAddress)) {
        Box(kConnectFailedText);
        m_view.CloseDevicePicture();
        m_view.CloseSheet();
        return false;
    }
    // Stored before OnInitDialog goes on, since the identity given to m_return is built from this
    // variable.
    SetBoundValue<std::uint32_t>(
        "DeviceID",
        kv::appkit::ReadIdentityReply(server, [](const char* name) { return BoundBytes(name); }));
    PostProcessCommandData(cmd::kReadUniqueId);
    return true;
}

// Stops a procedure left running, reads the identity, the live values, the controller option
// and the configuration, then lets the sheet add its pages.
void Jvp1MonitorModel::ReadStartData() {
    CmdCtrlBlock block(1, 1);
    for (const int command :
         {cmd::kStopProcess, cmd::kReadTag, cmd::kReadTag, cmd::kReadMessage, cmd::kReadAssembly}) {
        Send(command, block);
        PostProcessCommandData(command);
    }
    ShowIdentity();
    Send(cmd::kReadVariables, block);
    // Asked before ReadAllConfiguration, which tests CtrlEnable to decide whether to read the
    // controller's tables.
    if (!IsOffline()) {
        KvThrowIfFailed(kv::appkit::RequireServer().HartCmd128(cmd::kReadBlock,
                                                               cmd::kControllerEnableParam, &block),
                        "HartCmd128");
    }
    ReadAllConfiguration();
    // The unit comes with the configuration (210): labelled before it, the unit would be 0.
    ShowUnitLabel();
    if (Jvp1SheetRoutines* routines = m_view.Routines()) {
        routines->AddPages();
    }
}

// Runs at the start and again when a lost device returns. A throw from any command ends the
// sequence, leaving the later tables unread.
void Jvp1MonitorModel::ReadAllConfiguration() {
    CmdCtrlBlock block(1, 1);
    for (const int command : {cmd::kReadConfig, cmd::kReadErrorLimits, cmd::kReadCustom,
                              cmd::kReadCalibration, cmd::kReadPid}) {
        Send(command, block);
        PostProcessCommandData(command);
    }
    if (HasControllerOption()) {
        for (const int command : {cmd::kReadLoopCalibration, cmd::kReadLoopMode, cmd::kReadConfig2,
                                  cmd::kReadLoopParam1, cmd::kReadLoopParam2, cmd::kReadLoopPid}) {
            Send(command, block);
            PostProcessCommandData(command);
        }
    }
    // AddPages adds the controller's own pages when the controller is on.
}

// Only records the mode to display; the first timer tick draws it. Configure, Calibrate and
// Diagnostic are entered through a posted command, which runs after the start handler has
// returned, and the page counts as Manual until then.
void Jvp1MonitorModel::ShowFirstMode() {
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReadMode, block);
    if (IsOffline()) {
        SetBoundValue<std::uint8_t>("Mode", kModeManual);
    }
    const int mode = Mode();
    m_lastMode = mode;
    switch (mode) {
        case kModeConfigure:
            m_view.PostCommand(kIdSetConfigureMode);
            m_displayedMode = kModeManual;
            break;
        case kModeCalibrate:
            m_view.PostCommand(kIdSetCalibrateMode);
            m_displayedMode = kModeManual;
            break;
        case kModeDiagnostic:
            m_view.PostCommand(kIdSetDiagnosticMode);
            m_displayedMode = kModeManual;
            break;
        default:
            m_displayedMode = mode;
            break;
    }
    // In Manual mode the setpoint starts from the position that ReadStartData has just read, so
    // the scale does not open with an older ManualPos.
    if (mode == kModeManual) {
        SetBoundValue("ManualPos", BoundValue<float>("Pos"));
        Send(cmd::kSetPosition, block);
    }
    const bool more = (block.m_RspWord & kMoreStatusBit) != 0;
    m_view.ShowStatus(more ? std::string(kv::rc::ProgramText("sQ1MON4")) : std::string(), false);
}

void Jvp1MonitorModel::ShowUnitLabel() {
    const std::uint8_t units = BoundValue<std::uint8_t>("PresUnits");
    m_view.SetUnitLabel(PressureUnitLabel(units));
    // Remembered so that ShowLiveValues relabels only when the unit changes. The initial -1
    // matches no unit byte.
    m_shownPresUnits = units;
}

void Jvp1MonitorModel::ShowIdentity() {
    if (!m_initialised) {
        return;
    }
    Jvp1Globals& g = Jvp1();
    Jvp1Identity id;
    kv::appkit::ReadIdentityTexts(g.parameters, BoundBytes("Date"), id);
    id.assembly = StringPrintf("%u", BoundValue<std::uint32_t>("AssyNumber"));
    m_view.ShowIdentity(id);
}

// Reads the limits afresh on every activation, so changes made to these variables on another page
// appear on return.
void Jvp1MonitorModel::OnSetActive() {
    ShowIdentity();
    const std::uint8_t flags2 = BoundValue<std::uint8_t>("ConfigFlags2");
    // The flag bits decide visibility one by one: flags 0x84 show the tight shutoff and the low
    // limit and hide the high limit.
    const Jvp1Marker markers[3] = {
        {(flags2 & kTightShutoffBit) != 0, BoundValue<float>("TightShutoff"), kMarkerBlue},
        {(flags2 & kHighLimitBit) != 0, BoundValue<float>("HighPositionLimit"), kMarkerRed},
        {(flags2 & kLowLimitBit) != 0, BoundValue<float>("LowPositionLimit"), kMarkerRed},
    };
    m_view.ShowMarkers(markers);
}

void Jvp1MonitorModel::RestartPollTimer() {
    m_view.SetTimer(kPollTimer, kPollPeriod);
}

void Jvp1MonitorModel::StopPollTimer() {
    m_view.KillTimer(kPollTimer);
}

// Both early returns leave m_displayedMode as it was, so a later PollMode still finds a difference
// from the device's mode and tries again.
void Jvp1MonitorModel::ShowMode(int mode) {
    if (!m_view.SheetReady()) {
        return;
    }
    const Jvp1ModeLook look = DescribeMode(mode, AccessLevel());
    if (!look.known) {
        return;
    }
    m_view.ShowModeLook(look.text, look.colour);
    m_displayedMode = mode;
    if (look.setsLastMode) {
        m_lastMode = mode;
    }
    // Unchanged leaves the scale's drag setting as the previous mode set it.
    if (look.drag != Jvp1ModeLook::Drag::Unchanged) {
        m_view.SetScaleDrag(look.drag == Jvp1ModeLook::Drag::On);
    }
    m_view.EnableSetupWizard(look.wizardEnabled);
    ApplyEditing(look);
}

// This only ever switches editing off. A look without editingOff leaves the pages as they are.
void Jvp1MonitorModel::ApplyEditing(const Jvp1ModeLook& look) {
    if (!look.editingOff) {
        return;
    }
    const Jvp1PageSet pages = m_view.Pages();
    EnableIf(pages.configure, false);
    EnableIf(pages.calibrate, false);
    EnableIf(pages.check, false);
    EnableIf(pages.diagnostics, false);
    EnableIf(pages.controllerConfig, false);
}

void Jvp1MonitorModel::OnTimer(int /*id*/) {
    // A tick inside a message loop this step runs gets default processing only.
    if (m_busy) {
        return;
    }
    m_busy = true;
    // Clears the flag on every way out, including a KvComError thrown by a read; otherwise one
    // failed call would stop the polling for good.
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_busy};
    if (m_firstTick) {
        ShowMode(m_displayedMode);
        m_readBlock.SetStatus(kNoReply);
    }
    // The count stands still while the last live read was refused as busy, so the mode read does
    // not compete with it. Otherwise the fifth tick goes to the mode read and does no live read. A
    // busy mode read leaves the count above the limit, so the next tick tries again.
    if (m_firstTick || m_readBlock.Status() != kServerBusy) {
        if (++m_modeTicks > kModeWatchEvery) {
            if (PollMode() == 1) {
                m_modeTicks = 0;
            }
            return;
        }
    }
    const std::uint32_t now = kv::platform::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000200 is 0x300, or 768 ms, which is enough.
    if (now - m_lastReadTick < static_cast<std::uint32_t>(kReadSpacing.count())) {
        return;
    }
    PollPhase(now);
    // Cleared only after a phase has run, so a tick that returned early or threw still counts as
    // the first.
    m_firstTick = false;
}

// One step of the cycle: read 3, then 141 with the controller on, then back. During a procedure an
// extra step between them watches for its end. A refused request changes neither phase nor time,
// so the next tick sends it again.
void Jvp1MonitorModel::PollPhase(std::uint32_t now) {
    const std::int32_t status = m_readBlock.Status();
    // Judges the last request made with the block, which completed since an earlier tick. Values
    // are shown only for an answer with response code 0 and never while the device counts as lost.
    const bool good = !m_firstTick && !m_return.IsLost() && status == kAnswered &&
                      ((m_readBlock.RspWord() & kWordMask) >> kResponseCodeShift) == 0;
    switch (m_phase) {
        case kPhaseRead3:
            // The previous result has to be shown before the block is used for the next request,
            // which replaces its status and response word.
            if (good) {
                ShowLiveValues();
            }
            Send(cmd::kReadVariables, m_readBlock.ForRequest());
            if (m_readBlock.Status() != kServerBusy) {
                m_lastReadTick = now;
                m_phase = m_displayedMode == kDisplayedProcedure ? kPhaseTransfer : kPhaseRead141;
            }
            break;
        case kPhaseRead141:
            // With the controller off this step sends nothing and leaves the time alone, so the
            // next tick may already read again: a read at 0 ms, this step at 750 ms, the next read
            // at 1000 ms, or one tick later for each mode read that falls in between.
            if (!ControllerOn()) {
                m_phase = kPhaseRead3;
                break;
            }
            Send(cmd::kReadRawData, m_readBlock.ForRequest());
            if (m_readBlock.Status() != kServerBusy) {
                m_phase = kPhaseRead3;
                m_lastReadTick = now;
            }
            break;
        default:
            // FollowMode ignores ordinary mode changes while a procedure is displayed, so its end
            // is noticed here, once the device reports Normal mode again.
            if (m_displayedMode == kDisplayedProcedure && Mode() == kModeOperating) {
                ShowMode(kModeOperating);
            }
            m_phase = kPhaseRead141;
            break;
    }
}

void Jvp1MonitorModel::ShowLiveValues() {
    Jvp1Globals& g = Jvp1();
    const Jvp1LiveValues live = ClampLiveValues(
        {BoundValue<float>("Pos"), BoundValue<float>("Sig"), BoundValue<float>("Pres")});
    // The clamped values go back into the bound variables, so other readers of Pos, Sig and Pres
    // see the same figures as this page.
    SetBoundValue("Pos", live.pos);
    SetBoundValue("Sig", live.sig);
    SetBoundValue("Pres", live.pres);
    const std::uint8_t units = BoundValue<std::uint8_t>("PresUnits");
    Jvp1Readouts readouts;
    readouts.position = StringPrintf("%0.1f", static_cast<double>(live.pos));
    readouts.pressure = PressureText(live.pres, units);
    if (units != m_shownPresUnits) {
        ShowUnitLabel();
    }
    // Without the controller the loop signal is the setpoint. With it the two signal texts stay
    // empty and the last ManualPos stands in.
    if (!ControllerOn()) {
        g.monitor.signalSetpoint = SignalToSetpointPercent(live.sig);
        readouts.signalPercent =
            StringPrintf("%0.1f", static_cast<double>(g.monitor.signalSetpoint));
        readouts.signalMa = StringPrintf("%.2f", static_cast<double>(live.sig));
    } else {
        g.monitor.signalSetpoint = BoundValue<float>("ManualPos");
    }
    g.monitor.positionAsSignal = PositionToSignalPercent(live.pos);
    // In Normal mode the manual setpoint follows the active one, so a change to Manual starts from
    // there. With the controller on, the value is replaced further down by the controller's
    // output.
    if (Mode() == kModeOperating) {
        SetBoundValue("ManualPos", g.monitor.signalSetpoint);
    }
    const int word = m_readBlock.RspWord() & kWordMask;
    // The caller has already required response code 0, so a non-zero word here carries only device
    // status bits.
    if (m_readBlock.Status() == kAnswered && word != 0) {
        m_view.ShowStatus(
            kv::appkit::HartStatusText(word, kv::appkit::StatusBit1Text::NonPrimeVariable),
            (word & kStatusByte & kMoreStatusBit) != 0);
    } else {
        m_view.ShowStatus(std::string(), false);
    }
    if (ControllerOn()) {
        const float sp = BoundValue<float>("SP");
        // With ratio control the setpoint is scaled and shifted: SP 50, gain 1.2 and bias 5 give
        // 65.
        g.monitor.remoteSetpoint =
            (BoundValue<std::uint8_t>("ConfigFlags4") & kRatioControlBit) != 0
                ? sp * BoundValue<float>("RatioGain") + BoundValue<float>("RatioBias")
                : sp;
        const float low = BoundValue<float>("LowSignal");
        const float high = BoundValue<float>("HighSignal");
        // Scales the counts to mA within the valve's own signal range, then to a fraction of 4..20
        // mA. With a range of 4 to 12 mA, 8192 counts give 8 * 0.5 + 4 - 4 = 4 mA above the low
        // end, times 0.0625 = 0.25.
        const float output =
            ((high - low) * static_cast<float>(BoundValue<std::int16_t>("CtrlOut")) /
                 kOutputCounts +
             low - kOutputLowMa) *
            kFractionPerMa;
        if (Mode() == kModeOperating) {
            SetBoundValue("ManualPos", OutputToSetpointPercent(output));
        }
    }
    readouts.pos = live.pos;
    // Read only now, after both places above that may have changed ManualPos.
    readouts.manualPos = BoundValue<float>("ManualPos");
    readouts.signalSetpoint = g.monitor.signalSetpoint;
    readouts.setpoint = StringPrintf("%0.1f", static_cast<double>(readouts.manualPos));
    m_view.ShowReadouts(readouts);
    const Jvp1PageSet pages = m_view.Pages();
    if (ControllerOn() && pages.controller != nullptr) {
        pages.controller->ShowLiveValues();
    }
    // Comes last, when the bound variables and g.monitor hold the values of this read.
    if (pages.trend != nullptr) {
        pages.trend->AddSamples();
    }
}

void Jvp1MonitorModel::CountModeFailure(std::int32_t status) {
    switch (status) {
        // A request that found no answer (time-out, refused code, the multiplexer's refusal):
        // a device that went away looks like this.
        case kNoReply:
        case kErrorResponse:
        case kMuxRefused:
            // The limit itself is still tolerated: with a limit of 3, the fourth counted failure
            // in a row declares the loss. Statuses that are not counted do not break the row.
            if (++m_failures > m_failureLimit) {
                // Tested before SetLost, so the readouts are cleared once per loss and not on
                // every further failure.
                if (!m_return.IsLost()) {
                    // Nothing read before is live any more.
                    m_view.ClearReadouts();
                    if (const Jvp1PageSet pages = m_view.Pages(); pages.controller != nullptr) {
                        pages.controller->ClearLiveValues();
                    }
                }
                m_return.SetLost();
                SetBoundValue<std::uint8_t>("Mode", kDisplayedNoAnswer);
                ShowMode(kDisplayedNoAnswer);
            }
            break;
        case kNotCounted:
        case kChecksum:
        case kServerBusy:
            break;
        default:
            m_failures = 0;
            break;
    }
}

// Back comes last: if a configuration read throws, the device still counts as lost and the next
// answered mode read starts over.
bool Jvp1MonitorModel::TakeReturnedDevice() {
    if (!m_return.CheckReturn(kv::appkit::RequireServer())) {
        return false;
    }
    // The device may have restarted with other values: nothing read before the loss is shown
    // again until its configuration is read again.
    ReadAllConfiguration();
    ShowUnitLabel();
    m_return.Back();
    return true;
}

int Jvp1MonitorModel::PollMode() {
    if (!m_view.SheetReady()) {
        return 1;
    }
    // Judges the previous mode read, before Send overwrites the status. A loss is therefore shown
    // one mode read after the failure that caused it.
    CountModeFailure(m_modeBlock.m_Status);
    Send(cmd::kReadMode, m_modeBlock);
    const int result = m_modeBlock.m_Status == kServerBusy ? 0 : 1;
    // While the device is lost, its mode is followed only after an answer and a completed return.
    // The display then still shows no answer, so the comparison below brings back the real mode.
    if (m_return.IsLost() && (m_modeBlock.m_Status != kAnswered || !TakeReturnedDevice())) {
        return result;
    }
    const int mode = Mode();
    if (mode != m_displayedMode) {
        FollowMode(mode);
    }
    return result;
}

// A failure is shown in every situation. A displayed procedure hides other changes, and a
// suspended follow updates the mode display without touching the pages.
void Jvp1MonitorModel::FollowMode(int mode) {
    if (mode == kModeFailure) {
        ShowMode(kModeFailure);
        return;
    }
    if (m_displayedMode == kDisplayedProcedure) {
        return;
    }
    if (m_followSuspended) {
        ShowMode(mode);
        return;
    }
    const kv::ui::HostWaitCursor<Jvp1MonitorView> cursor(m_view);
    const Jvp1PageSet pages = m_view.Pages();
    // Back in a running mode, the page of the mode just left is loaded again from the device and
    // locked. m_lastMode still names that mode, because ShowMode has not yet run for the new one.
    if (mode == kModeOperating || mode == kModeManual) {
        if (m_lastMode == kModeConfigure) {
            for (EditPageHooks* page :
                 {pages.configure, HasControllerOption() ? pages.controllerConfig : nullptr}) {
                if (page != nullptr) {
                    page->ReadDeviceValues();
                    page->LoadDeviceValues();
                    page->EnableControls(false);
                }
            }
        } else if (m_lastMode == kModeCalibrate && pages.calibrate != nullptr) {
            pages.calibrate->ReadDeviceValues();
            pages.calibrate->LoadDeviceValues();
            pages.calibrate->EnableControls(false);
        } else if (m_lastMode == kModeDiagnostic) {
            EnableIf(pages.diagnostics, false);
        }
    }
    Jvp1SheetRoutines* routines = m_view.Routines();
    // Without sheet routines, even an editing mode ends on the Monitor page.
    if (routines != nullptr && mode == kModeConfigure) {
        routines->EnterConfigureMode();
    } else if (routines != nullptr && mode == kModeCalibrate) {
        routines->EnterCalibrateMode();
    } else if (routines != nullptr && mode == kModeDiagnostic) {
        routines->EnterDiagnosticMode();
    } else {
        m_view.ActivateMonitor();
    }
    // Must stay last. If a device read above throws, m_displayedMode keeps the old mode and the
    // next mode read repeats the whole change.
    ShowMode(mode);
}

}  // namespace kv::jvp
