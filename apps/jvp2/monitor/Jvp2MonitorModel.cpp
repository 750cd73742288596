/*
 * Runs the Monitor page of the positioner: the start sequence, the timer-driven polling, the mode
 * changes and the valve commands. Replies arrive in named bound variables, so a method sends a
 * command and then reads the result with Bound or Mode, and that order matters throughout.
 * OnInitDialog connects, checks the device type, loads the start data and starts the timer last.
 * From then on a tick may read the device mode, or show the last poll and request the next one.
 * ShowMode applies the look of a display state and remembers it, and the mode commands, the
 * polling and the loss of contact all go through it. Poll counters and the busy flag live in the
 * shared Jvp2Monitor() state, while time-outs and the return of a lost device are tracked in the
 * model.
 */
#include "monitor/Jvp2MonitorModel.h"

#include <cmath>
#include <utility>

#include "connections/MuxParameters.h"
#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/Jvp2HartCommands.h"
#include "helpers/Jvp2PressureScale.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/PositionerMonitorLink.h"
#include "sheet/Jvp2Sheet.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

using kv::appkit::kBlockAnswered;
using kv::appkit::kBlockServerBusy;

constexpr int kOpenStopParameter = 19;

constexpr std::uint8_t kMfgId = 101;
constexpr std::uint8_t kDeviceType = 201;
constexpr int kCloseConnectFailed = 101;
constexpr std::uint32_t kStartPause = 2000;
constexpr std::uint32_t kManualSettle = 3000;
constexpr std::uint32_t kFailPositionPause = 500;
constexpr std::uint32_t kPollPeriod = 1500;
constexpr int kModePollEvery = 4;  // ticks above which the mode read is due
constexpr int kModeReads = 20;
constexpr int kWizardModeReads = 3;
constexpr unsigned kFirmwarePressureScale = 10201;
constexpr int kFirmwareHwFactor = 10000;
constexpr int kFirmwareTxFactor = 100;

constexpr std::uint8_t kOptionPressureBits = 0x03;  // "OptionConfig"
constexpr std::uint8_t kModelVariantBit = 0x40;
constexpr std::uint8_t kBumplessBit = 0x40;  // "ConfigFlags1"
constexpr char kModelVariantText[] = "JVP II-1";

// Bits of a reply's response word.
constexpr int kWordMask = 0xFFFF;
// The high byte of the word is the response code and the low byte the device status. For example
// 0x0090 is response code 0 with status 0x90, which has both the malfunction bit and the
// more-status bit set.
constexpr int kStatusByte = 0xFF;
constexpr int kResponseShift = 8;
constexpr int kMalfunctionBit = 0x80;
constexpr int kMoreStatusBit = 0x10;

constexpr float kManualSetpointLow = -20.0F;
constexpr float kManualSetpointHigh = 180.0F;
constexpr float kFullOpenPosition = 100.0F;

int Ask(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

void Tell(const std::string& text) {
    (void)Ask(text, MB_OK);
}

int AccessLevel() {
    return Jvp2().launch.userLevel;
}

int Mode() {
    return Bound<std::uint8_t>("Mode");
}

// Changes only the local variable and sends nothing. It stands in for a device reply when offline,
// after contact is lost and when a poll reports a malfunction; the next answered mode read
// overwrites it.
void SetMode(int mode) {
    SetBound("Mode", static_cast<std::uint8_t>(mode));
}

void MonitorSend(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
}

// A read or write that waits for its exchange, the server showing its failure box.
CmdCtrlBlock SendWaited(int command, bool showErrors = true) {
    CmdCtrlBlock block(1, showErrors ? 1 : 0);
    MonitorSend(command, block);
    return block;
}

// A no-wait request; a block the IO thread may still write is parked and replaced.
void SendInBackground(int command, kv::appkit::NoWaitBlock& block) {
    MonitorSend(command, block.ForRequest());
}

std::string UnitName(std::uint8_t code) {
    return kv::devframework::FormatUnitsCode(code);
}

// The waiting cursor for a scope.
class WaitCursor {
public:
    explicit WaitCursor(Jvp2MonitorView& view) : m_view(view) { m_view.SetWaitCursor(true); }
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // May be called before the scope ends, typically ahead of a message box, so the user does not
    // answer a question under a waiting cursor. The flag keeps the destructor from switching the
    // cursor off a second time.
    void End() {
        if (m_on) {
            m_view.SetWaitCursor(false);
            m_on = false;
        }
    }

private:
    Jvp2MonitorView& m_view;
    bool m_on = true;
};

}  // namespace

