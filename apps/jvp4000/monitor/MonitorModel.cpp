/*
 * Runs the Monitor page: it connects and identifies the positioner, reads its start data, then
 * keeps mode and readouts current from timer ticks. Values travel through the named device
 * variables, which the HART commands fill and the refresh formats for the view. The ordinary poll
 * alternates value reads with mode reads, while a second timer follows a bumpless transfer; both
 * handlers stop their timer on entry and start one before returning, so ticks do not overlap. The
 * outcome of a read is kept and judged on a later tick, and too many failures switch the page to
 * No Communication until the device has been read afresh.
 */
#include "monitor/MonitorModel.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <exception>

#include "connections/ParameterBinding.h"
#include "device/CHartDevice.h"
#include "hart/HartStatusText.h"
#include "helpers/CommandRules.h"
#include "helpers/JvpCodes.h"
#include "helpers/UnitsCode.h"
#include "io/CHartIoLinkBase.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/JvpTrend.h"
#include "overview/OverviewModel.h"
#include "positioner/Characterization.h"
#include "server/DeviceBindings.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"
#include "setup/BoundProcedureTasks.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

namespace df = kv::devframework;

constexpr char kMarginalPowerText[] = "Marginal Power";
constexpr int kMonitorNoSub = -1;

// Commands of the start and the poll.
constexpr int kReadUniqueId = 0;
constexpr int kReadMessage = 12;
constexpr int kReadTag = 13;
constexpr int kReadWriteProtect = 15;
constexpr int kReadAssembly = 16;
constexpr int kReadSetpoint = 154;
constexpr int kReadFirmware = 200;
constexpr int kReadMode = 249;
constexpr int kReadBusy = 251;
constexpr int kEndProcedure = 253;
constexpr int kWriteSetpoint = 155;
constexpr int kReadSettings = 170;
constexpr int kDefaultSupplySubCommand = 189;
constexpr int kSetpointManual = 1;
constexpr double kHighestSetpoint = 160.0;
constexpr double kLowestSetpoint = -5.0;
constexpr std::size_t kAutoTuneFlagLength = 128;
// Only the two low bits of the ini file's flag reach "Tune Flags"; a flag of 7 gives 3.
constexpr int kTuneFlagsMask = 0x03;
constexpr int kMonitorPidSlots = 8;
constexpr int kPollsAfterWizard = 3;
// In setup mode a submode with one of the four low bits set is treated as a fault by the mode
// poll, which then cancels procedures and leaves the setup pages.
constexpr int kFaultSubmodes = 0x0F;
// One Setup Wizard in the process at a time.
bool s_wizardActive = false;
constexpr auto kAfterEndProcedure = std::chrono::milliseconds{2000};

constexpr int kStatusFailed = -1;
constexpr int kStatusServerBusy = -2;
constexpr int kStatusAnswered = 1;

// Ticks (of 500 ms) between two mode polls.
constexpr int kTicksPerModePoll = 4;

constexpr int kMalfunctionBit = 0x80;
constexpr int kColdStartBit = 0x20;
constexpr int kMoreStatusBit = 0x10;
constexpr int kStatusByteMask = 0xFF;
constexpr int kWordMask = 0xFFFF;
constexpr int kMarginalPowerBit = 0x80;
constexpr int kStartFailureBit = 0x04;
constexpr int kFailureBit = 0x08;
constexpr int kPressureSensor = 0x01;
constexpr int kSecondPressureSensor = 0x02;
constexpr int kSupplySensor = 0x04;
constexpr int kAnyPressureSensor = kPressureSensor | kSecondPressureSensor | kSupplySensor;

constexpr double kSpringScaleBar = 0.0002758;
constexpr double kSpringScaleKpa = 0.02758;
constexpr double kSpringScalePsi = 0.004;

// The first element of "OptionConfig"; a variable without elements is a short reply.
std::uint8_t OptionBits() {
    CKvHartVariable* variable = df::FindDeviceVariable("OptionConfig", true);
    if (variable->ActualCount() < 1) {
        throw CKvHartRspOvrException();
    }
    std::uint8_t first = 0;
    variable->GetValueAt(&first, 0, 1);
    return first;
}

// At the start a short "OptionConfig" (an offline start without a data file) counts as no
// pressure sensor instead of ending the program; the poll's refresh reports it.
std::uint8_t StartOptionBits() {
    try {
        return OptionBits();
    } catch (const CKvDbException& error) {
        df::FrameworkLog(kLogError, "OptionConfig: %s", error.GetErrorMessage().c_str());
        return 0;
    }
}

// The format must take exactly one double. Text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Limits the device variable itself and not just the returned value, so later readers see the same
// figure. With limits of -100 and 200 a position of 250 is stored back as 200; a value within the
// limits causes no write.
float Clamp(const char* name, float low, float high) {
    const float value = kv::pallas::DeviceFloat(name);
    const float clamped = std::clamp(value, low, high);
    if (clamped != value) {
        kv::pallas::SetDeviceNumber(name, clamped);
    }
    return clamped;
}

