/*
 * Carries the configuration between the bound variables, the working copy m_values and the
 * controls behind GlmxConfigView. LoadDeviceValues fills m_values from the bound set and shows it;
 * ReadControls brings edits back. A write goes through ValidateEntries, then StoreVariables, then
 * WriteToDevice: storing first takes a snapshot, which the write uses to put back what a refused
 * command carried. Until OnInitDialog sets m_initialised, the methods that read or fill the entry
 * controls hold back. m_modified drives the Apply button, whereas IsModified compares the controls
 * with the bound set.
 */
#include "configure/GlmxConfigModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "helpers/PaddedText.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ExportedTexts.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/PositionerConfigure.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

namespace {

namespace df = kv::devframework;

// Several settings share each flag byte, so code that stores one starts from the current byte and
// changes just its own bits. A byte built from zero would wipe the others, such as the 50 Hz bit
// in ConfigFlag3.
constexpr std::uint8_t kCfgInterfaceBit = 0x01;   // ConfigFlag1
constexpr std::uint8_t kCfgRightBit = 0x02;       // ConfigFlag1
constexpr std::uint8_t kCfgReverseBit = 0x04;     // ConfigFlag1
constexpr std::uint8_t kCfgControllerBit = 0x10;  // ConfigFlag1
constexpr std::uint8_t kCfgLockBit = 0x01;        // ConfigFlag2
constexpr std::uint8_t kCfgFailsafeBit = 0x01;    // ConfigFlag3
constexpr std::uint8_t kCfgLowAlarmBit = 0x02;    // ConfigFlag3
constexpr std::uint8_t kCfgHighAlarmBit = 0x04;   // ConfigFlag3
constexpr std::uint8_t kCfgFiftyHertzBit = 0x20;  // ConfigFlag3
// Ticks per second. Two seconds are 20 ticks at 10.0, but 17 at 8.33 (16.66 rounded).
constexpr double kCfgTicks60Hz = 10.0;
constexpr double kCfgTicks50Hz = 8.33;
// Controller items exist from this hardware revision on.
constexpr std::uint8_t kCfgControllerHardware = 5;

constexpr float kCfgMinFailsafe = 3.6F;
constexpr float kCfgMaxFailsafe = 23.0F;
// The lower limit lies below zero because a delay that is off is held as -1 tick, which
// DelaySeconds turns into -0.1.
constexpr float kCfgMinDelay = -1.0F;
constexpr float kCfgMaxDelay = 100.0F;
constexpr double kCfgMinRate = 0.2;
constexpr double kCfgMaxRate = 10.0;
constexpr int kCfgMaxPassword = 255;
constexpr int kCfgMaxPollingAddress = 255;
// The largest 24-bit number. It serves both as the upper limit of an entry and as the mask in
// CfgAssembly, so it has to stay a power of two less one.
constexpr std::int64_t kCfgMaxAssembly = 16777215;
// What the exchange shows instead of values a control cannot hold.
constexpr float kCfgFailsafeLimit = 40.0F;
constexpr float kCfgDefaultFailsafe = 3.6F;
constexpr float kCfgValueLimit = 999999.0F;

constexpr std::size_t kCfgTagWidth = 8;
constexpr std::size_t kCfgDescriptorWidth = 16;
constexpr std::size_t kCfgMessageWidth = 32;

// The assembly number as the transmitter holds it: 24 bits (the bound variable is wider).
std::int64_t CfgAssembly() {
    return Bound<std::uint32_t>("AssyNumber") & kCfgMaxAssembly;
}

namespace cfgcmd {
constexpr int kReadMessage = 12;
constexpr int kReadTag = 13;
constexpr int kReadAssembly = 16;
constexpr int kReadAlarms = 132;
constexpr int kReadConfig = 138;
constexpr int kReadCtrlConfig = 180;
constexpr int kReadSpScale = 182;
constexpr int kReadCtrlParam = 186;
}  // namespace cfgcmd

// The setpoint units offered: temperature, pressure, flow, volume, length, mass, time,
// electrical, then percent.
constexpr std::array<std::uint8_t, 51> kCfgSetpointUnitCodes = {
    32,  33,  34,  35, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
    14,  15,  16,  17, 18, 19, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 110,
    111, 112, 113, 60, 61, 62, 63, 64, 65, 50, 51, 52, 53, 36, 39, 58, 57};

std::uint8_t CfgByte(std::string_view name) {
    return Bound<std::uint8_t>(name);
}

bool CfgHasControllerHardware() {
    return CfgByte("HWRev") >= kCfgControllerHardware;
}

void CfgBox(const char* symbol) {
    (void)kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol)),
                                                 kProgramTitle, MB_OK | MB_ICONWARNING);
}

