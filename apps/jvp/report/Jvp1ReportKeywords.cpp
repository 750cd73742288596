/*
 * Turns a keyword found in a report template into its text by way of a constant table. Each row
 * names a keyword, the rule that formats it and the variable or variables it draws on.
 * Jvp1KeywordText hands the table, together with callbacks that reach the program's state, to the
 * shared BuildDeviceReport. The callbacks look into Jvp1() at the moment they are called, so the
 * device's values have to be read and converted beforehand; a keyword otherwise shows whatever the
 * variables hold.
 */
#include "report/Jvp1ReportKeywords.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_report_keywords {

using kv::appkit::BoundKeyword;
using R = kv::appkit::KeywordRule;

// Raw 16-bit controller values: 16384 counts are 100 %.
constexpr double kPercentPerCount = 0.006103515625;
// For values stored in hundredths, the variables whose names end in "Scaled": 300 becomes 3.00.
constexpr double kHundredth = 0.01;
// For the two response times, stored in tenths: 125 becomes 12.5.
constexpr double kTenth = 0.1;
// The controller period counts 1/20 s; the report shows it so rounded.
constexpr double kPeriodSeconds = 0.05;
// Goes into the row's offset and is kept below half of the last printed digit, so it does not
// change a multiple of 0.05: 3 counts give 0.15 + 0.004 = 0.154, printed as 0.15.
constexpr double kPeriodRounding = 0.004;
// A custom-curve byte is a 256th of the span.
constexpr double kCurvePercent = 100.0 / 256.0;
// The HART identity reply keeps the hardware revision in the upper five bits of a byte and the
// signalling code in the lower three. Shifting by three leaves the revision: 0x2B gives 5.
constexpr unsigned kHardwareRevisionShift = 3;
// These two select the end of the spring range and travel in the row's mask field, which means
// something different for each kind of rule: a bit for flags, a shift for HWRev, an end here.
constexpr unsigned kLower = 0;
constexpr unsigned kUpper = 1;
// Decimal places for ContDZ, again carried in the mask field: 164 counts are 1.0009765625 %, which
// rounds to 1.00.
constexpr unsigned kControllerDeadZonePlaces = 2;
constexpr const char* kOn = "sCL5_64a";
constexpr const char* kOff = "sCL5_64";
constexpr const char* kYes = "sHC83";
constexpr const char* kNo = "sHC84";
// The width in these formats is a minimum: "%6.1f" prints 12.34 as 12.3 after two spaces, while a
// longer number widens the text instead of being cut.
constexpr const char* kFloat1 = "%6.1f";
constexpr const char* kFloat2 = "%6.2f";
constexpr const char* kFloat7 = "%7.2f";
constexpr const char* kWide = "%7d";

// Fields not named here keep BoundKeyword's defaults. What the last argument means depends on the
// rule: mostly a bound variable, but for R::Fixed the text itself, as with "mA". Designated
// initialisers have to follow the order in which BoundKeyword declares its fields.
constexpr BoundKeyword Row(const char* name, R rule, const char* variable) {
    return {.name = name, .rule = rule, .variable = variable};
}
// The default factor 1 and offset 0 leave the value as stored. With a factor, "Ouput" shows 8192
// counts as 50.00. The format has to suit the rule's type: "%7d" goes with the integer rules, the
// "f" formats with the others.
constexpr BoundKeyword Formatted(const char* name, R rule, const char* variable, const char* format,
                                 double factor = 1.0, double offset = 0.0) {
    return {.name = name,
            .rule = rule,
            .variable = variable,
            .format = format,
            .factor = factor,
            .offset = offset};
}
// The bit is given as its mask value, not its number. With ConfigFlags1 at 0x42, "Bumpless" (0x40)
// and "AirAction" (0x02) take their first text, and "ControllerSwitch" (0x20) takes its second.
constexpr BoundKeyword Flag(const char* name, const char* variable, unsigned bit,
                            const char* whenSet, const char* whenClear) {
    return {.name = name,
            .rule = R::Flag,
            .variable = variable,
            .mask = bit,
            .onText = whenSet,
            .offText = whenClear};
}
// Both ends go into either row although one is printed, because the range is judged as a whole:
// with 200 and 1200 the upper end is beyond kSpringRangeLimit, and "LSpringRange" stays empty too.
constexpr BoundKeyword Spring(const char* name, unsigned end) {
    return {.name = name,
            .rule = R::SpringEnd,
            .second = "LowerSpringRange",
            .mask = end,
            .upper = "UpperSpringRange",
            .format = kFloat7};
}
// The saved and factory ranges are stored in hundredths, hence the factor. The live "Signature"
// row uses another rule without one, since LowerSpringRange and UpperSpringRange are not scaled.
constexpr BoundKeyword ScaledSignature(const char* name, const char* signature, const char* lower,
                                       const char* upper) {
    return {.name = name,
            .rule = R::ScaledRangeSignature,
            .variable = signature,
            .second = lower,
            .upper = upper,
            .factor = kHundredth};
}

