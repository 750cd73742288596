/*
 * Runs the Monitor page's logic: it connects, reads the transmitter's configuration, polls it and
 * changes its mode. Replies land in the bound variables, which the methods read back and pass to
 * the view. OnTimer alternates between the value poll and WatchMode, each with its own no-wait
 * block, while the start and the mode commands wait for their replies. m_shownMode is the mode on
 * display and m_lastMode the last one that counts for the page sets, so pages can still be dropped
 * after a lost line or a procedure.
 */
#include "monitor/GlmxMonitorModel.h"

#include <cstring>
#include <functional>
#include <utility>

#include "connections/MuxParameters.h"
#include "hart/HartStatusText.h"
#include "hart/TableCommand.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/ModeNames.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

namespace {

using kv::appkit::kBlockAnswered;
using kv::appkit::kBlockPending;
using kv::appkit::kBlockServerBusy;

// Ticks of a poll cycle after which the mode is read instead of the poll.
constexpr int kTicksBeforeModeRead = 4;
// The main window's close request after a failed connect.
constexpr int kCloseConnectFailed = 101;

// The controller option: from hardware revision 5, a memory byte of the transmitter says
// whether the controller module is fitted; ConfigFlag1 bit 4 says whether it is on.
constexpr std::uint8_t kControllerHardware = 5;
constexpr std::int16_t kControllerOptionAddress = 0x0F2F;
constexpr std::uint8_t kControllerOnBit = 0x10;
// LCFlags bit 0: the setpoint tracks the level outside Operating mode.
constexpr std::uint8_t kSetpointTrackingBit = 0x01;
// Device-status bit "more status available" of a reply's response word.
constexpr int kMoreStatusBit = 0x10;
// Keeps the low 16 bits, so nothing above them can make an empty response word look like a status.
constexpr int kWordMask = 0xFFFF;
constexpr std::uint32_t kFixedCurrentPause = 1000;
// Pauses after the mode commands and the reset, before the mode is read.
constexpr std::uint32_t kModeCommandPause = 1000;
constexpr std::uint32_t kManualModePause = 5000;
constexpr std::uint32_t kResetPause = 1500;
// Mode reads that confirm a mode command.
constexpr int kModeReads = 20;

// COLORREF order, with red in the lowest byte: 0x0000FF is red and 0x00FFFF, green plus red, is
// yellow.
constexpr std::uint32_t kLampGreen = 0x00FF00;
constexpr std::uint32_t kLampYellow = 0x00FFFF;
constexpr std::uint32_t kLampRed = 0x0000FF;

namespace cmd {
// Numbers up to 16 are HART universal commands, 40 and 42 common-practice ones, and those from 128
// up are device-specific.
constexpr int kReadUniqueId = 0;
constexpr int kReadVariables = 3;
constexpr int kReadMessage = 12;
constexpr int kReadTag = 13;
constexpr int kReadOutputInfo = 15;
constexpr int kReadAssembly = 16;
constexpr int kFixCurrent = 40;
constexpr int kReadMemory = 172;
constexpr int kReadMode = 160;
constexpr int kReadPid = 184;
constexpr int kReadControllerLimits = 186;
constexpr int kReset = 42;
constexpr int kSetOperating = 161;
constexpr int kSetManual = 163;
constexpr int kSetConfigure = 165;
constexpr int kSetCalibrate = 167;
constexpr int kSetDiagnostic = 169;
constexpr int kWriteSetpoint = 191;
}  // namespace cmd

// A command that waits for its reply without an error box of the server's; none of the
// start's reads checks its outcome: a failed read leaves its variables as they were.
void SendWaited(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
}

void Box(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
}

// Reads the bound variable, not the transmitter. To learn the present mode, a read-mode command
// must be sent and answered first.
std::uint8_t ModeByte() {
    return Bound<std::uint8_t>("Mode");
}

std::string LevelUnits() {
    return kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("LevUnits"));
}

