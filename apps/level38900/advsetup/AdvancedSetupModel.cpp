/*
 * Holds the entries of the Advanced Setup page, checks them and writes the changes to the level
 * transmitter. ShowDeviceValues fills the entries from the device variables. On Apply,
 * CollectChanges compares the two and queues writes, ValidateInputs checks limits,
 * StoreEditedValues moves entries into the variables and WriteChanges sends them. That order
 * matters: the comparison needs the variables as the device left them, and the alarm writes need
 * the old thresholds until they have chosen their own order. Writes that did not get through wait
 * in m_unwritten for the next Apply. The view is reached through m_host.
 */
#include "advsetup/AdvancedSetupModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "basicsetup/CL1SetupAccess.h"
#include "device/CHartDevice.h"
#include "exchange/LevelValueExchange.h"
#include "helpers/UnitsCode.h"
#include "kv/devices/Level38900.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelValues.h"
#include "sheet/ShellState.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace {

// Stands for "no sub number" in AsSend, for commands that are sent without one.
constexpr int kAsNoSub = -1;
constexpr int kAsCmdReadDeviceInfo = 15;
constexpr int kAsCmdReadConfig = 170;
constexpr int kAsCmdWriteConfig = 171;
constexpr int kAsCmdWriteRange = 35;
constexpr int kAsCmdDatabase = 129;
constexpr int kAsCmdApplyDatabase = 158;
constexpr int kAsCmdWriteOptions = 149;
constexpr int kAsCmdWriteSg = 150;
constexpr int kAsCmdReadSg = 151;
constexpr int kAsCmdReadSgRanges = 152;
constexpr int kAsCmdAfterRange = 202;
constexpr int kAsCmdZeroShift = 203;
constexpr int kAsCmdSgMeter = 204;
constexpr int kAsCmdReadTemperature = 210;
constexpr int kAsCmdWriteTemperature = 211;
constexpr int kAsCmdReadProcedure = 251;

constexpr int kAsSubUiAccess = 2;
constexpr int kAsSubHysteresis = 5;
constexpr int kAsSubSil = 20;
constexpr int kAsSubFailsafeCurrents = 243;
constexpr int kAsSubFactoryOptions = 248;
constexpr int kAsSubControllerOption = 250;
constexpr int kAsSubSgMeter = 10;
constexpr int kAsSubSgFactory = 101;
constexpr int kAsSubSgMeterSpan = 36;
constexpr int kAsSubSgMeterZero = 37;
constexpr int kAsSubGeneralOptions = 2;
// The restore's data base writes, in order.
constexpr std::pair<int, int> kAsRestoreDatabase[] = {
    {kAsCmdApplyDatabase, 0}, {kAsCmdApplyDatabase, 1}, {kAsCmdApplyDatabase, 2},
    {kAsCmdWriteOptions, 1},  {kAsCmdWriteOptions, 5},  {kAsCmdWriteOptions, 2},
    {kAsCmdWriteOptions, 6},
};
// The controller setup's writes after the option write, with "controller status" set.
constexpr int kAsControllerWrites[] = {180, 182, 184, 186, 188};

// Compared with the whole byte, not tested as a mask, so a byte that differs in a single bit
// counts as no controller option.
constexpr std::uint8_t kAsControllerOptionByte = 184;  // "Factory Options" byte 0
constexpr unsigned kAsDoSwitchesBit = 3;               // of "Factory Options"
constexpr std::size_t kAsSilOptionByte = 5;            // of "Factory Options"
constexpr std::uint8_t kAsSilOptionMask = 0x10;
constexpr std::size_t kAsFactoryOptionsSize = 16;
constexpr std::size_t kAsEngUnitsOptionsSize = 32;
constexpr std::uint8_t kAsTtActivationBit = 0x04;       // of "General Options"
constexpr std::uint8_t kAsProcessTemperatureBit = 0x02;
constexpr std::uint8_t kAsFailHigh = 4;
constexpr int kAsResponseFactoryMissing = 6;
// A meter limit at or beyond either of these two values is taken as a meter that was not
// calibrated, and the reset to factory data is then refused.
constexpr std::int32_t kAsNotCalibratedLow = -5000000;
constexpr std::int32_t kAsNotCalibratedHigh = 5000000;
constexpr float kAsMinTimeout = 1.0F;
constexpr float kAsMaxTimeout = 100.0F;

constexpr double kAsRangeLimit = 9999.9;
constexpr float kAsMinHysteresis = 0.4899F;
constexpr float kAsMaxHysteresis = 50.0F;
constexpr float kAsMinSg = 0.001F;
constexpr float kAsMaxSg = 20.0F;
constexpr float kAsMaxReducedSpan = 99.0F;
constexpr float kAsMaxZeroShift = 199.0F;
constexpr double kAsAlarmMargin = 0.1;
constexpr float kAsMinAlarmTime = 1.0F;
constexpr float kAsMaxAlarmTime = 600.0F;
// The hysteresis is a percentage of the range, taken with the single-precision constant, so that
// a band of exactly the gap between two thresholds still fits.
constexpr float kAsPercent = 0.01F;
constexpr float kAsMinProcessTemperature = -210.0F;
constexpr float kAsMaxProcessTemperature = 450.0F;

constexpr std::string_view kAsLowerText = "Lower Level must be more than -9999.9";
constexpr std::string_view kAsUpperText = "Upper Level must be less than 9999.9";
constexpr const char* kAsLowerSpanFormat =
    "Lower Level must be between -9999.9 and Upper Level - %.3f";
constexpr const char* kAsUpperSpanFormat =
    "Upper Level must be between Lower Level + %.3f and 9999.9";
constexpr std::string_view kAsHysteresisText = "Alarm Hysteresis must be between 0.49% and 50%";
constexpr std::string_view kAsZeroShiftText = "Zero shift must between -199 and Reduced 199";
constexpr const char* kAsThresholdFormat =
    "Alarm %s threshold must be between Level LRV -10%% of Level Range and Level URV + 10%% of "
    "Level Range";
constexpr const char* kAsTimeFormat = "Alarm %s time must be between 1 second and 600 seconds";
constexpr const char* kAsBandFormat =
    "Alarm %s threshold + Hysteresis must be below Alarm %s threshold";
constexpr std::string_view kAsFaultTimeoutText = "Fault Timeout must between 1 and Reduced 100";
constexpr std::string_view kAsProcessTemperatureText =
    "Process temperature must be between -210 and 450.";

std::string AsUnitName() {
    return kv::devframework::FormatUnitsCode(kv::pallas::DeviceByte("PV_Units"));
}

std::uint16_t AsFirmware() { return LevelState().firmwareVersion; }
bool AsOffline() { return kv::appkit::Shell().offlineMode != 0; }
int AsBox(std::string_view text, unsigned type) { return LevelMessageBox(std::string(text), type); }
std::string AsProgramText(const char* name) { return std::string(kv::rc::ProgramText(name)); }

void AsSend(CmdCtrlBlock& block, int command, int sub = kAsNoSub) {
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block, sub);
}
void AsCanned(CmdCtrlBlock& block, const char* name) {
    CHartDevice::GetInstance(true)->SendCannedCmd(name, &block);
}