kv::appkit::SignalScaling DeviceScaling() {
    kv::appkit::SignalScaling scaling;
    scaling.lowSignal = kv::pallas::DeviceFloat("Low Signal");
    scaling.highSignal = kv::pallas::DeviceFloat("High Signal");
    scaling.airAction = kv::pallas::DeviceByte("Air Action");
    // The byte is taken as signed, so 255 becomes -1.
    scaling.characterization = static_cast<std::int8_t>(kv::pallas::DeviceByte("SP Characterization"));
    scaling.custom = kv::appkit::Shell().boundValues.Custom;
    return scaling;
}

void MonitorBox(const std::string& text, unsigned type = MB_OK) {
    kv::platform::GetNotifier().MessageBox(text, df::RegisteredApplication().productTitle, type);
}

// The bound legacy parameter "Mode".
void SetBoundMode(std::uint8_t mode) {
    // Without a bound "Mode" there is no address, and the call does nothing.
    void* address = kv::appkit::Shell().parameters.Address("Mode");
    if (address != nullptr) {
        *static_cast<std::uint8_t*>(address) = mode;
    }
}

// A normal mode with low supply reads "Normal / Marginal Power".
std::string WithMarginal(const std::string& text, bool marginal) {
    return marginal ? text + " / " + kMarginalPowerText : text;
}

}  // namespace

// Outside setup the device's own mode is the code. In setup the submode bits decide, with
// fail-safe ahead of low power, and the failure bit counts only together with the fail-safe bit.
int PolledModeCode(int deviceMode, int submode) {
    if (deviceMode != kDeviceModeSetup) {
        return deviceMode;
    }
    if ((submode & kSubmodeFailSafe) != 0) {
        return (submode & kFailureBit) != 0 ? kShowFailure : kShowFailSafe;
    }
    if ((submode & kSubmodeLowPower) != 0) {
        return kShowLowPower;
    }
    return kShowSetup;
}

// Works like PolledModeCode but tests another failure bit, 0x04, and tests it first, without
// needing the fail-safe bit. The two are therefore not interchangeable.
int StartModeCode(int deviceMode, int submode) {
    if (deviceMode != kDeviceModeSetup) {
        return deviceMode;
    }
    if ((submode & kStartFailureBit) != 0) {
        return kShowFailure;
    }
    if ((submode & kSubmodeFailSafe) != 0) {
        return kShowFailSafe;
    }
    if ((submode & kSubmodeLowPower) != 0) {
        return kShowLowPower;
    }
    return kShowSetup;
}

// Only -1 and values below -2 add a failure. A status of 0 or server busy (-2) says nothing about
// the line and leaves the count alone; the others clear it. From a count of 2, a status of -1
// gives 3, -2 keeps 2 and 1 gives 0.
int NextFailureCount(int failures, int status) {
    if (status == kStatusFailed || status < kStatusServerBusy) {
        return failures + 1;
    }
    return status == 0 || status == kStatusServerBusy ? failures : 0;
}

double SpringRangeScale(int pressureUnits) {
    switch (pressureUnits) {
        case kUnitsBar:
            return kSpringScaleBar;
        case kUnitsKpa:
            return kSpringScaleKpa;
        // Every unit other than bar and kPa is scaled as psi.
        default:
            return kSpringScalePsi;
    }
}

// Maps a mode code to what the view shows, without touching the model or the device. The values
// are given by position, so their order has to match ModeLook. Marginal power is added to the text
// only for setup, manual, normal and transfer.
ModeLook DescribeMode(int code, int submode, int userLevel, bool marginalPower) {
    using Setpoint = ModeLook::Setpoint;
    const auto enabledIf = [](bool on) { return on ? Setpoint::Enabled : Setpoint::Disabled; };
    // ReadStartData applies the same level limit when it disables the wizard, so the two should
    // change together.
    const bool wizard = userLevel >= 2;
    switch (code) {
        case kShowSetup:
            // The setpoint can be edited in setup only while no submode bit is set, the marginal
            // power bit included, and from user level 1.
            return {WithMarginal("Setup", marginalPower), kModeYellow,
                    enabledIf(submode == 0 && userLevel >= 1), wizard, false};
        case kShowManual:
            return {WithMarginal("Manual", marginalPower), kModeYellow, enabledIf(userLevel >= 1),
                    wizard, false};
        case kShowNormal:
            return {WithMarginal("Normal", marginalPower), kModeGreen, Setpoint::Disabled, wizard,
                    false};
        case kShowFailSafe:
            return {"FailSafe", kModeRed, Setpoint::Disabled, false, true};
        case kShowLowPower:
            return {"Low Power", kModeRed, Setpoint::Disabled, false, true};
        case kShowFailure:
            return {"Failure", kModeRed, Setpoint::Disabled, false, true};
        case kShowTransfer:
            return {WithMarginal(std::string(kv::rc::ProgramText("sQ2MON5")), marginalPower),
                    kModeRed, Setpoint::Disabled, false, false};
        // The setpoint entry keeps its state here, where the other modes enable or disable it.
        case kShowNoComm:
            return {std::string(kv::rc::ProgramText("sQ2MON6")), kModeRed, Setpoint::Unchanged,
                    false, true};
        default:
            // A mode the device should not report shows as its number.
            return {std::to_string(code), kModeRed, Setpoint::Disabled, false, false};
    }
}