// True only for OK; Cancel counts as a refusal, and the callers then leave the transmitter as it
// is.
bool Ask(const char* symbol) {
    return kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol)),
                                                  kProgramTitle, MB_OKCANCEL) == IDOK;
}

std::string MenuText(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

std::string ModeName(int mode) {
    return kv::appkit::ModeNameOf("sLevModeNames", mode);
}

}  // namespace

// Reset and saving need Operating or Manual mode, while restoring needs Manual. The trend can be
// detached only while it is still attached. Items that are not available stay in the list
// disabled, so the menu keeps its shape.
std::vector<kv::appkit::MonitorMenuItem> GlmxMonitorMenuItems(int mode, bool trendDetached) {
    const bool operatingOrManual = mode == kOperatingMode || mode == kManualMode;
    constexpr int kSeparator = kv::appkit::kMonitorMenuSeparator;
    return {
        {kCmdReset, MenuText("sCL5_33"), operatingOrManual},
        {kSeparator, {}, true},
        {kCmdSaveGlmxData, MenuText("sCL100"), operatingOrManual},
        {kCmdRestoreGlmxData, MenuText("sCL101"), mode == kManualMode},
        {kSeparator, {}, true},
        {kCmdReportSetup, MenuText("sCL5_34"), true},
        {kCmdReport, MenuText("sCL5_35"), true},
        {kSeparator, {}, true},
        {kCmdDetachTrend, MenuText("sCL5_28"), !trendDetached},
        {kCmdMonitorHelp, MenuText("sCL5_23"), true},
    };
}

// A mode byte outside the known ones gives nullopt, which SetDeviceModePages takes as "change
// nothing".
std::optional<GlmxModeLook> GlmxModeLookOf(int mode) {
    switch (mode) {
        case kOperatingMode:
            return GlmxModeLook{ModeName(mode), kLampGreen, false, true};
        case kManualMode:
        case kConfigureMode:
        case kCalibrateMode:
        case kDiagnosticMode:
            return GlmxModeLook{ModeName(mode), kLampYellow, false, true};
        case kProcedureMode:
            return GlmxModeLook{ModeName(mode), kLampRed, false, false};
        case kNoCommMode:
            return GlmxModeLook{std::string(kv::rc::ProgramText("sCL107")), kLampRed, true, false};
        default:
            return std::nullopt;
    }
}

GlmxMonitorModel::GlmxMonitorModel(GlmxMonitorView& view) : m_view(view) {
    // Nothing asked yet: the first tick sends the poll.
    m_pollBlock.SetStatus(kBlockServerBusy);
    m_modeBlock.SetStatus(kBlockServerBusy);
}

GlmxMonitorModel::~GlmxMonitorModel() = default;

// Connects, checks that the device is a GLMX and reads its configuration, in that order; false
// means the Monitor did not start. Offline there is no connection, but the type check and the
// reads still run on the bound variables.
bool GlmxMonitorModel::OnInitDialog() {
    GlmxGlobals& g = Glmx();
    if (g.startAborted) {
        return false;
    }
    // The picture is shown and Pump runs before the reads begin, because these wait for their
    // replies on this thread.
    m_view.ShowPictureWindow(true);
    m_view.Pump();
    m_view.SetWaitCursor(true);
    // Takes the picture and the wait cursor away on every way out, including the exceptions that
    // KvThrowIfFailed raises.
    struct EndWait {
        GlmxMonitorView& view;
        ~EndWait() {
            view.ShowPictureWindow(false);
            view.SetWaitCursor(false);
        }
    } endWait{m_view};
    // Must be set before the reads: ShowIdentity, called from ReadDeviceValues, shows nothing
    // until then.
    m_initialised = true;
    m_timeouts.SetLimitFor(g.frameworkGlobals.ConnectionState);
    m_view.ShowDeviceName(kDeviceName);
    if (!IsOffline() && !Connect()) {
        return false;
    }
    // Remembers which transmitter was connected, so that after a lost line m_return can tell it
    // from another one on the same address.
    if (!IsOffline()) {
        m_return.SetIdentity({Bound<std::uint8_t>("MfgID"), Bound<std::uint8_t>("DeviceType"),
                              static_cast<std::uint32_t>(Bound<std::int32_t>("DeviceID")) &
                                  kv::devframework::kDeviceIdMask});
    }
    if (Bound<std::uint8_t>("MfgID") != kGlmxMfgId ||
        Bound<std::uint8_t>("DeviceType") != kGlmxDeviceType) {
        Box(std::string(kv::rc::ProgramText("sHC401")));
        m_view.EndSheet(0);
        return false;
    }
    ReadConfiguration();
    return true;
}