// The array starts zeroed, so when the variable is missing both option tests below answer false.
std::array<std::uint8_t, kAsFactoryOptionsSize> AsFactoryOptions() {
    std::array<std::uint8_t, kAsFactoryOptionsSize> bytes{};
    if (const CKvHartVariable* variable = kv::pallas::DeviceValue("Factory Options")) {
        variable->GetValue(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    return bytes;
}
bool AsControllerOptionFitted() { return AsFactoryOptions()[0] == kAsControllerOptionByte; }
// The bit test and the controller test read the same byte. For 184 the shift by 3 gives 23, whose
// lowest bit is 1, so a device with the controller option also counts as having the switches.
bool AsDoSwitchesFitted() { return ((AsFactoryOptions()[0] >> kAsDoSwitchesBit) & 1U) != 0; }

// The variable takes the text as its own text update; a text it refuses throws
// CKvHartException.
void AsUpdate(const char* name, const std::string& text) {
    // A name without a variable is skipped silently. For a known one the initialized flag is set
    // only after Update took the text, because a refusal throws before that line.
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name)) {
        variable->Update(text.c_str());
        variable->SetInitialized(true);
    }
}
// A value a variable refused is no request's failure: the exception's own text.
void AsRefusedValueBox(CKvHartException& error) {
    // The box below tells the user, so the exception is marked as reported first.
    error.SetReported(true);
    AsBox(error.GetErrorMessage(), MB_OK | MB_ICONERROR);
}

std::string AsFormat(const char* format, double value) {
    return kv::hartcmds::StringPrintf(format, value);
}

}  // namespace

// Threshold and time entries must alternate in AdvEntry, one pair for each alarm, because both
// helpers step by two: alarm 3 lies six places after Threshold0.
AdvEntry ThresholdEntry(std::size_t alarm) {
    return static_cast<AdvEntry>(static_cast<std::size_t>(AdvEntry::Threshold0) + 2 * alarm);
}
AdvEntry TimeEntry(std::size_t alarm) {
    return static_cast<AdvEntry>(static_cast<std::size_t>(AdvEntry::Time0) + 2 * alarm);
}

AdvancedSetupModel::AdvancedSetupModel(AdvancedSetupHost& host) : m_host(host) {}

// --- Showing ---------------------------------------------------------------------------------

void AdvancedSetupModel::UpdateBlocks() {
    // Recomputes which blocks this device has. m_controllerOption stays separate from
    // m_blocks.controller because the latter also needs newer firmware, while editing, storing and
    // the user fault writes go by the option alone.
    const std::uint16_t firmware = AsFirmware();
    m_controllerOption = AsControllerOptionFitted();
    m_blocks.sil = firmware >= kAdvFirmwareSil;
    m_blocks.controller = m_controllerOption && firmware >= kAdvFirmwareController;
    m_blocks.torqueTube = firmware >= kAdvFirmwareTorqueTube;
}

void AdvancedSetupModel::OnInitDialog(bool offlineLoadFailed) {
    if (offlineLoadFailed) {
        // Leaving m_initialized false makes the later steps, such as EnableEditing, CollectChanges
        // and ValidateInputs, return early, so a page without loaded values is neither enabled nor
        // written.
        return;
    }
    // Set before the values are shown, because ShowDeviceValues fills the SIL choice and the alarm
    // field enables only on an initialized page.
    m_initialized = true;
    ShowDeviceValues();
    EnableEditing(m_editing);
}

void AdvancedSetupModel::OnSetActive() {
    std::array<std::uint8_t, kAsEngUnitsOptionsSize> hidden{};
    if (const CKvHartVariable* variable = kv::pallas::DeviceValue("Eng Units Options")) {
        variable->GetValue(hidden.data(), static_cast<std::int32_t>(hidden.size()));
    }
    const std::uint8_t unit = kv::pallas::DeviceByte("PV_Units");
    m_rangeUnitLabel = "(" + AsUnitName() + ")";
    m_units = VisibleLevelUnits(hidden, unit);
    // Must come before EnableEditing below, which uses the controller option found here.
    UpdateBlocks();
    // The two fault categories are read again at each activation, but not offline and not on older
    // firmware.
    if (AsFirmware() > kFirmwareExtendedReads && !AsOffline()) {
        CmdCtrlBlock block(true, 1, 0);
        try {
            AsCanned(block, "zRead User Fault1 Category");
            AsCanned(block, "zRead User Fault2 Category");
        } catch (CKvHartException& error) {
            // The page still activates, with the categories it had.
            ShowHartExceptionBox(error, &block);
        }
    }
    // Editing follows the device's mode: any mode other than Setup leaves the page readable but
    // locked.
    EnableEditing(kv::pallas::DeviceByte("Device Mode") == kLevelModeSetup);
}

// Reads everything the page shows into the device variables; it does not touch the entries, so a
// caller shows them with ShowDeviceValues. The first failed request ends the reading with a box
// and false, and the list of unwritten items is then kept. Offline, the canned reads are left out.
bool AdvancedSetupModel::ReadAllFromDevice() {
    CmdCtrlBlock block(true, 1, 0);
    const bool online = !AsOffline();
    const std::uint16_t firmware = AsFirmware();
    try {
        AsSend(block, kAsCmdReadConfig, kAsSubHysteresis);
        if (online) {
            AsCanned(block, "Read All Level Alarm Settings");
        }
        AsSend(block, kAsCmdReadConfig, kAsSubUiAccess);
        AsSend(block, kAsCmdReadDeviceInfo);
        AsSend(block, kAsCmdAfterRange);
        // The factory options have to be read before the next test, which decides from them
        // whether the switch commands are sent.
        AsSend(block, kAsCmdDatabase, kAsSubFactoryOptions);
        if (AsDoSwitchesFitted() && online) {
            for (const DoSwitchRow& row : kDoSwitchRows) {
                AsCanned(block, row.readCommand);
            }
        }
        AsSend(block, kAsCmdReadSg, kAsSubSgMeter);
        if (firmware > kFirmwareExtendedReads && online) {
            AsSend(block, kAsCmdReadConfig, kAsSubSil);
            AsCanned(block, "zRead User Fault1 Category");
            AsCanned(block, "zRead User Fault2 Category");
            AsSend(block, kAsCmdReadConfig, kAsSubFailsafeCurrents);
        }
        if (firmware >= kAdvFirmwareTorqueTube) {
            AsSend(block, kAsCmdReadTemperature);
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
        return false;
    }
    // The device's values replace whatever an earlier failed write left to do.
    m_unwritten.clear();
    return true;
}

void AdvancedSetupModel::ShowTexts() {
    m_texts[Index(AdvEntry::Hysteresis)] = kv::pallas::DeviceText("Alarm Hysteresis", "%.2f");
    m_texts[Index(AdvEntry::Sg)] = kv::pallas::DeviceText("SG_CalSGMeter", "%.3f");
    const float lrv = kv::pallas::DeviceFloat("PV_LRV");
    const float urv = kv::pallas::DeviceFloat("PV_URV");
    // Builds the format in two steps: the doubled percent sign survives the first, so two decimals
    // give "%.2f". Both range ends share it and show the same number of decimals.
    const std::string rangeFormat = kv::hartcmds::StringPrintf("%%.%df", RangeDecimals(lrv, urv));
    m_texts[Index(AdvEntry::Lower)] = AsFormat(rangeFormat.c_str(), lrv);
    m_texts[Index(AdvEntry::Upper)] = AsFormat(rangeFormat.c_str(), urv);
    m_texts[Index(AdvEntry::ZeroShift)] = kv::pallas::DeviceText("ZeroShift", "%.2f");
    m_texts[Index(AdvEntry::ReducedSpan)] = kv::pallas::DeviceText("ReducedSpan", "%.2f");
    m_faultTimeout = kv::pallas::DeviceByte("ErrorCounterLimit");
    m_texts[Index(AdvEntry::FaultTimeout)] = std::to_string(m_faultTimeout);
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        // The exchange loads the variables' own texts into the threshold and time edits.
        m_texts[Index(ThresholdEntry(i))] = kv::pallas::DeviceText(kLevelAlarmRows[i].thresholdVariable);
        m_texts[Index(TimeEntry(i))] = kv::pallas::DeviceText(kLevelAlarmRows[i].timeVariable);
    }
}