MonitorModel::MonitorModel(MonitorView& view)
    : m_view(view),
      m_failureLimit(kv::pallas::FailureThreshold(kv::appkit::Shell().launch.connectionState)) {}

// Returns 0 when the page is ready and polling, 1 when the start ended early. The identity comes
// first because the server needs the device type and revisions before the parameters are bound.
int MonitorModel::Synchronize() {
    kv::appkit::ShellState& g = kv::appkit::Shell();
    if (g.offlineMode == 0 && !ConnectDevice()) {
        return 1;
    }
    // This also covers an identity read that brought nothing usable, because ConnectDevice does
    // not report how that read went.
    if (kv::pallas::DeviceByte("MfgID") != kJvpMfgId || kv::pallas::DeviceByte("DeviceType") != kJvpDeviceType) {
        kv::pallas::AbandonUnservedStart([this] { m_view.EndSheet(); });
        return 1;
    }
    const kv::pallas::DeviceRevisions revisions = kv::pallas::TakeDeviceIdentity(m_return);
    IKVHartIO* server = df::ProcessHartIO().Get();
    if (server != nullptr) {
        KvThrowIfFailed(server->SetDeviceType(kv::pallas::DeviceByte("DeviceType"), revisions.hw,
                                              revisions.tx, revisions.sw),
                        "SetDeviceType");
        df::BindParameters(*server, kv::appkit::Device202Bindings(g.boundValues, g.parameters));
    }
    ReadStartData();
    m_view.AddRemainingPages();
    // Started last, after the start reads, which pump messages and would otherwise let a poll tick
    // in between them.
    m_view.SetTimer(kPollTimer, kPollTick);
    return 0;
}

int MonitorModel::SynchronizeOrClose() {
    return kv::pallas::SynchronizeOrCloseProgram([this] { return Synchronize(); },
                                                 [this] { m_view.KillTimer(kPollTimer); });
}

// False means the server connection was not accepted, and no command is sent then. True says only
// that the identity was requested.
bool MonitorModel::ConnectDevice() {
    const std::int16_t error = kv::pallas::ConnectServer();
    m_view.Pump();
    if (!kv::pallas::ConnectAccepted(error)) {
        return false;
    }
    CHartDevice* device = CHartDevice::GetInstance(true);
    device->SetShowErrors(false);
    CmdCtrlBlock block(false, 1, 1);
    device->SendHartCmd(kReadUniqueId, &block, kMonitorNoSub);
    df::PostProcessCommandData(kReadUniqueId);
    return true;
}

// The order matters: a procedure still running is ended first and given two seconds, then
// identity, mode and configuration are read, and the unit and spring scale are taken after the
// configuration.
void MonitorModel::ReadStartData() {
    kv::appkit::ShellState& g = kv::appkit::Shell();
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 1, 1);
    device->SendHartCmd(kEndProcedure, &block, kMonitorNoSub);
    kv::platform::Sleep(kAfterEndProcedure);
    // Messages are pumped after each read so that the window stays responsive during the start.
    for (const int command : {kReadTag, kReadMessage, kReadAssembly}) {
        device->SendHartCmd(command, &block, kMonitorNoSub);
        m_view.Pump();
    }
    df::PostProcessCommandData(kReadAssembly);
    m_view.ShowDeviceInfo();
    device->SendHartCmd(kReadWriteProtect, &block, kMonitorNoSub);
    device->SendHartCmd(kReadFirmware, &block, kMonitorNoSub);
    df::PostProcessCommandData(kReadFirmware);
    m_view.ShowDeviceInfo();
    if (g.launch.userLevel < 2) {
        m_view.EnableSetupWizard(false);
    }
    device->SendHartCmd(kReadMode, &block, kMonitorNoSub);
    // Offline there is no device to give a mode, so manual is put in before the mode is taken
    // below. The page then opens in manual, with the setpoint editable from user level 1.
    if (g.offlineMode != 0) {
        kv::pallas::SetDeviceNumber("Device Mode", kDeviceModeManual);
    }
    ReadMarginalPower();
    const int deviceMode = kv::pallas::DeviceByte("Device Mode");
    // In manual the setpoint is read before the mode is shown, so the display does not start with
    // an old value.
    if (deviceMode == kDeviceModeManual) {
        device->SendHartCmd(kReadSetpoint, &block, kMonitorNoSub);
        df::PostProcessCommandData(kReadSetpoint);
    }
    ShowDeviceMode(StartModeCode(deviceMode, kv::pallas::DeviceByte("Device Submode")));
    m_view.ReadConfiguration();
    // A separate block keeps the response word of this one read, from which the "more status" bit
    // is taken below.
    CmdCtrlBlock setpoint(false, 1, 1);
    device->SendHartCmd(kReadSetpoint, &setpoint, kMonitorNoSub);
    df::PostProcessCommandData(kReadSetpoint);
    const std::uint8_t units = kv::pallas::DeviceByte("Pressure Units");
    // Any of the three sensor bits (mask 0x07) is enough for a unit label here, the supply sensor
    // alone included. The later refresh changes the label only for the two pressure sensors.
    if ((StartOptionBits() & kAnyPressureSensor) != 0) {
        m_view.SetUnitLabel("(" + df::FormatUnitsCode(units) + ")");
        m_shownUnit = units;
    }
    m_springRangeScale = SpringRangeScale(units);
    const bool moreStatus = (setpoint.m_RspWord & kMoreStatusBit) != 0;
    m_view.SetStatusText(moreStatus ? std::string(kv::rc::ProgramText("sS2MON4")) : std::string());
}

