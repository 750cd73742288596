/*
 * Turns report keywords into text taken from the current device's variables. A keyword name is
 * mapped to an index by its place in a name table, and the name is then looked up in a map of
 * rules, small functions that write the text. The map is built once on first use, while the rules
 * read the device each time they run, so a later call sees changed values. Small factories build
 * most rules, and wrappers around them answer for an inactive controller or a missing
 * discrete-output option. A device variable that cannot be found raises an exception, which
 * KeywordValue reports before returning the text it has.
 */
#include "report/LevelKeywords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "device/CHartDevice.h"
#include "helpers/HardwareRevision.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/LevelValues.h"
#include "settings/FrameworkLog.h"
#include "sheet/LevelSheet.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace level_keywords {

using kv::hartcmds::StringPrintf;

// Error code carried by the exception that Variable throws when the name is not found.
constexpr int kMissingVariableCode = 10003;
constexpr short kIndexGap = 22;  // index 22 belongs to no keyword
constexpr std::uint32_t kSecondsPerHour = 3600;
// Highest value that each of the three revisions may have for OldFirmware to hold.
constexpr std::uint8_t kOldRevision = 1;
// Both limits are exclusive: a stored value equal to a limit counts as not calibrated.
constexpr std::int32_t kSgMeterLowLimit = -5000000;
constexpr std::int32_t kSgMeterHighLimit = 5000000;
// Compared with LevelState().firmwareVersion, for the process temperature value and for two of the
// general option texts.
constexpr std::uint16_t kFirmwareProcessTemperature = 10104;
// Bit of the "Factory Options" byte that decides whether the discrete-output keywords show values
// or "Not Supported".
constexpr std::uint8_t kFactoryDo = 0x08;
constexpr std::uint8_t kFactoryAo2 = 0x10;
constexpr std::uint8_t kControllerOn = 1;
// Single-precision factors of the controller values, as the report scales them.
constexpr float kRateFactor = 0.06F;
constexpr float kPFactor = 0.01F;
constexpr float kIFactor = 0.1F;
constexpr float kOutputRateFactor = 9.8304F;
constexpr double kBiasFactor = 0.006103515625;  // 100 / 16384
constexpr char kNotApplicable[] = "N/A";
constexpr char kOptionSeparator[] = "    ";

// The order is the index: moving or inserting a name shifts the index of those behind it. The
// number of names must equal kLevelKeywordCount, since a shorter list would leave null pointers
// that KeywordIndex compares against.
constexpr std::array<const char*, kLevelKeywordCount> kNames = {
    "Tag", "Descriptor", "Date", "Message", "AssemblyNumber", "MfgID", "DeviceType", "DeviceID",
    "HWRev", "SWRev", "PollingAddress", "LevelUnits", "Level", "Signal", "SignalPercent",
    "TempUnits", "CircuitTemp", "ExternalTemp", "SPUnits", "LocalSP", "ULevel", "LLevel",
    "FixedSignal", "AlarmSignal", "LAlarm", "UAlarm", "AlarmTime1", "AlarmTime2", "SGCal",
    "LSGCal", "USGCal", "TransType", "Mounting", "Action", "Fail", "LowAlarm", "HighAlarm",
    "ButtonLock", "SGMeterCalib", "Controller", "RTD", "TorqueTubeComp", "HighSpeed", "FilterFq",
    "CalDir", "Language", "DisplVUnits", "DisplVolume", "DisplWUnits", "DisplWeight",
    "DisplHUnits", "DisplHeight", "DisplDiam", "ChamberType", "TorqueTMatl", "TorqueTForce",
    "ArmLength", "Displacer", "Options", "ChamberOptions", "TimeFull", "TimeEmpty", "Fills",
    "TimeWorking", "SensorUnits", "LSensorLimit", "USensorLimit", "SensorSpan", "ZeroShift",
    "ReducedSpan", "CtrlRate", "SPInitial", "LSP", "USP", "CtrlP", "CtrlI", "CtrlDt", "CtrlDk",
    "CtrlBeta", "LSPLimit", "USPLimit", "LCAlarm", "UCAlarm", "OutputRate", "ResetBias", "CtrlDZ",
    "RatioGain", "RatioBias", "SPTracking", "Freeze", "AlarmType", "DerivSource", "CtrlAction",
    "RatioCtrl", "LocalSPUnits", "Mode", "Password", "SGMeterCal", "LowSGMCal", "HighSGMCal",
    "SGLevelSer", "SGLowInfSer", "SGHighInfSer", "LowCur", "HighCur", "WIntg", "DZIntg", "WVAL",
    "LowLevCal", "HighLevCal", "TRSRev", "DOEnabled", "DO0Normal", "DO0ModeMap", "DO0AttribMap",
    "DO0FaultMap", "DO1Normal", "DO1ModeMap", "DO1AttribMap", "DO1FaultMap", "DO0Function",
    "DO1Function", "Alarm0Activation", "Alarm0LowAlarm", "Alarm0HighAlarm", "Alarm0Time1",
    "Alarm1Activation", "Alarm1LowAlarm", "Alarm1HighAlarm", "Alarm1Time1", "Alarm2Activation",
    "Alarm2LowAlarm", "Alarm2HighAlarm", "Alarm2Time1", "Alarm3Activation", "Alarm3LowAlarm",
    "Alarm3HighAlarm", "Alarm3Time1", "Alarm0Threshold", "Alarm1Threshold", "Alarm2Threshold",
    "Alarm3Threshold", "Hysteresis", "dgTime0to9Percent", "dgTime10to19Percent",
    "dgTime20to29Percent", "dgTime30to39Percent", "dgTime40to49Percent", "dgTime50to59Percent",
    "dgTime60to69Percent", "dgTime70to79Percent", "dgTime80to89Percent", "dgTime90to99Percent",
    "FactoryOptions", "SmartFilterStatus", "RatioFilterTimeConstant", "A1FilterStatus",
    "A1FilterTimeConstant", "SILEnable", "FailLowHigh1", "FailLowHigh2", "FaultTimeout",
    "JumperLock", "ControllerMode", "LCAlarmEnable", "UCAlarmEnable", "SILActivation", "ProcTemp",
    "CircuitTempMax", "CircuitTempMin", "SensorTemp", "SensorTempMax", "SensorTempMin",
};

