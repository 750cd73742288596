/*
 * Keeps the Monitor page in step with the device: it connects and identifies it at start-up, then
 * polls the variables and checks the mode from one timer. Start-up runs in a fixed order, because
 * each read relies on what the one before it stored, such as the firmware number. On a timer tick
 * the outcome of the previous poll is handled before the next one is sent, so no tick waits for a
 * poll's reply. Repeated time-outs put up the lost display, and only a mode check that finds the
 * same device again takes it down. The readings pass through bound variables and the shared
 * Monitor() state, which the page commands change too.
 */
#include "monitor/Jvp2xrMonitorModel.h"

#include <algorithm>
#include <utility>

#include "connections/MuxParameters.h"
#include "dialogs/CDevicePictureDlg.h"
#include "hart/TableCommand.h"
#include "helpers/HardwareRevision.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/UnitsCode.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrHartCommands.h"
#include "positioner/PositionerMonitorLink.h"

namespace kv::jvp2xr {

namespace {

using kv::hartcmds::StringPrintf;

using kv::appkit::kBlockAnswered;
using kv::appkit::kBlockNoReply;
using kv::appkit::kBlockPending;
using kv::appkit::kBlockServerBusy;
using kv::appkit::NoReplyYet;

constexpr std::uint8_t kMfgId = 101;
// The main window's close request after a failed connect.
constexpr int kCloseConnectFailed = 101;
constexpr std::uint8_t kDeviceType = 202;
constexpr std::uint8_t kOfflineRevisionLimit = 8;
constexpr int kOfflineRevisionShift = 3;
constexpr unsigned kFirmwareWithExtraPressures = 30103;
constexpr unsigned kFirmwareWithSecondRead20 = 30300;
constexpr int kModeCheckEvery = 4;  // ticks above which the check is due
constexpr int kPollEveryPeriods = 3;
constexpr std::uint32_t kStartPause = 2000;

// "OptionConfig" byte 0 bits 0..2 the pressure sensors, bits 5..7 the diagnostics level;
// byte 1 bit 1 one actuator sensor.
constexpr std::uint8_t kPressureSensors = 0x07;
constexpr std::uint8_t kPressureOrP2 = 0x03;
constexpr std::uint8_t kDiagLevelOne = 1;
// "ConfigFlags1" bit 1 air to open.
constexpr std::uint8_t kAirToOpenBit = 0x02;
// Device-status bits of a reply.
constexpr int kMalfunctionBit = 0x80;
constexpr int kMoreStatusBit = 0x10;
constexpr int kStatusByte = 0xFF;
// The reply word holds the response code in its high byte and the device status in its low byte:
// 0x0210 is code 2 with status 0x10.
constexpr int kResponseCodeShift = 8;
constexpr int kWordMask = 0xFFFF;

IKVHartIO& Server() {
    return kv::appkit::RequireServer();
}

void Box(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
}

int AccessLevel() {
    return Jvp2xr().launch.userLevel;
}

std::uint8_t ModeByte() {
    return BoundByte("Mode");
}

std::uint8_t SubModeByte() {
    return BoundByte("SubMode");
}

// The busy status stands for "no outcome yet": with it OnTimer does not count the tick towards the
// mode check before a first poll has been sent.
std::unique_ptr<CmdCtrlBlock> NewPollBlock() {
    auto block = std::make_unique<CmdCtrlBlock>(1, 1);
    block->m_Status = kBlockServerBusy;
    return block;
}

// The Configure, Calibrate and Check pages and the Diagnostics page's tests go read-only.
void MakePagesReadOnly(const Jvp2xrPageSet& pages) {
    // A page that has not been added is a null pointer here, so each one is tested by itself.
    if (pages.configure != nullptr) {
        pages.configure->EnableEditing(false);
    }
    if (pages.calibrate != nullptr) {
        pages.calibrate->EnableControls(false);
    }
    if (pages.check != nullptr) {
        pages.check->EnableControls(false);
    }
    if (pages.diagnostics != nullptr) {
        pages.diagnostics->EnableTests(false);
    }
}

}  // namespace

// One state for the whole program, created at the first call. The commands and this model both
// write to it.
MonitorState& Monitor() {
    static MonitorState state;
    return state;
}

void ResetMonitorState() {
    Monitor() = MonitorState{};
}

void SetPressureScaling(std::uint8_t presUnits) {
    MonitorState& state = Monitor();
    state.pressureSlope = kv::appkit::NominalPressureSlope(presUnits);
    state.pressureOffset = 0.0F;
}

Jvp2xrMonitorModel::Jvp2xrMonitorModel(Jvp2xrMonitorView& view)
    : m_view(view), m_pollBlock(NewPollBlock()) {
    // No mode has been read yet, but the first mode check counts this status before it sends
    // anything, so it needs a defined start value.
    m_modeBlock.m_Status = kBlockServerBusy;
}

Jvp2xrMonitorModel::~Jvp2xrMonitorModel() {
    // A pending block may still be written by the IO thread. It is handed over instead of being
    // freed with the model.
    if (kv::appkit::StatusOf(*m_pollBlock) == kBlockPending) {
        kv::appkit::ParkBlock(std::move(m_pollBlock));
    }
}

void Jvp2xrMonitorModel::Send(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
}

// For callers that need only the status; a server failure shows its box. The reply values end up
// in the bound variables.
int Jvp2xrMonitorModel::SendWaited(int command) {
    CmdCtrlBlock block(1, 1);
    Send(command, block);
    return block.m_Status;
}

// Returns false when the page cannot go on: no connection, or a device of another kind. The wait
// cursor is taken off before either exit.
bool Jvp2xrMonitorModel::OnInitDialog() {
    Jvp2xrGlobals& g = Jvp2xr();
    MonitorState& state = Monitor();
    state.pollPeriodMs = static_cast<int>(kMonitorPollPeriod.count());
    m_view.SetWaitCursor(true);
    // Lets ShowDeviceIdentity draw; calls before this point return at once.
    m_identityReady = true;
    m_timeouts.SetLimitFor(g.frameworkGlobals.ConnectionState);
    m_view.ShowProductName(g.productName);
    IKVHartIO& server = Server();
    const std::uintptr_t window = m_view.WindowToken();
    KvThrowIfFailed(server.SetMessageWindow(window, window), "SetMessageWindow");
    // Offline there is nothing to connect to, and the bound values already present are used for
    // the checks below.
    if (!IsOffline() && !Connect(server)) {
        m_view.SetWaitCursor(false);
        return false;
    }
    const std::uint8_t type = BoundByte("DeviceType");
    // Has to follow Connect, which fills both bytes from the identity reply. Two device types are
    // accepted for the one manufacturer.
    if (BoundByte("MfgID") != kMfgId || (type != kDeviceType && type != kHart6DeviceType)) {
        m_view.SetWaitCursor(false);
        Box(std::string(kv::rc::ProgramText("sHC401")));
        g.noSheet = true;
        m_view.EndSheet();
        return false;
    }
    if (!IsOffline()) {
        // Remembered so that, after a loss, the same device can be told from another one at the
        // same address.
        m_return.SetIdentity(
            {BoundByte("MfgID"), type, g.boundValues.DeviceID & kv::devframework::kDeviceIdMask});
    }
    // Must come before ReadStartData, which chooses commands and picture by the firmware number
    // set here.
    ReadIdentity(server);
    ReadStartData();
    ShowFirstMode();
    if (const Jvp2xrPageSet pages = m_view.Pages(); pages.configure != nullptr) {
        pages.configure->ReadDeviceValues();
    }
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReadSetpoints, block);
    PostProcessCommandData(cmd::kReadSetpoints);
    ShowUnitLabel();
    SetPressureScaling(BoundByte("PresUnits"));
    // Taken from the reply to the setpoint read just above, so no other send may use this block in
    // between.
    const bool more = (block.m_RspWord & kMoreStatusBit) != 0;
    m_view.ShowStatus(more ? std::string(kv::rc::ProgramText("sQ2MON4")) : std::string(), false);
    m_view.AddRemainingPages();
    // Started only after the remaining pages have been added, so the first tick finds them in
    // place.
    StartPollTimer();
    m_view.CloseDevicePicture();
    m_view.SetWaitCursor(false);
    return true;
}