// With byte 0x06 and bit 0x04, clearing gives 0x02 and setting leaves 0x06. The operators widen to
// int, hence the cast back.
std::uint8_t CfgWithBit(std::uint8_t byte, std::uint8_t bit, bool set) {
    return static_cast<std::uint8_t>(set ? (byte | bit) : (byte & ~bit));
}

// CfgOutside `limit` either way (or no number at all).
bool CfgOutside(float value, float limit) {
    return !(value >= -limit && value <= limit);
}

// Both ends belong to the range. NaN fails either comparison, so it counts as not within.
bool CfgWithin(float value, float low, float high) {
    return value >= low && value <= high;
}

// Strips spaces alone; tabs and other blanks stay. A text of nothing but spaces comes back empty.
std::string CfgTrimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The rate's text as a number; NaN when it is none.
double CfgRateSeconds(const std::string& text) {
    const std::string trimmed = CfgTrimmed(text);
    // strtod consumes nothing of an empty text, so its end would equal the text's end and the
    // result would pass as 0. This test keeps "no entry" apart from zero.
    if (trimmed.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // The whole text has to be used up: "1.5" gives 1.5, while "1.5s" stops before the s and gives
    // NaN.
    return end == trimmed.c_str() + trimmed.size() ? value
                                                   : std::numeric_limits<double>::quiet_NaN();
}

// The change test's ticks: -1 for a negative product.
int CfgChangeTicks(float seconds) {
    // An off delay loads as -0.1 s. SecondsToTicks would round that to 0 and the untouched entry
    // would look edited; -1 matches the stored count.
    const double product = seconds * GlmxConfigModel::TicksPerSecond();
    return product < 0.0 ? -1 : GlmxConfigModel::SecondsToTicks(seconds);
}

// `width` must not exceed 32, the size of the array. Whatever lies past it stays zero, so two
// results of the same width can be compared as whole arrays.
std::array<char, kCfgMessageWidth> CfgPadded(std::string_view text, std::size_t width) {
    std::array<char, kCfgMessageWidth> field{};
    df::CopyUpperPadded(text, std::span<char>(field.data(), width));
    return field;
}

// Both texts go through the conversion StoreVariables uses, so a difference that vanishes on
// storing is not taken for an edit.
bool CfgSameText(std::string_view page, std::string_view device, std::size_t width) {
    return CfgPadded(page, width) == CfgPadded(device, width);
}

std::string CfgDeviceText(const char* name) {
    return Glmx().parameters.Text(name);
}

int CfgTicksPerSecondIsFifty() {
    return (CfgByte("ConfigFlag3") & kCfgFiftyHertzBit) != 0;
}

}  // namespace

GlmxConfigModel::GlmxConfigModel(GlmxConfigView& view) : m_view(view) {}

// The names follow the order of kCfgSetpointUnitCodes. StoreVariables turns the chosen name back
// into its code, so the list position is not what gets stored.
std::vector<std::string> GlmxConfigModel::SetpointUnitNames() {
    std::vector<std::string> names;
    for (const std::uint8_t code : kCfgSetpointUnitCodes) {
        names.push_back(df::FormatUnitsCode(code));
    }
    return names;
}

// Reads the bound ConfigFlag3 at each call. Converting ticks to seconds and back is consistent
// only while its 50 Hz bit stays the same.
double GlmxConfigModel::TicksPerSecond() {
    return CfgTicksPerSecondIsFifty() != 0 ? kCfgTicks50Hz : kCfgTicks60Hz;
}

int GlmxConfigModel::SecondsToTicks(double seconds) {
    // Adding 0.5 before truncating rounds positive values to the nearest tick: 1.26 s at 10 ticks
    // per second is 12.6, then 13.1, then 13.
    const double ticks = std::trunc(seconds * TicksPerSecond() + 0.5);
    // No number, or one no 16-bit count holds, stays out of the 16-bit range without overflow.
    if (std::isnan(ticks)) {
        return 0;
    }
    constexpr double kLimit = 1.0e6;
    // The clamp comes before the cast because converting a double that int cannot hold is
    // undefined. The limit still exceeds 32767, so DelayTicks and RateTicks narrow the result
    // further.
    return static_cast<int>(std::clamp(ticks, -kLimit, kLimit));
}

