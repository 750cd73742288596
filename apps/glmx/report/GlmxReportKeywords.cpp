/*
 * Turns a report keyword into its text. KeywordValue gets the id of a name from kKeywords,
 * BuildDeviceReport finds the row with that id, and RowText picks the formatter by the row's rule,
 * leaving the rules it has no case for to ConfigurationText. The formatters read the bound
 * variables by name and the derived controller values from Glmx(), so both must be filled before a
 * report is made. Making a text leaves the variables alone except for the Assembly rule, which
 * stores its masked number back. Texts named by a symbol are looked up through Rc.
 */
#include "report/GlmxReportKeywords.h"

#include <array>
#include <cstddef>

#include "helpers/HartDate.h"
#include "helpers/HartNames.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/ModeNames.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace glmx_report_keywords {

using R = GlmxValueRule;
using kv::hartcmds::StringPrintf;

// A literal text, returned as it stands; the constants below it are symbols that Rc must look up
// first.
constexpr char kUnknown[] = "?????";
constexpr char kNotThisService[] = "sREPORT1";
constexpr char kNotAvailable[] = "sCP19";
constexpr char kUnknownMode[] = "sCF3_8";
constexpr char kSetOn[] = "sHC83";
constexpr char kSetOff[] = "sHC84";

constexpr std::uint8_t kInterfaceBit = 0x01;     // ConfigFlag1
constexpr std::uint8_t kRightMountBit = 0x02;    // ConfigFlag1: the calibrated span's sign
constexpr std::uint8_t kMeterBit = 0x08;         // ConfigFlag1
constexpr std::uint8_t kFiftyHertzBit = 0x20;    // ConfigFlag3
constexpr std::uint8_t kCalDirBit = 0x40;        // ConfigFlag3 from hardware revision 5
// In ConfigFlag3 the same value is the HighSpeed row's bit, so this mask has its meaning only
// together with ConfigFlag2.
constexpr std::uint8_t kOldCalDirBit = 0x10;     // ConfigFlag2 below
constexpr std::uint8_t kPasswordLockBit = 0x01;  // ConfigFlag2
constexpr int kNewHardware = 5;

// Counts of the device's time unit per second: 0.12 s at 50 Hz, 0.1 s at 60 Hz.
constexpr double kCountsPerSecond50 = 8.33;
// The rates divide a count: 25 counts are 2.5 s at 60 Hz and about 3.0 s at 50 Hz.
constexpr double kCountsPerSecond60 = 10.0;
// Rounds a time in tenths of a second up from the count.
constexpr double kTimeRounding = 0.005;

// Both ends are included; ModeText asks for a mode name only inside this range.
constexpr int kFirstModeName = 3;
constexpr int kLastModeName = 8;
constexpr int kChamberModels = 10;
constexpr int kTubeMaterials = 12;
// The text for material 0; the others follow by number, so material 12 uses sLEVDEV82. The symbols
// must stay consecutive up to kTubeMaterials.
constexpr int kFirstTubeMaterialText = 70;
constexpr std::uint8_t kMaterialBits = 0x07;

// ConfigData3 1..4, ConfigData4 2, 4, 8 (other values: sLEVDEV84).
constexpr std::array kTubeForceTexts = {"sLEVDEV85", "sLEVDEV86", "sLEVDEV87", "sLEVDEV88"};
// A choice stored as a whole code. CodeChoice compares the full value, so a code with two bits set
// matches none of the single-bit entries.
struct CodeText {
    std::uint8_t code;
    const char* symbol;
};
constexpr std::array kArmTexts = {CodeText{2, "sLEVDEV90"}, CodeText{4, "sLEVDEV91"},
                                  CodeText{8, "sLEVDEV92"}};