// On failure it shows the message, asks the main window to close and returns false; errors while
// the reply is being read are thrown.
bool Jvp2xrMonitorModel::Connect(IKVHartIO& server) {
    Jvp2xrGlobals& g = Jvp2xr();
    if (!kv::appkit::ConnectAtAddress(server, g.launch.pollingAddress)) {
        Box(kConnectFailedText);
        kv::platform::GetNotifier().RequestClose(kCloseConnectFailed, m_view.WindowToken());
        return false;
    }
    // The identity reply in its field order; the hardware revision is the framework's field.
    for (const char* name :
         {"Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev", "SWRev"}) {
        // Each call takes the next byte of the reply, so the order of the names, and of the
        // revision, flags and device id after them, must match the reply.
        KvThrowIfFailed(server.GetChar(BoundBytes(name)), "GetChar");
    }
    KvThrowIfFailed(server.GetChar(&g.boundValues.HWRev), "GetChar");
    // The firmware number takes the revision the device reports; the fix-up of command 0 adds
    // a display bit to it for the HART 6 device type, which would put a 4.x number on a 3.x
    // device (and past 16 bits).
    m_deviceRevision = static_cast<std::uint8_t>(kv::devframework::DisplayedHardwareRevision(
        g.boundValues.HWRev, g.frameworkGlobals.ConnectionState, g.frameworkGlobals.MuxType));
    KvThrowIfFailed(server.GetChar(BoundBytes("Flags")), "GetChar");
    std::int32_t deviceId = 0;
    // The device id takes three bytes and is read as one number, then stored unsigned.
    KvThrowIfFailed(server.GetInt3(&deviceId), "GetInt3");
    g.boundValues.DeviceID = static_cast<std::uint32_t>(deviceId);
    // Comes after m_deviceRevision has been stored, because this step may change the revision
    // field it was taken from.
    PostProcessCommandData(cmd::kReadUniqueId);
    return true;
}