// The flag is the top bit of "Device Submode", so it is as recent as the last mode read; a submode
// of 0x81 sets it.
void MonitorModel::ReadMarginalPower() {
    m_marginalPower = (kv::pallas::DeviceByte("Device Submode") & kMarginalPowerBit) != 0;
}

// While the sheet is not ready, nothing changes, not even the remembered mode. Otherwise this is
// where the displayed mode is set, and the polls compare the device against it.
void MonitorModel::ShowDeviceMode(int code) {
    if (!m_view.SheetReady()) {
        return;
    }
    const ModeLook look = DescribeMode(code, kv::pallas::DeviceByte("Device Submode"),
                                       kv::appkit::Shell().launch.userLevel, m_marginalPower);
    // Low power, failure and no communication leave the flag as it was. While it is set,
    // RefreshMonitorValues does not force fail-safe again on a malfunction bit.
    if (code == kShowFailSafe) {
        m_failsafeShown = true;
    } else if (code == kShowSetup || code == kShowManual || code == kShowNormal ||
               code == kShowTransfer) {
        m_failsafeShown = false;
    }
    m_displayMode = code;
    m_view.ShowMode(code, look);
}

void MonitorModel::ShowModeAfterChange(int code) {
    // The mode text includes marginal power, so the flag is renewed before the mode is shown.
    ReadMarginalPower();
    ShowDeviceMode(code);
}

// Exchanges the ordinary poll for the transfer poll, so only one of them runs. The hold is cleared
// because a set hold would make the first transfer tick go straight back to the ordinary poll.
void MonitorModel::StartTransferPoll() {
    m_view.KillTimer(kPollTimer);
    m_view.SetTimer(kModeChangeTimer, kModeChangeDelay);
    m_hold = false;
}

// The count is shared by the ordinary, transfer and mode polls. It has to exceed the limit: with a
// limit of 3, the fourth failure makes this true.
bool MonitorModel::CountFailure(int status) {
    m_failures = NextFailureCount(m_failures, status);
    return m_failures > m_failureLimit;
}

void MonitorModel::OnTimer(int id) {
    try {
        if (id == kModeChangeTimer) {
            OnModeChangeTick();
        } else if (id == kPollTimer) {
            OnPollTick();
        }
        return;
    } catch (CKvDbException& error) {
        // Only the first failed tick is logged, so a lasting error does not fill the log twice a
        // second.
        if (!m_tickErrorLogged) {
            df::FrameworkLog(kLogError, "Monitor poll: %s", error.GetErrorMessage().c_str());
        }
    } catch (const std::exception& error) {
        if (!m_tickErrorLogged) {
            df::FrameworkLog(kLogError, "Monitor poll: %s", error.what());
        }
    }
    // A tick that failed part way keeps the page polling.
    m_tickErrorLogged = true;
    m_pollRunning = false;
    // The handler stopped its timer before it threw, so without this the page would never poll
    // again. A failed transfer tick also continues with the ordinary poll.
    m_view.SetTimer(kPollTimer, kPollTick);
}