Jvp2MonitorState& Jvp2Monitor() {
    static Jvp2MonitorState state;
    return state;
}

void ResetJvp2Monitor() {
    Jvp2Monitor() = Jvp2MonitorState{};
}

// Reads the configuration into the bound variables, one waited command after the other on a single
// block. It runs at the start, when a lost device returns and when the edit pages are reloaded
// from the device.
void ReadJvp2Configuration() {
    CmdCtrlBlock block(1, 1);
    for (const int command :
         {cmd::kReadRawData, cmd::kReadConfiguration, cmd::kReadErrorLimits, cmd::kReadSignalValues,
          cmd::kReadPid, cmd::kReadCustom, cmd::kReadOutputSwitches}) {
        MonitorSend(command, block);
    }
    // Post-processing starts only after the whole series has been read. The raw data and the
    // signal values have no such step here.
    for (const int command : {cmd::kReadConfiguration, cmd::kReadCustom, cmd::kReadErrorLimits,
                              cmd::kReadPid, cmd::kReadOutputSwitches}) {
        PostProcessCommandData(command);
    }
    // The open stop is fetched as a block parameter with its own call, and a failure code from
    // that call throws, so a caller's remaining steps are then skipped.
    KvThrowIfFailed(kv::appkit::RequireServer().HartCmd128(cmd::kReadBlockParameter,
                                                           kOpenStopParameter, &block),
                    "HartCmd128");
}

Jvp2MonitorModel::Jvp2MonitorModel(Jvp2MonitorView& view, Jvp2MonitorServices& services)
    : m_view(view), m_services(services) {
    // Nothing asked yet: the first ticks send without counting a time-out.
    m_pollBlock.SetStatus(kBlockServerBusy);
    m_modeBlock.SetStatus(kBlockServerBusy);
}

Jvp2MonitorModel::~Jvp2MonitorModel() = default;

// Returns false when the page must not continue: the connection failed, or the device is of
// another type. In both cases the user has been told and closing has been started before the
// return.
bool Jvp2MonitorModel::OnInitDialog() {
    Jvp2Globals& g = Jvp2();
    m_view.ShowDevicePicture();
    m_view.Pump();
    WaitCursor cursor(m_view);
    // Must be set before ReadStartData, because ShowIdentity does nothing until this flag is true.
    m_initialised = true;
    m_timeouts.SetLimitFor(g.frameworkGlobals.ConnectionState);
    m_view.ShowModelText(g.modelText);
    IKVHartIO& server = kv::appkit::RequireServer();
    const std::uintptr_t window = m_view.WindowToken();
    KvThrowIfFailed(server.SetMessageWindow(window, window), "SetMessageWindow");
    if (!IsOffline() && !Connect()) {
        return false;
    }
    if (Bound<std::uint8_t>("MfgID") != kMfgId ||
        Bound<std::uint8_t>("DeviceType") != kDeviceType) {
        // The cursor and the device picture go away before the message box opens, so that neither
        // lingers behind the question.
        cursor.End();
        m_view.CloseDevicePicture();
        Tell(Jvp2Text("sHC401"));
        g.startAborted = true;
        m_view.EndSheet();
        return false;
    }
    // This identity is what m_return has at hand when contact comes back after a loss. Offline
    // there is no device to lose, so none is set.
    if (!IsOffline()) {
        m_return.SetIdentity(
            {Bound<std::uint8_t>("MfgID"), Bound<std::uint8_t>("DeviceType"),
             static_cast<std::uint32_t>(g.boundValues.DeviceID) & kv::devframework::kDeviceIdMask});
    }
    const std::uint8_t tx = Bound<std::uint8_t>("TXRev");
    const std::uint8_t sw = Bound<std::uint8_t>("SWRev");
    // Packs three revisions into one comparable number: hardware 1, TX 2 and software 1 give 10000
    // + 200 + 1 = 10201, which is kFirmwarePressureScale. The order of the numbers holds as long
    // as TX and software revisions stay below 100.
    g.firmwareNumber = static_cast<std::uint16_t>(sw + kFirmwareTxFactor * tx +
                                                  kFirmwareHwFactor * g.hwRevisionNumber);
    KvThrowIfFailed(
        server.SetDeviceType(Bound<std::uint8_t>("DeviceType"), g.hwRevisionNumber, tx, sw),
        "SetDeviceType");
    BindDeviceParameters(server);
    ReadStartData();
    m_view.AddRemainingPages();
    // Started only now, so that the first tick finds the start data read and the remaining pages
    // added.
    StartRefreshTimer();
    m_view.CloseDevicePicture();
    return true;
}