constexpr char kNoOption[] = "sLEVDEV84";
constexpr char kUnknownChoice[] = "sLEVDEV68";
constexpr char kStandard[] = "sLEVDEV98";
// Bits 0 to 3 of ConfigData5 and ConfigData6.
constexpr std::array kDisplacerTexts = {"sLEVDEV94", "sLEVDEV84", "sLEVDEV95", "sLEVDEV96"};
// The position in this array and in kDisplacerTexts is the bit number, so reordering the entries
// changes which text a bit gives.
constexpr std::array kOptionTexts = {"sLEVDEV99", "sLEVDEV100", "sLEVDEV101", "sLEVDEV102"};
// ConfigData7: the material of bits 0 to 2, then bits 3 and 4.
constexpr std::array kMaterialTexts = {CodeText{1, "sLEVDEV104"}, CodeText{2, "sLEVDEV105"},
                                       CodeText{4, "sLEVDEV95"}};
constexpr std::uint8_t kChamberBit3 = 0x08;
constexpr std::uint8_t kChamberBit4 = 0x10;

// clang-format off
constexpr GlmxReportKeyword kKeywords[] = {
    {"Tag", 0, R::Text, "Tag"},
    {"Descriptor", 1, R::Text, "Descriptor"},
    {"Date", 2, R::Date, "Date"},
    {"Message", 3, R::Text, "Message"},
    {"AssemblyNumber", 4, R::Assembly, "AssyNumber"},
    {"MfgID", 5, R::Manufacturer, "MfgID"},
    {"DeviceType", 6, R::DeviceType},
    {"DeviceID", 7, R::Int32, "DeviceID"},
    {"HWRev", 8, R::Byte, "HWRev"},
    {"SWRev", 9, R::Byte, "SWRev"},
    {"PollingAddress", 10, R::Char, "PollingAddress"},
    {"LevelUnits", 11, R::Units, "LevUnits"},
    {"Level", 12, R::Float, "Level", 1},
    {"Signal", 13, R::Float, "Sig", 3},
    {"SignalPercent", 14, R::SignalPercent},
    {"TempUnits", 15, R::Units, "TempUnits3"},
    {"CircuitTemp", 16, R::Float, "TempCircuit", 1},
    {"ExternalTemp", 17, R::Float, "TempExternal", 1},
    {"SPUnits", 18, R::Units, "SPUnits"},
    {"LocalSP", 19, R::Float, "SP", 1},
    {"ULevel", 20, R::Float, "UpperLevel", 1},
    {"LLevel", 21, R::Float, "Lowerlevel", 1},
    {"Damping", 22, R::Float, "Damping", 1},
    {"FixedSignal", 24, R::Float, "FixedSignal", 3},
    {"AlarmSignal", 25, R::Float, "AlarmSignal", 3},
    {"LAlarm", 26, R::Float, "LowerAlarm", 1},
    {"UAlarm", 27, R::Float, "UpperAlarm", 1},
    {"AlarmTime1", 28, R::AlarmTime, "LevTime1"},
    {"AlarmTime2", 29, R::AlarmTime, "LevTime2"},
    {"SGCal", 30, R::LevelGravity, "SGCal"},
    {"LSGCal", 31, R::InterfaceGravity, "SGLowerCal"},
    {"USGCal", 32, R::InterfaceGravity, "SGUpperCal"},
    {"TransType", 33, R::Flag, "ConfigFlag1", 0x01, "sLEVDEV43", "sLEVDEV42"},
    {"Mounting", 34, R::Flag, "ConfigFlag1", 0x02, "sLEVDEV45", "sLEVDEV44"},
    {"Action", 35, R::Flag, "ConfigFlag1", 0x04, "sLEVDEV47", "sLEVDEV46"},
    {"Fail", 36, R::Flag, "ConfigFlag3", 0x01, kSetOn, kSetOff},
    {"LowAlarm", 37, R::Flag, "ConfigFlag3", 0x02, kSetOn, kSetOff},
    {"HighAlarm", 38, R::Flag, "ConfigFlag3", 0x04, kSetOn, kSetOff},
    {"ButtonLock", 39, R::Flag, "ConfigFlag2", 0x01, "sLEVDEV51", "sLEVDEV52"},
    {"SGMeterCalib", 40, R::Flag, "ConfigFlag1", 0x08, "sLEVDEV54", "sLEVDEV53"},
    {"Controller", 41, R::Flag, "ConfigFlag1", 0x10, kSetOn, kSetOff},
    {"RTD", 42, R::Flag, "ConfigFlag1", 0x20, kSetOn, kSetOff},
    {"TorqueTubeComp", 43, R::Flag, "ConfigFlag1", 0x40, kSetOn, kSetOff},
    {"HighSpeed", 44, R::Flag, "ConfigFlag3", 0x10, kSetOn, kSetOff},
    {"FilterFq", 45, R::FlagWords, "ConfigFlag3", 0x20, "50 hz", "60 hz"},
    {"CalDir", 46, R::CalDir, nullptr, 0, "sLEVDEV65", "sLEVDEV64"},
    {"Language", 47, R::Flag, "Language", 0xFF, "sCF3_4", "sCF3_3"},
    {"DisplVUnits", 48, R::Units, "DispVolUnits"},
    {"DisplVolume", 49, R::Float, "DispVol", 3},
    {"DisplWUnits", 50, R::Units, "DispWtUnits"},
    {"DisplWeight", 51, R::Float, "DispWt", 2},
    {"DisplHUnits", 52, R::Units, "DispHtUnits"},
    {"DisplHeight", 53, R::Float, "DispHt", 2},
    {"DisplDiam", 54, R::Float, "DispDiam", 2},
    {"ChamberType", 55, R::ChamberType, "ConfigData1"},
    {"TorqueTMatl", 56, R::TubeMaterial, "ConfigData2"},
    {"TorqueTForce", 57, R::TubeForce, "ConfigData3"},
    {"ArmLength", 58, R::ArmLength, "ConfigData4"},
    {"Displacer", 59, R::Displacer, "ConfigData5"},
    {"Options", 60, R::Options, "ConfigData6"},
    {"ChamberOptions", 61, R::ChamberOptions, "ConfigData7"},
    {"TimeFull", 62, R::Int16, "TimeFull"},
    {"TimeEmpty", 63, R::Int16, "TimeEmpty"},
    {"Fills", 64, R::Float, "LevelMax", 1},
    {"TimeWorking", 65, R::Int16, "TimeWorking"},
    {"SensorUnits", 66, R::Units, "SensorUnits"},
    {"LSensorLimit", 67, R::Float, "SensorLLim", 2},
    {"USensorLimit", 68, R::Float, "SensorULim", 2},
    {"SensorSpan", 69, R::Float, "SensorSpan", 2},
    {"ZeroShift", 70, R::Float, "ZeroShift", 1},
    {"ReducedSpan", 71, R::Float, "ReducedSpan", 2},
    {"CtrlRate", 72, R::PerSecond, "PCount", 2},
    {"SPInitial", 73, R::Float, "SPInitial", 1},
    {"LSP", 74, R::Float, "LSP", 1},
    {"USP", 75, R::Float, "USP", 1},
    {"CtrlP", 76, R::Derived, "CtrlP", 2},
    {"CtrlI", 77, R::Derived, "CtrlI", 1},
    {"CtrlDt", 78, R::Int16, "Td"},
    {"CtrlDk", 79, R::Int16, "Kd"},
    {"CtrlBeta", 80, R::Int16, "Beta"},
    {"LSPLimit", 81, R::Float, "LSPLimit", 1},
    {"USPLimit", 82, R::Float, "USPLimit", 1},
    {"LCAlarm", 83, R::Float, "LAlarm", 1},
    {"UCAlarm", 84, R::Float, "UAlarm", 1},
    {"OutputRate", 85, R::Derived, "OutputRate", 1},
    {"ResetBias", 86, R::Derived, "ResetBias", 1},
    {"CtrlDZ", 87, R::Derived, "CtrlDZ", 2},
    {"RatioGain", 88, R::Float, "RatioGain", 3},
    {"RatioBias", 89, R::Float, "RatioBias", 3},
    {"SPTracking", 90, R::Flag, "LCFlags", 0x01, kSetOn, kSetOff},
    {"Freeze", 91, R::Flag, "LCFlags", 0x08, kSetOn, kSetOff},
    {"AlarmType", 92, R::Flag, "LCFlags", 0x04, "sHC88", "sHC87"},
    {"DerivSource", 93, R::Flag, "LCFlags", 0x02, "sHC86", "sHC85"},
    {"CtrlAction", 94, R::Flag, "LCFlags", 0x10, "sHC154", "sHC155"},
    {"RatioCtrl", 95, R::Flag, "LCFlags", 0x20, kSetOn, kSetOff},
    {"LocalSPUnits", 96, R::Units, "SPUnits"},
    {"Mode", 97, R::Mode, "Mode"},
    {"Password", 98, R::Password, "ConfigFlag2"},
    {"SGMeterCal", 99, R::MeterGravity, "SGMeterCal"},
    {"SGLevelSer", 100, R::LevelGravity, "SGSer"},
    {"SGLowInfSer", 101, R::InterfaceGravity, "SGLowerSer"},
    {"SGHighInfSer", 102, R::InterfaceGravity, "SGUpperSer"},
    {"LowCur", 103, R::Float, "LowerSignal", 3},
    {"HighCur", 104, R::Float, "UpperSignal", 3},
    {"WIntg", 105, R::Float, "SmartSm", 1},
    {"DZIntg", 106, R::DeadZone},
    {"WVAL", 107, R::PerSecond, "ValCount", 1},
    {"LowLevCal", 108, R::Int32, "LowerLevCal"},
    {"HighLevCal", 109, R::Int32, "UpperLevCal"},
    {"TRSRev", 110, R::Byte, "TXRev"},
};
// clang-format on

