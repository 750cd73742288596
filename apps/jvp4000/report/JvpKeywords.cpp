/*
 * Makes the text of one report keyword from device variables, shared diagnostics state and program
 * texts. JvpKeywordText is the entry: KeywordText first reads a context of units, option bytes,
 * index and template kind, then finds the name in kKeywords, and Apply runs the row's rule.
 * Helpers throw KeywordUnavailable when a value cannot be made; the entry catches that and
 * database errors, logs them and returns the unknown text, so helpers can use values without
 * checking them again. Nothing is cached between keywords, but OptionText edits the shared console
 * text in place.
 */
#include "report/JvpKeywords.h"

#include <algorithm>
#include <vector>

#include "device/CHartDevice.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/HardwareRevision.h"
#include "helpers/HartDate.h"
#include "helpers/JvpHelpers.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/JvpConsole.h"
#include "report/PositionerReportText.h"
#include "report/TemplateCopy.h"
#include "report/TextBufferEdits.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000 {

namespace jvp_keywords {

using kv::appkit::TemplateKind;
using kv::hartcmds::StringPrintf;

// How a keyword's text is made; the row's variable names say from what.
enum class Rule {
    Text,            // the variable's text
    Date,            // "Date" as a HART date
    Long,            // 32-bit value, "%ld"
    Unsigned,        // 32-bit value, "%u"
    Byte,            // first byte, "%d"
    HardwareRev,     // "HWRev" as the programs show it
    Float1,          // "%6.1f"
    Float2,          // "%6.2f"
    FloatShort,      // "%0.1f"
    Pressure,        // "N/A" unless the option mask is fitted; "%6.3f" in bar, else "%6.2f"
    Temperature,     // hundredths of a degree, "%6.1f"
    Truncated,       // float toward zero, "%d"
    DeadZone,        // counts as percent
    Stroke,          // "Damping" from 1 to 250, else "0"
    Mode,            // the device mode and submode as a text
    // 1 picks sCL5_60, any other value sCL5_61.
    AirAction,
    // Decided by a bit of the second option byte, so its row names no variable.
    ActuatorType,
    Characterization,
    ErrorTime,       // time 1 when error 1 is on
    ErrorFailTime,   // time 2 when errors 1 and 2 are on
    OnWhenOne,       // sCL5_64a for 1, else sCL5_64
    OffWhenOne,      // sCL5_64 for 1, else sCL5_64a
    Fixed,           // the row's text
    PressureUnits,
    Language,
    Hours,           // seconds as whole hours
    SwitchType,
    SwitchAction,
    SwitchValue,
    SwitchState,
    Friction,        // "?????" in bar, else empty (with pressure sensors)
    // From the signature record of slot n; unlike the spring ranges it does not depend on fitted
    // pressure sensors.
    Speed,
    LowerSpring,
    UpperSpring,
    Signature,
    OptionText,
    OptionByte,      // element n of "OptionConfig"
    CurveForge,
};

// Which fields count depends on the rule: Apply hands them on unchecked, so a row must fill what
// its rule reads. A Fixed row in particular needs a non-null text, because a std::string is built
// straight from it.
struct KeywordRow {
    const char* name;
    Rule rule;
    const char* variable = nullptr;  // or the fixed text
    const char* second = nullptr;    // the second variable of a rule that reads two
    int n = 0;                       // option mask, element, switch or signature slot
};

// Two bits, tested as "either one set". With a first option byte of 0x01, "Pressure" and
// "Pressure2" print a value while "Pres2", which asks for bit 0x02 alone, prints "N/A".
constexpr std::uint8_t kPressureSensors = 0x03;
constexpr std::uint8_t kActuatorPressure2 = 0x02;
constexpr std::uint8_t kSupplyPressure = 0x04;
constexpr std::uint8_t kSwitchesFitted = 0x08;
constexpr std::uint8_t kDoubleActing = 0x02;  // of the second option byte
// The slots as int, because a row's n also carries masks and elements; Apply casts them back to
// SignatureSlot.
constexpr int kCurrent = static_cast<int>(SignatureSlot::Current);
constexpr int kSaved = static_cast<int>(SignatureSlot::Saved);
constexpr int kBaseline = static_cast<int>(SignatureSlot::Baseline);

// The table in evaluation order: the first equal name decides.
constexpr std::array<KeywordRow, kJvpKeywordCount> kKeywords = {{
    {"Position", Rule::Float1, "Position"},
    {"Signal", Rule::Float2, "Signal"},
    {"Pressure", Rule::Pressure, "Pressure", nullptr, kPressureSensors},
    {"Pres2", Rule::Pressure, "Actuator Pressure 2", nullptr, kActuatorPressure2},
    {"SupplyPressure", Rule::Pressure, "Supply Pressure", nullptr, kSupplyPressure},
    {"Tag", Rule::Text, "Tag"},
    {"Descriptor", Rule::Text, "Descriptor"},
    {"Date", Rule::Date, "Date"},
    {"Message", Rule::Text, "Message"},
    {"AssemblyNumber", Rule::Long, "AssyNumber"},
    {"MfgID", Rule::Byte, "MfgID"},
    {"DeviceType", Rule::Byte, "DeviceType"},
    {"DeviceID", Rule::Unsigned, "DeviceID"},
    {"HWRev", Rule::HardwareRev, "HWRev"},
    {"SWRev", Rule::Byte, "SWRev"},
    {"CmdRev", Rule::Byte, "TxRev"},
    {"PollingAddress", Rule::Byte, "PollingAddress"},
    {"Temperature", Rule::Temperature, "Scaled Temperature"},
    {"HighTemperature", Rule::Temperature, "Scaled Highest Temperature"},
    {"LowTemperature", Rule::Temperature, "Scaled Lowest Temperature"},
    {"IPOutput", Rule::Truncated, "PWM output"},
    {"Mode", Rule::Mode},
    {"SignalPercent", Rule::Float1, "Signal Percent"},
    {"AirAction", Rule::AirAction, "Air Action"},
    {"ActuatorType", Rule::ActuatorType},
    {"PosErrorBand", Rule::Float1, "Position Error Band"},
    {"PosErrorTime", Rule::ErrorTime, "Position Error 1 enable", "Position Error 1 time"},
    {"PosErrorFailTime", Rule::ErrorFailTime, "Position Error 1 enable", "Position Error 2 enable"},
    {"Charact", Rule::Characterization, "SP Characterization"},
    {"CurveForge", Rule::CurveForge},
    {"ButtonLock", Rule::Fixed, ""},
    {"Bumpless", Rule::OnWhenOne, "Bumpless Required"},
    {"BumplessSpeed", Rule::Byte, "Bumpless Speed"},
    {"TightShutoff", Rule::OnWhenOne, "Tight Shutoff Enabled"},
    {"TSValue", Rule::Float2, "Tight Shut Off"},
    {"ULimitStop", Rule::OnWhenOne, "Position Limits Enabled Upper"},
    {"ULSValue", Rule::Float1, "Position Limits Upper"},
    {"PreserveLimitInDiag", Rule::OffWhenOne, "Position Limits Protected"},
    {"LLimitStop", Rule::OnWhenOne, "Position Limits Enabled Lower"},
    {"LLSValue", Rule::Float1, "Position Limits Lower"},
    {"NearClosed", Rule::Float1, "Near Position"},
    {"PosUnits", Rule::Fixed, "%"},
    {"PresUnits", Rule::PressureUnits},
    {"SignalUnits", Rule::Fixed, "mA"},
    {"Language", Rule::Language},
    {"LowSignal", Rule::Float2, "Low Signal"},
    {"HighSignal", Rule::Float2, "High Signal"},
    {"P", Rule::Truncated, "PIDData P"},
    {"I", Rule::Byte, "PIDData I"},
    {"D", Rule::Byte, "PIDData D"},
    {"Padjust", Rule::Truncated, "PIDData PADJ"},
    {"Beta", Rule::Truncated, "PIDData BETA"},
    {"PosComp", Rule::Byte, "PIDData POS_COMP"},
    {"DeadZone", Rule::DeadZone, "PIDData DEADZONE"},
    {"Damping", Rule::Byte, "Damping"},
    {"StrokeOpen", Rule::Stroke, "Damping"},
    {"StrokeClose", Rule::Stroke, "Damping"},
    {"Boost", Rule::Byte, "PIDData NONLIN1"},
    {"Travel", Rule::Long, "Total Travel"},
    {"Cycles", Rule::Long, "Number of Cycles"},
    {"TimeOpen", Rule::Hours, "Time Open"},
    {"TimeClosed", Rule::Hours, "Time Closed"},
    {"TimeNearClosed", Rule::Hours, "Time Near"},
    {"ResponseOpen", Rule::Fixed, ""},
    {"ResponseClosed", Rule::Fixed, ""},
    {"Switch1Type", Rule::SwitchType, "DO1 Function"},
    {"Switch1Action", Rule::SwitchAction, "DO1 Normal State"},
    {"Switch1Value", Rule::SwitchValue, "DO1 Function", "DO1 Value"},
    {"Switch2Type", Rule::SwitchType, "DO2 Function"},
    {"Switch2Action", Rule::SwitchAction, "DO2 Normal State"},
    {"Switch2Value", Rule::SwitchValue, "DO2 Function", "DO2 Value"},
    {"Switch1", Rule::SwitchState, "DO Switch State", nullptr, 0},
    {"Switch2", Rule::SwitchState, "DO Switch State", nullptr, 1},
    {"RawSignal", Rule::Truncated, "Raw Signal"},
    {"RawPosition", Rule::Truncated, "Raw Position"},
    {"PositionStopLow", Rule::Truncated, "Lower Position Stop"},
    {"PositionStopHigh", Rule::Truncated, "Upper Position Stop"},
    {"Pressure2", Rule::Pressure, "Actuator Pressure 2", nullptr, kPressureSensors},
    {"Pressure3", Rule::Pressure, "Supply Pressure", nullptr, kPressureSensors},
    {"Pressure4", Rule::Pressure, "IP Pressure", nullptr, kPressureSensors},
    {"Friction", Rule::Friction},
    {"FLowerSpringRange", Rule::Friction},
    {"FUpperSpringRange", Rule::Friction},
    {"Speed", Rule::Speed, nullptr, nullptr, kCurrent},
    {"SpeedSaved", Rule::Speed, nullptr, nullptr, kSaved},
    {"SpeedBaseline", Rule::Speed, nullptr, nullptr, kBaseline},
    {"LowerSpringRange", Rule::LowerSpring, nullptr, nullptr, kCurrent},
    {"UpperSpringRange", Rule::UpperSpring, nullptr, nullptr, kCurrent},
    {"LowerSpringRangeSaved", Rule::LowerSpring, nullptr, nullptr, kSaved},
    {"UpperSpringRangeSaved", Rule::UpperSpring, nullptr, nullptr, kSaved},
    {"LowerSpringRangeBaseline", Rule::LowerSpring, nullptr, nullptr, kBaseline},
    {"UpperSpringRangeBaseline", Rule::UpperSpring, nullptr, nullptr, kBaseline},
    {"Signature", Rule::Signature, nullptr, nullptr, kCurrent},
    {"SavedSignature", Rule::Signature, nullptr, nullptr, kSaved},
    {"BaselineSignature", Rule::Signature, nullptr, nullptr, kBaseline},
    {"OptionConfig", Rule::OptionText},
    {"OptionConfigEx0", Rule::OptionByte, nullptr, nullptr, 1},
    {"OptionConfigEx1", Rule::OptionByte, nullptr, nullptr, 2},
    {"OptionConfigEx2", Rule::OptionByte, nullptr, nullptr, 3},
    {"OptionConfigEx3", Rule::OptionByte, nullptr, nullptr, 4},
    {"OpenStopAdj", Rule::FloatShort, "adj_OpenStopAdj"},
    {"LRV", Rule::FloatShort, "PV_LRV"},
    {"URV", Rule::FloatShort, "PV_URV"},
}};

// Takes the names from kKeywords at compile time, so the published list cannot drift from the
// table. A row too many does not fit the array, and a row too few leaves a null name that cannot
// become a string_view in a constant expression; either stops the build, so kJvpKeywordCount must
// change with the table.
constexpr std::array<std::string_view, kJvpKeywordCount> KeywordNames() {
    std::array<std::string_view, kJvpKeywordCount> names{};
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        names[i] = kKeywords[i].name;
    }
    return names;
}