std::int16_t GlmxConfigModel::DelayTicks(double seconds) {
    const int ticks = SecondsToTicks(seconds);
    // Anything that rounds to less than one tick becomes -1, the stored form of an off delay. At
    // 10 ticks per second 0.04 s gives 0.9, truncated to 0, and so -1.
    if (ticks < 1) {
        return -1;
    }
    return static_cast<std::int16_t>(std::min(ticks, 32767));
}

// Unlike a delay, a rate has no off value: a count that is too small, including the 0 that NaN
// yields, is raised to kMinControllerTicks.
std::int16_t GlmxConfigModel::RateTicks(double seconds) {
    return static_cast<std::int16_t>(
        std::clamp(SecondsToTicks(seconds), kMinControllerTicks, 32767));
}

float GlmxConfigModel::DelaySeconds(std::int16_t ticks) {
    return static_cast<float>(RoundToPlaces(ticks / TicksPerSecond(), 1));
}

std::string GlmxConfigModel::RateText(std::int16_t ticks) {
    return kv::hartcmds::StringPrintf("%.2f", ticks / TicksPerSecond());
}

void GlmxConfigModel::ReadDeviceValues() {
    // One block serves all the commands in turn. The replies are not examined here; callers see
    // the outcome in the bound variables.
    CmdCtrlBlock block(1, 1);
    for (const int command : {cfgcmd::kReadTag, cfgcmd::kReadMessage, cfgcmd::kReadAssembly}) {
        kv::appkit::SendTableCommand(command, block);
    }
    // The assembly command is the last of the loop, so its post-processing follows its own reply
    // before another command goes out.
    PostProcessCommandData(cfgcmd::kReadAssembly);
    kv::appkit::SendTableCommand(cfgcmd::kReadConfig, block);
    kv::appkit::SendTableCommand(cfgcmd::kReadAlarms, block);
    if (CfgByte("HWRev") > 4) {
        kv::appkit::SendTableCommand(cfgcmd::kReadCtrlParam, block);
        PostProcessCommandData(cfgcmd::kReadCtrlParam);
        kv::appkit::SendTableCommand(cfgcmd::kReadCtrlConfig, block);
        kv::appkit::SendTableCommand(cfgcmd::kReadSpScale, block);
    }
}

void GlmxConfigModel::LoadDeviceValues() {
    GlmxConfigValues& v = m_values;
    v.failsafe = Bound<float>("AlarmSignal");
    v.lowAlarm = Bound<float>("LowerAlarm");
    v.highAlarm = Bound<float>("UpperAlarm");
    v.pollingAddress = CfgByte("PollingAddress");
    v.controllerEnable = Glmx().controllerEnabled;

    const std::uint8_t flag3 = CfgByte("ConfigFlag3");
    v.lowAlarmOn = (flag3 & kCfgLowAlarmBit) != 0;
    v.highAlarmOn = (flag3 & kCfgHighAlarmBit) != 0;
    v.failsafeOn = (flag3 & kCfgFailsafeBit) != 0;

    const auto time1 = Bound<std::int16_t>("LevTime1");
    const auto time2 = Bound<std::int16_t>("LevTime2");
    v.time1 = DelaySeconds(time1);
    m_alarmDelayShown = time1 > 0;
    v.time2 = DelaySeconds(time2);
    v.delayEnabled = time2 > 0;
    // The alarm switches have the last word. With both off neither delay applies; with either on
    // the first delay is shown even if its count is negative, while the second keeps the state its
    // own count gave.
    if (!v.lowAlarmOn && !v.highAlarmOn) {
        m_alarmDelayShown = false;
        v.delayEnabled = false;
    } else {
        m_alarmDelayShown = true;
    }

    const std::uint8_t flag2 = CfgByte("ConfigFlag2");
    // The password is the whole byte with the lock bit forced on, and the lock state is kept
    // apart. A byte of 42 loads as password 43 with the lock off, and storing clears the bit again
    // to give 42.
    v.password = flag2 | kCfgLockBit;
    v.lock = (flag2 & kCfgLockBit) != 0;

    v.lowSetpoint = Bound<float>("LSP");
    v.highSetpoint = Bound<float>("USP");
    v.initialSetpoint = Bound<float>("SPInitial");
    v.setpointUnit = df::FormatUnitsCode(CfgByte("SPUnits"));

    const std::uint8_t flag1 = CfgByte("ConfigFlag1");
    v.mode = (flag1 & kCfgInterfaceBit) != 0 ? 1 : 0;
    v.mounting = (flag1 & kCfgRightBit) != 0 ? 1 : 0;
    v.action = (flag1 & kCfgReverseBit) != 0 ? 1 : 0;
    v.language = CfgByte("Language") != 0 ? 1 : 0;

    v.rate = RateText(Bound<std::int16_t>("PCount"));

    // The identification too: the device's values shown again leave no edited tag behind.
    const GlmxTagData info = GlmxTrimmedTagData();
    v.tag = info.tag;
    v.descriptor = info.descriptor;
    v.message = info.message;
    v.date = info.date;
    v.assembly = CfgAssembly();

    // Before the dialog is set up only m_values is filled; OnInitDialog loads again once the
    // controls may be used.
    if (m_initialised) {
        ShowAndLayout();
    }
    // Cleared after the controls are filled, so a change notice raised by filling them does not
    // count as an edit.
    m_modified = false;
    EnableApply();
}