// Opens the connection at the launch's polling address and fills the identity variables that
// OnInitDialog compares next. On failure it also asks the program to close, so the caller only has
// to return.
bool Jvp2MonitorModel::Connect() {
    Jvp2Globals& g = Jvp2();
    IKVHartIO& server = kv::appkit::RequireServer();
    if (!kv::appkit::ConnectAtAddress(server, g.launch.pollingAddress)) {
        Tell(kConnectFailedText);
        m_view.CloseDevicePicture();
        kv::platform::GetNotifier().RequestClose(kCloseConnectFailed, m_view.WindowToken());
        return false;
    }
    // The reader writes the identity fields through the lambda, which finds each bound variable's
    // bytes by name; the device id comes back as the return value and is stored separately.
    SetBound("DeviceID", kv::appkit::ReadIdentityReply(
                             server, [](const char* name) { return BoundBytes(name); }));
    PostProcessCommandData(cmd::kIdentity);
    return true;
}

// Loads what the page needs before polling begins. The running process is stopped first and given
// two seconds, and the mode is shown before the long configuration read.
void Jvp2MonitorModel::ReadStartData() {
    Jvp2Globals& g = Jvp2();
    CmdCtrlBlock block(1, 1);
    MonitorSend(cmd::kStopProcess, block);
    kv::platform::Sleep(kStartPause);
    MonitorSend(cmd::kReadTag, block);
    MonitorSend(cmd::kReadMessage, block);
    MonitorSend(cmd::kReadAssembly, block);
    PostProcessCommandData(cmd::kReadAssembly);
    ShowIdentity();
    // Firmware below 10201 is not asked for its option byte at all; its pressure controls are
    // simply hidden. From 10201 on, they are hidden when both low option bits are clear.
    if (g.firmwareNumber < kFirmwarePressureScale) {
        m_view.ShowPressureControls(false);
    } else {
        MonitorSend(cmd::kReadOptionConfig, block);
        const std::uint8_t options = Bound<std::uint8_t>("OptionConfig");
        if ((options & kOptionPressureBits) == 0) {
            m_view.ShowPressureControls(false);
        }
        if ((options & kModelVariantBit) != 0) {
            g.modelText = kModelVariantText;
            m_view.ShowModelText(g.modelText);
        }
    }
    if (AccessLevel() < kSetupLevel) {
        m_view.EnableSetupWizard(false);
    }
    ShowFirstMode();
    ReadJvp2Configuration();
    MonitorSend(cmd::kReadManualPosition, block);
    if (PressureShown()) {
        const std::uint8_t units = Bound<std::uint8_t>("PresUnits");
        m_view.SetUnitText("(" + UnitName(units) + ")");
        // Remembering the unit just shown keeps ShowPoll from setting the text again until the
        // device reports another unit.
        m_shownPresUnits = units;
    }
    ReadPressureScale();
    // The block still holds the reply to the manual position read above, as ReadPressureScale does
    // not use it. A waited command on this block in between would change which reply the status
    // line describes.
    const bool more = (block.m_RspWord & kMoreStatusBit) != 0;
    m_view.ShowStatus(more ? Jvp2Text("sQ2MON4") : std::string(), false);
}

// Decides the first display state from a fresh mode read. Offline there is no reply to rely on, so
// the page starts in manual mode.
void Jvp2MonitorModel::ShowFirstMode() {
    (void)SendWaited(cmd::kReadMode);
    if (IsOffline()) {
        SetMode(kManualMode);
    }
    const int mode = Mode();
    m_lastShownMode = mode;
    switch (mode) {
        case kManualMode:
            m_displayState = kManualMode;
            (void)SendWaited(cmd::kReadManualPosition);
            break;
        case kOperatingMode:
        case kFailureMode:
            m_displayState = mode;
            break;
        case kSetupMode:
            // Setup mode is entered again through the page's own command once the message loop
            // runs, so the sheet's setup routines see a finished start.
            m_displayState = kManualMode;
            m_view.PostSetupMode();
            break;
        // Any other mode leaves m_displayState at its earlier value, which is then shown below.
        default:
            break;
    }
    ShowMode(m_displayState);
}

void Jvp2MonitorModel::ReadPressureScale() {
    // Only firmware exactly equal to 10201 keeps its scale in memory that is read here; 10200,
    // 10202 and any offline session use the nominal scale.
    if (Jvp2().firmwareNumber == kFirmwarePressureScale && !IsOffline()) {
        ReadPressureScaleFromMemory();
        return;
    }
    SetNominalPressureScale();
}