void AdvancedSetupModel::ShowDeviceValues() {
    // Cleared while the entries are filled, so that handlers testing it do not take the filling
    // for a user's edit. The timer started further down ends this phase.
    m_ready = false;
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        m_alarms[i] = {kv::pallas::DeviceByte(row.enableVariable) != 0,
                       kv::pallas::DeviceFloat(row.thresholdVariable),
                       kv::pallas::DeviceFloat(row.timeVariable)};
    }
    for (std::size_t i = 0; i < kDoSwitchCount; ++i) {
        m_doNormal[i] = kv::pallas::DeviceByte(kDoSwitchRows[i].normalStateVariable);
        m_doFunction[i] = DoFunctionListIndex(kv::pallas::DeviceByte(kDoSwitchRows[i].functionVariable));
    }
    m_rangeUnitLabel = "(" + AsUnitName() + ")";
    m_uiLockLevel = kv::pallas::DeviceByte("UI Lock Level");
    ShowTexts();
    // Before initialization the controls have no state to follow, so the alarm enables and the SIL
    // choice are left alone.
    if (m_initialized) {
        for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
            m_enables.alarmValues[i] = m_editing && m_alarms[i].enabled;
        }
        m_silIndex = kv::pallas::DeviceByte("SIL Configuration");
    }
    m_modified = false;
    // The Database dialog drops its changed mark together with the page, since both now stand for
    // the device's values.
    m_host.ClearDatabaseChanged();
    UpdateBlocks();
    m_controllerChecked = kv::pallas::DeviceByte("controller status") != 0;
    if (AsFirmware() >= kAdvFirmwareTorqueTube) {
        m_texts[Index(AdvEntry::ProcessTemperature)] = kv::pallas::DeviceText("Process Temperature");
        const std::uint8_t options = kv::pallas::DeviceByte("General Options");
        m_ttChecked = (options & kAsTtActivationBit) != 0;
        m_ptChecked = (options & kAsProcessTemperatureBit) != 0;
    }
    m_host.StartReadyTimer();
    // Filling the page is no edit, so Apply is locked and m_change cleared last, just before the
    // view is redrawn. From here CollectChanges starts with no change recorded.
    m_enables.apply = false;
    m_change = false;
    m_host.ShowEntries();
}

// Stores the editing state even on an uninitialized page, so OnInitDialog can apply it later. The
// Database dialog is told in either case. The result says whether the process temperature field is
// open, which needs editing and both of its checks.
bool AdvancedSetupModel::EnableEditing(bool enable) {
    m_editing = enable;
    m_host.SetDatabaseEditable(enable);
    if (!m_initialized) {
        return false;
    }
    AdvancedSetupEnables& e = m_enables;
    e.controller = m_editing && m_controllerOption;
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        e.alarmCheck[i] = m_editing;
        // An alarm's threshold and time open only when its own check is set, while the check
        // itself follows editing alone.
        e.alarmValues[i] = m_editing && m_alarms[i].enabled;
    }
    e.hysteresis = m_editing;
    e.doSwitches = m_editing && AsDoSwitchesFitted();
    e.editing = m_editing;
    e.apply = m_editing && m_modified;
    const bool failHigh = kv::pallas::DeviceByte("User Fault 1 FailLowHigh") == kAsFailHigh ||
                          kv::pallas::DeviceByte("User Fault 2 FailLowHigh") == kAsFailHigh;
    // With either user fault set to fail high, the SIL choice is locked unless the device is
    // already configured for SIL, so the user can still leave it. An active controller locks it in
    // every case.
    e.sil = m_editing &&
            (kv::pallas::DeviceByte("SIL Configuration") != 0 || !failHigh) &&
            kv::pallas::DeviceByte("controller status") == 0;
    e.faultTimeout = m_editing;
    e.ttActivation = m_editing;
    e.processTemperatureCheck = m_editing && m_ttChecked;
    e.processTemperature = m_editing && m_ttChecked && m_ptChecked;
    m_host.ShowEntries();
    return e.processTemperature;
}

void AdvancedSetupModel::MarkModified() {
    m_modified = true;
    m_enables.apply = true;
}

// --- Handlers --------------------------------------------------------------------------------

void AdvancedSetupModel::OnAlarmCheck(std::size_t alarm) {
    // Flips the stored state itself, so it must be called exactly once for each click. The other
    // check handlers here differ: they expect the member to hold the new state already.
    m_alarms[alarm].enabled = !m_alarms[alarm].enabled;
    m_enables.alarmValues[alarm] = m_alarms[alarm].enabled;
    MarkModified();
    m_host.ShowEntries();
}

void AdvancedSetupModel::OnUiLockLevel(int level) {
    // Compared with the device's level and not with the last choice, so picking the device's own
    // level asks for no password and marks nothing as modified.
    if (kv::pallas::DeviceByte("UI Lock Level") == level) {
        return;
    }
    if (kv::pallas::DeviceByte("UI Password Enabled Flag") != 0) {
        std::int16_t current = 0;
        if (const CKvHartVariable* variable = kv::pallas::DeviceValue("UI password")) {
            variable->GetValue(&current, 1);
        }
        if (const std::optional<int> entered = m_host.AskUiPassword(current)) {
            try {
                AsUpdate("UI password", kv::hartcmds::StringPrintf("%d", *entered));
            } catch (CKvHartException& error) {
                AsRefusedValueBox(error);
            }
        }
    }
    MarkModified();
    m_host.ShowEntries();
}

void AdvancedSetupModel::OnControllerActivation() {
    // m_controllerChecked already holds the new state here. Only switching the controller on opens
    // the dialog; a timeout it returns replaces both the number and the text, so the two stay
    // equal, and a cancelled dialog leaves the entry alone.
    if (m_controllerChecked) {
        if (const std::optional<int> timeout = m_host.RunUserFaultDialog()) {
            m_faultTimeout = *timeout;
            m_texts[Index(AdvEntry::FaultTimeout)] = std::to_string(*timeout);
        }
    }
    MarkModified();
    m_host.ShowEntries();
}

void AdvancedSetupModel::OnTtActivation() {
    // Outside Setup mode, or while the page is still being filled, the event is not a user's
    // change and must not mark the page modified.
    if (kv::pallas::DeviceByte("Device Mode") != kLevelModeSetup || !m_ready) {
        return;
    }
    m_enables.processTemperatureCheck = m_editing && m_ttChecked;
    m_enables.processTemperature = m_editing && m_ttChecked && m_ptChecked;
    MarkModified();
    m_host.ShowEntries();
}

void AdvancedSetupModel::OnProcessTemperature() {
    if (kv::pallas::DeviceByte("Device Mode") != kLevelModeSetup || !m_ready) {
        return;
    }
    m_enables.processTemperature = m_editing && m_ttChecked && m_ptChecked;
    MarkModified();
    m_host.ShowEntries();
}