void Jvp2xrMonitorModel::ReadIdentity(IKVHartIO& server) {
    Jvp2xrGlobals& g = Jvp2xr();
    std::uint8_t hw = IsOffline() ? g.boundValues.HWRev : m_deviceRevision;
    if (IsOffline() && hw > kOfflineRevisionLimit) {
        // Offline the field can hold the revision shifted left: 24 is above the limit of 8 and
        // becomes 3, while 8 or less is used as it stands.
        hw = static_cast<std::uint8_t>(hw >> kOfflineRevisionShift);
    }
    const std::uint8_t tx = BoundByte("TXRev");
    const std::uint8_t sw = BoundByte("SWRev");
    // Two decimal digits each for the two lower parts: hardware 3, "TXRev" 2 and "SWRev" 3 give
    // 30203. The firmware limits in this program are written the same way.
    g.firmwareNumber = static_cast<std::uint16_t>(hw * 10000 + tx * 100 + sw);
    // The server gets the revision field as stored, not the reduced value used for the firmware
    // number.
    KvThrowIfFailed(server.SetDeviceType(BoundByte("DeviceType"), g.boundValues.HWRev, tx, sw),
                    "SetDeviceType");
    BindDeviceParameters(server);
    const unsigned firmware = g.firmwareNumber;
    m_view.ApplyFirmwareLayout(
        BoundByte("DeviceType") == kHart6DeviceType || firmware >= kFirmwareWithHart6Commands,
        firmware > kFirmwareWithExtraPressures);
}