constexpr std::array<std::string_view, kJvpKeywordCount> kNames = KeywordNames();

// A keyword that cannot be made from the device's data.
struct KeywordUnavailable {
    // Goes to the log only; the report itself shows the unknown text.
    std::string reason;
};

constexpr std::uint8_t kUnitsBar = 7;
constexpr int kHardwareRevShift = 3;
constexpr int kDateElements = 3;
constexpr int kOptionElementsNeeded = 2;
constexpr std::uint32_t kSecondsPerHour = 3600;
constexpr std::uint8_t kStrokeLowest = 1;
constexpr std::uint8_t kStrokeHighest = 250;
constexpr std::uint8_t kFunctionMask = 0x7F;
constexpr std::uint8_t kFunctionLowLimit = 5;
constexpr std::uint8_t kFunctionHighLimit = 6;
constexpr int kSignaturePoints = 18;
constexpr int kCurvePoints = 10;
constexpr int kCurveBytes = 2 * kCurvePoints;
constexpr double kCurveStep = 0.390625;  // 100 / 256 % a count
// A signature point is a fraction of the spring span: 0 is the lower end, 255 the upper.
constexpr float kPointScale = 1.0F / 255.0F;
constexpr float kDeadZoneCounts = 163.84F;  // counts a percent
constexpr double kTemperatureScale = 0.01;
constexpr std::size_t kConsoleCapacity = kConsoleTextSize;