bool Jvp2MonitorModel::PressureShown() const {
    return kv::jvp2::PressureSensorFitted();
}

void Jvp2MonitorModel::OnSetActive() {
    m_view.SetUnitText(UnitName(Bound<std::uint8_t>("PresUnits")));
    ShowIdentity();
}

void Jvp2MonitorModel::StartRefreshTimer() {
    m_view.SetTimer(kMonitorTick);
}

void Jvp2MonitorModel::StopRefreshTimer() {
    m_view.KillTimer();
}

void Jvp2MonitorModel::ShowIdentity() {
    if (!m_initialised) {
        return;
    }
    Jvp2Globals& g = Jvp2();
    Jvp2Identity id;
    kv::appkit::ReadIdentityTexts(g.parameters, BoundBytes("Date"), id);
    id.assembly = kv::hartcmds::StringPrintf("%u", g.boundValues.AssyNumber);
    id.caption = kv::appkit::MonitorCaption(g.appTitleText, id.tag, IsOffline());
    id.markers = kv::appkit::PositionLimitMarkers(
        Bound<std::uint8_t>("ConfigFlags2"), Bound<float>("TightShutoff"),
        Bound<float>("HighPositionLimit"), Bound<float>("LowPositionLimit"));
    m_view.ShowIdentity(id);
}

// Makes `state` the current display state and applies its look. While the sheet is not ready
// nothing changes, not even m_displayState, so a caller cannot assume that the state was taken
// over.
void Jvp2MonitorModel::ShowMode(int state) {
    if (!m_view.SheetReady()) {
        return;
    }
    // Stored before the look is checked, so an unknown state is remembered although nothing is
    // drawn for it.
    m_displayState = state;
    const Jvp2ModeLook look = DescribeDisplayState(state, AccessLevel());
    if (!look.known) {
        return;
    }
    m_view.ShowModeLook(look);
    // Failure, transfer and lost contact are left out on purpose: m_lastShownMode keeps the real
    // mode from before them, and PollDeviceMode uses it to tell that setup mode was interrupted.
    if (state == kOperatingMode || state == kManualMode || state == kSetupMode) {
        m_lastShownMode = state;
    }
    // A value of -1 means that the state says nothing about the failure display, so the flag keeps
    // its value; EvaluatePoll compares it with the malfunction bit.
    if (look.failureShown >= 0) {
        m_failureShown = look.failureShown != 0;
    }
    m_view.EnableSetupWizard(look.wizardEnabled);
    if (look.disablePages) {
        DisableEditPages();
    }
}

void Jvp2MonitorModel::DisableEditPages() {
    const Jvp2PageSet pages = m_view.Pages();
    // The cast gives both list elements the same base pointer type, which the braced list needs. A
    // page may be absent, hence the null tests.
    for (PageHooks* page : {static_cast<PageHooks*>(pages.check), pages.diagnostics}) {
        if (page != nullptr) {
            page->EnableControls(false);
        }
    }
    for (EditPageHooks* page : {pages.configure, pages.calibrate}) {
        if (page != nullptr) {
            page->EnableControls(false);
        }
    }
}

// Refills the edit pages, from the device when `readConfiguration` is true and otherwise from the
// values already bound.
void Jvp2MonitorModel::ReloadEditPages(bool readConfiguration) {
    if (readConfiguration) {
        ReadJvp2Configuration();
    }
    const Jvp2PageSet pages = m_view.Pages();
    for (EditPageHooks* page : {pages.calibrate, pages.configure}) {
        if (page != nullptr) {
            page->LoadDeviceValues();
        }
    }
    if (pages.check != nullptr) {
        pages.check->UnsetIPIfSet();
    }
    // Comes last so that the pages end up disabled whatever loading their values did to the
    // controls.
    DisableEditPages();
}

// Feeds one request status to the time-out counter and switches to the lost look once the counter
// reports its limit. Both the variable poll and the mode poll count here.
void Jvp2MonitorModel::CountTimeout(std::int32_t status) {
    if (m_timeouts.Count(status)) {
        if (!m_return.IsLost()) {
            // Nothing read before is live any more.
            m_view.ClearReadouts();
        }
        m_return.SetLost();
        // Setting "Mode" to the same value as the display state means that a later answered read
        // differs from it, which makes PollDeviceMode draw the real mode again.
        SetMode(kNoCommState);
        ShowMode(kNoCommState);
    }
}