void Jvp2xrMonitorModel::ReadStartData() {
    Jvp2xrGlobals& g = Jvp2xr();
    CmdCtrlBlock block(1, 1);
    // Sent before the other start-up reads and followed by a pause, so that a procedure still
    // running in the device is stopped before it is asked for anything else.
    Send(cmd::kAbort, block);
    kv::platform::Sleep(kStartPause);
    ReadIdentityTexts();
    // Needs "OptionConfig", which ReadIdentityTexts has just read.
    m_view.ShowDevicePicture(
        PictureFor(BoundByte("OptionConfig", 0), BoundByte("OptionConfig", 1), g.firmwareNumber));
    // Lets the window handle its messages, so that the picture is painted while the start-up goes
    // on.
    m_view.Pump();
    if (g.diagOptionLevel == kDiagLevelOne) {
        g.productName = "JVP II XR-1 ";
        m_view.ShowProductName(g.productName);
    }
    // The wizard needs access level 2 or higher and a device that is not write-protected.
    if (AccessLevel() < 2 || BoundByte("WriteProtect") != 0) {
        m_view.EnableSetupWizard(false);
    }
}

// Shared by start-up and by the return of a lost device. The single reads are not checked; one
// that fails leaves the others to run.
void Jvp2xrMonitorModel::ReadIdentityTexts() {
    const unsigned firmware = Jvp2xr().firmwareNumber;
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReadTag, block);
    if (IsCommandSupported(cmd::kReadLongTag) != 0) {
        Send(cmd::kReadLongTag, block);
        // Strictly above the limit: 30300 sends the command once, 30301 twice.
        if (firmware > kFirmwareWithSecondRead20) {
            Send(cmd::kReadLongTag, block);
        }
    }
    Send(cmd::kReadMessage, block);
    Send(cmd::kReadAssembly, block);
    PostProcessCommandData(cmd::kReadAssembly);
    ShowDeviceIdentity();
    Send(cmd::kReadFinalAssembly, block);
    Send(cmd::kReadOptions, block);
    PostProcessCommandData(cmd::kReadOptions);
}

// False means that the device now answering was not accepted as the one lost; the lost display
// then stays and nothing is reloaded.
bool Jvp2xrMonitorModel::TakeReturnedDevice() {
    if (!m_return.CheckReturn(Server())) {
        return false;
    }
    // The device may have restarted with other values: nothing read before the loss is shown
    // again until it has been read again, as at start-up.
    ReadIdentityTexts();
    if (const Jvp2xrPageSet pages = m_view.Pages(); pages.configure != nullptr) {
        pages.configure->ReadDeviceValues();
    }
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReadSetpoints, block);
    PostProcessCommandData(cmd::kReadSetpoints);
    // No unit code is negative, so the old label counts as unknown until ShowUnitLabel has set a
    // new one.
    m_shownPresUnits = -1;
    ShowUnitLabel();
    SetPressureScaling(BoundByte("PresUnits"));
    // The time-outs of the loss are over: the poll's last unanswered request does not bring the
    // lost look straight back.
    m_timeouts.Reset();
    // Called after all the reads: until then ShowPoll shows nothing, and a read that throws leaves
    // the device lost, so the next check tries again.
    m_return.Back();
    return true;
}

void Jvp2xrMonitorModel::ShowFirstMode() {
    CmdCtrlBlock block(1, 1);
    Send(cmd::kReadMode, block);
    if (IsOffline()) {
        // Offline no reply supplies a mode, so the page starts in manual mode.
        SetBound<std::uint8_t>("Mode", kDisplayManual);
    }
    Monitor().marginalPower = SubModeByte() >> kMarginalPowerShift;
    m_lastMode = ModeByte();
    const int code = StartDisplayCode(ModeByte(), SubModeByte());
    if (ModeByte() == kDisplayManual) {
        Send(cmd::kReadSetpoints, block);
        PostProcessCommandData(cmd::kReadSetpoints);
    }
    // Set here as well because ShowDeviceMode returns without storing anything while the sheet is
    // not ready. The first timer tick then shows this code again.
    m_displayMode = code;
    ShowDeviceMode(code);
}