// Skips the unused index: position 21 ("LLevel") stays 21, position 22 ("FixedSignal") becomes 23.
// KeywordName undoes the same shift, so the two must change together.
short IndexAt(std::size_t position) {
    const auto index = static_cast<short>(position);
    return index < kIndexGap ? index : static_cast<short>(index + 1);
}

// --- Device values ------------------------------------------------------------------------------

CKvHartVariable& Variable(const char* name) {
    // The map is fetched anew on each call, so a rule follows the current device instead of
    // holding on to an earlier one. Having no map is treated like a missing variable.
    CHartVariableMap* map = CHartDevice::GetInstance(true)->GetCurrentVariableMap();
    CKvHartVariable* variable = map != nullptr ? map->FindVariableByName(name, true) : nullptr;
    if (variable == nullptr) {
        // Thrown so that a rule needs no null check of its own; KeywordValue catches it and the
        // report goes on.
        throw CKvHartException(kMissingVariableCode);
    }
    return *variable;
}

std::string Text(const char* name) {
    return Variable(name).AsString(nullptr);
}

std::string Element(const char* name, int element) {
    return Variable(name).AsStringAt(element, nullptr);
}

// Uses the variable's own conversion to unsigned char; U32 and Real below do the same for their
// types.
std::uint8_t Byte(const char* name) {
    return static_cast<unsigned char>(Variable(name));
}

std::uint32_t U32(const char* name) {
    return static_cast<std::uint32_t>(Variable(name));
}

float Real(const char* name) {
    return static_cast<float>(Variable(name));
}