// Two kinds of failure: a failed call to the server throws, while a non-zero error from the
// connection itself shows a box, asks for the main window to close and returns false.
bool GlmxMonitorModel::Connect() {
    IKVHartIO& server = kv::appkit::RequireServer();
    KvThrowIfFailed(server.SetPollingAddress(Glmx().launch.pollingAddress), "SetPollingAddress");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server.Connect(&error, &status), "Connect");
    if (error != 0) {
        Box(kConnectFailedText);
        kv::platform::GetNotifier().RequestClose(kCloseConnectFailed, m_view.WindowToken());
        // Closing asks nothing in Operating mode.
        SetBound<std::uint8_t>("Mode", kOperatingMode);
        return false;
    }
    // The identity reply in its field order.
    for (const char* name : {"Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev",
                             "SWRev", "HWRev", "Flags"}) {
        // Each GetChar takes the next byte of the reply, so the names must stay in this order.
        // Nine one-byte fields come first, with "Dummy" taking the leading one, and the three-byte
        // device ID follows them.
        KvThrowIfFailed(server.GetChar(BoundBytes(name)), "GetChar");
    }
    std::int32_t deviceId = 0;
    KvThrowIfFailed(server.GetInt3(&deviceId), "GetInt3");
    SetBound("DeviceID", deviceId);
    PostProcessCommandData(cmd::kReadUniqueId);
    return true;
}

// The server learns the device type and revisions from the identity reply, and the parameters are
// bound, before any table command is sent. The pages are added once the first values are in.
void GlmxMonitorModel::ReadConfiguration() {
    GlmxGlobals& g = Glmx();
    IKVHartIO& server = kv::appkit::RequireServer();
    KvThrowIfFailed(
        server.SetDeviceType(Bound<std::uint8_t>("DeviceType"), Bound<std::uint8_t>("HWRev"),
                             Bound<std::uint8_t>("TXRev"), Bound<std::uint8_t>("SWRev")),
        "SetDeviceType");
    BindDeviceParameters(server);

    CmdCtrlBlock block(1, 1);
    (void)ReadDeviceValues(block);
    m_view.AddPages();

    SendWaited(cmd::kReadMode, block);
    m_lastMode = ModeByte();
    int posted = 0;
    switch (ModeByte()) {
        case kCalibrateMode:
            posted = kCmdSetCalibrateMode;
            break;
        case kConfigureMode:
            posted = kCmdSetConfigureMode;
            break;
        case kDiagnosticMode:
            posted = kCmdSetDiagnosticMode;
            break;
        default:
            break;
    }
    // A transmitter found in Configuration, Calibration or Diagnostic mode still needs its page
    // set. The shown mode is put to Manual so that SetPageSetMode does not take the set as shown
    // already; it then finds the mode byte equal to its target and skips the mode command.
    if (posted != 0) {
        m_shownMode = kManualMode;
        m_view.PostCommand(posted);
    }
    for (const int command : {cmd::kReadOutputInfo, 200, 138}) {
        SendWaited(command, block);
    }
    // The flag was set by ReadControllerOption during ReadDeviceValues above.
    if (g.controllerEnabled) {
        m_view.AddControllerPages();
    }
    // The block holds the response word of the last waited command, here 138, so a command added
    // after the loop would change what this tests.
    const bool moreStatus = (block.m_RspWord & kMoreStatusBit) != 0;
    m_view.ShowStatus(moreStatus ? std::string(kv::rc::ProgramText("sCL106")) : std::string(),
                      false);
    ShowLevelScale("(" + LevelUnits() + ")");
    StartPolling();
    m_view.ShowDevicePicture(kDevicePictureBitmap);
}