void Jvp2xrMonitorModel::ShowUnitLabel() {
    // Without a pressure sensor there is no unit to show, and the remembered unit stays unchanged.
    if ((BoundByte("OptionConfig", 0) & kPressureSensors) == 0) {
        return;
    }
    const std::uint8_t units = BoundByte("PresUnits");
    m_view.SetUnitLabel("(" + kv::devframework::FormatUnitsCode(units) + ")");
    m_shownPresUnits = units;
}

void Jvp2xrMonitorModel::OnSetActive() {
    ShowUnitLabel();
    ShowDeviceIdentity();
}

void Jvp2xrMonitorModel::StartPollTimer() {
    m_view.SetTimer(kMonitorPollTimer, std::chrono::milliseconds{Monitor().pollPeriodMs});
}

void Jvp2xrMonitorModel::StopPollTimer() {
    m_view.KillTimer(kMonitorPollTimer);
}

// Gathers signal limits, action and characterization from the present bound values at each call,
// so a changed configuration takes effect with the next poll.
float Jvp2xrMonitorModel::ExpectedPosition(float signalMa) const {
    const Jvp2xrGlobals& g = Jvp2xr();
    SignalRange range;
    range.lowSignal = Bound<float>("LowSignal");
    range.highSignal = Bound<float>("HighSignal");
    range.airToOpen = (BoundByte("ConfigFlags1") & kAirToOpenBit) != 0;
    range.characterization = g.characterizationIndex;
    range.custom = g.boundValues.Custom;
    return ExpectedPositionFor(signalMa, range);
}

void Jvp2xrMonitorModel::ShowDeviceIdentity() {
    if (!m_identityReady) {
        return;
    }
    Jvp2xrGlobals& g = Jvp2xr();
    MonitorIdentity id;
    kv::appkit::ReadIdentityTexts(g.parameters, BoundBytes("Date"), id);
    id.longTag = g.parameters.Text("LongTag");
    id.assembly = StringPrintf("%u", g.boundValues.AssyNumber);
    // Uses the tag that the call above has just filled in, so the order matters.
    id.caption = kv::appkit::MonitorCaption(g.sheetTitle, id.tag, IsOffline());
    const auto markers = kv::appkit::PositionLimitMarkers(
        BoundByte("ConfigFlags2"), Bound<float>("TightShutoff"), Bound<float>("HighPositionLimit"),
        Bound<float>("LowPositionLimit"));
    std::copy(markers.begin(), markers.end(), std::begin(id.markers));
    m_view.ShowIdentity(id);
}

void Jvp2xrMonitorModel::ShowDeviceMode(int code) {
    if (!m_view.SheetReady()) {
        return;
    }
    MonitorState& state = Monitor();
    const MonitorModeLook look =
        DescribeMonitorMode(code, SubModeByte(), AccessLevel(), state.marginalPower != 0);
    // A code without a description leaves display and editing state as they are; only the
    // Calibrate page is still told of it.
    if (look.known) {
        m_view.ShowMode(look);
        m_displayMode = code;
        // Fault, transfer and lost displays do not count as a last mode. A device that fails in
        // setup mode is thus still remembered as being in setup, and the mode check knows that
        // those pages have to be closed.
        if (code == kDisplaySetup || code == kDisplayManual || code == kDisplayNormal) {
            m_lastMode = code;
        }
        // A negative value means that this look says nothing about failsafe, so the flag is kept.
        if (look.failsafeShown >= 0) {
            m_failsafeShown = look.failsafeShown != 0;
        }
        ApplyEditing(look);
    }
    if (const Jvp2xrPageSet pages = m_view.Pages(); pages.calibrate != nullptr) {
        pages.calibrate->SetModeState(code);
    }
    // The mode check compares with this value and redraws an unchanged mode only when marginal
    // power has come or gone.
    state.shownMarginalPower = state.marginalPower;
}