void MonitorModel::OnModeChangeTick() {
    m_view.KillTimer(kModeChangeTimer);
    if (!m_view.SheetReady()) {
        m_view.SetTimer(kModeChangeTimer, kModeChangeDelay);
        return;
    }
    // A hold is used up by one tick, which reads nothing and returns to the ordinary poll.
    if (m_hold) {
        m_hold = false;
        m_view.SetTimer(kPollTimer, kPollTick);
        return;
    }
    // The poll block neither waits nor throws: a failed read ends the poll with its own outcome,
    // so that a later answered read cannot hide it.
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 0, 0);
    // Stops at the first command that was not sent, so the block still holds that command's status
    // and response word.
    for (const int command : {kReadMode, kReadDynamic, kReadSetpoint, kReadBusy}) {
        if (device->SendHartCmd(command, &block, kMonitorNoSub) == 0) {
            break;
        }
    }
    m_pollStatus = block.m_Status;
    m_pollRspWord = block.m_RspWord & kWordMask;
    // The readouts are renewed only from an answered read with response code 0, and not while the
    // device counts as lost.
    if (block.m_Status == kStatusAnswered && !m_return.IsLost() &&
        ((m_pollRspWord >> kResponseCodeShift) & kStatusByteMask) == 0) {
        RefreshMonitorValues();
    }
    if (CountFailure(block.m_Status)) {
        SetBoundMode(kShowNoComm);
        ShowNoCommunication();
        m_view.SetTimer(kPollTimer, kPollTick);
        return;
    }
    // The refresh above may have put fail-safe into this variable after a malfunction bit; that
    // mode is then shown below.
    const int deviceMode = kv::pallas::DeviceByte("Device Mode");
    // Normal ends the transfer whatever the busy flag says. In another mode a set busy flag keeps
    // the transfer poll going, and a clear one shows the mode and returns to the ordinary poll.
    if (deviceMode == kDeviceModeNormal) {
        ShowDeviceMode(kShowNormal);
        m_view.SetTimer(kPollTimer, kPollTick);
    } else if (kv::pallas::DeviceByte("Busy Flag") != 0) {
        ShowDeviceMode(kShowTransfer);
        m_view.SetTimer(kModeChangeTimer, kModeChangeDelay);
    } else {
        ShowDeviceMode(deviceMode);
        m_view.SetTimer(kPollTimer, kPollTick);
    }
}

// One tick does one job: a mode poll, a wait for the poll period, or a refresh from the previous
// read followed by a new read. A value read on one tick therefore appears on a later one.
void MonitorModel::OnPollTick() {
    m_view.KillTimer(kPollTimer);
    if (m_firstTick) {
        ShowDeviceMode(m_displayMode);
    }
    // While the server is busy the ticks do not count towards the next mode poll.
    if (m_pollStatus != kStatusServerBusy) {
        ++m_modeTicks;
        // Four ticks pass and the fifth polls the mode. If that finds the server busy (0), the
        // count stays and the next tick tries again.
        if (m_modeTicks > kTicksPerModePoll) {
            if (PollDeviceMode() != 0) {
                m_modeTicks = 0;
            }
            m_view.SetTimer(kPollTimer, kPollTick);
            return;
        }
    }
    // Judges the last read's outcome, and does so before the period check, so one failed read can
    // count on several ticks until the next read replaces it.
    if (CountFailure(m_pollStatus)) {
        kv::pallas::SetDeviceNumber("Device Mode", kShowNoComm);
        ShowNoCommunication();
    }
    const auto now = kv::platform::Clock().Now();
    if (m_polledOnce && now - m_lastPoll < kDevicePollPeriod) {
        m_view.SetTimer(kPollTimer, kPollTick);
        return;
    }
    const int responseCode = (m_pollRspWord >> kResponseCodeShift) & kStatusByteMask;
    // The first tick has no read behind it, so there is nothing to show yet.
    if (!m_firstTick && !m_return.IsLost() && m_pollStatus == kStatusAnswered &&
        responseCode == 0) {
        RefreshMonitorValues();
    }
    m_firstTick = false;
    // During a transfer, the tick after a read only looks for the change to normal and sends
    // nothing, so value reads take place on every other due tick.
    if (m_transferSeen) {
        if (m_displayMode == kShowTransfer && kv::pallas::DeviceByte("Device Mode") == kDeviceModeNormal) {
            ShowDeviceMode(kShowNormal);
        }
        m_transferSeen = false;
        m_view.SetTimer(kPollTimer, kPollTick);
        return;
    }
    // The poll block neither waits, shows nor throws: a failed setpoint read ends the poll with
    // its outcome (the dynamics read would overwrite it), and the failure count takes it up.
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 0, 0);
    if (device->SendHartCmd(kReadSetpoint, &block, kMonitorNoSub) != 0) {
        // After a cold start the dynamic values are not requested on this tick; the status of the
        // setpoint read is kept instead.
        if (((block.m_RspWord & kStatusByteMask) & kColdStartBit) == 0) {
            device->SendHartCmd(kReadDynamic, &block, kMonitorNoSub);
        }
        df::PostProcessCommandData(kReadSetpoint);
    }
    m_pollStatus = block.m_Status;
    m_pollRspWord = block.m_RspWord & kWordMask;
    // The period runs from the start of the tick, so the time the reads took is part of it.
    m_lastPoll = now;
    m_polledOnce = true;
    if (m_displayMode == kShowTransfer) {
        m_transferSeen = true;
    }
    m_view.SetTimer(kPollTimer, kPollTick);
}