void AdvancedSetupModel::OnProcessTemperatureChange() {
    if (m_host.ShownMode() == kLevelModeSetup && m_ready) {
        MarkModified();
        m_host.ShowEntries();
    }
}

// Asks the device first, so the decision rests on its present state and not on an older reading.
// True means the user has been told and the caller must stop. A failed request throws, so callers
// need this inside their try block.
bool AdvancedSetupModel::WriteProtected(CmdCtrlBlock& block) {
    AsSend(block, kAsCmdReadDeviceInfo);
    if (kv::pallas::DeviceByte("Write Protect Code") != 1) {
        return false;
    }
    AsBox(AsProgramText("sUTIL10"), MB_OK | MB_ICONERROR);
    return true;
}

void AdvancedSetupModel::OnSgMeterZero() {
    CmdCtrlBlock block(true, 1, 0);
    try {
        if (WriteProtected(block)) {
            return;
        }
        if (AsBox(AsProgramText("sLCAL001"), MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            return;
        }
        // Sent only after the user confirmed the warning. A failure throws past the done notice,
        // so that notice follows only a command that went through.
        AsSend(block, kAsCmdSgMeter, kAsSubSgMeterZero);
        AsBox(AsProgramText("sLEV218"), MB_OK | MB_ICONINFORMATION);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
    }
    m_host.ShowEntries();
}

// Calibrates the meter's span with the entered specific gravity. All entries must parse first, not
// just this one, because ReadEntries takes the page as a whole.
void AdvancedSetupModel::OnSgMeterSpan() {
    if (!ReadEntries()) {
        return;
    }
    const float sg = Number(AdvEntry::Sg);
    if (sg < kAsMinSg || sg > kAsMaxSg) {
        AsBox(AsProgramText("sLEV212"), MB_OK | MB_ICONWARNING);
        return;
    }
    CmdCtrlBlock block(true, 1, 0);
    try {
        AsUpdate("SG_CalSGMeter", m_texts[Index(AdvEntry::Sg)]);
        // The gravity goes to the device before the span command, so the calibration runs with the
        // value shown on the page.
        AsSend(block, kAsCmdWriteSg, kAsSubSgMeter);
        if (AsBox(AsProgramText("sLCAL002"), MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            return;
        }
        AsSend(block, kAsCmdSgMeter, kAsSubSgMeterSpan);
        AsBox(AsProgramText("sLEV218"), MB_OK | MB_ICONINFORMATION);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
    }
    m_host.ShowEntries();
}

void AdvancedSetupModel::OnSgMeterReset() {
    if (AsBox(AsProgramText("sLEV219"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    CmdCtrlBlock block(true, 1, 0);
    // Created after the question is answered, so the wait cursor does not cover the user's time to
    // decide.
    kv::ui::HostWaitCursor wait(m_host);
    try {
        if (WriteProtected(block)) {
            return;
        }
        AsSend(block, kAsCmdReadSgRanges);
        // Either limit alone is enough to refuse: a low end of -5000000 stops the reset even when
        // the high end looks normal.
        if (kv::pallas::DeviceSigned32("SGmeterLRV") <= kAsNotCalibratedLow ||
            kv::pallas::DeviceSigned32("SGmeterURV") >= kAsNotCalibratedHigh) {
            AsBox(kAdvNotCalibratedText, MB_OK | MB_ICONWARNING);
            return;
        }
        // Quiet, so that the missing factory data can be told apart from other failures.
        block.SetThrowOnError(false);
        // With throwing off, the outcome has to be read from the result and the block. Both are
        // checked below, the special answer first.
        const bool answered = CHartDevice::GetInstance(true)->SendHartCmd(kAsCmdWriteSg, &block,
                                                                          kAsSubSgFactory);
        // The response code is the high byte of the word: 0x0600 gives 6, the answer for missing
        // factory data.
        if (((block.m_RspWord >> 8) & 0xFF) == kAsResponseFactoryMissing) {
            AsBox(kAdvNoFactoryDataText, MB_OK | MB_ICONWARNING);
            return;
        }
        if (!answered || !block.IsResponseOk()) {
            // Any other failure is one: the meter was not reset, so no done notice follows.
            AsBox(CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
                  MB_OK | MB_ICONERROR);
            return;
        }
        // Throwing is switched on again for the read back, so a failure there reaches the handler
        // and skips the done notice.
        block.SetThrowOnError(true);
        AsSend(block, kAsCmdReadSg, kAsSubSgMeter);
        ShowSgMeterValue();
        AsBox(AsProgramText("sLEV219a"), MB_OK | MB_ICONINFORMATION);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
    }
}

void AdvancedSetupModel::ShowSgMeterValue() {
    if (!m_initialized) {
        return;
    }
    m_texts[Index(AdvEntry::Sg)] = kv::pallas::DeviceText("SG_CalSGMeter", "%.3f");
    m_host.ShowEntries();
}

// Takes over new values of the zero shift and reduced span from the variables. It also clears the
// process temperature check, which then counts as a change in CollectChanges if the device still
// has that bit set and its firmware has the torque tube block.
void AdvancedSetupModel::ShowZeroShiftSpan() {
    if (!m_initialized) {
        return;
    }
    m_texts[Index(AdvEntry::ZeroShift)] = kv::pallas::DeviceText("ZeroShift", "%.2f");
    m_texts[Index(AdvEntry::ReducedSpan)] = kv::pallas::DeviceText("ReducedSpan", "%.2f");
    m_ptChecked = false;
    m_enables.processTemperature = false;
    m_host.ShowEntries();
}

// --- The write pipeline ----------------------------------------------------------------------

bool AdvancedSetupModel::Refuse(std::string_view text, std::optional<AdvEntry> focus,
                                unsigned icon) {
    // The box comes before the focus, so the cursor lands in the wrong entry once the user has
    // closed it. The result is false in every case, which lets callers return the refusal
    // directly.
    AsBox(text, MB_OK | icon);
    if (focus) {
        m_host.FocusEntry(*focus);
    }
    return false;
}

bool AdvancedSetupModel::ReadEntries() {
    // Works on a copy, so a refusal halfway leaves the former numbers untouched. The copy also
    // supplies the old value for an entry that is skipped.
    std::array<float, kAdvEntryCount> numbers = m_numbers;
    for (std::size_t i = 0; i < kAdvEntryCount; ++i) {
        const auto entry = static_cast<AdvEntry>(i);
        if (entry == AdvEntry::ProcessTemperature && AsFirmware() < kAdvFirmwareTorqueTube) {
            continue;  // hidden, never read
        }
        // The first text that is not a number ends the reading, with the focus on that entry;
        // later entries are not looked at.
        const std::optional<double> value = ParseEntryNumber(m_texts[i]);
        if (!value) {
            return Refuse(kAdvNotANumberText, entry, MB_ICONWARNING);
        }
        numbers[i] = static_cast<float>(*value);
    }
    const float timeout = numbers[Index(AdvEntry::FaultTimeout)];
    // The timeout must be whole and from 1 to 100: 12.5 fails against its floor of 12, and 0 and
    // 101 fail the limits. Older firmware skips the test.
    if (AsFirmware() > kFirmwareExtendedReads &&
        (timeout != std::floor(timeout) || timeout < kAsMinTimeout ||
         timeout > kAsMaxTimeout)) {
        return Refuse(kAdvFaultTimeoutEntryText, AdvEntry::FaultTimeout, MB_ICONWARNING);
    }
    m_numbers = numbers;
    m_faultTimeout = static_cast<int>(timeout);
    // The alarms keep their own copy of the numbers, which the alarm writes use, so it is renewed
    // with every successful reading.
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        m_alarms[i].threshold = Number(ThresholdEntry(i));
        m_alarms[i].time = Number(TimeEntry(i));
    }
    return true;
}

// Keeps the address and no copy, so the write must outlive the queue. CollectChanges also compares
// these addresses to drop duplicates, so a given write has to be the same object each time it is
// queued.
void AdvancedSetupModel::Queue(const PendingWrite& write) { m_pending.push_back(&write); }

std::uint8_t AdvancedSetupModel::EditedGeneralOptions() const {
    // Clears the two bits the page owns and keeps the rest. With 0x0F in the device and only the
    // process temperature checked, 0x0F becomes 0x09 and then 0x0B.
    auto options = static_cast<std::uint8_t>(kv::pallas::DeviceByte("General Options") &
                                             ~(kAsTtActivationBit | kAsProcessTemperatureBit));
    if (m_ttChecked) {
        options |= kAsTtActivationBit;
    }
    if (m_ptChecked) {
        options |= kAsProcessTemperatureBit;
    }
    return options;
}

// A failed request counts as not idle, so OnApply stops in that case too. Idle needs a good
// response and both the percentage and the process number at zero.
bool AdvancedSetupModel::IsDeviceIdle() {
    kv::ui::HostWaitCursor wait(m_host);
    CmdCtrlBlock block(true, 1, 0);
    try {
        AsSend(block, kAsCmdReadProcedure);
        return block.IsResponseOk() && kv::pallas::DeviceByte("Percent Complete") == 0 &&
               kv::pallas::DeviceByte("Process Id") == 0;
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
        return false;
    }
}

// Compares the page with the device variables and fills m_pending with the writes that follow from
// it. False means there is nothing to apply, or that writing is not possible: a locked page, a
// write-protected device or a failed request.
bool AdvancedSetupModel::CollectChanges() {
    if (!m_initialized || !m_editing) {
        return false;
    }
    CmdCtrlBlock block(true, 1, 0);
    try {
        if (WriteProtected(block)) {
            return false;
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
        return false;
    }
    if (!ReadEntries()) {
        // An entry that cannot be read counts as a change, so the page is not mistaken for an
        // unchanged one. ValidateInputs reads the entries again and refuses them.
        return true;
    }
    // The whole comparison always runs, so every changed item is queued.
    const auto differs = [](double page, const char* variable) {
        return !SameSetupValue(page, kv::pallas::DeviceFloat(variable));
    };
    // These items only raise m_change and queue nothing: WriteOptionSteps sends its commands
    // without asking which of them changed.
    if (m_faultTimeout != kv::pallas::DeviceByte("ErrorCounterLimit") ||
        m_silIndex != kv::pallas::DeviceByte("SIL Configuration") ||
        static_cast<int>(m_controllerChecked) != kv::pallas::DeviceByte("controller status")) {
        m_change = true;
    }
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        // Nothing is queued for the alarms here either. WriteLevelAlarms builds its own writes
        // later, since their order depends on the old and new thresholds together.
        if (static_cast<int>(m_alarms[i].enabled) != kv::pallas::DeviceByte(row.enableVariable) ||
            differs(m_alarms[i].threshold, row.thresholdVariable) ||
            differs(m_alarms[i].time, row.timeVariable)) {
            m_change = true;
        }
    }
    // The torque tube checks show the device's bits only where the firmware has them.
    if (AsFirmware() >= kAdvFirmwareTorqueTube &&
        EditedGeneralOptions() != kv::pallas::DeviceByte("General Options")) {
        m_change = true;
    }
    // Starts from an empty queue, because an earlier collection may have been followed by a
    // refused check and would otherwise leave its writes in twice.
    m_pending.clear();
    if (differs(Number(AdvEntry::Hysteresis), "Alarm Hysteresis")) {
        m_change = true;
    }
    if (m_uiLockLevel != kv::pallas::DeviceByte("UI Lock Level")) {
        Queue(UiAccessWrite());
    }
    // With no unit selected, the device's own unit stands in, so a missing selection never looks
    // like a change.
    const int unitCode =
        m_units.selected >= 0 && m_units.selected < static_cast<int>(m_units.names.size())
            ? LevelUnitCode(m_units.names[static_cast<std::size_t>(m_units.selected)])
            : kv::pallas::DeviceByte("PV_Units");
    // Lower, upper and unit share one write, so a change of any of them queues it once. The flag
    // makes WriteChanges rescale the trend afterwards.
    if (differs(Number(AdvEntry::Lower), "PV_LRV") || differs(Number(AdvEntry::Upper), "PV_URV") ||
        unitCode != kv::pallas::DeviceByte("PV_Units")) {
        Queue(RangeWrite());
        m_rangeWritten = true;
    }
    if (differs(Number(AdvEntry::ZeroShift), "ZeroShift") ||
        differs(Number(AdvEntry::ReducedSpan), "ReducedSpan")) {
        Queue(ZeroShiftWrite());
    }
    if (differs(Number(AdvEntry::Sg), "SG_CalSGMeter")) {
        Queue(SgMeterWrite());
    }
    for (std::size_t i = 0; i < kDoSwitchCount; ++i) {
        const DoSwitchRow& row = kDoSwitchRows[i];
        // The page holds a list position for the function, which must be turned back into the
        // device's code before the two can be compared.
        if (m_doNormal[i] != kv::pallas::DeviceByte(row.normalStateVariable) ||
            DoFunctionCode(m_doFunction[i]) != kv::pallas::DeviceByte(row.functionVariable)) {
            Queue(DoSwitchWrite(i));
        }
    }
    // After a failed Apply the variables already hold the edited values, so the comparisons above
    // no longer see a difference. What was left unsent is therefore added from the remembered
    // list, except where it was queued again above.
    for (const PendingWrite* write : m_unwritten) {
        if (std::find(m_pending.begin(), m_pending.end(), write) == m_pending.end()) {
            m_pending.push_back(write);
        }
    }
    if (!m_pending.empty()) {
        m_change = true;
    }
    // m_modified covers edits that the comparisons do not show, so an Apply still runs for them.
    return m_change || m_modified;
}

bool AdvancedSetupModel::ValidateInputs() {
    // A page that is not set up or is locked has nothing to check and must not block its caller,
    // so it passes.
    if (!m_initialized || !m_editing) {
        return true;
    }
    if (!ReadEntries()) {
        return false;
    }
    const double lower = Number(AdvEntry::Lower);
    const double upper = Number(AdvEntry::Upper);
    const float hysteresis = Number(AdvEntry::Hysteresis);
    const float sg = Number(AdvEntry::Sg);
    const float zeroShift = Number(AdvEntry::ZeroShift);
    const float reducedSpan = Number(AdvEntry::ReducedSpan);
    if (lower < -kAsRangeLimit) {
        return Refuse(kAsLowerText, AdvEntry::Lower, MB_ICONWARNING);
    }
    if (upper > kAsRangeLimit) {
        return Refuse(kAsUpperText, AdvEntry::Upper, MB_ICONWARNING);
    }
    // The smallest allowed span depends on the range itself. If it came out as 1, a lower end of
    // 99.5 with an upper end of 100 would be refused, because 99 lies below 99.5.
    const double span = MinimumLevelSpan(lower, upper);
    if (upper - span < lower) {
        return Refuse(AsFormat(kAsLowerSpanFormat, span), AdvEntry::Lower, MB_ICONWARNING);
    }
    if (span + lower > upper) {
        return Refuse(AsFormat(kAsUpperSpanFormat, span), AdvEntry::Upper, MB_ICONWARNING);
    }
    if (hysteresis < kAsMinHysteresis || hysteresis > kAsMaxHysteresis) {
        return Refuse(kAsHysteresisText, AdvEntry::Hysteresis, MB_ICONWARNING);
    }
    if (sg < kAsMinSg || sg > kAsMaxSg) {
        return Refuse(AsProgramText("sLEV212"), AdvEntry::Sg, MB_ICONWARNING);
    }
    if (reducedSpan < 0.0F || reducedSpan > kAsMaxReducedSpan) {
        return Refuse(AsProgramText("sLEV211"), AdvEntry::ReducedSpan, MB_ICONWARNING);
    }
    if (zeroShift < -kAsMaxZeroShift || zeroShift > kAsMaxZeroShift) {
        return Refuse(kAsZeroShiftText, AdvEntry::ZeroShift, MB_ICONWARNING);
    }
    // Thresholds may lie a tenth of the range outside it: for 0 to 200 the margin is 20, which
    // allows -20 to 220.
    const double margin = (upper - lower) * kAsAlarmMargin;
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        const std::string name(row.name);
        if (!m_alarms[i].enabled) {
            // A disabled alarm is not checked; its edits show the device values again.
            m_texts[Index(ThresholdEntry(i))] = kv::pallas::DeviceText(row.thresholdVariable, "%.2f");
            m_texts[Index(TimeEntry(i))] = kv::pallas::DeviceText(row.timeVariable, "%.2f");
            continue;
        }
        const double threshold = m_alarms[i].threshold;
        if (threshold < lower - margin || threshold > upper + margin) {
            return Refuse(kv::hartcmds::StringPrintf(kAsThresholdFormat, name.c_str()), std::nullopt,
                          MB_ICONWARNING);
        }
        if (m_alarms[i].time < kAsMinAlarmTime || m_alarms[i].time > kAsMaxAlarmTime) {
            return Refuse(kv::hartcmds::StringPrintf(kAsTimeFormat, name.c_str()), std::nullopt,
                          MB_ICONWARNING);
        }
    }
    // Shows the device texts that the loop put back for disabled alarms, before any of the later
    // checks can return.
    m_host.ShowEntries();
    // The band in double, from the single-precision percentage, so that Low 30 and High 40 take
    // a hysteresis of 10 % on a range of 100.
    const double band = (upper - lower) * static_cast<double>(hysteresis) *
                        static_cast<double>(kAsPercent);
    for (std::size_t low = 0; low < kLevelAlarmCount; ++low) {
        for (std::size_t high = 0; high < kLevelAlarmCount; ++high) {
            // Compares each enabled low alarm with each enabled high one. Pairs on the same side
            // and disabled alarms put no limit on the hysteresis.
            if (!kLevelAlarmRows[low].low || kLevelAlarmRows[high].low ||
                !m_alarms[low].enabled || !m_alarms[high].enabled) {
                continue;
            }
            // On a range of 0 to 100 with 10 % hysteresis, Low 30 and High 39 are refused, as 30
            // plus the band of about 10 passes 39.
            if (static_cast<double>(m_alarms[low].threshold) + band >=
                static_cast<double>(m_alarms[high].threshold)) {
                const std::string lowName(kLevelAlarmRows[low].name);
                const std::string highName(kLevelAlarmRows[high].name);
                return Refuse(kv::hartcmds::StringPrintf(kAsBandFormat, lowName.c_str(),
                                                         highName.c_str()),
                              std::nullopt, MB_ICONWARNING);
            }
        }
    }
    const std::uint16_t firmware = AsFirmware();
    if (firmware > kFirmwareExtendedReads &&
        (m_faultTimeout < static_cast<int>(kAsMinTimeout) ||
         m_faultTimeout > static_cast<int>(kAsMaxTimeout))) {
        return Refuse(kAsFaultTimeoutText, AdvEntry::FaultTimeout, MB_ICONWARNING);
    }
    if (firmware >= kAdvFirmwareTorqueTube) {
        const float temperature = Number(AdvEntry::ProcessTemperature);
        if (temperature < kAsMinProcessTemperature || temperature > kAsMaxProcessTemperature) {
            return Refuse(kAsProcessTemperatureText, std::nullopt, 0);
        }
    }
    // The threshold and time edits bound to their variables are checked against the variables'
    // ranges but not stored: the alarm writes compare the entries with the device's thresholds
    // still in the variables to choose their order, and set the variables themselves.
    LevelValueExchange exchange(ExchangeOwner::AdvancedSetup);
    std::vector<LevelTextControl> controls;
    // The bindings keep pointers to the elements of this vector. Without room for all of them
    // reserved up front, a later insertion could move the elements and leave earlier pointers
    // dangling.
    controls.reserve(2 * kLevelAlarmCount);
    std::vector<LevelValueBinding> bindings;
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        for (const auto& [entry, name] :
             {std::pair{ThresholdEntry(i), kLevelAlarmRows[i].thresholdVariable},
              std::pair{TimeEntry(i), kLevelAlarmRows[i].timeVariable}}) {
            controls.emplace_back(m_texts[Index(entry)], [this, entry] { m_host.FocusEntry(entry); });
            bindings.push_back({&controls.back(), name, LevelValueKind::Edit});
        }
    }
    exchange.rangeCheck = 1;
    const bool inRange = exchange.Exchange(kv::appkit::ExchangeDirection::Save, bindings);
    exchange.rangeCheck = 0;
    // Reads the entries once more because the texts of disabled alarms were replaced above;
    // numbers and alarms must match the texts before they are stored.
    return inRange && ReadEntries();
}

void AdvancedSetupModel::StoreEditedValues() {
    // The method returns nothing, so a failure is passed on through this flag. WriteChanges looks
    // at it first and then sends nothing.
    m_storeFailed = false;
    if (!m_initialized) {
        return;
    }
    if (!ReadEntries()) {
        m_storeFailed = true;
        return;
    }
    try {
        AsUpdate("Alarm Hysteresis", m_texts[Index(AdvEntry::Hysteresis)]);
        for (std::size_t i = 0; i < kDoSwitchCount; ++i) {
            kv::pallas::SetDeviceNumber(kDoSwitchRows[i].normalStateVariable, m_doNormal[i]);
            kv::pallas::SetDeviceNumber(kDoSwitchRows[i].functionVariable,
                                        DoFunctionCode(m_doFunction[i]));
        }
        kv::pallas::SetDeviceNumber("UI Lock Level", m_uiLockLevel);
        AsUpdate("SG_CalSGMeter", m_texts[Index(AdvEntry::Sg)]);
        AsUpdate("PV_LRV", m_texts[Index(AdvEntry::Lower)]);
        AsUpdate("PV_URV", m_texts[Index(AdvEntry::Upper)]);
        // Without a valid selection both the unit variable and the label keep what they had.
        if (m_units.selected >= 0 && m_units.selected < static_cast<int>(m_units.names.size())) {
            const std::string_view unit = m_units.names[static_cast<std::size_t>(m_units.selected)];
            kv::pallas::SetDeviceNumber("PV_Units", LevelUnitCode(unit));
            m_rangeUnitLabel = "(" + std::string(unit) + ")";
        }
        AsUpdate("ZeroShift", m_texts[Index(AdvEntry::ZeroShift)]);
        AsUpdate("ReducedSpan", m_texts[Index(AdvEntry::ReducedSpan)]);
        // Below 10102 the transmitter has no fault timeout: the variable is never read or
        // written there, and its hidden edit holds nothing the variable's range takes.
        if (AsFirmware() > kFirmwareExtendedReads) {
            // Takes the whole number from ReadEntries and not the text of the entry.
            kv::pallas::SetDeviceNumber("ErrorCounterLimit", m_faultTimeout);
        }
        if (m_controllerOption) {
            // The key and the status are set together, and only on a device with the option, so
            // other devices keep their values.
            kv::pallas::SetDeviceNumber("Option Config Key", kv::devices::kOption38900ConfigKey);
            kv::pallas::SetDeviceNumber("controller status", m_controllerChecked ? 1 : 0);
            std::array<std::uint8_t, kAsFactoryOptionsSize> factory = AsFactoryOptions();
            if (m_controllerChecked) {
                // The controller is not SIL certified: activating it leaves the SIL device.
                factory[kAsSilOptionByte] &= static_cast<std::uint8_t>(~kAsSilOptionMask);
                // Has to happen before the SIL configuration is stored below, so that the cleared
                // choice and not the user's earlier one goes into the variable.
                m_silIndex = 0;
            }
            if (CKvHartVariable* variable = kv::pallas::DeviceValue("Factory Options")) {
                // All 16 bytes go back. Only the SIL bit can differ from what was read: 0x31 in
                // that byte becomes 0x21.
                variable->SetValue(factory.data(), static_cast<std::int32_t>(factory.size()));
            }
        }
        kv::pallas::SetDeviceNumber("SIL Configuration", m_silIndex);
        if (AsFirmware() >= kAdvFirmwareTorqueTube) {
            kv::pallas::SetDeviceNumber("General Options", EditedGeneralOptions());
            kv::pallas::SetDeviceFloat("Process Temperature", Number(AdvEntry::ProcessTemperature));
        }
    } catch (CKvHartException& error) {
        // A value its variable refuses: nothing is written.
        AsRefusedValueBox(error);
        m_storeFailed = true;
    }
    m_host.ShowEntries();
}

// Sends the queue front to back and drops a write only after its Run returned. If the second of
// three throws, the second and third remain in both lists, and CollectChanges brings them back at
// the next Apply.
void AdvancedSetupModel::RunPending(CmdCtrlBlock& block) {
    // What did not get through stays in the list (and is remembered for the next collection).
    m_unwritten = m_pending;
    while (!m_pending.empty()) {
        m_pending.front()->Run(&block, m_alarms);
        m_pending.erase(m_pending.begin());
        m_unwritten = m_pending;
    }
}

void AdvancedSetupModel::WriteOptionSteps(CmdCtrlBlock& block) {
    const std::uint16_t firmware = AsFirmware();
    // Firmware up to this limit gets none of the option writes, and the page skips the matching
    // reads for it as well.
    if (firmware <= kFirmwareExtendedReads) {
        return;
    }
    if (m_controllerOption) {
        AsCanned(block, "zWrite User Fault1 Category");
        AsCanned(block, "zWrite User Fault2 Category");
        if (firmware >= kAdvFirmwareController) {
            AsSend(block, kAsCmdWriteConfig, kAsSubControllerOption);
            // Reads the variable and not the check box; StoreEditedValues has already put the new
            // state there. The five setup commands follow the option write and are sent only for
            // an active controller.
            if (kv::pallas::DeviceByte("controller status") != 0) {
                for (const int command : kAsControllerWrites) {
                    AsSend(block, command);
                }
            }
        }
    }
    // The option bits go out before the temperature. The SIL and failsafe current writes close the
    // sequence for all firmware that gets this far, with or without the controller option.
    if (firmware >= kAdvFirmwareTorqueTube) {
        AsSend(block, kAsCmdApplyDatabase, kAsSubGeneralOptions);
        AsSend(block, kAsCmdWriteTemperature);
    }
    AsSend(block, kAsCmdWriteConfig, kAsSubSil);
    AsSend(block, kAsCmdWriteConfig, kAsSubFailsafeCurrents);
}

// Sends the stored values in three stages: the queued writes, the alarms, then the options. The
// first failure ends the run with a message and false, and stages that had already finished stay
// written in the device.
bool AdvancedSetupModel::WriteChanges() {
    if (m_storeFailed) {
        return false;
    }
    CmdCtrlBlock block(true, 1, 0);
    try {
        RunPending(block);
        // Reached only when the whole queue went through. After a failure the flag stays set, so
        // the rescaling is made up for by the next successful Apply.
        if (m_rangeWritten) {
            m_host.RescaleTrend();
            m_rangeWritten = false;
        }
        // A failed alarm write is a failed write: the page keeps its entries and stays modified.
        if (!WriteLevelAlarms(true)) {
            return false;
        }
        WriteOptionSteps(block);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, &block);
        return false;
    } catch (const std::exception&) {
        // Any other standard exception gets a general communication message, since there is no
        // request status to show for it.
        AsBox(kAdvCommunicationErrorText, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Writes the hysteresis and the alarms in an order chosen from the thresholds still in the
// variables. It expects m_pending to be empty on entry, because it runs everything in that queue.
// With `report` a failure shows a box and returns false; without it the exception goes on to the
// caller.
bool AdvancedSetupModel::WriteLevelAlarms(bool report) {
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        if (!m_alarms[i].enabled) {
            const LevelAlarmRow& row = kLevelAlarmRows[i];
            // A disabled alarm is written, if at all, with the device's own threshold and time,
            // rounded to two decimals like its edits. Entries left over from before it was
            // switched off do not go out.
            m_alarms[i].threshold = static_cast<float>(
                std::atof(kv::pallas::DeviceText(row.thresholdVariable, "%.2f").c_str()));
            m_alarms[i].time =
                static_cast<float>(std::atof(kv::pallas::DeviceText(row.timeVariable, "%.2f").c_str()));
        }
    }
    // Decided before any variable is changed. If the new hysteresis fits the old thresholds it
    // goes first; otherwise the thresholds must make room, and it is queued after them.
    const bool compatible = IsHysteresisCompatible();
    if (compatible) {
        Queue(HysteresisWrite());
    }
    std::vector<const PendingWrite*> deferred;
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        // Off on the page and off in the device means there is nothing to say. An alarm that is
        // being switched off still needs its write.
        if (!m_alarms[i].enabled && kv::pallas::DeviceByte(row.enableVariable) == 0) {
            continue;
        }
        // A move away from the other alarms goes first, so no step leaves a band the device
        // refuses.
        const float device = kv::pallas::DeviceFloat(row.thresholdVariable);
        // Low from 30 to 20 is outward, as 30 is above 20, and goes first. High from 60 to 50 is
        // not, as 60 is not below 50, and waits. An unchanged threshold waits too.
        const bool outward = row.low ? device > m_alarms[i].threshold : device < m_alarms[i].threshold;
        if (outward) {
            Queue(AlarmWrite(i));
        } else {
            deferred.push_back(&AlarmWrite(i));
        }
    }
    m_pending.insert(m_pending.end(), deferred.begin(), deferred.end());
    if (!compatible) {
        Queue(HysteresisWrite());
    }
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        // The variables take the new values only now, after the order is fixed; done earlier, the
        // comparison above would see no movement at all. The writes below must come after it.
        kv::pallas::SetDeviceNumber(row.enableVariable, m_alarms[i].enabled ? 1 : 0);
        kv::pallas::SetDeviceFloat(row.thresholdVariable, m_alarms[i].threshold);
        kv::pallas::SetDeviceFloat(row.timeVariable, m_alarms[i].time);
    }
    CmdCtrlBlock block(true, 1, 0);
    try {
        for (const PendingWrite* write : m_pending) {
            write->Run(&block, m_alarms);
        }
    } catch (CKvHartException& error) {
        // Emptied before leaving by either way, since writes left here would be sent again by the
        // next user of the queue.
        m_pending.clear();
        if (!report) {
            throw;
        }
        ShowHartExceptionBox(error, &block);
        return false;
    }
    m_pending.clear();
    return true;
}

// Tells whether the entered hysteresis already fits the thresholds in the variables. The range
// also comes from the variables, which hold the new one after StoreEditedValues. On 0 to 100 with
// 10 %, Low 30 and High 45 fit, as 45 is above 40, while High 39 does not.
bool AdvancedSetupModel::IsHysteresisCompatible() const {
    const auto band = static_cast<float>(
        static_cast<double>(Number(AdvEntry::Hysteresis)) *
        (static_cast<double>(kv::pallas::DeviceFloat("PV_URV")) -
         static_cast<double>(kv::pallas::DeviceFloat("PV_LRV"))) *
        static_cast<double>(kAsPercent));
    // Relies on rows 0 and 1 being the low alarms and rows 2 and 3 the high ones. Disabled alarms
    // are compared as well, unlike in ValidateInputs.
    for (const char* low : {kLevelAlarmRows[0].thresholdVariable, kLevelAlarmRows[1].thresholdVariable}) {
        for (const char* high :
             {kLevelAlarmRows[2].thresholdVariable, kLevelAlarmRows[3].thresholdVariable}) {
            if (!(kv::pallas::DeviceFloat(high) > kv::pallas::DeviceFloat(low) + band)) {
                return false;
            }
        }
    }
    return true;
}

bool AdvancedSetupModel::HasSnappedThresholds() const {
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        if (kv::pallas::DeviceByte(row.enableVariable) != 0 &&
            std::fabs(static_cast<double>(kv::pallas::DeviceFloat(row.thresholdVariable)) -
                      static_cast<double>(m_alarms[i].threshold)) >= 0.0001) {
            return true;
        }
    }
    return false;
}