void Jvp2xrMonitorModel::ApplyEditing(const MonitorModeLook& look) {
    using Editing = MonitorModeLook::Editing;
    switch (look.editing) {
        case Editing::RuleA:
            // Below level 2 the wizard was switched off at start-up and is not touched here.
            if (AccessLevel() >= 2) {
                m_view.EnableSetupWizard(BoundByte("WriteProtect") == 0);
            }
            break;
        case Editing::RuleB:
            m_view.EnableSetupWizard(false);
            MakePagesReadOnly(m_view.Pages());
            break;
        case Editing::Transfer:
            m_view.EnableSetupWizard(false);
            break;
        case Editing::None:
            break;
    }
}

void Jvp2xrMonitorModel::CountTimeout(int status) {
    // Count gives true once the time-outs have reached their limit, which depends on the kind of
    // connection.
    if (m_timeouts.Count(status)) {
        // Cleared only when the loss begins; later time-outs find the readouts empty already.
        if (!m_return.IsLost()) {
            // Nothing read before is live any more.
            m_view.ClearReadouts();
        }
        m_return.SetLost();
        // Replaces the last mode read, so that other code no longer acts on it while the device is
        // away.
        SetBound<std::uint8_t>("Mode", kDisplayNoComm);
        ShowDeviceMode(kDisplayNoComm);
    }
}

// One tick does one of two jobs: a due mode check ends it, otherwise the last poll is evaluated
// and, once the poll period is over, a new one is sent.
void Jvp2xrMonitorModel::OnTimer(int id) {
    if (id != kMonitorPollTimer) {
        return;
    }
    MonitorState& state = Monitor();
    if (state.firstPollPending) {
        // Repeats the start-up display, which may have been dropped because the sheet was not
        // ready then.
        ShowDeviceMode(m_displayMode);
    }
    const std::int32_t status = kv::appkit::StatusOf(*m_pollBlock);
    if (status != kBlockServerBusy) {
        ++state.modeCheckTicks;
        // The fifth counted tick runs the check. If the server was busy the counter stays up, so
        // the next tick that is counted tries again at once.
        if (state.modeCheckTicks > kModeCheckEvery) {
            if (CheckDeviceMode() != 0) {
                state.modeCheckTicks = 0;
            }
            return;
        }
    }
    CountTimeout(status);
    const std::uint32_t now = kv::platform::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps. With a period of 500 ms a
    // poll is due after 1500 ms.
    if (now - state.lastPollTick <
        static_cast<std::uint32_t>(kPollEveryPeriods * state.pollPeriodMs)) {
        return;
    }
    if (m_pollSent && (status == kBlockPending || status == kBlockServerBusy) &&
        NoReplyYet(*m_pollBlock)) {
        // The last request has had a whole poll period without an outcome, or the server
        // refused it because the line is still taken: a line that is gone looks like this, so it
        // counts as a time-out instead of freezing the page in its last mode.
        CountTimeout(kBlockNoReply);
    } else if (!state.firstPollPending) {
        // Left out before the first poll, since the bound variables do not hold a poll's readings
        // yet.
        ShowPoll(status);
    }
    state.firstPollPending = false;
    if (state.skipNextPoll) {
        // During a transfer a poll is followed by one due tick without sending. The time of the
        // last poll is not renewed here, so the tick after that may poll again.
        if (m_displayMode == kDisplayTransfer && ModeByte() == kDisplayNormal) {
            ShowDeviceMode(kDisplayNormal);
        }
        state.skipNextPoll = false;
        return;
    }
    SendPoll();
    state.lastPollTick = now;
    // Set from the display as it is now, so the extra pause ends by itself when the transfer
    // display goes away.
    state.skipNextPoll = m_displayMode == kDisplayTransfer;
}