std::string Rc(const char* symbol) {
    // Returns a std::string of its own, so callers can append to the text.
    return std::string(kv::rc::ProgramText(symbol));
}

std::uint8_t Byte(const char* name) {
    return Bound<std::uint8_t>(name);
}

// True when at least one of the bits is set, not only when all are. The Language row relies on
// this: with its mask 0xFF, each value but 0 gives the on text.
bool IsSet(const char* name, unsigned bits) {
    return (Byte(name) & bits) != 0;
}

// The cast is needed because the "*" in the format takes its precision as an int, while the table
// holds decimals as unsigned.
std::string Fixed(double value, unsigned decimals) {
    return StringPrintf("%.*f", static_cast<int>(decimals), value);
}

// The line frequency setting decides how each time count is read, so AlarmTime and the PerSecond
// rows change with this one bit even when their counts stay the same.
double CountsPerSecond() {
    return IsSet("ConfigFlag3", kFiftyHertzBit) ? kCountsPerSecond50 : kCountsPerSecond60;
}

// Compares the names' characters, since the table's variable is a plain pointer. A name without a
// branch here yields OutputRate, so a new Derived row needs its own branch.
float DerivedValue(std::string_view name) {
    const GlmxDerivedValues& derived = Glmx().derived;
    if (name == "CtrlP") {
        return derived.CtrlP;
    }
    if (name == "CtrlI") {
        return derived.CtrlI;
    }
    if (name == "CtrlDZ") {
        return derived.CtrlDZ;
    }
    if (name == "ResetBias") {
        return derived.ResetBias;
    }
    return derived.OutputRate;
}