GlmxTagData GlmxTrimmedTagData() {
    GlmxTagData data = ReadGlmxTagData();
    for (std::string* text : {&data.tag, &data.descriptor, &data.message}) {
        *text = CfgTrimmed(*text);
    }
    return data;
}

// Refreshes the identification alone, so edits in the other entries survive. Typed identification
// texts are replaced by the bound ones.
void GlmxConfigModel::ReadInfoFields() {
    if (!m_initialised) {
        return;
    }
    const GlmxTagData info = GlmxTrimmedTagData();
    m_values.tag = info.tag;
    m_values.descriptor = info.descriptor;
    m_values.message = info.message;
    m_values.date = info.date;
    m_values.assembly = CfgAssembly();
    m_view.ShowInfo(info);
}

void GlmxConfigModel::EnableControls(bool editing) {
    // Remembered even before the dialog is set up, because OnInitDialog applies it later.
    m_editing = editing;
    if (!m_initialised) {
        return;
    }
    const bool snapOn = Glmx().frameworkGlobals.ConnectionState == df::ConnAmsSnapOn;
    // The second argument is false over a snap-on connection, where WriteToDevice also leaves out
    // the polling address.
    m_view.EnableControls(editing, editing && !snapOn);
    EnableApply();
}

// The current m_values go along as the starting point. When the view returns nothing, m_values
// keeps its previous contents.
bool GlmxConfigModel::ReadControls(bool report) {
    std::optional<GlmxConfigValues> read = m_view.ReadValues(m_values, report);
    if (!read) {
        return false;
    }
    m_values = *read;
    return true;
}

// Judges m_values, so ReadControls has to run first. It returns the symbol of the first failing
// text, or null when all is well, and skips entries whose switch is off. The alarm limits are the
// bound level range, not constants.
const char* GlmxConfigModel::FirstFailure() const {
    const GlmxConfigValues& v = m_values;
    const float lowerLevel = Bound<float>("Lowerlevel");
    const float upperLevel = Bound<float>("UpperLevel");
    if (v.failsafeOn && !CfgWithin(v.failsafe, kCfgMinFailsafe, kCfgMaxFailsafe)) {
        return "sLEV213";
    }
    if (v.lowAlarmOn && !CfgWithin(v.lowAlarm, lowerLevel, upperLevel)) {
        return "sLEV214";
    }
    if (v.highAlarmOn && !CfgWithin(v.highAlarm, lowerLevel, upperLevel)) {
        return "sLEV215";
    }
    if (m_alarmDelayShown && !CfgWithin(v.time1, kCfgMinDelay, kCfgMaxDelay)) {
        return "sLEV216";
    }
    if (v.delayEnabled) {
        if (!CfgWithin(v.time2, kCfgMinDelay, kCfgMaxDelay)) {
            return "sLEV217";
        }
        // The second delay must be strictly longer: 5.0 and 5.0 are refused, 5.0 and 5.1 pass.
        if (v.time1 >= v.time2) {
            return "sCF2_5";
        }
    }
    const bool controllerHardware = CfgHasControllerHardware();
    if (controllerHardware && v.controllerEnable) {
        // Written as a negated "less than" so that equal limits and NaN both fail. The initial
        // setpoint may equal either limit.
        if (!(v.lowSetpoint < v.highSetpoint)) {
            return "sCP16";
        }
        if (!CfgWithin(v.initialSetpoint, v.lowSetpoint, v.highSetpoint)) {
            return "sCP15";
        }
        const double rate = CfgRateSeconds(v.rate);
        // An unreadable rate arrives as NaN, for which both comparisons are false, so the negation
        // refuses it along with values out of range.
        if (!(rate >= kCfgMinRate && rate <= kCfgMaxRate)) {
            return "sCP17";
        }
    }
    // The password becomes the whole ConfigFlag2 byte: a larger one would be cut.
    if (v.password < 0 || v.password > kCfgMaxPassword ||
        (controllerHardware && (v.password & kCfgLockBit) == 0)) {
        // With controller hardware an even number ends here too: bit 0 is the lock bit, which the
        // shown password carries set, so 43 passes and 42 does not.
        return "sCP18";
    }
    if (!df::ParseHartDate(v.date)) {
        return kv::rc::symbol::kDateRefused;
    }
    if (v.assembly > kCfgMaxAssembly) {
        return "sCP20";
    }
    // 18 and 17 carry the texts as packed ASCII: a character it cannot carry would reach the
    // transmitter as another, while the program showed the typed one.
    return kv::appkit::PackedTextRefusal(v.tag, v.descriptor, v.message);
}