void Jvp2xrMonitorModel::SendPoll() {
    // One attempt that neither waits for the server's lock nor shows an error box; the IO
    // thread finishes it and a later tick reads the outcome. A block still pending may yet be
    // written by the IO thread: it is kept, and this poll takes a new one.
    if (kv::appkit::StatusOf(*m_pollBlock) == kBlockPending) {
        kv::appkit::ParkBlock(std::move(m_pollBlock));
        // The old block has been moved away, and the assignment below needs a valid one.
        m_pollBlock = NewPollBlock();
    }
    *m_pollBlock = CmdCtrlBlock();
    Send(cmd::kReadVariables, *m_pollBlock);
    m_pollSent = true;
}

void Jvp2xrMonitorModel::ShowPoll(int status) {
    if (m_return.IsLost()) {
        // Until the mode check has found the device again, nothing of it is shown.
        return;
    }
    MonitorState& state = Monitor();
    const int word = m_pollBlock->m_RspWord & kWordMask;
    // The status byte counts only with an answered poll. Without an answer it is 0, so an old word
    // cannot report a malfunction.
    const int deviceStatus = status == kBlockAnswered ? (word & kStatusByte) : 0;
    // A malfunction not yet on display restarts the timer and puts the failsafe code in "Mode";
    // the display itself is left to the mode check. The branch below restarts the timer when the
    // malfunction has gone.
    if ((deviceStatus & kMalfunctionBit) != 0 && !m_failsafeShown) {
        StartPollTimer();
        SetBound<std::uint8_t>("Mode", kDisplayFailsafe);
    } else if (m_failsafeShown && (deviceStatus & kMalfunctionBit) == 0) {
        StartPollTimer();
    }
    // An unanswered poll or a response code other than 0 leaves the readouts and the trend as they
    // were.
    if (status != kBlockAnswered || (word >> kResponseCodeShift) != 0) {
        return;
    }
    PollReading reading;
    reading.pos = Bound<float>("Pos");
    reading.sig = Bound<float>("Sig");
    reading.pres = Bound<float>("Pres");
    reading.qv = Bound<float>("QV");
    reading.tv = Bound<float>("TV");
    reading.presUnits = BoundByte("PresUnits");
    reading.option0 = BoundByte("OptionConfig", 0);
    reading = ClampReading(reading);
    // The limited values are written back, so the trend and the commands see the same numbers as
    // the readouts.
    SetBound("Pos", reading.pos);
    SetBound("Sig", reading.sig);
    SetBound("Pres", reading.pres);
    SetBound("QV", reading.qv);
    SetBound("TV", reading.tv);
    state.setpointSignal = ExpectedPosition(reading.sig);
    // The unit can be changed in the device itself; the label follows with the next good poll.
    if (reading.presUnits != m_shownPresUnits && (reading.option0 & kPressureOrP2) != 0) {
        ShowUnitLabel();
    }
    // In normal mode the setpoint comes from the input signal. In the other modes the value set by
    // the commands or the slider is kept.
    if (ModeByte() == kDisplayNormal) {
        state.setpointPercent = state.setpointSignal;
    }
    m_view.ShowReadouts(FormatReadouts(reading, state.setpointSignal), state.setpointPercent);
    kv::appkit::ShowResponseStatus(m_view, word);
    m_view.AddTrendSample();
}