// Sends every read even after one has failed, so that as many values as possible arrive, and
// returns true only if all were answered. The start ignores the result; TakeReturnedDevice depends
// on it.
bool GlmxMonitorModel::ReadDeviceValues(CmdCtrlBlock& block) {
    bool answered = true;
    const auto send = [&block, &answered](int command) {
        SendWaited(command, block);
        answered = answered && block.m_Status == kBlockAnswered;
    };
    for (const int command :
         {cmd::kReadTag, cmd::kReadTag, cmd::kReadMessage, cmd::kReadAssembly}) {
        send(command);
    }
    PostProcessCommandData(cmd::kReadAssembly);
    ShowIdentity();
    for (const int command : {cmd::kReadVariables, 138, 132}) {
        send(command);
    }
    // The lambda is passed on so that failures among the controller's reads count in the result
    // too.
    ReadControllerOption(send);
    for (const int command : {140, 142, 134, 136, 152, cmd::kReadOutputInfo, 200, 202, 170, 204}) {
        send(command);
    }
    return answered;
}

// Both flags are cleared first, so every early return means "no controller". Hardware revision 4
// ends here, while 5 goes on to the memory byte. Offline that byte is not read, and the revision
// alone makes the controller present.
void GlmxMonitorModel::ReadControllerOption(const std::function<void(int)>& send) {
    GlmxGlobals& g = Glmx();
    g.controllerPresent = false;
    g.controllerEnabled = false;
    if (Bound<std::uint8_t>("HWRev") < kControllerHardware) {
        return;
    }
    if (!IsOffline()) {
        // The address has to be in its bound variable before the command goes out, as it tells the
        // transmitter which memory to read.
        SetBound<std::int16_t>("Address", kControllerOptionAddress);
        send(cmd::kReadMemory);
        if (BoundBytes("Data24")[0] == 0) {
            return;
        }
    }
    g.controllerPresent = true;
    g.controllerEnabled = (Bound<std::uint8_t>("ConfigFlag1") & kControllerOnBit) != 0;
    send(cmd::kReadPid);
    PostProcessCommandData(cmd::kReadPid);
    send(cmd::kReadControllerLimits);
    PostProcessCommandData(cmd::kReadControllerLimits);
    for (const int command : {188, 180, 182}) {
        send(command);
    }
}

// Called by WatchMode when a lost line answers again. Back() comes last, so a wrong device or an
// unanswered read leaves the state at lost, and the next answered mode read tries again.
bool GlmxMonitorModel::TakeReturnedDevice() {
    if (!m_return.CheckReturn(kv::appkit::RequireServer())) {
        return false;
    }
    // The transmitter may have restarted with other values: its configuration is read again,
    // quietly (a line that fails again keeps Communication Lost), before the Monitor shows its
    // mode and values.
    CmdCtrlBlock block(1, 0);
    if (!ReadDeviceValues(block)) {
        return false;
    }
    ShowLevelScale("(" + LevelUnits() + ")");
    if (Glmx().controllerEnabled) {
        m_view.RefreshControllerPages();
    }
    m_return.Back();
    return true;
}

// Returns false and shows nothing before the start has begun. The caption is the sheet's own
// caption with the tag appended.
bool GlmxMonitorModel::ShowIdentity() {
    if (!m_initialised) {
        return false;
    }
    GlmxMonitorIdentity id{ReadGlmxTagData(), {}};
    id.caption = Glmx().sheetCaption + id.tag;
    m_view.ShowIdentity(id);
    return true;
}