// Returns true once the lost device is back and its values have been read again. Lost stays set
// until the very end, so EvaluatePoll shows no readouts before the new configuration is in place.
bool Jvp2MonitorModel::TakeReturnedDevice() {
    if (!m_return.CheckReturn(kv::appkit::RequireServer())) {
        return false;
    }
    // The device may have restarted with other values: nothing read before the loss is shown
    // again until its configuration is read again.
    ReadJvp2Configuration();
    const Jvp2PageSet pages = m_view.Pages();
    for (EditPageHooks* page : {pages.calibrate, pages.configure}) {
        if (page != nullptr) {
            page->LoadDeviceValues();
        }
    }
    // The time-outs of the loss are over: the poll's last unanswered request does not bring the
    // lost look straight back.
    m_timeouts.Reset();
    m_return.Back();
    return true;
}

// One tick does one job: it reads the mode, or it handles the variable poll. The order of the
// early returns decides which.
void Jvp2MonitorModel::OnTimer() {
    Jvp2MonitorState& state = Jvp2Monitor();
    // A tick that arrives while another is still being handled is dropped. Release clears the flag
    // on each way out, including an exception.
    if (state.busy) {
        return;
    }
    state.busy = true;
    struct Release {
        ~Release() { Jvp2Monitor().busy = false; }
    } release;
    // ShowFirstMode may have run before the sheet was ready, in which case its ShowMode had no
    // effect; it is repeated here.
    if (state.firstTick) {
        ShowMode(m_displayState);
    }
    const std::int32_t status = m_pollBlock.Status();
    // Ticks count only while no variable request is pending. Starting from 0, the fifth such tick
    // exceeds 4 and reads the mode. If that read is still pending the count is kept, so the next
    // tick tries again at once.
    if (status != kBlockServerBusy && ++state.modePollCount > kModePollEvery) {
        if (PollDeviceMode() != 0) {
            state.modePollCount = 0;
        }
        return;
    }
    CountTimeout(status);
    const std::uint32_t now = kv::platform::GetTickCount();
    // Requests are at least 1500 ms apart; a tick in between has only counted the status.
    if (now - state.lastPollTick < kPollPeriod) {
        return;
    }
    if (!state.firstTick) {
        EvaluatePoll();
    }
    state.firstTick = false;
    // During a transfer each request is followed by one due tick without a request. PollDeviceMode
    // leaves the transfer look alone for ordinary modes, so this is where a finished transfer
    // turns into Operating. The poll time is not renewed, so the next tick may send.
    if (state.skipNextRequest) {
        if (m_displayState == kTransferState && Mode() == kOperatingMode) {
            ShowMode(kOperatingMode);
        }
        state.skipNextRequest = false;
        return;
    }
    SendPoll(now);
}

void Jvp2MonitorModel::SendPoll(std::uint32_t now) {
    Jvp2MonitorState& state = Jvp2Monitor();
    SendInBackground(cmd::kReadVariables, m_pollBlock);
    m_pollSent = true;
    state.lastPollTick = now;
    if (m_displayState == kTransferState) {
        state.skipNextRequest = true;
    }
}

// Looks at the reply to the previous request just before the next one is sent. Without a request
// so far there is nothing to judge.
void Jvp2MonitorModel::EvaluatePoll() {
    if (!m_pollSent) {
        return;
    }
    const std::int32_t status = m_pollBlock.Status();
    const int word = m_pollBlock.RspWord() & kWordMask;
    // The status byte counts only in an answered reply; in other cases it is taken as 0, so an old
    // word cannot raise a malfunction.
    const int deviceStatus = status == kBlockAnswered ? (word & kStatusByte) : 0;
    const bool malfunction = (deviceStatus & kMalfunctionBit) != 0;
    if (malfunction && !m_failureShown) {
        // The mode poll then shows the failure from "Mode".
        SetMode(kFailureMode);
        StopRefreshTimer();
        StartRefreshTimer();
    } else if (!malfunction && m_failureShown) {
        StopRefreshTimer();
        StartRefreshTimer();
    }
    // Readouts need an answered request, a response code of 0 and a device that is not lost.
    // Otherwise the last texts stay on the page.
    if (status == kBlockAnswered && (word >> kResponseShift) == 0 && !m_return.IsLost()) {
        ShowPoll(word);
    }
}