bool GlmxConfigModel::ValidateEntries() {
    if (!m_initialised || !m_editing) {
        return true;
    }
    if (!ReadControls(true)) {
        return false;
    }
    // The address goes into one byte.
    if (m_values.pollingAddress < 0 || m_values.pollingAddress > kCfgMaxPollingAddress) {
        // Tested here because FirstFailure does not look at the address, and StoreVariables would
        // cut a larger number to its low byte.
        CfgBox("sGlmxPollingRange");
        return false;
    }
    if (const char* failure = FirstFailure()) {
        CfgBox(failure);
        return false;
    }
    return true;
}

// Compares the controls with the bound set and leaves m_values alone. Each comparison mirrors how
// StoreVariables would store the entry; change the two together.
bool GlmxConfigModel::IsModified() const {
    if (!m_initialised || !m_editing) {
        return false;
    }
    const std::optional<GlmxConfigValues> read = m_view.ReadValues(m_values, false);
    // An entry that is no number is an edit: validation will say what is wrong with it.
    if (!read) {
        return true;
    }
    const GlmxConfigValues& v = *read;
    if (v.failsafe != Bound<float>("AlarmSignal") || v.lowAlarm != Bound<float>("LowerAlarm") ||
        v.highAlarm != Bound<float>("UpperAlarm")) {
        return true;
    }
    // Compared as ticks because the shown seconds are rounded. Five ticks at 8.33 show as 0.6 s,
    // and 0.6 gives 5 again, whereas the seconds would differ.
    if (m_alarmDelayShown && CfgChangeTicks(v.time1) != Bound<std::int16_t>("LevTime1")) {
        return true;
    }
    if (v.delayEnabled && CfgChangeTicks(v.time2) != Bound<std::int16_t>("LevTime2")) {
        return true;
    }
    std::uint8_t flag3 = CfgByte("ConfigFlag3");
    flag3 = CfgWithBit(flag3, kCfgFailsafeBit, v.failsafeOn);
    flag3 = CfgWithBit(flag3, kCfgLowAlarmBit, v.lowAlarmOn);
    flag3 = CfgWithBit(flag3, kCfgHighAlarmBit, v.highAlarmOn);
    if (flag3 != CfgByte("ConfigFlag3")) {
        return true;
    }
    // The lock switch replaces bit 0 of the password, as in StoreVariables: 43 with the lock off
    // compares as 42.
    if (((v.password & ~kCfgLockBit) | (v.lock ? kCfgLockBit : 0)) != CfgByte("ConfigFlag2")) {
        return true;
    }
    const std::uint8_t flag1 = CfgByte("ConfigFlag1");
    // Older hardware gets none of these entries stored, so a difference in them is no edit there.
    if (CfgHasControllerHardware()) {
        if (v.controllerEnable != Glmx().controllerEnabled ||
            v.lowSetpoint != Bound<float>("LSP") || v.highSetpoint != Bound<float>("USP") ||
            v.initialSetpoint != Bound<float>("SPInitial") ||
            SecondsToTicks(CfgRateSeconds(v.rate)) != Bound<std::int16_t>("PCount") ||
            df::UnitCodeFromName(v.setpointUnit) != CfgByte("SPUnits") ||
            CfgWithBit(flag1, kCfgControllerBit, v.controllerEnable) != flag1) {
            return true;
        }
    }
    std::uint8_t lists = CfgWithBit(flag1, kCfgInterfaceBit, v.mode != 0);
    lists = CfgWithBit(lists, kCfgRightBit, v.mounting != 0);
    lists = CfgWithBit(lists, kCfgReverseBit, v.action != 0);
    if (lists != flag1 || (v.language != 0 ? 1 : 0) != CfgByte("Language")) {
        return true;
    }
    if (!CfgSameText(v.tag, CfgDeviceText("Tag"), kCfgTagWidth) ||
        !CfgSameText(v.descriptor, CfgDeviceText("Descriptor"), kCfgDescriptorWidth) ||
        !CfgSameText(v.message, CfgDeviceText("Message"), kCfgMessageWidth)) {
        return true;
    }
    const std::optional<df::HartDate> date = df::ParseHartDate(v.date);
    // Three bytes in the order day, month, year. The `!date` test has to stay first, since the
    // others read the parsed value.
    const std::uint8_t* deviceDate = BoundBytes("Date");
    if (!date || date->day != deviceDate[0] || date->month != deviceDate[1] ||
        date->year != deviceDate[2]) {
        return true;
    }
    return v.assembly != CfgAssembly() || v.pollingAddress != CfgByte("PollingAddress");
}