void GlmxMonitorModel::StartPolling() {
    m_view.SetTimer(kMonitorPollTimer, kMonitorPollPeriod);
}

void GlmxMonitorModel::StopPolling() {
    m_view.KillTimer(kMonitorPollTimer);
}

void GlmxMonitorModel::SendNoWait(int command, kv::appkit::NoWaitBlock& block) {
    // The server sets the status to 0 while the request is under way, or -2 when it took
    // nothing.
    kv::appkit::SendTableCommand(command, block.ForRequest());
}

// One step of the poll cycle. A request sent on one tick is picked up on a later one, so no tick
// waits for the line. While the poll is pending nothing is done; a finished poll is shown and the
// next one sent, until the counter makes it the mode's turn.
void GlmxMonitorModel::OnTimer() {
    // Drops a tick that arrives while an earlier one is still being handled, as can happen when
    // that one lets messages through.
    if (m_tickBusy) {
        return;
    }
    m_tickBusy = true;
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_tickBusy};
    // The mode is asked for once before the first poll instead of waiting for its turn in the
    // cycle.
    if (m_firstTick) {
        (void)WatchMode();
    }
    const std::int32_t status = m_pollBlock.StatusAfter(kMonitorReadLimit);
    if (status == kBlockPending) {
        return;
    }
    // Server busy means that no request was taken, so the tick does not count and the poll is
    // simply sent again.
    if (status != kBlockServerBusy) {
        // An answered poll counts twice, here and in ShowPoll. From 0 the counter goes to 2, then
        // 4, and the third finished tick makes it 5, above 4, so the mode is read. Without answers
        // it grows by one, and the mode's turn comes on the fifth tick.
        ++m_tickCounter;
        if (m_tickCounter > kTicksBeforeModeRead) {
            // On 0 the counter stays above the limit, so the next finished tick tries the mode
            // again before any further poll.
            if (WatchMode() == 1) {
                m_tickCounter = 0;
            }
            return;
        }
    }
    // On the first tick there is no poll to show, and while the transmitter is lost the answering
    // device may be another one, so its values stay hidden.
    if (status == kBlockAnswered && !m_firstTick && !m_return.IsLost()) {
        ShowPoll();
    }
    SendNoWait(cmd::kReadVariables, m_pollBlock);
    m_firstTick = false;
}

void GlmxMonitorModel::ShowPoll() {
    GlmxGlobals& g = Glmx();
    const int word = m_pollBlock.RspWord() & kWordMask;
    // A word of zero clears the status line, so an earlier message does not linger after the
    // condition has gone.
    if (word != 0) {
        m_view.ShowStatus(kv::appkit::HartStatusText(word), (word & kMoreStatusBit) != 0);
    } else {
        m_view.ShowStatus(std::string(), false);
    }
    const float level = Bound<float>("Level");
    m_view.ShowReadouts(level, Bound<float>("Sig"));
    if (g.controllerEnabled) {
        // With tracking on and the mode not Operating, the setpoint shown follows the level. In
        // Manual with LCFlags 0x01 it comes from Level; in Operating, or with bit 0 clear, it
        // comes from SP.
        const bool tracking = ModeByte() != kOperatingMode &&
                              (Bound<std::uint8_t>("LCFlags") & kSetpointTrackingBit) != 0;
        g.setpointLevel = SetpointToLevel(tracking ? level : Bound<float>("SP"));
    }
    m_view.AddTrendSample();
    ++m_tickCounter;
}