// Returns 0 only when the server was busy and the poll should be repeated soon, and 1 in all other
// cases, whether or not something changed. OnPollTick and the wizard's closing loop rely on this.
int MonitorModel::PollDeviceMode() {
    // The running flag turns away a second call made while the first is still in its reads or view
    // calls.
    if (!m_view.SheetReady() || m_pollRunning) {
        return 1;
    }
    m_pollRunning = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_pollRunning};

    // Starting from 0, the result is above 0 exactly when the last value poll failed, so this asks
    // about the status without touching the real count.
    if (NextFailureCount(0, m_pollStatus) > 0) {
        ++m_failures;
        if (m_failures > m_failureLimit) {
            SetBoundMode(kShowNoComm);
            ShowNoCommunication();
        }
    } else if (m_modeStatus != 0 && m_modeStatus != kStatusServerBusy) {
        m_failures = 0;
    }
    // Quiet and not throwing, as the poll's own block: the failure count reports a lost line.
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 0, 0);
    device->SendHartCmd(kReadMode, &block, kMonitorNoSub);
    m_modeStatus = block.m_Status;
    // Taken before the flag is renewed, so that a change of marginal power alone can still redraw
    // the mode below.
    const bool marginalBefore = m_marginalPower;
    ReadMarginalPower();
    if (block.m_Status == kStatusServerBusy) {
        return 0;
    }
    // A mode read that failed leaves the variables of an earlier answer: no mode is derived
    // from them (it would cover No Communication with the last mode seen).
    if (block.m_Status != kStatusAnswered) {
        return 1;
    }
    // A device that answers after a loss is read completely before its mode is used; if that
    // fails, No Communication stays.
    if (m_return.IsLost() && !TakeReturnedDevice()) {
        return 1;
    }
    const int deviceMode = kv::pallas::DeviceByte("Device Mode");
    const int submode = kv::pallas::DeviceByte("Device Submode");
    // In these two modes the setpoint can be set by hand, so it is read again before the mode is
    // shown.
    if (deviceMode == kDeviceModeSetup || deviceMode == kDeviceModeManual) {
        CmdCtrlBlock setpoint(false, 0, 0);
        device->SendHartCmd(kReadSetpoint, &setpoint, kMonitorNoSub);
        df::PostProcessCommandData(kReadSetpoint);
    }
    const int code = PolledModeCode(deviceMode, submode);
    // With the mode unchanged the pages stay as they are; only the text is redrawn when marginal
    // power came or went.
    if (code == m_displayMode) {
        if (marginalBefore != m_marginalPower) {
            ShowDeviceMode(code);
        }
        return 1;
    }
    if (deviceMode == kDeviceModeSetup && (submode & kFaultSubmodes) != 0) {
        // Remembered first, because ShowDeviceMode replaces the displayed mode and the setup pages
        // must still be left afterwards.
        const bool wasSetup = m_displayMode == kShowSetup;
        if (m_displayMode != kShowTransfer) {
            ShowDeviceMode(code);
        }
        if (m_runner != nullptr && m_runner->RunnerOpen()) {
            m_runner->CancelAll();
        }
        if (wasSetup) {
            m_view.LeaveSetupPages();
        }
        return 1;
    }
    if (m_displayMode == kShowTransfer) {
        ShowDeviceMode(kShowTransfer);
        CmdCtrlBlock busy(false, 0, 0);
        device->SendHartCmd(kReadBusy, &busy, kMonitorNoSub);
        // A busy read without an answer counts as busy, so the transfer is not ended on a guess.
        if (busy.m_Status != kStatusAnswered || kv::pallas::DeviceByte("Busy Flag") != 0) {
            return 1;
        }
    }
    // The wizard changes the device mode itself, so the pages do not follow while it runs. The
    // displayed mode is still the old one here, which tells whether setup is being left; it is
    // replaced only further down.
    if (!m_procedureRunning && (deviceMode == kDeviceModeSetup ||
                                deviceMode == kDeviceModeManual ||
                                deviceMode == kDeviceModeNormal)) {
        if (m_displayMode == kShowSetup) {
            m_view.ReadConfiguration();
            m_view.LeaveSetupPages();
        }
        if (deviceMode == kDeviceModeSetup) {
            m_view.ReadConfiguration();
            m_view.EnterSetupPages();
        }
    }
    // A displayed transfer is not replaced here; OnPollTick does that once the device reports
    // normal.
    if (m_displayMode != kShowTransfer) {
        ShowDeviceMode(deviceMode);
    }
    m_view.UpdateTrendUnits();
    return 1;
}