void GlmxConfigModel::StoreVariables() {
    if (!m_initialised) {
        return;
    }
    (void)ReadControls(false);
    // Has to precede the first SetBound, or it would hold the new entries. A variable added to a
    // command in WriteToDevice belongs in this list too, so that a refusal can put it back.
    m_beforeStore = GlmxBoundSnapshot(
        {"AlarmSignal", "LowerAlarm",  "UpperAlarm",  "LevTime1",   "LevTime2",
         "ConfigFlag1", "ConfigFlag2", "ConfigFlag3", "Language",   "LSP",
         "USP",         "SPInitial",   "PCount",      "SPUnits",    "Tag",
         "Descriptor",  "Message",     "Date",        "AssyNumber", "PollingAddress"});
    // This flag is not a bound variable and the snapshot does not cover it, so it is kept
    // separately.
    m_controllerEnabledBefore = Glmx().controllerEnabled;
    const GlmxConfigValues& v = m_values;
    SetBound<float>("AlarmSignal", v.failsafe);
    SetBound<float>("LowerAlarm", v.lowAlarm);
    SetBound<float>("UpperAlarm", v.highAlarm);
    SetBound<std::int16_t>("LevTime1", DelayTicks(v.time1));
    SetBound<std::int16_t>("LevTime2", DelayTicks(v.time2));

    // Starting from the current byte keeps the bits this page does not edit, among them the 50 Hz
    // bit that the tick conversions above depend on.
    std::uint8_t flag3 = CfgByte("ConfigFlag3");
    flag3 = CfgWithBit(flag3, kCfgFailsafeBit, v.failsafeOn);
    flag3 = CfgWithBit(flag3, kCfgLowAlarmBit, v.lowAlarmOn);
    flag3 = CfgWithBit(flag3, kCfgHighAlarmBit, v.highAlarmOn);
    SetBound<std::uint8_t>("ConfigFlag3", flag3);
    SetBound<std::uint8_t>("ConfigFlag2",
                           CfgWithBit(static_cast<std::uint8_t>(v.password), kCfgLockBit, v.lock));

    std::uint8_t flag1 = CfgByte("ConfigFlag1");
    // Without controller hardware the setpoints, the rate and the controller bit keep what they
    // hold.
    if (CfgHasControllerHardware()) {
        Glmx().controllerEnabled = v.controllerEnable;
        SetBound<float>("LSP", v.lowSetpoint);
        SetBound<float>("USP", v.highSetpoint);
        SetBound<float>("SPInitial", v.initialSetpoint);
        SetBound<std::int16_t>("PCount", RateTicks(CfgRateSeconds(v.rate)));
        SetBound<std::uint8_t>("SPUnits", df::UnitCodeFromName(v.setpointUnit));
        flag1 = CfgWithBit(flag1, kCfgControllerBit, v.controllerEnable);
    }
    flag1 = CfgWithBit(flag1, kCfgInterfaceBit, v.mode != 0);
    flag1 = CfgWithBit(flag1, kCfgRightBit, v.mounting != 0);
    flag1 = CfgWithBit(flag1, kCfgReverseBit, v.action != 0);
    SetBound<std::uint8_t>("ConfigFlag1", flag1);
    SetBound<std::uint8_t>("Language", v.language != 0 ? 1 : 0);

    // The texts are written straight into the bound memory, so the width constants must agree with
    // the sizes of Tag, Descriptor and Message.
    df::CopyUpperPadded(v.tag,
                        std::span<char>(reinterpret_cast<char*>(BoundBytes("Tag")), kCfgTagWidth));
    df::CopyUpperPadded(
        v.descriptor,
        std::span<char>(reinterpret_cast<char*>(BoundBytes("Descriptor")), kCfgDescriptorWidth));
    df::CopyUpperPadded(v.message, std::span<char>(reinterpret_cast<char*>(BoundBytes("Message")),
                                                   kCfgMessageWidth));
    SetBound<std::uint32_t>("AssyNumber", static_cast<std::uint32_t>(v.assembly));
    SetBound<std::uint8_t>("PollingAddress", static_cast<std::uint8_t>(v.pollingAddress));
    // A date that does not parse leaves the three bound bytes as they were.
    if (const std::optional<df::HartDate> date = df::ParseHartDate(v.date)) {
        std::uint8_t* bytes = BoundBytes("Date");
        bytes[0] = date->day;
        bytes[1] = date->month;
        bytes[2] = date->year;
    }
    KeepEntriesWhile([this] { m_view.UpdateTagData(); });
    EnableApply();
}