// Takes the result of the previous mode request, updates the display and sends the next one. 1
// lets OnTimer start a new cycle; 0 means that the request is still pending or was not taken, and
// asks for another try.
int GlmxMonitorModel::WatchMode() {
    if (!m_view.SheetReady()) {
        return 1;
    }
    const std::int32_t status = m_modeBlock.StatusAfter(kMonitorReadLimit);
    if (status == kBlockPending) {
        return 0;
    }
    // Once the timeouts reach their limit the lost mode is shown, but the read-outs are cleared
    // only on the change to lost, not on each further timeout.
    if (m_timeouts.Count(status)) {
        SetBound<std::uint8_t>("Mode", kNoCommMode);
        SetDeviceModePages(kNoCommMode);
        if (!m_return.IsLost()) {
            m_return.SetLost();
            m_view.ClearReadouts();
        }
    }
    if (m_return.IsLost() && (status != kBlockAnswered || !TakeReturnedDevice())) {
        // Nothing of what answers is shown until it is the transmitter again, read again.
        SetBound<std::uint8_t>("Mode", kNoCommMode);
        // The mode is still asked for while the transmitter is lost; without this request its
        // return would go unnoticed.
        SendNoWait(cmd::kReadMode, m_modeBlock);
        return m_modeBlock.Status() == kBlockServerBusy ? 0 : 1;
    }
    // This request does not wait for its reply, so the mode compared below can be the one an
    // earlier reply left, with a new mode appearing a cycle later.
    SendNoWait(cmd::kReadMode, m_modeBlock);
    const int result = m_modeBlock.Status() == kBlockServerBusy ? 0 : 1;
    const int mode = ModeByte();
    if (mode != m_shownMode) {
        m_view.SetWaitCursor(true);
        // Tests m_lastMode because lost and procedure modes do not change it. Going from
        // Calibration (6) to lost (100) to Manual (4), m_shownMode is 100 but m_lastMode is still
        // 6, so the calibration pages are dropped.
        if ((mode == kOperatingMode || mode == kManualMode) && m_lastMode >= kConfigureMode &&
            m_lastMode <= kDiagnosticMode) {
            m_view.DropModePages(m_lastMode, true);
        }
        // Also brings the pages back after a procedure: ShowProcedureMode has dropped them, and a
        // change from 8 to 7 enters the diagnostic set again.
        if (mode >= kConfigureMode && mode <= kDiagnosticMode) {
            m_view.EnterModePages(mode);
        }
        SetDeviceModePages(mode);
        m_view.SetWaitCursor(false);
    }
    return result;
}

// Shows the mode and records it, but adds or drops no pages itself; that is left to the callers.
// With the sheet not ready or the mode unknown, m_shownMode keeps its value.
void GlmxMonitorModel::SetDeviceModePages(int mode) {
    if (!m_view.SheetReady()) {
        return;
    }
    const std::optional<GlmxModeLook> look = GlmxModeLookOf(mode);
    if (!look) {
        return;
    }
    m_view.ShowMode(*look);
    m_shownMode = mode;
    if (look->setsLastMode) {
        m_lastMode = mode;
    }
}

void GlmxMonitorModel::ShowRestoredValues() {
    (void)ShowIdentity();
    m_view.ShowReadouts(Bound<float>("Level"), Bound<float>("Sig"));
    ShowLevelScale("(" + LevelUnits() + ")");
}

void GlmxMonitorModel::OnLevelScaleChanged(float level) {
    const float lower = Bound<float>("Lowerlevel");
    const float upper = Bound<float>("UpperLevel");
    // Equal range ends give no current for any level: nothing is fixed.
    if (upper == lower) {
        return;
    }
    const float lowSignal = Bound<float>("LowerSignal");
    const float highSignal = Bound<float>("UpperSignal");
    // Linear from the level range to the signal range. With levels 0 to 100 and signals 4 to 20, a
    // level of 25 gives 4 + 16 * 25 / 100 = 8.
    SetBound("FixedSignal",
             lowSignal + (highSignal - lowSignal) * (level - lower) / (upper - lower));
    CmdCtrlBlock block(1, 1);
    SendWaited(cmd::kFixCurrent, block);
    kv::platform::Sleep(kFixedCurrentPause);
}