// Runs the whole Apply. Each step that fails has already told the user, so the method just returns
// and the entries stay as typed for another try.
void AdvancedSetupModel::OnApply() {
    if (!IsDeviceIdle()) {
        AsBox(kAdvBusyText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Empty entries get their own message before the parsing, which would otherwise call them no
    // number. Only the leading entries up to this count are tested.
    for (std::size_t i = 0; i < kAdvNullCheckedEntries; ++i) {
        if (m_texts[i].empty()) {
            Refuse(kAdvNullText, static_cast<AdvEntry>(i), 0);
            return;
        }
    }
    // The collection comes before the limits are checked, so an unchanged page ends quietly here
    // instead of complaining about values nobody is about to write.
    if (!ReadEntries() || !CollectChanges() || !ValidateInputs()) {
        return;
    }
    // Only informs the user. The SIL choice is dropped later, when StoreEditedValues stores an
    // active controller.
    if (m_controllerChecked && m_silIndex == 1) {
        AsBox(kAdvSilNoticeText, MB_OK);
    }
    kv::ui::HostWaitCursor wait(m_host);
    StoreEditedValues();
    if (!WriteChanges()) {
        // The values were already stored and the SIL choice may have been cleared on the way, so
        // the view is brought up to date even though the write failed.
        m_host.ShowEntries();
        return;
    }
    if (m_controllerOption && static_cast<int>(m_controllerChecked) != m_host.ControllerFlag()) {
        // The page set follows the activation only after the writes took it.
        m_host.ChangePageSet(m_controllerChecked ? 1 : 0);
    }
    // Must run before ShowDeviceValues, which loads m_alarms from the variables and so would
    // remove the difference being looked for.
    m_snappedNotice = HasSnappedThresholds();
    ShowDeviceValues();
    // Asks for the flag again, as the page set may just have changed; without an active controller
    // there are no pages to refresh.
    if (m_host.ControllerFlag() == 1 && m_controllerOption) {
        m_host.RefreshControllerPages();
    }
    m_modified = false;
    m_enables.apply = false;
    m_host.ShowEntries();
}

// Sends the values a restore has placed in the variables. There is no handler here: the first
// failed request throws to the caller and the remaining ones are not sent.
void AdvancedSetupModel::WriteRestoredConfig() {
    CmdCtrlBlock block(true, 1, 0);
    // Fills m_alarms from the restored variables first, because the alarm writes take their values
    // from there and not from the variables.
    ShowDeviceValues();
    AsSend(block, kAsCmdWriteConfig, kAsSubUiAccess);
    AsSend(block, kAsCmdWriteRange);
    AsSend(block, kAsCmdZeroShift);
    AsSend(block, kAsCmdWriteSg, kAsSubSgMeter);
    AsSend(block, kAsCmdDatabase, kAsSubFactoryOptions);
    if (AsDoSwitchesFitted()) {
        for (const DoSwitchRow& row : kDoSwitchRows) {
            AsCanned(block, row.writeCommand);
        }
    }
    // WriteLevelAlarms runs whatever is queued, so writes from an earlier collection on the page
    // must not be left in front of the restored alarms.
    m_pending.clear();
    // A failed alarm write ends the restore like any other failed request.
    WriteLevelAlarms(false);
    // The order of the table is the order of sending.
    for (const auto& [command, sub] : kAsRestoreDatabase) {
        AsSend(block, command, sub);
    }
    const std::uint16_t firmware = AsFirmware();
    if (firmware <= kFirmwareExtendedReads) {
        return;
    }
    AsSend(block, kAsCmdWriteConfig, kAsSubSil);
    AsSend(block, kAsCmdWriteConfig, kAsSubFailsafeCurrents);
    AsCanned(block, "zWrite User Fault1 Category");
    AsCanned(block, "zWrite User Fault2 Category");
    kv::pallas::SetDeviceNumber("Option Config Key", kv::devices::kOption38900ConfigKey);
    // Evaluated again for the option write below; ApplyRestoredControllerStatus uses the same
    // result afterwards.
    m_controllerOption = AsControllerOptionFitted();
    if (m_controllerOption && firmware >= kAdvFirmwareController) {
        AsSend(block, kAsCmdWriteConfig, kAsSubControllerOption);
    }
    if (firmware >= kAdvFirmwareTorqueTube) {
        AsSend(block, kAsCmdWriteTemperature);
    }
}

// Belongs after WriteRestoredConfig, which settles m_controllerOption. A controller status without
// the fitted option gives the page set without controller pages.
void AdvancedSetupModel::ApplyRestoredControllerStatus() {
    // Always a rebuild, also when the flag did not change.
    m_host.ChangePageSet(m_controllerOption && kv::pallas::DeviceByte("controller status") != 0);
}

}  // namespace kv::level38900