// Returns 0 only if the server was busy and the check should be repeated soon, otherwise 1. Apart
// from a changed marginal-power flag, an unchanged display is not redrawn.
int Jvp2xrMonitorModel::CheckDeviceMode() {
    MonitorState& state = Monitor();
    // A step below may let messages through or start another check; the flag turns a nested call
    // away with 1.
    if (!m_view.SheetReady() || state.modeCheckBusy) {
        return 1;
    }
    state.modeCheckBusy = true;
    struct Release {
        ~Release() { Monitor().modeCheckBusy = false; }
    } release;
    // This is the outcome of the previous check and has to be counted before the send below
    // overwrites it.
    CountTimeout(m_modeBlock.m_Status);
    // While the lost look is up the check looks for the device without the server's failure
    // box: a box at every check would stop the page from finding the device by itself.
    m_modeBlock.m_ShowErrors = m_return.IsLost() ? 0 : 1;
    Send(cmd::kReadMode, m_modeBlock);
    const int result = m_modeBlock.m_Status == kBlockServerBusy ? 0 : 1;
    // A lost device goes on only if it answered and was accepted as the same one. Until then the
    // mode just read is not displayed.
    if (m_return.IsLost() && (m_modeBlock.m_Status != kBlockAnswered || !TakeReturnedDevice())) {
        return result;
    }
    state.marginalPower = SubModeByte() >> kMarginalPowerShift;
    const int mode = ModeByte();
    // Display code and mode can differ: fault bits in the sub-mode turn setup mode into a fault
    // display.
    const int code = CheckedDisplayCode(mode, SubModeByte());
    if (code == m_displayMode) {
        if (state.marginalPower != state.shownMarginalPower) {
            ShowDeviceMode(code);
        }
        return result;
    }
    // A fault in setup mode: the fault is shown first, then a running procedure is cancelled and
    // the setup pages are closed. They are reloaded without another device read.
    if (mode == kDisplaySetup &&
        (SubModeByte() & (kSubLowPower | kSubFailsafe | kSubFailure | kSubFailure3)) != 0) {
        ShowDeviceMode(code);
        CmdCtrlBlock block(1, 1);
        Send(cmd::kReadSetpoints, block);
        PostProcessCommandData(cmd::kReadSetpoints);
        if (state.runningProcedure != nullptr) {
            state.runningProcedure->Cancel();
        }
        if (m_lastMode == kDisplaySetup) {
            LeaveSetupPages(false);
        }
        return result;
    }
    // The transfer display stays until the device reports that it is no longer busy; a busy or
    // unanswered read ends the check here.
    if (m_displayMode == kDisplayTransfer) {
        ShowDeviceMode(kDisplayTransfer);
        CmdCtrlBlock block(1, 1);
        Send(cmd::kReadBusy, block);
        if (block.m_Status != kBlockAnswered || BoundByte("BusyFlag") != 0) {
            return 1;
        }
    }
    if (m_wizardRunning) {
        return result;
    }
    m_view.SetWaitCursor(true);
    // Has to come before ShowDeviceMode, which overwrites m_lastMode with the new mode.
    if ((mode == kDisplaySetup || mode == kDisplayManual || mode == kDisplayNormal) &&
        m_lastMode == kDisplaySetup) {
        LeaveSetupPages(true);
    }
    if (mode == kDisplaySetup) {
        m_view.UpdatePagesForMode();
    }
    ShowDeviceMode(mode);
    if (const Jvp2xrPageSet pages = m_view.Pages(); pages.trend != nullptr) {
        pages.trend->ApplyPressureUnits();
    }
    m_view.SetWaitCursor(false);
    return result;
}

// With `readDevice` the values are fetched before the pages load them, so edits not saved give way
// to what the device holds; without it the pages return to the values already present.
void Jvp2xrMonitorModel::LeaveSetupPages(bool readDevice) {
    const Jvp2xrPageSet pages = m_view.Pages();
    if (readDevice && pages.configure != nullptr) {
        pages.configure->ReadDeviceValues();
    }
    if (pages.calibrate != nullptr) {
        pages.calibrate->LoadTuningValues();
    }
    if (pages.configure != nullptr) {
        pages.configure->LoadDeviceValues();
    }
    if (pages.check != nullptr) {
        // Done before the controls are disabled, so that the Check page can still undo its own
        // setting.
        pages.check->UnsetIPIfSet();
    }
    MakePagesReadOnly(pages);
}

}  // namespace kv::jvp2xr