using PressureDisplay = kv::appkit::ScaledPressureDisplay;

// What every keyword reads first.
struct KeywordContext {
    // Chooses the format of measured pressures and the text of the pressure units.
    std::uint8_t unitsCode = 0;
    // Factor and format that turn raw spring-range counts into a shown pressure in the device's
    // units.
    PressureDisplay display{};
    // The whole "OptionConfig" as read, at least two elements; elements past the second may be
    // missing, so check the size before using them.
    std::vector<std::uint8_t> options;
    // First option byte: which pressure sensors and switches are fitted.
    std::uint8_t o0 = 0;
    // Second option byte: holds the double-acting bit and is printed whole by "OptionConfigEx0".
    std::uint8_t o1 = 0;
    TemplateKind kind = TemplateKind::Text;
    // The number in the keyword's brackets, unchecked here; the signature and curve rules test it
    // against their own ranges.
    int index = kv::appkit::kNoKeywordIndex;
};

// --- Device values ------------------------------------------------------------------------------

CKvHartVariable& Variable(const char* name) {
    // A missing device, a missing map and a missing variable all end in the same exception, so
    // callers get a usable reference or none at all. The lookup is repeated on each call, so the
    // value comes from whichever map is current then.
    CHartDevice* device = CHartDevice::GetInstance(false);
    CHartVariableMap* map = device != nullptr ? device->GetCurrentVariableMap() : nullptr;
    CKvHartVariable* variable = map != nullptr ? map->FindVariableByName(name, false) : nullptr;
    if (variable == nullptr) {
        throw KeywordUnavailable{StringPrintf("the variable \"%s\" is missing", name)};
    }
    return *variable;
}