// The variable is read only when the gravity applies; otherwise the text of the symbol takes its
// place. A shown 0.85 is printed as 0.850.
std::string Gravity(const char* variable, bool shown, const char* otherwise) {
    return shown ? Fixed(Bound<float>(variable), 3) : Rc(otherwise);
}

std::string AlarmTime(const char* variable) {
    const auto counts = Bound<std::int16_t>(variable);
    // A count of 0 or below means off and prints -1.0. Otherwise 25 counts at 50 Hz give 25 / 8.33
    // + 0.005 = 3.006, printed as 3.0; at 60 Hz they give 2.505, printed as 2.5.
    const double seconds = counts > 0 ? counts / CountsPerSecond() + kTimeRounding : -1.0;
    return Fixed(seconds, 1);
}

// The dead zone in percent of the calibrated span; 0 for a span of no width.
std::string DeadZone() {
    // Both ends are widened to double before the subtraction, because the difference of two 32-bit
    // values can overflow 32 bits.
    double span = static_cast<double>(Bound<std::int32_t>("UpperLevCal")) -
                  static_cast<double>(Bound<std::int32_t>("LowerLevCal"));
    // With right mounting the calibrated span counts the other way. Ends of 200 (upper) and 1000
    // (lower) give -800, turned to 800, so a dead zone of 8 prints 1.0 and not -1.0.
    if (IsSet("ConfigFlag1", kRightMountBit)) {
        span = -span;
    }
    const double percent =
        span == 0.0 ? 0.0 : static_cast<double>(Bound<std::int32_t>("SmartSmDB")) * 100.0 / span;
    return Fixed(percent, 1);
}