// The first string is what a template writes, the variable is where the value lives, and the two
// can cross: "TSValue" reads the variable TightShutoff, while the keyword "TightShutoff" reads bit
// 0x80 of ConfigFlags2. Keyword names have to stay within letters and digits, as the report's
// grammar is set to refuse underscores; the "g_" names appear as variables only. A row that names
// a kept value needs a matching branch in KeptValue.
constexpr std::array kKeywords = {
    // Floats, "%6.1f".
    Row("Position", R::Float1, "Pos"),
    Row("Temperature", R::Float1, "Temp"),
    Row("SignalPercent", R::Float1, "SigPercent"),
    Row("PosErrorBand", R::Float1, "PositionErrorBand"),
    Row("TSValue", R::Float1, "TightShutoff"),
    Row("ULSValue", R::Float1, "HighPositionLimit"),
    Row("LLSValue", R::Float1, "LowPositionLimit"),
    Row("NearClosed", R::Float1, "NearPosition"),
    Formatted("ResponseOpen", R::Int16Format, "ResponseOpen", kFloat1, kTenth),
    Formatted("ResponseClosed", R::Int16Format, "ResponseClosed", kFloat1, kTenth),
    // "%6.2f".
    Row("Signal", R::Float2, "Sig"),
    Row("Pressure", R::Float2, "Pres"),
    Row("Setpoint", R::Float2, "SP"),
    Row("ProcessVar", R::Float2, "PV"),
    Row("LowSignal", R::Float2, "LowSignal"),
    Row("HighSignal", R::Float2, "HighSignal"),
    Row("HighPres", R::Float2, "HighPressure"),
    // The controller's output, spelled so in the templates.
    Formatted("Ouput", R::Int16Format, "CtrlOut", kFloat2, kPercentPerCount),
    BoundKeyword{.name = "DeadZone", .rule = R::DeadZone},
    // "%7.2f".
    Formatted("Friction", R::FloatFormat, "Friction", kFloat7),
    Formatted("InitialSetpoint", R::FloatFormat, "InitialSetpoint", kFloat7),
    Formatted("LowPV", R::FloatFormat, "LowPV", kFloat7),
    Formatted("HighPV", R::FloatFormat, "HighPV", kFloat7),
    Formatted("LowSP", R::FloatFormat, "LowSP", kFloat7),
    Formatted("HighSP", R::FloatFormat, "HighSP", kFloat7),
    Formatted("LSPLimit", R::FloatFormat, "LowSPLimit", kFloat7),
    Formatted("USPLimit", R::FloatFormat, "HighSPLimit", kFloat7),
    Formatted("LowAlarm", R::FloatFormat, "LowAlarm", kFloat7),
    Formatted("HighAlarm", R::FloatFormat, "HighAlarm", kFloat7),
    Spring("LSpringRange", kLower),
    Spring("USpringRange", kUpper),
    Formatted("LSprRngSaved", R::Int16Format, "SavedLowerSpringRangeScaled", kFloat7, kHundredth),
    Formatted("USprRngSaved", R::Int16Format, "SavedUpperSpringRangeScaled", kFloat7, kHundredth),
    Formatted("LSprRngFac", R::Int16Format, "FactoryLowerSpringRangeScaled", kFloat7, kHundredth),
    Formatted("USprRngFac", R::Int16Format, "FactoryUpperSpringRangeScaled", kFloat7, kHundredth),
    Formatted("ControllerRate", R::Int16Format, "PCount", kFloat7, kPeriodSeconds, kPeriodRounding),
    BoundKeyword{.name = "ContDZ",
                 .rule = R::Int16Rounded,
                 .variable = "CtrlDeadZone",
                 .mask = kControllerDeadZonePlaces,
                 .format = kFloat7,
                 .factor = kPercentPerCount},
    // Whole numbers, "%d".
    Row("MfgID", R::Byte, "MfgID"),
    Row("DeviceType", R::Byte, "DeviceType"),
    BoundKeyword{.name = "HWRev",
                 .rule = R::ByteShifted,
                 .variable = "HWRev",
                 .mask = kHardwareRevisionShift},
    Row("SWRev", R::Byte, "SWRev"),
    Row("PollingAddress", R::Byte, "PollingAddress"),
    Row("Bias", R::Word, "IPOutput"),
    Row("SigSavedSpeed", R::Byte, "SavedSpeed"),
    Row("SigBaselineSpeed", R::Byte, "FactorySpeed"),
    Row("P", R::Signed16, "P"),
    Row("I", R::Signed16, "I"),
    Row("D", R::Signed16, "D"),
    Row("Padjust", R::Signed16, "PAdj"),
    Row("Beta", R::Signed16, "Beta"),
    Row("PosComp", R::Signed16, "PosComp"),
    Row("Damping", R::Signed16, "Damping"),
    // "%7d".
    Formatted("ContP", R::IntegerFormat, "KP", kWide),
    Formatted("ContI", R::IntegerFormat, "TI", kWide),
    Formatted("ContTD", R::IntegerFormat, "TD", kWide),
    Formatted("ContKD", R::IntegerFormat, "KD", kWide),
    Formatted("ContBeta", R::IntegerFormat, "CBeta", kWide),
    Formatted("ManResetBias", R::IntegerFormat, "ManualResetBias", kWide),
    Formatted("OutRateLim", R::KeptInteger, "g_OutputRateLimit", kWide),
    // "%ld" and "%u".
    Row("DeviceID", R::Long, "DeviceID"),
    Row("Travel", R::Long, "Travel1"),
    Row("Cycles", R::Long, "Cycles1"),
    Row("TimeOpen", R::Long, "TimeOpen1"),
    Row("TimeClosed", R::Long, "TimeClosed1"),
    Row("TimeNearClosed", R::Long, "TimeNear1"),
    Row("AssemblyNumber", R::Unsigned, "AssyNumber"),
    // Texts.
    Row("Tag", R::Text, "Tag"),
    Row("Descriptor", R::Text, "Descriptor"),
    Row("Message", R::Text, "Message"),
    Row("Date", R::Date, "Date"),
    Row("PresUnits", R::UnitName, "PresUnits"),
    Row("PosUnits", R::UnitName, "PosUnits"),
    Row("PVUnits", R::UnitName, "PVUnits"),
    Row("SPUnits", R::UnitName, "SPUnits"),
    Row("SignalUnits", R::Fixed, "mA"),
    // Flags: the first text when the bit is set.
    Flag("ControllerModeSP", "CtrlMode", 0x02, "sHC97", "sHC98"),
    Flag("ControllerModePV", "CtrlMode", 0x01, "sHC101", "sHC98"),
    Flag("AirAction", "ConfigFlags1", 0x02, "sCL5_61", "sCL5_60"),
    Flag("ActuatorType", "ConfigFlags1", 0x04, "sCL5_63", "sCL5_62"),
    Flag("DirectReverse", "ConfigFlags1", 0x08, "sSDEV6", "sSDEV5"),
    Flag("FailDirection", "ConfigFlags1", 0x10, "sSDEV8", "sSDEV7"),
    Flag("ControllerSwitch", "ConfigFlags1", 0x20, kYes, kNo),
    // Bumpless transfer is bit 6, as everywhere else in the program.
    Flag("Bumpless", "ConfigFlags1", 0x40, kOn, kOff),
    Flag("TightShutoff", "ConfigFlags2", 0x80, kOn, kOff),
    Flag("ULimitStop", "ConfigFlags2", 0x08, kOn, kOff),
    Flag("LLimitStop", "ConfigFlags2", 0x04, kOn, kOff),
    Flag("RatioControl", "ConfigFlags4", 0x80, kYes, kNo),
    Flag("ContrDirRev", "ConfigFlags4", 0x40, "sSDEV6", "sSDEV5"),
    Flag("DevSource", "CtrlFlags", 0x02, "sSDEV26", "sSDEV25"),
    Flag("AlarmType", "CtrlFlags", 0x04, "sSDEV28", "sSDEV27"),
    Flag("SPTracking", "CtrlFlags", 0x01, kYes, kNo),
    Flag("FreezeOnBad", "CtrlFlags", 0x08, kYes, kNo),
    Row("Language", R::Language, "Language"),
    // Choices.
    Row("ReverseType", R::ReverseType, "ConfigFlags1"),
    Row("Mode", R::ModeNumber, "Mode"),
    Row("StartupMode", R::StartupMode, "ConfigFlags4"),
    Row("Charact", R::CodedCharacterization, "ConfigFlags2"),
    Row("ButtonLock", R::ButtonLevel, "ConfigFlags3"),
    Row("PosErrorTime", R::KeptTime, "g_PositionTime1Sec"),
    BoundKeyword{.name = "PosErrorFailTime",
                 .rule = R::KeptFailTime,
                 .variable = "g_PositionTime2Sec",
                 .second = "g_PositionTime1Sec"},
    // Tables.
    BoundKeyword{.name = "Signature",
                 .rule = R::RangeSignature,
                 .variable = "SignatureIn",
                 .second = "LowerSpringRange",
                 .upper = "UpperSpringRange"},
    ScaledSignature("SigSaved", "SignatureSaved", "SavedLowerSpringRangeScaled",
                    "SavedUpperSpringRangeScaled"),
    ScaledSignature("SigBaseline", "SignatureFactory", "FactoryLowerSpringRangeScaled",
                    "FactoryUpperSpringRangeScaled"),
    BoundKeyword{
        .name = "CurveForge", .rule = R::PointList, .variable = "Custom", .factor = kCurvePercent},
};