void GlmxMonitorModel::ShowLevelScale(const std::string& units) {
    GlmxLevelScale scale;
    scale.lower = Bound<float>("Lowerlevel");
    scale.upper = Bound<float>("UpperLevel");
    scale.units = units;
    m_view.SetLevelScale(scale);
}

// Reads the mode up to 20 times and stops at the first match, since a transmitter may take a while
// to change. If none matches, the box for `notTaken` is shown and the result is false.
bool GlmxMonitorModel::ConfirmMode(int mode, const char* notTaken, CmdCtrlBlock& block) {
    // The offline server answers without changing the mode.
    if (IsOffline()) {
        // Set before the loop, so that offline the first read already matches.
        SetBound<std::uint8_t>("Mode", static_cast<std::uint8_t>(mode));
    }
    for (int read = 0; read < kModeReads; ++read) {
        SendWaited(cmd::kReadMode, block);
        if (ModeByte() == mode) {
            return true;
        }
    }
    Box(std::string(kv::rc::ProgramText(notTaken)));
    return false;
}

// A mode with its own page set: the command that asks for it and the box when it was not taken.
struct GlmxMonitorModel::PageSetMode {
    int mode;
    int command;
    const char* notTaken;
};

bool GlmxMonitorModel::SetPageSetMode(const PageSetMode& target) {
    // With the page set already shown nothing is sent. The result still depends on the mode byte,
    // which may have changed since the pages were entered.
    if (m_shownMode == target.mode) {
        return ModeByte() == target.mode;
    }
    CmdCtrlBlock block(1, 1);
    // A transmitter already in the mode (a start in it) only needs its page set.
    if (ModeByte() != target.mode) {
        SendWaited(target.command, block);
        kv::platform::Sleep(kModeCommandPause);
    }
    if (!ConfirmMode(target.mode, target.notTaken, block)) {
        return false;
    }
    // Recording the mode here also keeps the next WatchMode from seeing a change and entering the
    // same pages a second time.
    SetDeviceModePages(target.mode);
    m_view.EnterModePages(target.mode);
    return true;
}

bool GlmxMonitorModel::OnSetConfigureMode() {
    return SetPageSetMode({kConfigureMode, cmd::kSetConfigure, "sCL5_39b"});
}

bool GlmxMonitorModel::OnSetCalibrateMode() {
    return SetPageSetMode({kCalibrateMode, cmd::kSetCalibrate, "sCL5_39a"});
}

bool GlmxMonitorModel::OnSetDiagnosticMode() {
    return SetPageSetMode({kDiagnosticMode, cmd::kSetDiagnostic, "sCL5_39c"});
}

// Asks whatever is on display to give way before Manual mode; false stops the change before any
// command is sent. Operating needs the user's OK, and the configuration and calibration pages can
// refuse with 0. Diagnostic pages are left whatever their answer, and the remaining modes have
// nothing to leave.
bool GlmxMonitorModel::LeaveShownPageSet() {
    switch (m_shownMode) {
        case kOperatingMode:
            return Ask("sLNOR1");
        case kConfigureMode:
            if (m_view.LeaveModePages(kConfigureMode) == 0) {
                return false;
            }
            m_view.RefreshControllerPages();
            return true;
        case kCalibrateMode:
            if (m_view.LeaveModePages(kCalibrateMode) == 0) {
                return false;
            }
            m_view.RefreshControllerPages();
            // The units without the parentheses of the start.
            ShowLevelScale(LevelUnits());
            return true;
        case kDiagnosticMode:
            (void)m_view.LeaveModePages(kDiagnosticMode);
            return true;
        default:
            return true;
    }
}