// Takes a copy because the refresh may come back into this model: ReadInfoFields, for one,
// overwrites the identification in m_values. The entries are put back afterwards and shown again.
void GlmxConfigModel::KeepEntriesWhile(const std::function<void()>& refresh) {
    const GlmxConfigValues entries = m_values;
    refresh();
    m_values = entries;
    if (m_initialised) {
        Show();
    }
}

// Expects StoreVariables to have run, since the commands send the bound variables and
// m_beforeStore is what a refused command falls back to.
bool GlmxConfigModel::WriteToDevice() {
    m_modified = false;
    EnableApply();
    GlmxWriteSequence writes(m_beforeStore);
    constexpr std::uint32_t kPause = 1000;
    constexpr std::uint32_t kControllerPause = 2000;
    writes.Send(18, {"Tag", "Descriptor", "Date"});
    writes.Pause(kPause);
    writes.Send(17, {"Message"});
    writes.Pause(kPause);
    writes.Send(19, {"AssyNumber"});
    writes.Pause(kPause);
    // Over a snap-on connection the address is the connection's own.
    if (Glmx().frameworkGlobals.ConnectionState != df::ConnAmsSnapOn) {
        writes.Send(6, {"PollingAddress"});
        writes.Pause(kPause);
    }
    writes.Send(133, {"AlarmSignal", "LowerAlarm", "UpperAlarm", "LevTime1", "LevTime2"});
    writes.Pause(kPause);
    // A refused 139 also puts back the controller state, and does so before the test below: if
    // enabling the controller was refused, 181 and 183 are not sent. An empty snapshot means
    // nothing was stored, so there is no earlier state to return to.
    if (!writes.Send(139, {"ConfigFlag1", "ConfigFlag2", "ConfigFlag3", "Language"}) &&
        !m_beforeStore.Empty()) {
        Glmx().controllerEnabled = m_controllerEnabledBefore;
    }
    writes.Pause(kPause);
    if (CfgByte("HWRev") > 4 && Glmx().controllerEnabled) {
        writes.Send(181, {"SPUnits", "PCount", "SPInitial"});
        writes.Pause(kControllerPause);
        writes.Send(183, {"LSP", "USP"});
        writes.Pause(kControllerPause);
    }
    const std::vector<int> refused = writes.Refused();
    const bool identityRefused = std::ranges::any_of(
        refused, [](int command) { return command == 17 || command == 18 || command == 19; });
    // A refused 17, 18 or 19 changes the bound identification back, so the tag display is
    // refreshed. The user's entries stay in the controls for another try.
    if (identityRefused && !m_beforeStore.Empty()) {
        KeepEntriesWhile([this] { m_view.UpdateTagData(); });
    }
    // Dropped after its last use, so a later write without a new StoreVariables finds it empty and
    // does not bring back old values.
    m_beforeStore = GlmxBoundSnapshot();
    if (!writes.AllTaken()) {
        // The entries are still to be written: Apply stays on, the change test sees them.
        m_modified = true;
        EnableApply();
    }
    return writes.Finish();
}

void GlmxConfigModel::EnableApply() {
    m_view.EnableApply(m_initialised && m_editing && m_modified);
}

// Derives what is shown from m_values and the device state. The second delay needs both an alarm
// and its own switch; the password needs the lock and controller hardware.
GlmxConfigShown GlmxConfigModel::Shown() const {
    const GlmxConfigValues& v = m_values;
    GlmxConfigShown shown;
    shown.time1 = m_alarmDelayShown;
    shown.time2 = m_alarmDelayShown && v.delayEnabled;
    shown.failsafe = v.failsafeOn;
    shown.lowAlarm = v.lowAlarmOn;
    shown.highAlarm = v.highAlarmOn;
    shown.password = v.lock && CfgHasControllerHardware();
    shown.controllerGroup = Glmx().controllerPresent;
    shown.controllerItems = Glmx().controllerPresent && v.controllerEnable;
    return shown;
}