void Jvp2MonitorModel::ShowPoll(int word) {
    Jvp2Globals& g = Jvp2();
    Jvp2MonitorState& state = Jvp2Monitor();
    const bool pressureShown = PressureShown();
    // Without a fitted sensor the pressure is taken as 0 instead of whatever the variable holds.
    const kv::appkit::PositionerReading reading = kv::appkit::LimitPositionerReading(
        {Bound<float>("Pos"), Bound<float>("Sig"), pressureShown ? Bound<float>("Pres") : 0.0F});
    // The limited values are written back, so later readers of the bound variables see the same
    // numbers as the readouts.
    SetBound("Pos", reading.pos);
    SetBound("Sig", reading.sig);
    SetBound("Pres", reading.pres);
    Jvp2SignalRange range;
    range.lowSignal = Bound<float>("LowSignal");
    range.highSignal = Bound<float>("HighSignal");
    range.configFlags1 = Bound<std::uint8_t>("ConfigFlags1");
    range.characterization = g.characterizationCode;
    range.custom = g.boundValues.Custom;
    state.signalSetpoint = ComputeSignalSetpoint(reading.sig, range);
    const std::uint8_t units = Bound<std::uint8_t>("PresUnits");
    if (units != m_shownPresUnits && pressureShown) {
        m_view.SetUnitText("(" + UnitName(units) + ")");
        m_shownPresUnits = units;
        m_view.ChangeTrendRightAxisUnit();
    }
    // In operating mode the signal commands the valve, so the manual setpoint follows it. This has
    // to happen before the readouts are formatted, because they read "ManualPos".
    if (Mode() == kOperatingMode) {
        SetBound("ManualPos", state.signalSetpoint);
    }
    m_view.ShowReadouts(
        FormatJvp2Readouts(reading, units, state.signalSetpoint, Bound<float>("ManualPos")));
    kv::appkit::ShowResponseStatus(m_view, word);
    m_view.AddTrendSample();
}

// Handles the outcome of the previous mode request and sends the next. Returns 0 while the new
// request is still pending and 1 otherwise; OnTimer and the wizard use 0 as the sign to call
// again.
int Jvp2MonitorModel::PollDeviceMode() {
    if (!m_view.SheetReady()) {
        return 1;
    }
    // Taken before SendInBackground, which may replace the block and its status.
    const std::int32_t last = m_modeBlock.Status();
    CountTimeout(last);
    if (m_return.IsLost() && (last != kBlockAnswered || !TakeReturnedDevice())) {
        // Lost: the mode is asked again, but nothing of the device is shown until it is back.
        SendInBackground(cmd::kReadMode, m_modeBlock);
        return m_modeBlock.Status() == kBlockServerBusy ? 0 : 1;
    }
    SendInBackground(cmd::kReadMode, m_modeBlock);
    const int result = m_modeBlock.Status() == kBlockServerBusy ? 0 : 1;
    const int mode = Mode();
    if (mode == m_displayState) {
        return result;
    }
    // Failure is handled ahead of the transfer and wizard test, so it breaks into both, and a
    // running setup progress is cancelled.
    if (mode == kFailureMode) {
        ShowMode(kFailureMode);
        if (Jvp2Monitor().setupProgress != nullptr) {
            Jvp2Monitor().setupProgress->Cancel();
        }
        // ShowMode has not touched m_lastShownMode for a failure, so this still tells whether
        // setup was active. The pages are reloaded without reading the device.
        if (m_lastShownMode == kSetupMode) {
            ReloadEditPages(false);
        }
        return result;
    }
    // Other mode changes are ignored while a transfer is shown or the wizard runs. In a transfer
    // the answer is 1, which restarts the tick count.
    if (m_displayState == kTransferState || m_wizardRunning) {
        return m_displayState == kTransferState ? 1 : result;
    }
    WaitCursor cursor(m_view);
    // Setup was the last real mode, so it has been left or was interrupted and is back; the
    // device's values may differ from the pages and are read again. The test must come before
    // ShowMode, which replaces m_lastShownMode.
    if ((mode == kManualMode || mode == kSetupMode) && m_lastShownMode == kSetupMode) {
        ReloadEditPages(true);
    }
    if (mode == kSetupMode) {
        m_view.EnterSetupMode();
    }
    ShowMode(mode);
    m_view.ApplyTrendPressureUnits();
    return result;
}

bool Jvp2MonitorModel::WaitForMode(int mode, bool showErrors) {
    if (IsOffline()) {
        return Mode() == mode;  // the command set it; offline reads change nothing
    }
    // Up to 20 waited reads with no pause of their own, so the exchanges themselves set how long
    // this takes.
    for (int i = 0; i < kModeReads; ++i) {
        (void)SendWaited(cmd::kReadMode, showErrors);
        if (Mode() == mode) {
            return true;
        }
    }
    return false;
}