// The values PostProcessCommandData keeps, by their process-wide names.
double KeptValue(std::string_view name) {
    // A reference, not a copy, so the values are those of the latest conversion. They are returned
    // as double whatever their own type, which lets one callback serve the integer and the time
    // rules.
    const Jvp1Derived& d = Jvp1().derived;
    if (name == "g_OutputRateLimit") {
        return d.g_OutputRateLimit;
    }
    if (name == "g_PositionTime1Sec") {
        return d.g_PositionTime1Sec;
    }
    if (name == "g_PositionTime2Sec") {
        return d.g_PositionTime2Sec;
    }
    // Reached when a row names a kept value that has no branch above, which is a mistake in the
    // table and not a matter of device data; hence logic_error rather than an empty text.
    throw std::logic_error("Orlent JVP keeps no value " + std::string(name));
}

}  // namespace jvp1_report_keywords

// The span views a constant with static storage, so it stays valid for the whole run and nobody
// has to free it.
std::span<const kv::appkit::BoundKeyword> Jvp1ReportKeywords() {
    return jvp1_report_keywords::kKeywords;
}

// The callbacks capture nothing, so the source can be copied freely and can outlive this call.
kv::appkit::BoundReportSource Jvp1ReportSource() {
    kv::appkit::BoundReportSource source;
    // Address and width are looked up by the same name, so the span covers that one variable. It
    // is a writable view and not a copy: writing through it would change the bound storage.
    source.bytes = [](std::string_view name) {
        return std::span<std::uint8_t>(BoundBytes(name), Jvp1().parameters.Width(name));
    };
    // The "DeadZone" row names no variable; its value comes from here.
    source.deadZonePercent = [] { return static_cast<double>(Jvp1().derived.g_DeadZonePercent); };
    source.keptValue = jvp1_report_keywords::KeptValue;
    source.keywords = Jvp1ReportKeywords();
    source.readsOptionBytes = false;
    source.springRangeLimit = kSpringRangeLimit;
    // HTML treats a plain line end as a space, so the tag makes the visible break and the CR LF
    // merely splits the source.
    source.htmlLineBreak = "\r\n<br>";
    return source;
}

// A new source is built for each keyword. That costs little, because the table is passed as a span
// and the device's values stay where they are until a callback asks for them.
std::string Jvp1KeywordText(const std::string& name, int index, kv::appkit::TemplateKind kind) {
    return kv::appkit::BuildDeviceReport(Jvp1ReportSource(), name, index, kind);
}

}  // namespace kv::jvp