void MonitorModel::ShowNoCommunication() {
    // The readouts are cleared once, when the line is first lost; later calls only show the mode
    // again.
    if (!m_return.IsLost()) {
        m_return.SetLost();
        m_view.ClearReadouts();
    }
    ShowDeviceMode(kShowNoComm);
}

bool MonitorModel::TakeReturnedDevice() {
    IKVHartIO* server = df::ProcessHartIO().Get();
    if (server == nullptr || !m_return.CheckReturn(*server)) {
        return false;
    }
    // The positioner may have restarted with other values: its identity and configuration are
    // read again, quietly (a line that fails again keeps No Communication), before the Monitor
    // shows its mode and values.
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 1, 0);
    // The first unanswered read gives up before anything is shown, and the device still counts as
    // lost, so the next mode poll starts over from the identity.
    for (const int command : {kReadUniqueId, kReadTag, kReadMessage, kReadAssembly,
                              kReadWriteProtect, kReadFirmware, kReadMode}) {
        if (!device->SendHartCmd(command, &block, kMonitorNoSub) ||
            block.m_Status != kStatusAnswered) {
            return false;
        }
    }
    for (const int command : {kReadUniqueId, kReadAssembly, kReadFirmware}) {
        df::PostProcessCommandData(command);
    }
    ReadMarginalPower();
    m_view.ShowDeviceInfo();
    m_view.ReadConfiguration();
    // Comes last: until then the device counts as lost, which keeps old values from being shown.
    m_return.Back();
    return true;
}

void MonitorModel::SetManualSetpoint(double percent) {
    WriteManualSetpoint(percent);
}

// Both limits are allowed: 160 and -5 are written, 160.1 brings the message and changes nothing. A
// device that is busy or does not answer is left alone without a message.
void WriteManualSetpoint(double percent) {
    if (percent > kHighestSetpoint || percent < kLowestSetpoint) {
        MonitorBox(std::string(kv::rc::ProgramText("sQ2MON8")));
        return;
    }
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 1, 1);
    device->SendHartCmd(kReadBusy, &block, kMonitorNoSub);
    if (block.m_Status != kStatusAnswered || kv::pallas::DeviceByte("Busy Flag") != 0) {
        return;
    }
    // The variables are set before the write command is sent, and only after the busy check, so a
    // refused write leaves them unchanged.
    kv::pallas::SetDeviceNumber("Setpoint Type", kSetpointManual);
    kv::pallas::SetDeviceNumber("Setpoint Value", percent);
    kv::pallas::SetDeviceNumber("Manual Setpoint", percent);
    device->SendHartCmd(kWriteSetpoint, &block, kMonitorNoSub);
    // Offline no valve moves, so the position is set to the requested value.
    if (kv::appkit::Shell().offlineMode != 0) {
        kv::pallas::SetDeviceNumber("Position", percent);
    }
}

// A missing entry counts as 1, and text that does not start with a number gives 0.
int ReadAutoTuneFlag() {
    const std::string flagText = kv::platform::GetPrivateProfileString(kJvpSection, "AutoTuneFlag",
                                                                       "1", df::GetSettingsPath())
                                     .substr(0, kAutoTuneFlagLength - 1);
    return std::atoi(flagText.c_str());
}

void MonitorModel::OnSetupWizard(SetupWizard& wizard) {
    // A second press while the wizard's dialogs pump messages starts nothing.
    if (s_wizardActive) {
        return;
    }
    s_wizardActive = true;
    // Clears both flags on every way out, including a cancelled dialog and an exception; a flag
    // left set would block the wizard and hold back page changes.
    struct Release {
        MonitorModel& model;
        ~Release() {
            model.m_procedureRunning = false;
            s_wizardActive = false;
        }
    } release{*this};
    m_procedureRunning = true;
    const std::optional<WizardRequest> request =
        wizard.Ask(df::FormatUnitsCode(kv::pallas::DeviceByte("Pressure Units")));
    if (!request) {
        return;
    }
    const int autoTuneFlag = ReadAutoTuneFlag();
    CHartDevice* device = CHartDevice::GetInstance(true);
    CmdCtrlBlock block(false, 1, 1);
    // With this bit set, the device's default supply pressure is read and used in place of the one
    // entered in the wizard.
    if ((autoTuneFlag & kDefaultSupplyBit) != 0) {
        device->SendHartCmd(kReadSettings, &block, kDefaultSupplySubCommand);
        kv::pallas::SetDeviceNumber("Supply Pressure", kv::pallas::DeviceFloat("Default Supply Pressure"));
    } else {
        kv::pallas::SetDeviceNumber("Supply Pressure", request->supplyPressure);
    }
    kv::pallas::SetDeviceNumber("Tune Flags", autoTuneFlag & kTuneFlagsMask);
    wizard.Run(*request);
    // Cleared here already, not just at the end of the function, because the mode polls below may
    // switch the setup pages only when no procedure is running.
    m_procedureRunning = false;
    s_wizardActive = false;
    if (request->defaults) {
        // The reset put every PID slot back: read them all, then the selected one again.
        const std::uint8_t selector = kv::pallas::DeviceByte("PIDData Selector");
        char name[32];
        for (int slot = 0; slot < kMonitorPidSlots; ++slot) {
            std::snprintf(name, sizeof name, "Read PID Slot %d", slot);
            device->SendCannedCmd(name, &block);
        }
        kv::pallas::SetDeviceNumber("PIDData Selector", selector);
        std::snprintf(name, sizeof name, "Read PID Slot %d", selector);
        device->SendCannedCmd(name, &block);
    }
    m_view.RefreshPages();
    // The loop has no body: it repeats the mode poll only while the server is busy, at most three
    // times.
    for (int poll = 0; poll < kPollsAfterWizard && PollDeviceMode() == 0; ++poll) {
    }
}