// Corrects m_values itself, not just the display, so the two agree. A failsafe of 55 becomes 3.6,
// and NaN is replaced as well.
void GlmxConfigModel::Show() {
    GlmxConfigValues& v = m_values;
    // What the controls cannot show is replaced before it reaches them.
    if (CfgOutside(v.failsafe, kCfgFailsafeLimit)) {
        v.failsafe = kCfgDefaultFailsafe;
    }
    for (float* value : {&v.initialSetpoint, &v.lowSetpoint, &v.highAlarm, &v.highSetpoint,
                         &v.lowAlarm, &v.time1, &v.time2}) {
        if (CfgOutside(*value, kCfgValueLimit)) {
            *value = kCfgValueLimit;
        }
    }
    m_view.ShowValues(v);
}

void GlmxConfigModel::ShowAndLayout() {
    Show();
    m_view.ShowControls(Shown());
}

void GlmxConfigModel::OnInitDialog() {
    // Leaves m_initialised false, so later calls such as StoreVariables and OnSetActive return at
    // once.
    if (Glmx().startAborted) {
        return;
    }
    // Set before the calls below, because they leave the controls alone until it is true.
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editing);
    ReadInfoFields();
    m_modified = false;
    EnableApply();
    if (!m_alarmDelayShown) {
        m_values.delayEnabled = false;
    }
    if (!Glmx().controllerPresent) {
        m_values.controllerEnable = false;
    }
    // Shows everything once more, since the two switches above may have been turned off after
    // LoadDeviceValues filled the controls.
    ShowAndLayout();
}

// The controls are read before Show, which would otherwise write older values over what the user
// typed.
void GlmxConfigModel::OnSetActive() {
    if (!m_initialised) {
        return;
    }
    (void)ReadControls(false);
    m_view.ShowLevelUnits("(" + df::FormatUnitsCode(CfgByte("LevUnits")) + ")");
    Show();
}

void GlmxConfigModel::OnApply() {
    GlmxApplyEntries(*this, m_view);
}

void GlmxConfigModel::MarkApplied() {
    m_modified = false;
    EnableApply();
}

void GlmxConfigModel::OnChange() {
    m_modified = true;
    EnableApply();
}

// Brings m_values up to date before a check box handler uses it, and counts the click as an edit
// through OnChange.
void GlmxConfigModel::ReadForCheck() {
    // A check box works even while an edit holds no number: the numbers keep their values.
    if (!ReadControls(false)) {
        m_values = m_view.ReadChoices(m_values);
    }
    OnChange();
}

// Changes the layout alone. No value is altered, so ShowValues is not called and typed text stays
// as it is.
void GlmxConfigModel::OnControllerEnable() {
    ReadForCheck();
    m_view.ShowControls(Shown());
}

void GlmxConfigModel::OnFailsafe() {
    ReadForCheck();
    m_view.ShowControls(Shown());
}

void GlmxConfigModel::OnLock() {
    ReadForCheck();
    m_view.ShowControls(Shown());
}

void GlmxConfigModel::OnDelayEnabled() {
    ReadForCheck();
    GlmxConfigValues& v = m_values;
    // The sign of time2 records the switch. Turning it off makes 5.0 into -5.0, which is stored as
    // -1 tick; turning it on again finds a negative number and starts from time1, which the user
    // then has to raise to pass validation.
    if (v.delayEnabled) {
        if (v.time2 < 0.0F) {
            v.time2 = v.time1;
        }
    } else {
        v.time2 = -std::fabs(v.time2);
    }
    ShowAndLayout();
}

void GlmxConfigModel::OnAlarmCheck() {
    ReadForCheck();
    GlmxConfigValues& v = m_values;
    // Switching an alarm on makes the first delay positive: one loaded as off, -0.1 s, becomes 0.1
    // s and is stored as 1 tick. With both alarms off the second delay is switched off too.
    if (v.lowAlarmOn || v.highAlarmOn) {
        m_alarmDelayShown = true;
        v.time1 = std::fabs(v.time1);
    } else {
        m_alarmDelayShown = false;
        v.delayEnabled = false;
    }
    ShowAndLayout();
}

}  // namespace kv::glmx