std::string Unit(std::uint8_t code) {
    return kv::devframework::FormatUnitsCode(code);
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

std::string Number(long long value) {
    return StringPrintf("%lld", value);
}

// The revision as displayed, adjusted for the connection, and not the raw "HWRev" byte.
// LevelFirmwareNumber builds on the same adjustment.
std::uint8_t HardwareRevision() {
    const auto& launch = kv::appkit::Shell().launch;
    return static_cast<std::uint8_t>(kv::devframework::DisplayedHardwareRevision(
        Byte("HWRev"), launch.connectionState, launch.muxType));
}

// The three revisions must each be 1 or lower: 1, 1, 1 is old, while 1, 1, 2 is not. The callers
// test this first, so on old firmware the variable they would otherwise show is not read.
bool OldFirmware() {
    return HardwareRevision() <= kOldRevision && Byte("TxRev") <= kOldRevision &&
           Byte("SWRev") <= kOldRevision;
}

// Holds the one replaceable source in a function-local static, which exists from the first use on.
// It starts empty.
std::function<bool()>& ControllerSource() {
    static std::function<bool()> source;
    return source;
}

bool ControllerActive() {
    // A source that has been set takes precedence over the sheet, whatever the sheet's flag says.
    if (ControllerSource()) {
        return ControllerSource()();
    }
    // With neither a source nor a sheet the controller counts as inactive, so the controller
    // keywords show "N/A".
    return g_pBaseSheet != nullptr && g_pBaseSheet->ControllerFlag() != 0;
}

bool SgMeterCalibrated() {
    // The 32 bits are read unsigned and reinterpreted as signed, so 0xFFB3B4C0 is compared as
    // -5000000 and fails the test. Both ends must lie inside the limits.
    return static_cast<std::int32_t>(U32("SGmeterLRV")) > kSgMeterLowLimit &&
           static_cast<std::int32_t>(U32("SGmeterURV")) < kSgMeterHighLimit;
}

std::uint8_t FactoryByte() {
    std::uint8_t value = 0;
    // Reads element 0 through ValueAt, which takes a variable of the wanted type to work with.
    return Variable("Factory Options").ValueAt(value, 0);
}

bool FactoryDo() {
    return (FactoryByte() & kFactoryDo) != 0;
}

// --- Rules ---------------------------------------------------------------------------------------

using Rule = std::function<void(std::string& text)>;

// Keeps the pointer and not a copy of the name, so the name must outlive the rule. The callers
// here pass string literals. The variable is read when the rule runs.
Rule TextOf(const char* variable) {
    return [variable](std::string& text) { text = Text(variable); };
}

Rule ElementOf(const char* variable, int element) {
    return [variable, element](std::string& text) { text = Element(variable, element); };
}

Rule UnitOf(const char* variable) {
    return [variable](std::string& text) { text = Unit(Byte(variable)); };
}

// Whole hours, rounded down by integer division: 7199 seconds give 1, and 3599 give 0.
Rule HoursOf(const char* variable) {
    return [variable](std::string& text) { text = Number(U32(variable) / kSecondsPerHour); };
}

// The rule owns its text, unlike the factories that keep a pointer.
Rule Fixed(std::string value) {
    return [value = std::move(value)](std::string& text) { text = value; };
}

// The symbol is looked up at each run and not when the rule is made.
Rule FixedRc(const char* symbol) {
    return [symbol](std::string& text) { text = Rc(symbol); };
}

// A controller value: "N/A" unless the controller is active.
Rule Controller(Rule rule) {
    // The inner rule is skipped when the controller is inactive, so its variables are not read and
    // a missing one raises no error.
    return [rule = std::move(rule)](std::string& text) {
        if (ControllerActive()) {
            rule(text);
        } else {
            text = kNotApplicable;
        }
    };
}

// Already wrapped in Controller, so callers must not wrap it again. The format needs exactly one
// conversion that takes a double, as the value is passed straight to StringPrintf.
Rule Scaled(const char* format, std::function<double()> value) {
    return Controller([format, value = std::move(value)](std::string& text) {
        text = StringPrintf(format, value());
    });
}

// The two texts are shown as they stand, whereas TwoWay takes program text symbols.
Rule LcBit(std::uint8_t bit, const char* set, const char* clear) {
    return Controller([bit, set, clear](std::string& text) {
        text = (Byte("LC Flags") & bit) != 0 ? set : clear;
    });
}

// "equal" when the byte of `variable` is `value`, else "other".
Rule TwoWay(const char* variable, std::uint8_t value, const char* equal, const char* other) {
    return [=](std::string& text) { text = Rc(Byte(variable) == value ? equal : other); };
}

// A text of a byte's value; other values keep the text (or get `fallback` when given).
Rule Enumeration(const char* variable, std::vector<std::pair<std::uint8_t, std::string>> values,
                 std::string fallback = {}) {
    // Without a fallback an unlisted value leaves the text alone, which is then the kNoValueText
    // that KeywordValueByIndex put there.
    return [variable, values = std::move(values), fallback = std::move(fallback)](std::string& text) {
        const std::uint8_t byte = Byte(variable);
        // The first matching entry wins, so a value listed twice would show its earlier text.
        const auto found = std::find_if(values.begin(), values.end(),
                                        [byte](const auto& entry) { return entry.first == byte; });
        if (found != values.end()) {
            text = found->second;
        } else if (!fallback.empty()) {
            text = fallback;
        }
    };
}

Rule ZeroOrNot(const char* variable, const char* zero, const char* other) {
    return [=](std::string& text) { text = Byte(variable) == 0 ? zero : other; };
}

// Looks the symbols up at once. The callers therefore call it inside a rule, which delays the
// lookup until the keyword is asked for.
std::vector<std::pair<std::uint8_t, std::string>> RcValues(
    std::initializer_list<std::pair<std::uint8_t, const char*>> symbols) {
    std::vector<std::pair<std::uint8_t, std::string>> values;
    for (const auto& [value, symbol] : symbols) {
        values.emplace_back(value, Rc(symbol));
    }
    return values;
}

// A bit list of a byte: each set bit's text followed by four blanks; sLEVDEV98 when none is set.
Rule OptionBits(const char* variable,
                std::function<std::vector<std::pair<std::uint8_t, std::string>>()> bits) {
    // The bit list comes from a function called at each run, because the "Options" list depends on
    // the firmware version known at that time.
    return [variable, bits = std::move(bits)](std::string& text) {
        const std::uint8_t byte = Byte(variable);
        // Tests the whole byte and not just the listed bits. A chamber options byte of 0x20 gets
        // past this test, matches no entry and ends as an empty text.
        if (byte == 0) {
            text = Rc("sLEVDEV98");
            return;
        }
        text.clear();
        for (const auto& [bit, name] : bits()) {
            if ((byte & bit) != 0) {
                // The blanks follow each name, so the result also ends with four of them.
                text += name + kOptionSeparator;
            }
        }
    };
}

// A map byte: each set bit's text in order; `none` when no bit gives one.
Rule MapBits(const char* variable, std::vector<std::pair<std::uint8_t, const char*>> bits,
             const char* none) {
    return [=](std::string& text) {
        // Checked before the map variable is read, so a device without the option needs no such
        // variable.
        if (!FactoryDo()) {
            text = "Not Supported";
            return;
        }
        const std::uint8_t byte = Byte(variable);
        std::string built;
        for (const auto& [bit, name] : bits) {
            if ((byte & bit) != 0) {
                // Names are joined without a separator and bring their own leading blank: mode map
                // 0x05 gives "Failsafe Manual", and 0x02 alone gives " Setup".
                built += name;
            }
        }
        // Decided by the built text and not by the byte, so a byte with only unlisted bits also
        // shows the `none` text. OptionBits differs here.
        text = built.empty() ? none : built;
    };
}

// A discrete-output value, "Not Supported" without the DO option.
Rule DiscreteOutput(Rule rule) {
    // The wrapped rule does not run without the option, so its variables may be missing then.
    return [rule = std::move(rule)](std::string& text) {
        if (FactoryDo()) {
            rule(text);
        } else {
            text = "Not Supported";
        }
    };
}

// The specific gravity of a service: the text when the service flag matches, else sREPORT1.
Rule ServiceSg(const char* variable, bool level) {
    return [=](std::string& text) {
        // Flag 0 means level service here, and any other value counts as not level. A rule made
        // with `level` true shows its variable for flag 0, one made with false shows it for the
        // rest.
        const bool isLevel = Byte("confServiceFlag") == 0;
        text = isLevel == level ? Text(variable) : Rc("sREPORT1");
    };
}

Rule InterfaceCalSg(const char* variable) {
    return [=](std::string& text) {
        // Stricter than ServiceSg with `level` false: the flag must be exactly 1. With flag 2
        // these calibration keywords show sREPORT1 while the interface service ones still show
        // their variables.
        text = Byte("confServiceFlag") == 1 ? Text(variable) : Rc("sREPORT1");
    };
}

// "Alarm Enabled0" to "Alarm Enabled3", two blanks before each after the first.
void AlarmEnables(std::string& text) {
    // Collected apart from `text`, so an exception on one of the four variables leaves the
    // caller's text as it was.
    std::string joined;
    for (int alarm = 0; alarm < 4; ++alarm) {
        if (alarm > 0) {
            joined += "  ";
        }
        joined += Text(("Alarm Enabled" + std::to_string(alarm)).c_str());
    }
    text = joined;
}

void AddTextRules(std::map<std::string_view, Rule>& rules) {
    // Keyword on the left, device variable on the right. The names often differ, as with "Level"
    // and "Position" or "TRSRev" and "TxRev". The map keeps views of the keywords, so they must
    // have static storage like these literals.
    static constexpr std::pair<const char*, const char*> kTexts[] = {
        {"Tag", "Tag"}, {"Descriptor", "Descriptor"}, {"Date", "Date"}, {"Message", "Message"},
        {"AssemblyNumber", "AssyNumber"}, {"MfgID", "MfgID"}, {"DeviceType", "DeviceType"},
        {"DeviceID", "DeviceID"}, {"SWRev", "SWRev"}, {"TRSRev", "TxRev"}, {"Level", "Position"},
        {"Signal", "Signal"}, {"SignalPercent", "Signal Percent"}, {"SPUnits", "LocalSP Units"},
        {"ULevel", "PV_URV"}, {"LLevel", "PV_LRV"}, {"DisplVolume", "Disp Vol"},
        {"DisplWeight", "Disp Weight"}, {"DisplHeight", "Disp Height"},
        {"DisplDiam", "Disp Diameter"}, {"Fills", "dgNumberFilling"}, {"ZeroShift", "ZeroShift"},
        {"ReducedSpan", "ReducedSpan"}, {"Mode", "Device Mode"}, {"Password", "UI password"},
        {"LowSGMCal", "SGmeterLRV"}, {"HighSGMCal", "SGmeterURV"},
        {"LowCur", "AO1 Output Current LRV"}, {"HighCur", "AO1 Output Current URV"},
        {"WIntg", "SmartFilterTimeConstant"}, {"DZIntg", "SmartFilterDeadZone"},
        {"WVAL", "SmartFilterValidateWindow"}, {"Alarm0Time1", "Alarm Time0"},
        {"Alarm1Time1", "Alarm Time1"}, {"Alarm2Time1", "Alarm Time2"},
        {"Alarm3Time1", "Alarm Time3"}, {"Alarm0Threshold", "Alarm LO Threshold0"},
        {"Alarm1Threshold", "Alarm LO Threshold1"}, {"Alarm2Threshold", "Alarm HI Threshold2"},
        {"Alarm3Threshold", "Alarm HI Threshold3"}, {"Hysteresis", "Alarm Hysteresis"},
        {"RatioFilterTimeConstant", "RatioFilterTimeConstant"},
        {"A1FilterTimeConstant", "A1FilterTimeConstant"},
    };
    for (const auto& [keyword, variable] : kTexts) {
        rules[keyword] = TextOf(variable);
    }
    // In the three temperature variables element 0 serves the circuit keywords and element 1 the
    // sensor and external ones. "ExternalTemp" and "SensorTemp" thus show the same value.
    rules["CircuitTemp"] = ElementOf("Current Temperature", 0);
    rules["CircuitTempMax"] = ElementOf("Max Temperature", 0);
    rules["CircuitTempMin"] = ElementOf("Min Temperature", 0);
    rules["ExternalTemp"] = ElementOf("Current Temperature", 1);
    rules["SensorTemp"] = ElementOf("Current Temperature", 1);
    rules["SensorTempMax"] = ElementOf("Max Temperature", 1);
    rules["SensorTempMin"] = ElementOf("Min Temperature", 1);
    rules["LevelUnits"] = UnitOf("PV_Units");
    rules["DisplVUnits"] = UnitOf("Disp Vol Units");
    rules["DisplWUnits"] = UnitOf("Disp Weight Units");
    rules["DisplHUnits"] = UnitOf("Disp Height Units");
    // Takes element 0 through ValueAt, where UnitOf would convert the variable as a whole.
    rules["TempUnits"] = [](std::string& text) {
        std::uint8_t code = 0;
        text = Unit(Variable("Tempr Units").ValueAt(code, 0));
    };
}

void AddNumberRules(std::map<std::string_view, Rule>& rules) {
    rules["HWRev"] = [](std::string& text) { text = Number(HardwareRevision()); };
    rules["PollingAddress"] = [](std::string& text) { text = Number(Byte("PollingAddress")); };
    // The cast to signed makes a negative calibration value print with its sign: 0xFFFFFFFF shows
    // as -1 and not as 4294967295.
    rules["LowLevCal"] = [](std::string& text) {
        text = Number(static_cast<std::int32_t>(U32("CalibLRV")));
    };
    rules["HighLevCal"] = [](std::string& text) {
        text = Number(static_cast<std::int32_t>(U32("CalibURV")));
    };
    rules["TimeFull"] = HoursOf("dgTimeFull");
    rules["TimeEmpty"] = HoursOf("dgTimeEmpty");
    rules["TimeWorking"] = HoursOf("dgTimeWorking");
    static constexpr std::pair<const char*, const char*> kBands[] = {
        {"dgTime0to9Percent", "dgTime_0to9_Percent"},
        {"dgTime10to19Percent", "dgTime_10to19_Percent"},
        {"dgTime20to29Percent", "dgTime_20to29_Percent"},
        {"dgTime30to39Percent", "dgTime_30to39_Percent"},
        {"dgTime40to49Percent", "dgTime_40to49_Percent"},
        {"dgTime50to59Percent", "dgTime_50to59_Percent"},
        {"dgTime60to69Percent", "dgTime_60to69_Percent"},
        {"dgTime70to79Percent", "dgTime_70to79_Percent"},
        {"dgTime80to89Percent", "dgTime_80to89_Percent"},
        {"dgTime90to99Percent", "dgTime_90to99_Percent"},
    };
    // The band counters hold seconds like the three totals above, so they pass through the same
    // rounding down to hours.
    for (const auto& [keyword, variable] : kBands) {
        rules[keyword] = HoursOf(variable);
    }
}

void AddControllerRules(std::map<std::string_view, Rule>& rules) {
    static constexpr std::pair<const char*, const char*> kTexts[] = {
        {"LocalSP", "Local Setpoint"}, {"SPInitial", "Initial SP"}, {"LSP", "Lower SP"},
        {"USP", "Upper SP"}, {"CtrlDt", "D"}, {"CtrlDk", "Kd"}, {"CtrlBeta", "Beta"},
        {"LSPLimit", "Lower SP Limit"}, {"USPLimit", "Upper SP Limit"}, {"LCAlarm", "Lower Alarm"},
        {"UCAlarm", "Upper Alarm"}, {"RatioGain", "Ratio Gain"}, {"RatioBias", "Ratio Bias"},
    };
    // Unlike the entries of AddTextRules, these read "N/A" while the controller is inactive.
    for (const auto& [keyword, variable] : kTexts) {
        rules[keyword] = Controller(TextOf(variable));
    }
    // A "P Count" of 50 gives 50 x 0.06 and shows "3.00".
    rules["CtrlRate"] = Scaled("%.2f", [] { return Real("P Count") * kRateFactor; });
    // A "P" of 250 shows "2.50", and an "I" of 15 shows "1.5" in the next rule, which keeps one
    // decimal.
    rules["CtrlP"] = Scaled("%.2f", [] { return Real("P") * kPFactor; });
    rules["CtrlI"] = Scaled("%.1f", [] { return Real("I") * kIFactor; });
    // The limit is divided by a figure that grows with "P Count": limit 983 with count 50 gives
    // 983 / 491.52 and shows "2.00".
    rules["OutputRate"] = Scaled("%.2f", [] {
        return Real("Output Rate Limit") / (Real("P Count") * kOutputRateFactor);
    });
    // Counts become percent of 16384, so 8192 shows "50.00". The dead band uses the same factor
    // with three decimals: 164 shows "1.001".
    rules["ResetBias"] = Scaled("%.2f", [] { return Real("Reset Bias") * kBiasFactor; });
    rules["CtrlDZ"] = Scaled("%.3f", [] { return Real("Dead Band") * kBiasFactor; });
    // The seven rules share the "LC Flags" byte. For 0x51 the bits 0x40, 0x10 and 0x01 are set,
    // which gives tracking ON, derivative source PV, alarm type ABSOLUTE, action DIRECT, ratio
    // control OFF, lower alarm ENABLE and upper alarm DISABLE.
    rules["SPTracking"] = LcBit(0x01, "ON", "OFF");
    rules["DerivSource"] = LcBit(0x02, "ERROR", "PV");
    rules["AlarmType"] = LcBit(0x04, "DEVIATION", "ABSOLUTE");
    rules["CtrlAction"] = LcBit(0x10, "DIRECT", "REVERSE");
    // The same bit as kLcScaledSetpoint, which makes the level and setpoint conversions use the
    // process-wide scale.
    rules["RatioCtrl"] = LcBit(0x20, "ON", "OFF");
    rules["LCAlarmEnable"] = LcBit(0x40, "ENABLE", "DISABLE");
    rules["UCAlarmEnable"] = LcBit(0x80, "ENABLE", "DISABLE");
    // Only mode 0 is manual; any other value shows "AUTO".
    rules["ControllerMode"] = Controller(
        [](std::string& text) { text = Byte("Device Mode") == 0 ? "MANUAL" : "AUTO"; });
    // Left empty when the controller is inactive, where the other controller values show "N/A".
    // That is why it does not go through the Controller wrapper.
    rules["LocalSPUnits"] = [](std::string& text) {
        text = ControllerActive() ? Text("LocalSP Units") : std::string();
    };
    // Old firmware gives "N/A" before anything else is asked. Otherwise "ON" needs both an active
    // controller and status 1, and the status is not read while the controller is inactive.
    rules["Controller"] = [](std::string& text) {
        if (OldFirmware()) {
            text = kNotApplicable;
        } else {
            text = ControllerActive() && Byte("controller status") == kControllerOn ? "ON" : "OFF";
        }
    };
}

void AddFirmwareAndServiceRules(std::map<std::string_view, Rule>& rules) {
    // Old firmware counts as a non-SIL device without "SIL Configuration" being read.
    // "SILActivation" makes the same test but answers "N/A" there.
    rules["SILEnable"] = [](std::string& text) {
        text = OldFirmware() || Byte("SIL Configuration") == 0 ? "Non-SIL Device" : "SIL 2 Device";
    };
    rules["SILActivation"] = [](std::string& text) {
        text = OldFirmware() ? kNotApplicable : Byte("SIL Configuration") == 0 ? "OFF" : "ON";
    };
    rules["FaultTimeout"] = [](std::string& text) {
        // Both branches have to be std::string for the conditional expression, hence the explicit
        // conversion.
        text = OldFirmware() ? std::string(kNotApplicable) : Text("ErrorCounterLimit");
    };
    rules["ProcTemp"] = [](std::string& text) {
        // Uses the version held in LevelState and does not read it from the device. While that is
        // still 0 the keyword shows "N/A"; 10103 also gives "N/A", and 10104 is the first to show
        // the temperature.
        text = LevelState().firmwareVersion < kFirmwareProcessTemperature
                   ? std::string(kNotApplicable)
                   : Text("Process Temperature");
    };
    // Calibration and service gravities follow "confServiceFlag", so keywords that do not fit the
    // configured service show sREPORT1 instead of a number.
    rules["SGCal"] = ServiceSg("SG_CalLevel", true);
    rules["LSGCal"] = InterfaceCalSg("SG_CalInterfaceL");
    rules["USGCal"] = InterfaceCalSg("SG_CalInterfaceH");
    rules["SGLevelSer"] = ServiceSg("SG_SerLevel", true);
    rules["SGLowInfSer"] = ServiceSg("SG_SerInterfaceL", false);
    rules["SGHighInfSer"] = ServiceSg("SG_SerInterfaceH", false);
    rules["SGMeterCalib"] = [](std::string& text) {
        text = Rc(SgMeterCalibrated() ? "sLEVDEV54" : "sLEVDEV53");
    };
    // The gravity is shown only when SgMeterCalibrated holds for the stored limits, so this
    // keyword and "SGMeterCalib" above agree.
    rules["SGMeterCal"] = [](std::string& text) {
        text = SgMeterCalibrated() ? Text("SG_CalSGMeter") : std::string(kNotApplicable);
    };
    // Each of the three shows its second text for any value but the one compared. Note that
    // "Action" compares with 1, the other two with 0.
    rules["TransType"] = TwoWay("confServiceFlag", 0, "sLEVDEV42", "sLEVDEV43");
    rules["Mounting"] = TwoWay("confMountingFlag", 0, "sLEVDEV44", "sLEVDEV45");
    rules["Action"] = TwoWay("confDirectionFlag", 1, "sLEVDEV46", "sLEVDEV47");
}

void AddEnumerationRules(std::map<std::string_view, Rule>& rules) {
    const std::vector<std::pair<std::uint8_t, std::string>> locks = {
        {0, "Configure Enabled"}, {1, "Lock out advanced setup"}, {2, "Lock out setup"},
        {3, "Lock out local manual"}, {4, "Configure Disabled"}, {5, "Lock out all buttons"}};
    // The three keywords show the same lock level. There is no fallback, so a level above 5 keeps
    // kNoValueText, as does a language code above 6 below.
    for (const char* keyword : {"LowAlarm", "HighAlarm", "ButtonLock"}) {
        rules[keyword] = Enumeration("UI Lock Level", locks);
    }
    rules["Language"] = Enumeration("UI Language", {{0, "English"}, {1, "French"}, {2, "Spanish"},
                                                    {3, "Portuguese"}, {4, "Japanese"},
                                                    {5, "Italian"}, {6, "German"}});
    // Types 1 to 10 become "38900" to "38909" by appending type - 1 to "3890". Type 0 and types
    // from 11 on have program texts.
    rules["ChamberType"] = [](std::string& text) {
        const std::uint8_t type = Byte("Chamber Type");
        text = type == 0    ? Rc("sLEVDEV67")
               : type <= 10 ? "3890" + std::to_string(type - 1)
                            : Rc("sLEVDEV68");
    };
    rules["TorqueTMatl"] = [](std::string& text) {
        const std::uint8_t material = Byte("Materials");
        // The symbol is computed, so the texts sLEVDEV70 to sLEVDEV82 must stay in the order of
        // the material codes: code 3 takes sLEVDEV73.
        text = material <= 12 ? Rc(("sLEVDEV" + std::to_string(70 + material)).c_str())
                              : Rc("sLEVDEV68");
    };
    // The enumeration is built and run within the rule, so its program texts are fetched at each
    // run and not when the map is made. Value 3 has no entry and gets the fallback sLEVDEV68.
    rules["TorqueTForce"] = [](std::string& text) {
        Enumeration("Force", RcValues({{0, "sLEVDEV84"}, {1, "sLEVDEV85"}, {2, "sLEVDEV86"},
                                       {4, "sLEVDEV88"}}),
                    Rc("sLEVDEV68"))(text);
    };
    // Built per run for the same reason as "TorqueTForce". The listed codes are 0, 2, 4 and 8;
    // others get sLEVDEV68.
    rules["ArmLength"] = [](std::string& text) {
        Enumeration("Arm Length", RcValues({{0, "sLEVDEV84"}, {2, "sLEVDEV90"}, {4, "sLEVDEV91"},
                                            {8, "sLEVDEV92"}}),
                    Rc("sLEVDEV68"))(text);
    };
    // Just the value 3 means "Fail Low"; any other value, 0 included, shows "Fail High".
    rules["FailLowHigh1"] = [](std::string& text) {
        text = Byte("User Fault 1 FailLowHigh") == 3 ? "Fail Low" : "Fail High";
    };
    rules["FailLowHigh2"] = [](std::string& text) {
        text = Byte("User Fault 2 FailLowHigh") == 3 ? "Fail Low" : "Fail High";
    };
    rules["JumperLock"] =
        ZeroOrNot("Write Protect Code", "No write protect jumper", "Write protected by jumper");
    static constexpr std::pair<const char*, const char*> kActivations[] = {
        {"Alarm0Activation", "Alarm Enabled0"}, {"Alarm1Activation", "Alarm Enabled1"},
        {"Alarm2Activation", "Alarm Enabled2"}, {"Alarm3Activation", "Alarm Enabled3"}};
    // Any non-zero enable byte shows "ON", while "LAlarm" and "UAlarm" print the four variables
    // themselves.
    for (const auto& [keyword, variable] : kActivations) {
        rules[keyword] = ZeroOrNot(variable, "OFF", "ON");
    }
    rules["SmartFilterStatus"] = ZeroOrNot("SmartFilterStatus", "Disabled", "Enabled");
    rules["A1FilterStatus"] = ZeroOrNot("A1FilterStatus", "Disabled", "Enabled");
}

// The keywords of a discrete output and the variables they read (DO0 the device's first, DO1
// its second output).
struct DiscreteOutputNames {
    // The first five members are keywords, the last five the variables in the same order. The
    // table below fills them by position, so a member moved here must be moved there too.
    const char* normal;
    const char* modeMap;
    const char* attribMap;
    const char* faultMap;
    const char* function;
    const char* normalState;
    const char* modesMap;
    const char* attributesMap;
    const char* detailedFaults;
    const char* functionVariable;
};
constexpr DiscreteOutputNames kDiscreteOutputs[] = {
    {"DO0Normal", "DO0ModeMap", "DO0AttribMap", "DO0FaultMap", "DO0Function", "DO1 Normal State",
     "DO1 Modes map", "DO1 Fault attributes map", "DO1 Detailed Faults Map", "DO1 Function"},
    {"DO1Normal", "DO1ModeMap", "DO1AttribMap", "DO1FaultMap", "DO1Function", "DO2 Normal State",
     "DO2 Modes map", "DO2 Fault attributes map", "DO2 Detailed Faults Map", "DO2 Function"},
};

void AddOptionRules(std::map<std::string_view, Rule>& rules) {
    // The lists are passed as functions, so their program texts are looked up when the keyword is
    // asked for.
    rules["Displacer"] = OptionBits("Displacer Options", [] {
        return RcValues({{0x01, "sLEVDEV94"}, {0x02, "sLEVDEV84"}, {0x04, "sLEVDEV95"},
                         {0x08, "sLEVDEV96"}});
    });
    rules["Options"] = OptionBits("General Options", [] {
        std::vector<std::pair<std::uint8_t, std::string>> bits = {{0x01, Rc("sLEVDEV99")}};
        // Below 10104 the bits 0x02 and 0x04 have no entry and add nothing even when set. Text
        // order follows the list, so these two stand between 0x01 and 0x08.
        if (LevelState().firmwareVersion >= kFirmwareProcessTemperature) {
            bits.emplace_back(0x02, "   Process Temperature\r\n");
            bits.emplace_back(0x04, "   TT Activation");
        }
        bits.emplace_back(0x08, Rc("sLEVDEV102"));
        return bits;
    });
    rules["ChamberOptions"] = OptionBits("Chamber Options", [] {
        return RcValues({{0x01, "sLEVDEV104"}, {0x02, "sLEVDEV105"}, {0x04, "sLEVDEV95"},
                         {0x08, "sLEVDEV106"}, {0x10, "sLEVDEV107"}});
    });
    for (const DiscreteOutputNames& output : kDiscreteOutputs) {
        // Copied out so that the rule holds the name itself and not a reference to the loop
        // variable.
        const char* normal = output.normalState;
        // Any non-zero normal state is "Open". The option test comes first, through the wrapper.
        rules[output.normal] = DiscreteOutput(
            [normal](std::string& text) { text = Byte(normal) != 0 ? "Open" : "Closed"; });
        // MapBits tests the discrete-output option itself and needs no DiscreteOutput wrapper.
        rules[output.modeMap] = MapBits(
            output.modesMap,
            {{0x01, "Failsafe"}, {0x02, " Setup"}, {0x04, " Manual"}, {0x08, " Normal"}},
            "No modes mapped");
        rules[output.attribMap] = MapBits(
            output.attributesMap,
            {{0x01, "Low power"}, {0x02, " Fail low"}, {0x04, " Fail high"}, {0x08, " Annunciate"}},
            "No attributes mapped");
        rules[output.faultMap] = DiscreteOutput(TextOf(output.detailedFaults));
        rules[output.function] = DiscreteOutput(TextOf(output.functionVariable));
    }
    rules["DOEnabled"] = [](std::string& text) { text = FactoryDo() ? "Enabled" : "Disabled"; };
    // Adds a part for each option bit: 0x18 gives "Transmitter + AO_2 + DO_1/2", and 0 leaves just
    // "Transmitter".
    rules["FactoryOptions"] = [](std::string& text) {
        const std::uint8_t options = FactoryByte();
        std::string built = "Transmitter";
        if ((options & kFactoryAo2) != 0) {
            built += " + AO_2";
        }
        if ((options & kFactoryDo) != 0) {
            built += " + DO_1/2";
        }
        text = built;
    };
    // Both keywords show the same joined list of the four alarm enables.
    rules["LAlarm"] = AlarmEnables;
    rules["UAlarm"] = AlarmEnables;
    rules["TorqueTubeComp"] = Fixed(kNotApplicable);
    for (const char* keyword :
         {"Alarm0LowAlarm", "Alarm1LowAlarm", "Alarm2LowAlarm", "Alarm3LowAlarm"}) {
        rules[keyword] = FixedRc("sREPORT2");
    }
}

const std::map<std::string_view, Rule>& Rules() {
    // Building the map reads neither device values nor program texts; that waits until a rule
    // runs. It can therefore be kept for the whole run. A keyword added by two of the helpers
    // would keep the later rule.
    static const std::map<std::string_view, Rule> rules = [] {
        std::map<std::string_view, Rule> all;
        AddTextRules(all);
        AddNumberRules(all);
        AddControllerRules(all);
        AddFirmwareAndServiceRules(all);
        AddEnumerationRules(all);
        AddOptionRules(all);
        return all;
    }();
    return rules;
}

void ReportFailure(CKvDbException& error) {
    const std::string text = "Failure during report:\n" + error.GetErrorMessage();
    // Logged on each call, also for an error already shown. The text goes through "%s", so percent
    // signs in the message are not taken as formats.
    kv::devframework::FrameworkLog(kLogError, "%s", text.c_str());
    // The reported mark keeps the same exception from raising a second message box.
    if (!error.IsReported()) {
        LevelMessageBox(text, MB_OK);
    }
    error.SetReported(true);
}

}  // namespace level_keywords