// The same for the signal range: 0 when both ends are equal.
std::string SignalPercent() {
    // With a range of 4 to 20 and a signal of 12 this is 8 * 100 / 16, printed as 50.0. The result
    // is not clamped: a signal of 3.8 prints -1.3 and one above the upper end prints more than
    // 100.
    const float span = Bound<float>("UpperSignal") - Bound<float>("LowerSignal");
    const float percent =
        span == 0.0F ? 0.0F : (Bound<float>("Sig") - Bound<float>("LowerSignal")) * 100.0F / span;
    return Fixed(percent, 1);
}

// The first two names need both the manufacturer and the type to match, while type 201 is named
// whatever the manufacturer is. Other types print their number, so type 100 from another
// manufacturer gives 100.
std::string DeviceTypeText() {
    constexpr std::uint8_t kMaker = 101;
    constexpr std::uint8_t kGlmxType = 100;
    constexpr std::uint8_t kJvpType = 200;
    constexpr std::uint8_t kJvp2Type = 201;
    const std::uint8_t maker = Byte("MfgID");
    const std::uint8_t type = Byte("DeviceType");
    if (maker == kMaker && type == kGlmxType) {
        return "GLMX";
    }
    if (maker == kMaker && type == kJvpType) {
        return "JVP";
    }
    if (type == kJvp2Type) {
        return "JVP II";
    }
    return StringPrintf("%d", type);
}

std::string ModeText() {
    const int mode = Byte("Mode");
    // Modes outside 3 to 8 get the text for an unknown mode, so ModeNameOf is not asked for a name
    // beyond the range used here.
    if (mode < kFirstModeName || mode > kLastModeName) {
        return Rc(kUnknownMode);
    }
    return kv::appkit::ModeNameOf("sLevModeNames", mode);
}

std::string ChamberTypeText(std::uint8_t model) {
    if (model == 0) {
        return Rc("sLEVDEV67");
    }
    if (model <= kChamberModels) {
        // The last digit is one less than the code: model 1 prints 47710 and model 10 prints
        // 47719. Code 0 has its own text above, which keeps the digit from going below 0.
        return StringPrintf("4771%d", model - 1);
    }
    return Rc(kUnknownChoice);
}

std::string TubeMaterialText(std::uint8_t material) {
    // Code 0 is a valid material here, so the codes accepted are 0 to 12, thirteen texts in all.
    if (material > kTubeMaterials) {
        return Rc(kUnknownChoice);
    }
    return Rc(StringPrintf("sLEVDEV%d", kFirstTubeMaterialText + material).c_str());
}

std::string TubeForceText(std::uint8_t force) {
    // The codes start at 1 and the array at 0, so code 0 must be kept out before the subtraction;
    // it gets the same text as a code above 4.
    if (force >= 1 && force <= kTubeForceTexts.size()) {
        return Rc(kTubeForceTexts[force - 1U]);
    }
    return Rc(kNoOption);
}