std::uint8_t Byte(const char* name) {
    return static_cast<std::uint8_t>(Variable(name));
}
float Real(const char* name) {
    return static_cast<float>(Variable(name));
}
std::uint32_t U32(const char* name) {
    return static_cast<std::uint32_t>(Variable(name));
}
// Goes through float and drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2.
int Truncated(const char* name) {
    return static_cast<int>(Real(name));
}

// The bytes a variable holds after its last reply; at least `needed` of them, else unavailable.
std::vector<std::uint8_t> Bytes(const char* name, int needed) {
    CKvHartVariable& variable = Variable(name);
    // A negative count would become a huge size when converted for the vector, so it is taken as
    // zero.
    const int count = std::max(variable.ActualCount(), 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    // With no elements there is no buffer to fill, so the read is skipped and the check below
    // reports the shortage.
    const int got = count > 0 ? variable.GetValue(bytes.data(), count) : 0;
    if (got < needed) {
        throw KeywordUnavailable{
            StringPrintf("\"%s\" holds %d values, fewer than %d", name, got, needed)};
    }
    // Cut to what was really delivered, so that size() tells callers which elements exist;
    // OptionByteText relies on this.
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

// Returns an owned string, so callers can hand the text on as the keyword's result.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Line `line` of a text table of the program, unavailable past its end.
std::string TableText(const char* symbol, int line) {
    if (auto text = TableLine(kv::rc::ProgramText(symbol), line)) {
        return *text;
    }
    throw KeywordUnavailable{StringPrintf("%s has no entry %d", symbol, line)};
}

// Takes a long so that byte values print as decimal numbers and not as characters.
std::string Number(long value) {
    return StringPrintf("%ld", value);
}

// The format must hold exactly one floating-point conversion, since a single double is passed.
std::string Formatted(const char* format, double value) {
    return StringPrintf(format, value);
}

bool PressureSensors(const KeywordContext& c) {
    return (c.o0 & kPressureSensors) != 0;
}
bool SwitchesFitted(const KeywordContext& c) {
    return (c.o0 & kSwitchesFitted) != 0;
}

// --- Texts of several rows ----------------------------------------------------------------------

std::string ModeText() {
    return kv::appkit::PositionerModeText(Byte("Device Mode"), Byte("Device Submode"));
}

std::string CharacterizationName() {
    constexpr std::array<const char*, 5> kNamed = {"sCL5_65", "sCL5_66", "sCL5_67", "sCL5_68",
                                                   "sCL5_69_1"};
    // Values 1 to 5 pick the named texts, so 1 gives sCL5_65 and 5 gives sCL5_69_1. The byte is
    // read as signed, so 255 becomes -1 and, like 0 and 6, falls through to sCL5_69.
    const int curve = static_cast<std::int8_t>(Byte("SP Characterization"));
    if (curve >= 1 && curve <= static_cast<int>(kNamed.size())) {
        return Rc(kNamed[static_cast<std::size_t>(curve - 1)]);
    }
    return Rc("sCL5_69");
}

std::string OnOff(bool on) {
    return Rc(on ? "sCL5_64a" : "sCL5_64");
}

// The shown revision depends on how the program is connected as well as on the device's byte,
// hence the launch settings.
std::string HardwareRevisionText() {
    const auto& launch = kv::appkit::Shell().launch;
    return Number(kv::devframework::DisplayedHardwareRevision(Byte("HWRev"),
                                                              launch.connectionState,
                                                              launch.muxType));
}

std::string DateText() {
    // Bytes throws on fewer than three values, which is what allows the fixed indexes below.
    const auto date = Bytes("Date", kDateElements);
    return kv::devframework::FormatHartDate(date[0], date[1], date[2]);
}

std::string PressureText(const KeywordContext& c, const KeywordRow& row) {
    // The row's mask decides before the variable is read, so a device without the sensor prints
    // "N/A" even if its map lacks the variable.
    if ((c.o0 & row.n) == 0) {
        return "N/A";
    }
    return Formatted(kv::appkit::FloatPressureFormat(c.unitsCode), Real(row.variable));
}

std::string DeadZoneText(const char* name) {
    const int counts = Truncated(name);
    // Shows the middle of the count: the value is cut to whole counts and half a count is added
    // before scaling. 82 counts give 82.5 / 163.84 = 0.5035, printed as 0.50; 0 counts give 0.003,
    // printed as 0.00.
    return Formatted("%6.2f", (counts + 0.5) * (1.0 / static_cast<double>(kDeadZoneCounts)));
}

// Only the type says "N/A" when no switches are fitted; the action, value and state of a switch
// are left empty then.
std::string SwitchTypeText(const KeywordContext& c, const char* function) {
    if (!SwitchesFitted(c)) {
        return "N/A";
    }
    return TableText("sHC200", Byte(function) & kFunctionMask);
}

std::string SwitchActionText(const KeywordContext& c, const char* normalState) {
    if (!SwitchesFitted(c)) {
        return {};
    }
    return TableText("sHC302", Byte(normalState) == 0 ? 0 : 1);
}

std::string SwitchValueText(const KeywordContext& c, const KeywordRow& row) {
    if (!SwitchesFitted(c)) {
        return {};
    }
    const std::uint8_t function = Byte(row.variable);
    // Only the two limit functions have a threshold to print; for the others the text stays empty
    // and the value variable is not read.
    if (function != kFunctionLowLimit && function != kFunctionHighLimit) {
        return {};
    }
    return Formatted("%6.1f", Real(row.second));
}

// The switch's state as the last 142 read it (0 or 1), named by sHC302 in reverse.
std::string SwitchStateText(const KeywordContext& c, const KeywordRow& row) {
    if (!SwitchesFitted(c)) {
        return {};
    }
    // Asks for n + 1 elements so that element n exists: switch 2 (n = 1) needs two values, switch
    // 1 only one.
    const std::uint8_t state = Bytes(row.variable, row.n + 1)[static_cast<std::size_t>(row.n)];
    // States above 1 are refused here because 1 - state would give a negative table line below.
    if (state > 1) {
        throw KeywordUnavailable{StringPrintf("switch state %d", state)};
    }
    return TableText("sHC302", 1 - state);
}

// --- Signatures ---------------------------------------------------------------------------------

float PointPressure(const SignatureRecord& record, int point) {
    const float lower = record.lowerSpring;
    // The subtraction is done in int before the cast, so limits far apart do not overflow 16 bits:
    // 30000 - (-10000) gives 40000. An upper limit below the lower gives a negative span.
    const float span = static_cast<float>(record.upperSpring - record.lowerSpring);
    return lower + span * record.points[static_cast<std::size_t>(point)] * kPointScale;
}

// Expects raw spring-range counts; pressures already held as floats go through PressureText
// instead.
std::string ShownPressure(const KeywordContext& c, double rawPressure) {
    return Formatted(c.display.format, rawPressure * c.display.factor);
}

std::string SignatureTable(const KeywordContext& c, const SignatureRecord& record) {
    // The table's layout follows the template kind, while each cell's text comes from the
    // callback, so a cell reads exactly as the same point asked for by index.
    return kv::appkit::SignatureTableText(c.kind, [&](std::size_t point) {
        return ShownPressure(c, PointPressure(record, static_cast<int>(point)));
    });
}

std::string SignatureText(const KeywordContext& c, SignatureSlot slot) {
    // Tested before the index, so without pressure sensors even an index outside the signature
    // gives an empty text and not the unknown one.
    if (!PressureSensors(c)) {
        return {};
    }
    const SignatureRecord record = ReportSignature(slot);
    // Without brackets the keyword stands for the whole table; with an index it stands for a
    // single point.
    if (c.index == kv::appkit::kNoKeywordIndex) {
        return SignatureTable(c, record);
    }
    if (c.index < 0 || c.index >= kSignaturePoints) {
        throw KeywordUnavailable{StringPrintf("signature point %d", c.index)};
    }
    return ShownPressure(c, PointPressure(record, c.index));
}

std::string SpringText(const KeywordContext& c, SignatureSlot slot, bool upper) {
    // Without pressure sensors the range is left empty, and the signature is not read at all.
    if (!PressureSensors(c)) {
        return {};
    }
    const SignatureRecord record = ReportSignature(slot);
    return ShownPressure(c, upper ? record.upperSpring : record.lowerSpring);
}

// --- Characterization and options ---------------------------------------------------------------

// The custom curve as the device variables hold it, x then y per pair. The program's bound curve
// is left alone: the Configure page keeps an edit there until it is applied.
std::array<std::uint8_t, kCurveBytes> CurvePointTable() {
    // Both arrays must hold at least ten values or the whole keyword is unavailable; values past
    // the tenth are ignored.
    const auto x = Bytes("Charact Xpoint", kCurvePoints);
    const auto y = Bytes("Charact Ypoint", kCurvePoints);
    std::array<std::uint8_t, kCurveBytes> table{};
    for (std::size_t k = 0; k < kCurvePoints; ++k) {
        // Pair k lands at 2k and 2k + 1, which is also how a bracketed index counts: index 7 is
        // the y of pair 3.
        table[2 * k] = x[k];
        table[2 * k + 1] = y[k];
    }
    return table;
}

std::string CurveValue(std::uint8_t count) {
    // A count of 128 prints 50.0, and the highest, 255, prints 99.6 rather than 100.
    return Formatted("%6.1f", count * kCurveStep);
}

std::string CurveForgeText(const KeywordContext& c) {
    const auto table = CurvePointTable();
    if (c.index != kv::appkit::kNoKeywordIndex) {
        // The range covers x and y values together, so 0 to 19 are valid, not 0 to 9.
        if (c.index < 0 || c.index >= kCurveBytes) {
            throw KeywordUnavailable{StringPrintf("curve point %d", c.index)};
        }
        return CurveValue(table[static_cast<std::size_t>(c.index)]);
    }
    return kv::appkit::CurveTableText(c.kind, table, kCurveStep);
}

// The Monitor's option description, each line indented on a report line of its own. The edits
// run on the console text itself, which never grows past its buffer.
std::string OptionText(const KeywordContext& c) {
    // Called for the text it leaves in the console, so it must run before the edits below.
    FormatVersionText();
    // A reference on purpose: the edits change the shared console text, and only the return makes
    // a copy for the report.
    std::string& buffer = ConsoleText();
    buffer += "\r\n";
    // The append is not bounded by itself, so the text is cut back to one character less than the
    // buffer size; the two edits after it are given the capacity and keep to it.
    if (buffer.size() > kConsoleCapacity - 1) {
        buffer.resize(kConsoleCapacity - 1);
    }
    // The leading break has to go in before the replacement below, so that it becomes an indented
    // break too and the first line is indented like the rest.
    kv::appkit::InsertTextAt(buffer, kConsoleCapacity, 0, "\r\n");
    kv::appkit::ReplaceLineBreaks(buffer, kConsoleCapacity,
                                  kv::appkit::ReportIndentedLineBreak(c.kind));
    return buffer;
}

std::string OptionByteText(const KeywordContext& c, int element) {
    // Element 1 is already in the context, and ReadContext guarantees it. Elements 2 to 4 depend
    // on the device: with only two values, "OptionConfigEx0" prints and "OptionConfigEx1" to
    // "OptionConfigEx3" come out as unknown.
    if (element == 1) {
        return Number(c.o1);
    }
    if (element >= static_cast<int>(c.options.size())) {
        throw KeywordUnavailable{StringPrintf("\"OptionConfig\" has no element %d", element)};
    }
    return Number(c.options[static_cast<std::size_t>(element)]);
}

// --- The rules ----------------------------------------------------------------------------------

std::string Apply(const KeywordRow& row, const KeywordContext& c) {
    // Each rule has a case and there is no default, so a compiler can warn when a new rule is
    // added without one.
    switch (row.rule) {
        case Rule::Text:
            // Text from the device is adapted to the template's kind; the program's own texts are
            // returned as they are.
            return kv::appkit::TemplateText(Variable(row.variable).AsString(nullptr), c.kind);
        case Rule::Date:
            return DateText();
        case Rule::Long:
            // Shown as signed, so 0xFFFFFFFF prints -1 here and 4294967295 under the Unsigned
            // rule.
            return Number(static_cast<std::int32_t>(U32(row.variable)));
        case Rule::Unsigned:
            return StringPrintf("%u", U32(row.variable));
        case Rule::Byte:
            return Number(Byte(row.variable));
        case Rule::HardwareRev:
            return HardwareRevisionText();
        case Rule::Float1:
            return Formatted("%6.1f", Real(row.variable));
        case Rule::Float2:
            return Formatted("%6.2f", Real(row.variable));
        case Rule::FloatShort:
            return Formatted("%0.1f", Real(row.variable));
        case Rule::Pressure:
            return PressureText(c, row);
        case Rule::Temperature:
            // A reading of 2512 prints 25.1.
            return Formatted("%6.1f", Real(row.variable) * kTemperatureScale);
        case Rule::Truncated:
            return Number(Truncated(row.variable));
        case Rule::DeadZone:
            return DeadZoneText(row.variable);
        case Rule::Stroke: {
            const std::uint8_t damping = Byte(row.variable);
            // 0 and 251 to 255 print "0" here, while the "Damping" keyword prints the same byte
            // unchanged.
            return damping >= kStrokeLowest && damping <= kStrokeHighest ? Number(damping) : "0";
        }
        case Rule::Mode:
            return ModeText();
        case Rule::AirAction:
            return Rc(Byte(row.variable) == 1 ? "sCL5_60" : "sCL5_61");
        case Rule::ActuatorType:
            return Rc((c.o1 & kDoubleActing) != 0 ? "sCL5_62" : "sCL5_63");
        case Rule::Characterization:
            return CharacterizationName();
        case Rule::ErrorTime:
            // The time is read only when the error is enabled, so a missing time variable does not
            // matter while it is off.
            return Byte(row.variable) != 0 ? Formatted("%6.1f s", Real(row.second)) : Rc("sCL5_64");
        case Rule::ErrorFailTime:
            // This rule needs three variables and a row names two, so the time's name stands in
            // the code. Both enables must be non-zero before it is read.
            return Byte(row.variable) != 0 && Byte(row.second) != 0
                       ? Formatted("%6.1f s", Real("Position Error 2 time"))
                       : Rc("sCL5_64");
        case Rule::OnWhenOne:
            // Exactly 1 counts as on; 2 or 255 count as off.
            return OnOff(Byte(row.variable) == 1);
        case Rule::OffWhenOne:
            // The exact opposite of the rule above, so 0 and also 2 show the "on" text.
            return OnOff(Byte(row.variable) != 1);
        case Rule::Fixed:
            return row.variable;
        case Rule::PressureUnits:
            return PressureSensors(c) ? kv::devframework::FormatUnitsCode(c.unitsCode)
                                      : std::string();
        case Rule::Language:
            // The language is the program's own parameter, not a device variable; 0 picks sCL5_73
            // and any other value sCL5_74.
            return Rc(kv::appkit::Shell().parameters.Value<std::uint8_t>("Language") == 0
                          ? "sCL5_73"
                          : "sCL5_74");
        case Rule::Hours:
            // Whole hours, rounded down: 7199 seconds print 1. The cast matches %lu whatever the
            // width of unsigned long.
            return StringPrintf("%lu", static_cast<unsigned long>(U32(row.variable) /
                                                                  kSecondsPerHour));
        case Rule::SwitchType:
            return SwitchTypeText(c, row.variable);
        case Rule::SwitchAction:
            return SwitchActionText(c, row.variable);
        case Rule::SwitchValue:
            return SwitchValueText(c, row);
        case Rule::SwitchState:
            return SwitchStateText(c, row);
        case Rule::Friction:
            return PressureSensors(c) && c.unitsCode == kUnitsBar ? kUnknownKeywordText : "";
        case Rule::Speed:
            return Number(ReportSignature(static_cast<SignatureSlot>(row.n)).speed);
        case Rule::LowerSpring:
        case Rule::UpperSpring:
            // Both rules share this call; the rule itself tells which end of the range is wanted.
            return SpringText(c, static_cast<SignatureSlot>(row.n), row.rule == Rule::UpperSpring);
        case Rule::Signature:
            return SignatureText(c, static_cast<SignatureSlot>(row.n));
        case Rule::OptionText:
            return OptionText(c);
        case Rule::OptionByte:
            return OptionByteText(c, row.n);
        case Rule::CurveForge:
            return CurveForgeText(c);
    }
    // Reached only by a rule value outside the enumeration.
    return kUnknownKeywordText;
}

KeywordContext ReadContext(int index, TemplateKind kind) {
    KeywordContext c;
    // These reads happen for each keyword, so a missing "Pressure Units" or too short an
    // "OptionConfig" makes even fixed texts such as "PosUnits" unavailable.
    c.unitsCode = Byte("Pressure Units");
    c.display = kv::appkit::ScaledPressureDisplayFor(c.unitsCode);
    c.options = Bytes("OptionConfig", kOptionElementsNeeded);
    c.o0 = c.options[0];
    c.o1 = c.options[1];
    c.kind = kind;
    c.index = index;
    return c;
}

std::string KeywordText(const std::string& name, int index, TemplateKind kind) {
    // Read before the name is looked up, so with no device an unknown name is logged as
    // unavailable, whereas with a device it returns the unknown text without a log entry.
    const KeywordContext context = ReadContext(index, kind);
    // The comparison is exact and takes the first match, so a later row with the same name would
    // never be reached.
    const auto row = std::ranges::find_if(kKeywords,
                                          [&](const KeywordRow& r) { return name == r.name; });
    return row != kKeywords.end() ? Apply(*row, context) : kUnknownKeywordText;
}

}  // namespace jvp_keywords


// The array is a compile-time constant with static lifetime, so callers may keep the reference and
// the views in it.
const std::array<std::string_view, kJvpKeywordCount>& JvpKeywordNames() {
    return jvp_keywords::kNames;
}

// Throws KeywordUnavailable if a variable of the current signature is missing; inside this code
// JvpKeywordText catches it, and a direct caller has to do so itself.
SignatureRecord ReportSignature(SignatureSlot slot) {
    const kv::appkit::DiagnosticsState& state = kv::appkit::Diagnostics();
    SignatureRecord record;
    if (slot == SignatureSlot::Current) {
        // The points come from the diagnostics state but the range and speed from the device
        // variables, so the two belong together only while those variables still hold the values
        // of that read.
        record.points = state.lastSignatureRead;
        // Keeps the low 16 bits as a signed number: 0xFFF6 becomes -10.
        record.lowerSpring = static_cast<std::int16_t>(jvp_keywords::U32("Scaled Lower Spring Range"));
        record.upperSpring = static_cast<std::int16_t>(jvp_keywords::U32("Scaled Upper Spring Range"));
        record.speed = jvp_keywords::Byte("Speed Level");
        return record;
    }
    // The offline copies need no device variable, so this branch does not depend on the variable
    // map.
    const kv::appkit::OfflineSignature& copy = slot == SignatureSlot::Saved
                                                   ? state.context.offlineSignature
                                                   : state.context.offlineBaselineSignature;
    record.points = copy.bytes;
    record.lowerSpring = static_cast<std::int16_t>(copy.lowerSpringRangeScaled);
    record.upperSpring = static_cast<std::int16_t>(copy.upperSpringRangeScaled);
    return record;
}

// Turns both expected failures into a log entry and the unknown text; exceptions of other types
// pass on to the caller.
std::string JvpKeywordText(const std::string& name, int index, kv::appkit::TemplateKind kind) {
    try {
        return jvp_keywords::KeywordText(name, index, kind);
    } catch (const jvp_keywords::KeywordUnavailable& unavailable) {
        kv::devframework::FrameworkLog(kLogError, "Report keyword %s: %s", name.c_str(),
                                       unavailable.reason.c_str());
    } catch (const CKvDbException& error) {
        kv::devframework::FrameworkLog(kLogError, "Report keyword %s: %s", name.c_str(),
                                       error.what());
    }
    // Reached only after a logged failure; a name without a row has already returned the same text
    // from KeywordText.
    return kUnknownKeywordText;
}

}  // namespace kv::jvp4000