using namespace level_keywords;

// Replaces the earlier source. An empty function brings back the flag of the base sheet.
void SetKeywordControllerSource(std::function<bool()> source) {
    ControllerSource() = std::move(source);
}

// Compares names exactly, upper and lower case included, and gives -1 for an unknown one. The
// result already has the gap in it, so use KeywordName to get back to the name.
short KeywordIndex(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            return IndexAt(i);
        }
    }
    return -1;
}

std::string_view KeywordName(short index) {
    // Negative values must be turned away before the cast to an unsigned position below. Index 22
    // would otherwise fall on position 21 and answer "LLevel".
    if (index < 0 || index == kIndexGap) {
        return {};
    }
    const auto position = static_cast<std::size_t>(index < kIndexGap ? index : index - 1);
    // An index past the end gives an empty name, just like the gap.
    return position < kNames.size() ? kNames[position] : std::string_view();
}

void KeywordValueByIndex(short index, std::string& text) {
    // Set before the rule runs, so a keyword without a rule, a rule that leaves the text alone and
    // one that throws before writing end with this text. An invalid index also lands here, through
    // its empty name.
    text = kNoValueText;
    const auto rule = Rules().find(KeywordName(index));
    if (rule != Rules().end()) {
        // Exceptions from the rule pass on to the caller; KeywordValue is where they are caught.
        rule->second(text);
    }
}

std::string KeywordValue(const std::string& name) {
    const short index = KeywordIndex(name);
    // An unknown name gets kUnknownKeywordText, while a known keyword without a rule, such as
    // "FixedSignal", gets kNoValueText.
    if (index < 0) {
        return kUnknownKeywordText;
    }
    std::string text;
    try {
        KeywordValueByIndex(index, text);
    } catch (CKvDbException& error) {
        // A missing variable, and also an element past a variable's end: the keyword keeps
        // what was written and the next one is computed as usual.
        ReportFailure(error);
    }
    return text;
}

}  // namespace kv::level38900