// Gives the text of the first entry with exactly this code. A null otherwise means an unmatched
// code returns an empty string, which lets ChamberOptionsText leave that part out.
std::string CodeChoice(std::span<const CodeText> texts, std::uint8_t code, const char* otherwise) {
    for (const CodeText& text : texts) {
        if (text.code == code) {
            return Rc(text.symbol);
        }
    }
    return otherwise != nullptr ? Rc(otherwise) : std::string();
}

// The texts of the set bits 0 to 3, each followed by one blank.
std::string BitTexts(std::uint8_t bits, std::span<const char* const> texts) {
    std::string out;
    for (std::size_t bit = 0; bit < texts.size(); ++bit) {
        if ((bits & (1U << bit)) != 0) {
            out += Rc(texts[bit]) + " ";
        }
    }
    return out;
}

std::string ChamberOptionsText(std::uint8_t options) {
    // Tested on the whole byte, so the standard text appears only when no bit is set. A byte with
    // only bits above 4 set passes this test and ends as an empty string.
    if (options == 0) {
        return Rc(kStandard);
    }
    std::string out;
    // The low three bits are compared as one code, then bits 3 and 4 add their own texts. Options
    // 0x0A hold material 2 and bit 3, giving sLEVDEV105 and then sLEVDEV106.
    const std::string material = CodeChoice(kMaterialTexts, options & kMaterialBits, nullptr);
    if (!material.empty()) {
        out += material + " ";
    }
    if ((options & kChamberBit3) != 0) {
        out += Rc("sLEVDEV106") + " ";
    }
    if ((options & kChamberBit4) != 0) {
        out += Rc("sLEVDEV107") + " ";
    }
    return out;
}

// The hardware revision decides which byte holds the bit, and the two texts come from the row. The
// row names no variable, so this rule must have its case in RowText and not fall through to
// ConfigurationText, which reads one.
std::string CalDirText(const GlmxReportKeyword& row) {
    const bool set = Byte("HWRev") >= kNewHardware ? IsSet("ConfigFlag3", kCalDirBit)
                                                   : IsSet("ConfigFlag2", kOldCalDirBit);
    return Rc(set ? row.onText : row.offText);
}

std::string PasswordText() {
    if (Byte("HWRev") < kNewHardware) {
        return Rc(kNotAvailable);
    }
    // Prints the whole ConfigFlag2 byte in decimal with the lock bit forced on, so the number is
    // the same whether the lock is set or not: 0x24 and 0x25 both print 37.
    return StringPrintf("%d", Byte("ConfigFlag2") | kPasswordLockBit);
}

std::string AssemblyText(const char* variable) {
    constexpr std::uint32_t kLow24 = 0xFFFFFF;
    // Keeps the low 24 bits and stores the result, so later readers of the variable see the masked
    // number too: 0x01000005 becomes 5.
    const std::uint32_t number = Bound<std::uint32_t>(variable) & kLow24;
    SetBound(variable, number);
    return StringPrintf("%u", number);
}

// The rules whose text depends on the configuration's codes.
std::string ConfigurationText(const GlmxReportKeyword& row) {
    // Read before the rule is looked at, so each row that gets here must name a byte variable.
    const std::uint8_t code = Byte(row.variable);
    switch (row.rule) {
        case R::ChamberType:
            return ChamberTypeText(code);
        case R::TubeMaterial:
            return TubeMaterialText(code);
        case R::TubeForce:
            return TubeForceText(code);
        case R::ArmLength:
            return CodeChoice(kArmTexts, code, kNoOption);
        case R::Displacer:
            return BitTexts(code, kDisplacerTexts);
        case R::Options:
            // Code 0 has a text of its own for the options; the displacer above has none, so its
            // code 0 gives an empty text.
            return code == 0 ? Rc(kStandard) : BitTexts(code, kOptionTexts);
        // Meant for ChamberOptions, but it takes each rule without a case here or in RowText. A
        // new rule needs its own case, or its byte is printed as chamber options.
        default:
            return ChamberOptionsText(code);
    }
}