// The shown pages are left first, while the transmitter is still in their mode; the command
// follows, and the display changes only after ConfirmMode has seen Manual.
bool GlmxMonitorModel::OnSetManualMode() {
    if (m_shownMode == kManualMode) {
        return true;
    }
    if (!LeaveShownPageSet()) {
        return false;
    }
    CmdCtrlBlock block(1, 1);
    SendWaited(cmd::kSetManual, block);
    kv::platform::Sleep(kManualModePause);
    if (!ConfirmMode(kManualMode, "sCL5_40", block)) {
        return false;
    }
    SetDeviceModePages(kManualMode);
    // The loop current stays where it is while the output no longer follows the level.
    SetBound("FixedSignal", Bound<float>("Sig"));
    return true;
}

// A tracking controller gets its new setpoint before the mode command, so that it is in place when
// automatic control begins. The test for Operating comes after this write.
bool GlmxMonitorModel::OnSetNormalMode() {
    CmdCtrlBlock block(1, 1);
    if (Glmx().controllerEnabled && (Bound<std::uint8_t>("LCFlags") & kSetpointTrackingBit) != 0) {
        // The controller's setpoint becomes the present level.
        SetBound("SPSet", Bound<float>("Level"));
        SendWaited(cmd::kWriteSetpoint, block);
        // Without the new setpoint automatic control would start from the old one and bump the
        // loop: the mode stays as it is (the server has told why).
        if (block.m_Status != kBlockAnswered) {
            return false;
        }
    }
    if (m_shownMode == kOperatingMode) {
        return ModeByte() == kOperatingMode;
    }
    SendWaited(cmd::kSetOperating, block);
    kv::platform::Sleep(kModeCommandPause);
    if (!ConfirmMode(kOperatingMode, "sCL5_36", block)) {
        return false;
    }
    SetDeviceModePages(kOperatingMode);
    return true;
}

void GlmxMonitorModel::OnReset() {
    if (!Ask("sLev1")) {
        return;
    }
    CmdCtrlBlock block(1, 1);
    SendWaited(cmd::kReset, block);
    kv::platform::Sleep(kResetPause);
    // In HART, command 40 with a current of 0 leaves fixed-current mode, so the output is free to
    // follow the level again.
    SetBound("FixedSignal", 0.0f);
    SendWaited(cmd::kFixCurrent, block);
    SendWaited(cmd::kReadMode, block);
    const int mode = ModeByte();
    // For other modes the display is left to WatchMode, which also enters the page sets that
    // belong to them.
    if (mode == kOperatingMode || mode == kManualMode) {
        SetDeviceModePages(mode);
    }
}

// Drops the page set on display before showing the procedure mode. The transmitter is sent nothing
// here, and WatchMode picks up the mode that follows the procedure.
void GlmxMonitorModel::ShowProcedureMode() {
    if (m_shownMode >= kConfigureMode && m_shownMode <= kDiagnosticMode) {
        m_view.DropModePages(m_shownMode, false);
    }
    SetDeviceModePages(kProcedureMode);
}

// The result says whether the id is one of the Monitor's, not whether the command succeeded; that
// is why the results of the mode changes are discarded.
bool GlmxMonitorModel::OnCommand(int id) {
    switch (id) {
        case kCmdSetNormalMode:
            (void)OnSetNormalMode();
            return true;
        case kCmdSetManualMode:
            (void)OnSetManualMode();
            return true;
        case kCmdSetConfigureMode:
            (void)OnSetConfigureMode();
            return true;
        case kCmdSetCalibrateMode:
            (void)OnSetCalibrateMode();
            return true;
        case kCmdSetDiagnosticMode:
            (void)OnSetDiagnosticMode();
            return true;
        case kCmdReset:
            OnReset();
            return true;
        case kCmdMonitorHelp:
            m_view.ShowHelp(kMonitorHelpContext);
            return true;
        case kCmdReport:
        // These belong to the sheet and are only passed on, but count as handled here.
        case kCmdReportSetup:
        case kCmdDetachTrend:
        case kCmdSaveGlmxData:
        case kCmdRestoreGlmxData:
            m_view.RunSheetCommand(id);
            return true;
        default:
            return false;
    }
}

}  // namespace kv::glmx