// Corrects the device variables first, then builds the texts from them. It works on the last
// poll's response word, so callers check that the poll was answered before calling.
void MonitorModel::RefreshMonitorValues() {
    const int deviceStatus = m_pollRspWord & kStatusByteMask;
    // A malfunction bit from the device puts fail-safe into "Device Mode", unless fail-safe has
    // already been shown.
    if ((deviceStatus & kMalfunctionBit) != 0 && !m_failsafeShown) {
        kv::pallas::SetDeviceNumber("Device Mode", kShowFailSafe);
    }
    const std::uint8_t options = OptionBits();
    // Pressures without a sensor are set to zero so that no old or meaningless figure stays in the
    // variables; their readouts show "n/a".
    if ((options & (kPressureSensor | kSecondPressureSensor)) == 0) {
        kv::pallas::SetDeviceNumber("Pressure", 0.0);
    }
    if ((options & kSecondPressureSensor) == 0) {
        kv::pallas::SetDeviceNumber("Actuator Pressure 2", 0.0);
    }
    MonitorReadouts readouts;
    readouts.positionValue = Clamp("Position", -100.0F, 200.0F);
    // Limited before the conversion below, so the setpoint is computed from a signal between 2 and
    // 40.
    const float signal = Clamp("Signal", 2.0F, 40.0F);
    (void)Clamp("Pressure", -100.0F, 1000.0F);
    readouts.position = Format("%0.1f", readouts.positionValue);
    m_signalSetpoint = kv::appkit::SignalToSetpointPercent(signal, DeviceScaling());
    readouts.signalSetpointValue = m_signalSetpoint;
    readouts.signalSetpoint = Format("%0.1f", m_signalSetpoint);
    SetMonitorSignalSetpoint(m_signalSetpoint);
    readouts.signal = Format("%.2f", signal);
    const std::uint8_t units = kv::pallas::DeviceByte("Pressure Units");
    // Bar gets three decimals because its figures are small: 1.234 bar is about 17.9 psi.
    const char* pressureFormat = units == kUnitsBar ? "%.3f" : "%.1f";
    const auto pressure = [&](const char* name, int bit) {
        return (options & bit) != 0 ? Format(pressureFormat, kv::pallas::DeviceFloat(name)) : std::string("n/a");
    };
    readouts.pressure = pressure("Pressure", kPressureSensor);
    readouts.pressure2 = pressure("Actuator Pressure 2", kSecondPressureSensor);
    readouts.supply = pressure("Supply Pressure", kSupplySensor);
    if (units != m_shownUnit && (options & (kPressureSensor | kSecondPressureSensor)) != 0) {
        m_view.SetUnitLabel("(" + df::FormatUnitsCode(units) + ")");
        m_shownUnit = units;
    }
    // In normal mode the manual setpoint follows the signal, so a later change to manual starts
    // from the current setpoint. This has to happen before the value is read for display below.
    if (kv::pallas::DeviceByte("Device Mode") == kDeviceModeNormal) {
        kv::pallas::SetDeviceNumber("Manual Setpoint", m_signalSetpoint);
    }
    readouts.manualSetpointValue = kv::pallas::DeviceFloat("Manual Setpoint");
    readouts.setpoint = Format("%0.1f", readouts.manualSetpointValue);
    // A response word of 0 means nothing to report, so no status text is built.
    if (m_pollStatus == kStatusAnswered && m_pollRspWord != 0) {
        readouts.statusText = kv::appkit::HartStatusText(m_pollRspWord);
        readouts.moreStatus = (deviceStatus & kMoreStatusBit) != 0;
    }
    m_view.ShowReadouts(readouts);
    // Comes last, so the samples are taken after the variables have been limited and the signal
    // setpoint handed to the trend.
    m_view.AddTrendSamples();
}

}  // namespace kv::jvp4000