bool Jvp2MonitorModel::OnOperatingMode() {
    if (Mode() == kOperatingMode) {
        return true;
    }
    (void)SendWaited(cmd::kSetOperatingMode);
    if (IsOffline()) {
        SetMode(kOperatingMode);
    }
    // With the bumpless bit set, the device does not change over at once. The method shows the
    // transfer and reports success without waiting, and OnTimer shows Operating later.
    if ((Bound<std::uint8_t>("ConfigFlags1") & kBumplessBit) != 0) {
        ShowMode(kTransferState);
        Tell(Jvp2Text("sQ2MON7"));
        return true;
    }
    if (!WaitForMode(kOperatingMode, true)) {
        Tell(Jvp2Text("sCL5_36"));
        return false;
    }
    ShowMode(kOperatingMode);
    m_view.ApplyTrendPressureUnits();
    return true;
}

// Returns true when manual mode is reached or already shown, and also after cancelling a transfer,
// whose resulting mode is not checked. False means that the user declined, setup could not be left
// or the device did not follow.
bool Jvp2MonitorModel::OnManualMode() {
    WaitCursor cursor(m_view);
    switch (m_displayState) {
        case kOperatingMode:
            cursor.End();
            if (Ask(Jvp2Text("sNOR1"), MB_OKCANCEL) != IDOK) {
                return false;
            }
            break;
        case kManualMode:
            return true;
        case kSetupMode:
            // A result of 0 means that setup mode is not to be left, so no command is sent.
            if (m_view.LeaveSetupMode() == 0) {
                return false;
            }
            break;
        case kTransferState:
            OnCancelTransfer();
            return true;
        default:
            break;
    }
    (void)SendWaited(cmd::kSetManualMode);
    if (IsOffline()) {
        SetMode(kManualMode);
    }
    if (!WaitForMode(kManualMode, true)) {
        cursor.End();
        Tell(Jvp2Text("sCL5_40"));
        return false;
    }
    ShowMode(kManualMode);
    m_view.ApplyTrendPressureUnits();
    // The valve gets three seconds to settle before its manual position is read; an earlier read
    // could catch a value that is still changing.
    kv::platform::Sleep(kManualSettle);
    (void)SendWaited(cmd::kReadManualPosition);
    return true;
}

bool Jvp2MonitorModel::OnSetupMode() {
    // Tests the display state and not "Mode": a device found in setup mode at the start is shown
    // as Manual, so the command posted by ShowFirstMode gets past this line and runs the full
    // entry.
    if (m_displayState == kSetupMode) {
        return true;
    }
    (void)SendWaited(cmd::kSetSetupMode);
    if (IsOffline()) {
        SetMode(kSetupMode);
    }
    // The repeated reads run without the server's failure box, so a refusal gives one message here
    // instead of a series.
    if (!WaitForMode(kSetupMode, false)) {
        Tell(Jvp2Text("sCL5_39"));
        return false;
    }
    ShowMode(kSetupMode);
    m_view.ApplyTrendPressureUnits();
    m_view.EnterSetupMode();
    return true;
}

// Sends a valve command and reads the manual position back. Offline no valve moves, so Full Open
// writes 100 and Full Closed writes 0 into the position and the setpoint; the fail position leaves
// both alone.
void Jvp2MonitorModel::Stroke(int command, float offlinePosition, bool offlineMoves, bool pause) {
    (void)SendWaited(command);
    if (pause) {
        kv::platform::Sleep(kFailPositionPause);
    }
    if (offlineMoves && IsOffline()) {
        SetBound("Pos", offlinePosition);
        SetBound("ManualPos", offlinePosition);
    }
    (void)SendWaited(cmd::kReadManualPosition);
}

void Jvp2MonitorModel::OnFullOpen() {
    Stroke(cmd::kFullOpen, kFullOpenPosition, true, false);
}

void Jvp2MonitorModel::OnFullClosed() {
    Stroke(cmd::kFullClosed, 0.0F, true, false);
}

void Jvp2MonitorModel::OnSetToFailPosition() {
    Stroke(cmd::kFailPosition, 0.0F, false, true);
}

// Reads the mode once and shows it if it is manual or operating; setup and other modes leave the
// display as it is. `withFailure` decides whether a failure is shown here or left to the mode
// poll.
void Jvp2MonitorModel::ShowModeRead(bool withFailure) {
    (void)SendWaited(cmd::kReadMode);
    switch (Mode()) {
        case kManualMode:
            ShowMode(kManualMode);
            (void)SendWaited(cmd::kReadManualPosition);
            break;
        case kOperatingMode:
            ShowMode(kOperatingMode);
            break;
        case kFailureMode:
            if (withFailure) {
                ShowMode(kFailureMode);
            }
            break;
        default:
            break;
    }
}

