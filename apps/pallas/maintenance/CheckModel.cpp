/*
 * Turns device variables into the texts of the Check page and sends the page's commands. A tick
 * sends the raw read on the model's own block, then formats the variables and returns the delay
 * until the next tick. SetIP and UnSetIP both store "ipValue_IPOut" first and then send the same
 * write command, and m_ipSet remembers whether a value is still held. The full strokes go through
 * m_device, which a caller may replace, while the other commands use the CHartDevice singleton.
 */
#include "maintenance/CheckModel.h"

#include <cstdint>

#include "device/CHartDevice.h"
#include "helpers/CommandRules.h"
#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "overview/SetpointWrite.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr int kWriteIP = 160;
constexpr int kServerBusy = -2;
constexpr int kSetIPLevel = 4;
constexpr int kFullStrokeLevel = 1;
constexpr double kTemperatureScale = 0.01;
constexpr unsigned kSecondsPerHour = 3600;

// A missing variable reads as 0 and shows "0.00". With the temperature scale a stored 2534 shows
// as "25.34".
std::string Float(const char* name, double scale = 1.0) {
    return kv::hartcmds::StringPrintf("%.2f", DeviceNumber(name) * scale);
}

std::string Integer(const char* name) {
    return kv::hartcmds::StringPrintf("%d", static_cast<int>(DeviceNumber(name)));
}

// Reads the unsigned 32-bit seconds directly instead of through DeviceNumber's float, then drops
// the started hour: 7199 seconds show as "1".
std::string Hours(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    const std::uint32_t seconds = variable != nullptr ? static_cast<std::uint32_t>(*variable) : 0;
    return kv::hartcmds::StringPrintf("%d", static_cast<int>(seconds / kSecondsPerHour));
}

bool HasPressureSensors() {
    return (DeviceByte("OptionConfig") & kPressureSensors) != 0;
}

int AskProgramText(const char* symbol, unsigned type) {
    return ProductMessageBox(ProgramString(symbol), type);
}

bool SendShown(int command) {
    CmdCtrlBlock block(false, 1, 1);
    return CHartDevice::GetInstance(true)->SendHartCmd(command, &block);
}

}  // namespace

std::vector<PageMenuItem> CheckMenuItems(const CheckMenuState& state) {
    const bool off = !state.controlsEnabled;
    // The two levels are separate: at user level 2 with the controls on, the full strokes can be
    // chosen while both I/P items stay grey.
    const bool ipGreyed = off || state.userLevel < kSetIPLevel;
    const bool strokeGreyed = off || state.userLevel < kFullStrokeLevel;
    return {
        {kCmdSetIP, "sCL5_43", ipGreyed},
        {kCmdUnSetIP, "sCL5_44", ipGreyed},
        {kCmdCheckFullOpen, "sCL5_15", strokeGreyed},
        {kCmdCheckFullClosed, "sCL5_16", strokeGreyed},
        {kPageMenuSeparator, nullptr},
        {kCmdCheckDetachTrend, "sCL5_28", state.trendDetached},
        {kCmdCheckHelp, "sCL5_23"},
    };
}

// The timer's request neither waits for a busy server nor shows a box nor throws.
CheckModel::CheckModel(ModeDevice* device)
    : m_device(device != nullptr ? *device : m_programDevice), m_tickBlock(false, 0, 0) {}

CheckReadings CheckModel::Read(bool resetPressure) const {
    if (resetPressure && !HasPressureSensors()) {
        SetDeviceNumber("Pressure", 0.0);
    }
    // The order must follow the members of CheckReadings. They are all strings, so a swapped pair
    // would still compile and show under the wrong label.
    return {Float("Position"),
            Integer("Lower Position Stop"),
            Integer("Raw Position"),
            Integer("Upper Position Stop"),
            Float("Signal"),
            Integer("Raw Signal"),
            Float("Scaled Temperature", kTemperatureScale),
            Float("Scaled Lowest Temperature", kTemperatureScale),
            Float("Scaled Highest Temperature", kTemperatureScale),
            Integer("PWM output"),
            Float("Pressure"),
            Hours("Time Open"),
            Hours("Time Closed"),
            Hours("Time Near")};
}

std::chrono::milliseconds CheckModel::Tick(CheckReadings& readings) {
    CHartDevice::GetInstance(true)->SendHartCmd(kReadRaw, &m_tickBlock);
    // The status is narrowed to a signed 16-bit value before the comparison, so a stored 65534
    // (0xFFFE) also matches -2.
    if (static_cast<std::int16_t>(m_tickBlock.m_Status) == kServerBusy) {
        return kCheckBusyRetry;
    }
    readings = Read(true);
    return kCheckPeriod;
}

bool CheckModel::SetIP(const std::string& entry) {
    const std::optional<std::int32_t> value = kv::devframework::ParseIntegerEntry(entry);
    if (!value) {
        kv::platform::GetNotifier().MessageBox(
            kv::devframework::kIntegerEntryMessage,
            kv::devframework::RegisteredApplication().productTitle, MB_OK);
        return false;
    }
    // Both limits are allowed: 500 and 65000 pass, 499 and 65001 are refused before anything is
    // stored or sent.
    if (*value > kIPHighest || *value < kIPLowest) {
        AskProgramText("sCL5_78", MB_OK);
        return false;
    }
    if (AskProgramText("sCMON1b", MB_OKCANCEL) == IDCANCEL) {
        return false;
    }
    // The value has to be stored before the send, because the request takes it from the variable.
    SetDeviceNumber("ipValue_IPOut", *value);
    // The page holds the I/P only when the device took the value.
    m_ipSet = SendShown(kWriteIP);
    return m_ipSet;
}

void CheckModel::UnSetIP() {
    // Zero lies below kIPLowest, so SetIP cannot send it; this is the one path that does.
    SetDeviceNumber("ipValue_IPOut", 0);
    // A refused write leaves the I/P held, to be handed back again when the page is left.
    if (SendShown(kWriteIP)) {
        m_ipSet = false;
    }
}

void CheckModel::FullOpen() {
    WriteSetpoint(m_device, {kSetpointOpen, kSetpointFullyOpen, {}, false});
}

void CheckModel::FullClosed() {
    WriteSetpoint(m_device, {kSetpointClosed, kSetpointFullyClosed, {}, false});
}

}  // namespace kv::pallas