// The rule also fixes the type with which the variable is read, so a row's rule has to agree with
// how its variable is bound.
std::string RowText(const GlmxReportKeyword& row) {
    switch (row.rule) {
        case R::Text:
            return Glmx().parameters.Text(row.variable);
        case R::Date:
            // The variable is named here directly, and the one in the row is not used.
            return kv::devframework::FormatHartDate(BoundBytes("Date")[0], BoundBytes("Date")[1],
                                                    BoundBytes("Date")[2]);
        case R::Float:
            return Fixed(Bound<float>(row.variable), row.arg);
        case R::Derived:
            return Fixed(DerivedValue(row.variable), row.arg);
        case R::PerSecond:
            // The 16-bit count is divided by a double, so the fraction is kept. Unlike AlarmTime
            // this adds no rounding share and treats 0 and negative counts like others.
            return Fixed(Bound<std::int16_t>(row.variable) / CountsPerSecond(), row.arg);
        case R::Char:
            return StringPrintf("%d", Bound<std::int8_t>(row.variable));
        case R::Byte:
            return StringPrintf("%d", Byte(row.variable));
        case R::Int16:
            return StringPrintf("%d", Bound<std::int16_t>(row.variable));
        case R::Int32:
            return StringPrintf("%d", Bound<std::int32_t>(row.variable));
        case R::Assembly:
            return AssemblyText(row.variable);
        case R::Units:
            return kv::devframework::FormatUnitsCode(Byte(row.variable));
        case R::Manufacturer:
            return kv::devframework::ManufacturerName(Byte(row.variable));
        case R::Flag:
            return Rc(IsSet(row.variable, row.arg) ? row.onText : row.offText);
        case R::FlagWords:
            // The row's words are returned as they are; passing them through Rc, as Flag does,
            // would look them up as symbols.
            return IsSet(row.variable, row.arg) ? row.onText : row.offText;
        case R::CalDir:
            return CalDirText(row);
        case R::LevelGravity:
            // This rule and the next test the same bit in opposite ways, so in either service one
            // kind of gravity prints numbers and the other prints the sREPORT1 text.
            return Gravity(row.variable, !IsSet("ConfigFlag1", kInterfaceBit), kNotThisService);
        case R::InterfaceGravity:
            return Gravity(row.variable, IsSet("ConfigFlag1", kInterfaceBit), kNotThisService);
        case R::MeterGravity:
            return Gravity(row.variable, IsSet("ConfigFlag1", kMeterBit), kNotAvailable);
        case R::Password:
            return PasswordText();
        case R::AlarmTime:
            return AlarmTime(row.variable);
        case R::DeadZone:
            return DeadZone();
        case R::DeviceType:
            return DeviceTypeText();
        case R::Mode:
            return ModeText();
        case R::SignalPercent:
            return SignalPercent();
        default:
            return ConfigurationText(row);
    }
}

}  // namespace glmx_report_keywords

using namespace glmx_report_keywords;

std::span<const GlmxReportKeyword> ReportKeywordTableGLMX() {
    return kKeywords;
}

// A linear search that returns the row's id, not its position; the two differ from FixedSignal on,
// which is at position 23 with id 24.
int KeywordIndex(std::string_view name) {
    for (const GlmxReportKeyword& row : kKeywords) {
        if (name == row.name) {
            return row.id;
        }
    }
    return -1;
}

// Searches for the id instead of using it as an array index, because the ids skip 23 and an index
// would pick the wrong row from there on.
std::string BuildDeviceReport(int id) {
    for (const GlmxReportKeyword& row : kKeywords) {
        if (row.id == id) {
            return RowText(row);
        }
    }
    return kUnknown;
}

std::string KeywordValue(const std::string& name, int /*index*/) {
    const int id = KeywordIndex(name);
    // The id must be tested against 0 from below, since 0 is the valid id of Tag.
    return id < 0 ? std::string(kUnknown) : BuildDeviceReport(id);
}

}  // namespace kv::glmx