void Jvp2MonitorModel::OnCancelTransfer() {
    (void)SendWaited(cmd::kStopProcess);
    ShowModeRead(false);
}

void Jvp2MonitorModel::OnReset() {
    WaitCursor cursor(m_view);
    (void)SendWaited(cmd::kReset);
    // A failure that outlasts the reset has to be shown, unlike after a cancelled transfer.
    ShowModeRead(true);
}

void Jvp2MonitorModel::SetManualSetpoint(float percent) {
    // -20 and 180 themselves are accepted. NaN needs its own test, because both comparisons are
    // false for it and it would be sent to the valve.
    if (std::isnan(percent) || percent > kManualSetpointHigh || percent < kManualSetpointLow) {
        Tell(Jvp2Text("sQ2MON8"));
        return;
    }
    // Only the command number is passed on, so the new setpoint has to be in its bound variable
    // before sending.
    SetBound("ManualPos", percent);
    (void)SendWaited(cmd::kSetValvePosition);
    if (IsOffline()) {
        SetBound("Pos", percent);
    }
}

void Jvp2MonitorModel::ShowNotAvailable(const std::string& what) {
    (void)Ask(what + " is " + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
}

void Jvp2MonitorModel::OnSetupWizard() {
    Jvp2MonitorState& state = Jvp2Monitor();
    if (state.wizardOpen) {
        return;
    }
    if (!m_services.HasSetupWizard()) {
        ShowNotAvailable("The Setup Wizard");
        return;
    }
    state.wizardOpen = true;
    // While this is set, PollDeviceMode does not follow the mode changes that the wizard causes,
    // except for a failure.
    m_wizardRunning = true;
    struct Clear {
        Jvp2MonitorModel& model;
        ~Clear() {
            Jvp2Monitor().wizardOpen = false;
            model.m_wizardRunning = false;
        }
    };
    {
        // The inner block ends before the pages are refreshed, so both flags are clear again when
        // PollDeviceMode is called below; otherwise it would skip the new mode. A cancelled wizard
        // or an exception clears them as well.
        const Clear clear{*this};
        const std::optional<kv::appkit::ProcedureRequest> choices =
            m_services.RunSetupWizard(UnitName(Bound<std::uint8_t>("PresUnits")));
        if (!choices) {
            return;
        }
        m_services.RunSetupProgress(*choices);
    }
    m_view.RefreshPages();
    int reads = 0;
    // Asks up to three times, stopping as soon as a call does not return 0, so that the mode left
    // by the setup appears without waiting for the timer.
    while (reads < kWizardModeReads && PollDeviceMode() == 0) {
        ++reads;
    }
}

// The callbacks capture this model, so they may be used only while it exists.
Jvp2DataFileMonitor Jvp2MonitorModel::DataFileMonitor() {
    Jvp2DataFileMonitor monitor;
    monitor.saveChanges = [this] { return m_view.SaveChanges(); };
    monitor.refreshAfterRestore = [this] {
        m_view.RefreshPages();
        const Jvp2PageSet pages = m_view.Pages();
        for (EditPageHooks* page : {pages.calibrate, pages.configure}) {
            if (page != nullptr) {
                page->LoadDeviceValues();
            }
        }
    };
    return monitor;
}

// The data file asks its own questions: the Monitor only hands over its part.
void Jvp2MonitorModel::OnSaveJvpData() {
    if (!m_services.HasDataFile()) {
        ShowNotAvailable("Save JVP Data");
        return;
    }
    m_services.SaveJvpData(DataFileMonitor());
}

void Jvp2MonitorModel::OnRestoreJvpData() {
    if (!m_services.HasDataFile()) {
        ShowNotAvailable("Restore JVP Data");
        return;
    }
    m_services.RestoreJvpData(DataFileMonitor());
}

void Jvp2MonitorModel::OnReport() {
    if (!m_services.HasReport()) {
        ShowNotAvailable("The device report");
        return;
    }
    m_services.RunReport();
}

void Jvp2MonitorModel::OnReportSetup() {
    if (!m_services.HasReport()) {
        ShowNotAvailable("Report Setup");
        return;
    }
    m_services.RunReportSetup();
}

// Takes a snapshot at the time of the call; the greying of a list fetched earlier does not follow
// later state changes.
std::vector<Jvp2MenuItem> Jvp2MonitorModel::MenuItems(bool trendDetached) const {
    Jvp2MenuState state;
    state.displayState = m_displayState;
    state.accessLevel = AccessLevel();
    state.offline = IsOffline();
    state.trendDetached = trendDetached;
    return Jvp2MonitorMenu(state);
}

}  // namespace kv::jvp2
