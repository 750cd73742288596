/*
 * Turns one keyword of a report template into its display text, using a program's row table and
 * its device variables. BuildDeviceReport is the entry: KeywordText finds the row, tests its
 * firmware minimum and loads the units and option byte into a Context, then TextRule dispatches on
 * the row's rule and falls through to NumberRule and OlderPositionerRule. The rule functions read
 * variables through Bytes or Get, which throw KeywordUnavailable when a variable is unnamed or too
 * short; the entry logs that and answers with the unknown-keyword text. The Context lives for one
 * keyword, but SupplyPressureText writes to the device's own option byte, so the order of keywords
 * can matter. ChangedKeywords derives one program's table from another's.
 */
#include "report/BoundDeviceReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>

#include "helpers/HartDate.h"
#include "helpers/RoundToDecimals.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CRtfReport.h"
#include "report/PositionerReportText.h"
#include "report/TemplateCopy.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

// Named, not anonymous: the library is built in unity batches.
namespace bound_report {

using kv::hartcmds::StringPrintf;
using R = KeywordRule;

// Fitted asks for at least one of the mask's bits, so either of these two is enough to count as
// having pressure sensors.
constexpr unsigned kPressureSensors = 0x03;  // option bits 0-1
constexpr unsigned kSecondSensor = 0x02;     // option bit 1
constexpr unsigned kSupplySensor = 0x04;     // option bit 2
constexpr unsigned kSwitchesFitted = 0x08;   // option bit 3
// Goes into the mask column of the PressureLimited rows, where it is the highest accepted count
// and not a bit mask.
constexpr unsigned kFrictionLimit = 15000;   // scaled counts
constexpr unsigned kSpringLimit = 30000;
// Carried in the mask column of the Speed rows as a right shift: a stored speed of 13 prints as 13
// >> 2 = 3.
constexpr unsigned kSpeedShift = 2;
constexpr unsigned kAnyBit = 0xFF;
constexpr unsigned kSwitchFunction = 0x7F;  // the switch type without its normal-state bit
// Select the end of the spring range through the mask column; the code compares with kUpper, so
// another value there means the lower end.
constexpr unsigned kLower = 0;
constexpr unsigned kUpper = 1;
constexpr int kCurrent = static_cast<int>(SignatureSlot::Current);
constexpr int kSaved = static_cast<int>(SignatureSlot::Saved);
constexpr int kBaseline = static_cast<int>(SignatureSlot::Baseline);
// Symbols to look up with Rc, not the texts themselves.
constexpr const char* kOn = "sCL5_64a";
constexpr const char* kOff = "sCL5_64";

// The columns after the rule are variable, second variable, mask, element, on text and off text,
// and their meaning depends on the rule. The mask is a bit mask for Flag and Pressure, a limit for
// PressureLimited, a shift for Speed and an end selector for ScaledSpring. The element is a byte
// offset for Flag and OptionByte and a signature slot for ScaledSpring, Speed and Signature. Check
// the rule's code before changing a number here.
constexpr std::array kPositionerKeywords = {
    BoundKeyword{"Tag", R::Text, "Tag"},
    BoundKeyword{"Descriptor", R::Text, "Descriptor"},
    BoundKeyword{"Message", R::Text, "Message"},
    BoundKeyword{"Date", R::Date, "Date"},
    BoundKeyword{"AssemblyNumber", R::Long, "AssyNumber"},
    BoundKeyword{"MfgID", R::Byte, "MfgID"},
    BoundKeyword{"DeviceType", R::Byte, "DeviceType"},
    BoundKeyword{"SWRev", R::Byte, "SWRev"},
    BoundKeyword{"PollingAddress", R::Byte, "PollingAddress"},
    BoundKeyword{"HWRev", R::Byte, "HWRev"},
    BoundKeyword{"CmdRev", R::Byte, "TXRev"},
    BoundKeyword{"DeviceID", R::Unsigned, "DeviceID"},
    BoundKeyword{"Position", R::Float1, "Pos"},
    BoundKeyword{"Signal", R::Float2, "Sig"},
    BoundKeyword{"SignalPercent", R::Float1, "SigPercent"},
    BoundKeyword{"PosUnits", R::Fixed, "%"},
    BoundKeyword{"SignalUnits", R::Fixed, "mA"},
    BoundKeyword{"Temperature", R::Hundredths, "Temp"},
    BoundKeyword{"HighTemperature", R::Hundredths, "HighTemp"},
    BoundKeyword{"LowTemperature", R::Hundredths, "LowTemp"},
    BoundKeyword{"IPOutput", R::Word, "IPOutput"},
    BoundKeyword{"RawSignal", R::Signed16, "RawSignal"},
    BoundKeyword{"RawPosition", R::Signed16, "RawPosition"},
    BoundKeyword{"PositionStopLow", R::Signed16, "LowPosStop"},
    BoundKeyword{"PositionStopHigh", R::Signed16, "HighPosStop"},
    BoundKeyword{"Mode", R::Mode},
    BoundKeyword{"Pressure", R::Pressure, "Pres", nullptr, kPressureSensors},
    BoundKeyword{"Pressure2", R::Pressure, "Pres2", nullptr, kPressureSensors},
    BoundKeyword{"Pressure3", R::Pressure, "Pres3", nullptr, kPressureSensors},
    BoundKeyword{"Pressure4", R::Pressure, "Pres4", nullptr, kPressureSensors},
    BoundKeyword{"Pres2", R::Pressure, "QV", nullptr, kSecondSensor},
    BoundKeyword{"SupplyPressure", R::SupplyPressure, "TV", nullptr, kSupplySensor},
    BoundKeyword{"HighPressureActual", R::Pressure, "TV", nullptr, kSupplySensor},
    BoundKeyword{"PresUnits", R::PressureUnits},
    BoundKeyword{"Friction", R::PressureLimited, "Friction", nullptr, kFrictionLimit},
    BoundKeyword{"FLowerSpringRange", R::PressureLimited, "LowerSpringRange", nullptr,
                 kSpringLimit},
    BoundKeyword{"FUpperSpringRange", R::PressureLimited, "UpperSpringRange", nullptr,
                 kSpringLimit},
    BoundKeyword{"LowerSpringRange", R::ScaledSpring, nullptr, nullptr, kLower, kCurrent},
    BoundKeyword{"UpperSpringRange", R::ScaledSpring, nullptr, nullptr, kUpper, kCurrent},
    BoundKeyword{"LowerSpringRangeSaved", R::ScaledSpring, nullptr, nullptr, kLower, kSaved},
    BoundKeyword{"UpperSpringRangeSaved", R::ScaledSpring, nullptr, nullptr, kUpper, kSaved},
    BoundKeyword{"LowerSpringRangeBaseline", R::ScaledSpring, nullptr, nullptr, kLower, kBaseline},
    BoundKeyword{"UpperSpringRangeBaseline", R::ScaledSpring, nullptr, nullptr, kUpper, kBaseline},
    BoundKeyword{"Speed", R::Speed, nullptr, nullptr, kSpeedShift, kCurrent},
    BoundKeyword{"SpeedSaved", R::Speed, nullptr, nullptr, kSpeedShift, kSaved},
    BoundKeyword{"SpeedBaseline", R::Speed, nullptr, nullptr, kSpeedShift, kBaseline},
    BoundKeyword{"Signature", R::Signature, nullptr, nullptr, 0, kCurrent},
    BoundKeyword{"SavedSignature", R::Signature, nullptr, nullptr, 0, kSaved},
    BoundKeyword{"BaselineSignature", R::Signature, nullptr, nullptr, 0, kBaseline},
    BoundKeyword{"AirAction", R::Flag, "ConfigFlags1", nullptr, 0x02, 0, "sCL5_60", "sCL5_61"},
    BoundKeyword{"ActuatorType", R::Flag, "OptionConfig", nullptr, 0x02, 1, "sCL5_62", "sCL5_63"},
    BoundKeyword{"Bumpless", R::Flag, "ConfigFlags1", nullptr, 0x40, 0, kOn, kOff},
    BoundKeyword{"BumplessSpeed", R::Byte, "BumplessSpeed"},
    BoundKeyword{"TightShutoff", R::Flag, "ConfigFlags2", nullptr, 0x80, 0, kOn, kOff},
    BoundKeyword{"TSValue", R::Float1, "TightShutoff"},
    BoundKeyword{"ULimitStop", R::Flag, "ConfigFlags2", nullptr, 0x08, 0, kOn, kOff},
    BoundKeyword{"ULSValue", R::Float1, "HighPositionLimit"},
    BoundKeyword{"LLimitStop", R::Flag, "ConfigFlags2", nullptr, 0x04, 0, kOn, kOff},
    BoundKeyword{"LLSValue", R::Float1, "LowPositionLimit"},
    // The one flag that reads "Off" when its bit is set.
    BoundKeyword{"PreserveLimitInDiag", R::Flag, "ConfigFlags2", nullptr, 0x02, 0, kOff, kOn},
    BoundKeyword{"NearClosed", R::Float1, "NearPosition"},
    BoundKeyword{"PosErrorBand", R::Float1, "PositionErrorBand"},
    BoundKeyword{"PosErrorTime", R::ErrorTime, "PositionTime1", "PosErr1Enable"},
    BoundKeyword{"PosErrorFailTime", R::ErrorFailTime, "PositionTime2", "PosErr2Enable"},
    BoundKeyword{"Language", R::Language, "Language"},
    BoundKeyword{"ButtonLock", R::ButtonLock, "ConfigFlags3"},
    BoundKeyword{"Charact", R::Characterization},
    BoundKeyword{"CurveForge", R::CurveForge, "Custom"},
    BoundKeyword{"LowSignal", R::Float2, "LowSignal"},
    BoundKeyword{"HighSignal", R::Float2, "HighSignal"},
    BoundKeyword{"OpenStopAdj", R::FloatShort, "OpenStopPercentage"},
    BoundKeyword{"LRV", R::FloatShort, "LRV"},
    BoundKeyword{"URV", R::FloatShort, "URV"},
    BoundKeyword{"P", R::Signed16, "P"},
    BoundKeyword{"I", R::Signed16, "I"},
    BoundKeyword{"D", R::Signed16, "D"},
    BoundKeyword{"Padjust", R::Signed16, "PAdj"},
    BoundKeyword{"Beta", R::Signed16, "Beta"},
    BoundKeyword{"PosComp", R::Signed16, "PosComp"},
    BoundKeyword{"Damping", R::Signed16, "Damping"},
    BoundKeyword{"Boost", R::Signed16, "NonLin1"},
    BoundKeyword{"DeadZone", R::DeadZone},
    BoundKeyword{"StrokeOpen", R::StrokeOpen, "Damping"},
    BoundKeyword{"StrokeClose", R::StrokeClose, "Damping"},
    BoundKeyword{"Travel", R::Long, "Travel"},
    BoundKeyword{"Cycles", R::Long, "Cycles"},
    BoundKeyword{"TimeOpen", R::Hours, "TimeOpen"},
    BoundKeyword{"TimeClosed", R::Hours, "TimeClosed"},
    BoundKeyword{"TimeNearClosed", R::Hours, "TimeNear"},
    BoundKeyword{"ResponseOpen", R::Tenths, "ResponseOpen"},
    BoundKeyword{"ResponseClosed", R::Tenths, "ResponseClosed"},
    BoundKeyword{"Switch1Type", R::SwitchType, "Switch1Type"},
    BoundKeyword{"Switch2Type", R::SwitchType, "Switch2Type"},
    BoundKeyword{"Switch1Action", R::SwitchAction, "Switch1Dir", nullptr, kAnyBit},
    BoundKeyword{"Switch2Action", R::SwitchAction, "Switch2Dir", nullptr, kAnyBit},
    BoundKeyword{"Switch1Value", R::SwitchValue, "Switch1Type", "Switch1Value", kSwitchFunction},
    BoundKeyword{"Switch2Value", R::SwitchValue, "Switch2Type", "Switch2Value", kSwitchFunction},
    BoundKeyword{"Switch1", R::SwitchState, "Switch1"},
    BoundKeyword{"Switch2", R::SwitchState, "Switch2"},
    BoundKeyword{"OptionConfig", R::OptionText},
    BoundKeyword{"OptionConfigEx0", R::OptionByte, "OptionConfig", nullptr, 0, 1},
    BoundKeyword{"OptionConfigEx1", R::OptionByte, "OptionConfig", nullptr, 0, 2},
    BoundKeyword{"OptionConfigEx2", R::OptionByte, "OptionConfig", nullptr, 0, 3},
    BoundKeyword{"OptionConfigEx3", R::OptionByte, "OptionConfig", nullptr, 0, 4},
};

// A keyword that cannot be made from the program's data.
struct KeywordUnavailable {
    // Goes to the log only; the report itself shows the unknown-keyword text.
    std::string reason;
};

// The same bits as the SwitchValue rows carry in their mask column, so the printed type and the
// decision to print a value agree.
constexpr std::uint8_t kSwitchTypeMask = kSwitchFunction;
// The two switch types that have a position value to print; SwitchValueText leaves the value empty
// for the others.
constexpr std::uint8_t kSwitchLowLimit = 5;
constexpr std::uint8_t kSwitchHighLimit = 6;
constexpr std::uint8_t kButtonLockBits = 0x03;
constexpr long kSecondsPerHour = 3600;
constexpr double kHundredth = 0.01;
constexpr double kTenth = 0.1;
constexpr double kPointFraction = 0.003921569;  // 1/255, as the device's tables write it
constexpr double kCurvePercent = 0.39215687;    // 100/255 % a count
constexpr std::size_t kOptionCapacity = 1024;
// Longest stroke time that the "Damping" word can express, in either sign and for both the opening
// and the closing stroke.
constexpr int kStrokeLongest = 250;
constexpr int kCloseOffset = 1000;  // "Damping" -1001..-1250: a closing stroke time of 1..250
constexpr const char* kNotFitted = "N/A";
constexpr const char* kFirstErrorEnable = "PosErr1Enable";  // both error times need it
constexpr const char* kOutOfRange = "###";
// Ordered by selection number less one: selection 1 is the first entry. Numbers outside 1..5 take
// the fallback text in CharacterizationText.
constexpr std::array<const char*, 5> kCharacterizations = {"sCL5_65", "sCL5_66", "sCL5_67",
                                                           "sCL5_68", "sCL5_69_1"};

// What every keyword reads first.
struct Context {
    // Held by reference, so a Context must not outlive the source it was made from.
    const BoundReportSource& source;
    // The index given with the keyword, or kNoKeywordIndex for none. It is not range-checked here;
    // the signature and curve rules test it before use.
    int index;
    TemplateKind kind;
    // Both bytes stay 0 for a source that does not read option bytes, and then Fitted is false for
    // whatever mask is asked.
    std::uint8_t units = 0;
    std::uint8_t options = 0;  // the first option byte
};

// Gives a writable view of the program's variable, not a copy; SupplyPressureText depends on that.
// The size is a minimum: a longer variable passes, and a need of 0 accepts an empty one. Callers
// index the result without a further check, so they must ask for as many bytes as they touch.
std::span<std::uint8_t> Bytes(const Context& c, const char* name, std::size_t needed) {
    if (name == nullptr) {
        throw KeywordUnavailable{"the row names no variable"};
    }
    const std::span<std::uint8_t> bytes = c.source.bytes(name);
    if (bytes.size() < needed) {
        throw KeywordUnavailable{StringPrintf("\"%s\" holds %zu bytes", name, bytes.size())};
    }
    return bytes;
}

// Copies the leading bytes of the variable in host byte order. Going through memcpy keeps the read
// valid for unaligned data; T must be trivially copyable. A variable longer than T is accepted and
// its tail ignored, so the T chosen by a rule has to fit the variable's real type.
template <class T>
T Get(const Context& c, const char* name) {
    T value{};
    std::memcpy(&value, Bytes(c, name, sizeof(T)).data(), sizeof(T));
    return value;
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Entry `line` (from 0) of one of the program's text tables (one entry a line).
std::string TableText(const char* symbol, int line) {
    // Walks the lines and counts them. For "Off\nOn" (6 characters) entry 1 starts at 4 and ends
    // at 6, and the next start, 7, lies beyond the text, so entry 2 throws. A negative line
    // matches no count and throws as well.
    const std::string_view all = kv::rc::ProgramText(symbol);
    std::size_t start = 0;
    // The comparison includes the size itself, so an empty entry after a final line break still
    // counts.
    for (int i = 0; start <= all.size(); ++i) {
        // The last entry has no line break after it; find then gives npos, which is cut to the end
        // of the text.
        const std::size_t end = std::min(all.find('\n', start), all.size());
        if (i == line) {
            return std::string(all.substr(start, end - start));
        }
        start = end + 1;
    }
    throw KeywordUnavailable{StringPrintf("%s has no entry %d", symbol, line)};
}

// The format must take exactly one double; table formats reach this unchecked.
std::string Formatted(const char* format, double value) {
    return StringPrintf(format, value);
}
std::string Number(long value) {
    return StringPrintf("%ld", value);
}

// True when at least one of the asked bits is set: options 0x02 satisfy the mask 0x03. A mask of 0
// is never satisfied.
bool Fitted(const Context& c, unsigned bits) {
    return (c.options & bits) != 0;
}

// Ends at the first zero byte or at the end of the variable, so a text that fills its field
// completely needs no terminator.
std::string TextOf(const Context& c, const char* name) {
    const std::span<std::uint8_t> bytes = Bytes(c, name, 0);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

// Uses the fixed name "Date" whatever the row says, and hands over the three bytes in stored
// order.
std::string DateText(const Context& c) {
    const std::span<std::uint8_t> date = Bytes(c, "Date", 3);
    return kv::devframework::FormatHartDate(date[0], date[1], date[2]);
}

// Needs two variables, "Mode" and "SubMode"; if either is missing from the source, the keyword
// fails as a whole.
std::string ModeText(const Context& c) {
    return PositionerModeText(Get<std::uint8_t>(c, "Mode"), Get<std::uint8_t>(c, "SubMode"));
}

// The value is already in the display unit; the units code picks just the format. Counts go
// through Scaled instead, which also multiplies.
std::string FloatPressure(const Context& c, float value) {
    return Formatted(FloatPressureFormat(c.units), value);
}

// The row's mask names the sensor bits. The variable is read only when a sensor is fitted, so a
// device without one gives "N/A" even if the variable is absent.
std::string PressureText(const Context& c, const BoundKeyword& row) {
    return Fitted(c, row.mask) ? FloatPressure(c, Get<float>(c, row.variable)) : kNotFitted;
}

// The older firmware reports a supply sensor it does not have: the bit is cleared in the
// device's option byte, so the pages that read it later agree until the next 200.
std::string SupplyPressureText(Context& c, const BoundKeyword& row) {
    // Must come before PressureText, which decides by c.options. The bit is therefore cleared
    // twice: in the device's byte for later keywords and in the copy this keyword already loaded.
    // With options 0x07 both become 0x03 and the keyword prints "N/A".
    if (c.source.firmwareNumber && c.source.firmwareNumber() < c.source.supplyBitFirmware) {
        Bytes(c, "OptionConfig", 1)[0] &= static_cast<std::uint8_t>(~kSupplySensor);
        c.options &= static_cast<std::uint8_t>(~kSupplySensor);
    }
    return PressureText(c, row);
}

// Prints nothing without pressure sensors, and "###" for a value whose counts lie outside the
// row's limits.
std::string PressureLimitedText(const Context& c, const BoundKeyword& row) {
    if (!Fitted(c, kPressureSensors)) {
        return {};
    }
    const float value = Get<float>(c, row.variable);
    // Undoes the display scaling so that the limits hold in counts whatever the unit. With a
    // factor of 0.01, a friction of 100 is 10000 counts and passes the limit of 15000, while 200
    // is 20000 counts and does not.
    const double counts = value / ScaledPressureDisplayFor(c.units).factor;
    // A value outside the limits is a device without a valid measurement yet.
    if (!(counts >= row.lowLimit && counts <= row.mask)) {
        // The test is negated as a whole so that NaN, for which both comparisons are false, also
        // ends here.
        return kOutOfRange;
    }
    return FloatPressure(c, value);
}

// Slots other than Saved and Baseline, including unknown numbers, yield the current record. The
// result refers into what signatures() hands out and is meant for use within the keyword.
const SignatureSummary& Record(const Context& c, int slot) {
    const ReportSignatures& records = c.source.signatures();
    switch (static_cast<SignatureSlot>(slot)) {
        case SignatureSlot::Saved:
            return records.saved;
        case SignatureSlot::Baseline:
            return records.baseline;
        case SignatureSlot::Current:
            break;
    }
    return records.current;
}

// Format and factor come from the same display entry, so the decimals match the scale of the unit.
std::string Scaled(const Context& c, double counts) {
    const ScaledPressureDisplay display = ScaledPressureDisplayFor(c.units);
    return Formatted(display.format, counts * display.factor);
}

// Interpolates between the record's spring range ends: 0 is the lower end and 255 the upper. With
// a range of 1000 to 3000 counts, a byte of 51 gives 1000 + 2000 * 51 / 255 = 1400 counts, which
// Scaled then converts. The point must be below kSignaturePoints; SignatureText checks that for an
// indexed keyword.
std::string PointText(const Context& c, const SignatureSummary& record, std::size_t point) {
    const double lower = record.lowerSpringRange;
    const double span = record.upperSpringRange - lower;
    return Scaled(c, lower + span * record.signature[point] * kPointFraction);
}

std::string SignatureText(const Context& c, const BoundKeyword& row) {
    if (!Fitted(c, kPressureSensors)) {
        return {};
    }
    const SignatureSummary& record = Record(c, row.element);
    // Without an index the keyword stands for the whole table, whose layout depends on the
    // template kind; with one it is a single point.
    if (c.index == kNoKeywordIndex) {
        return SignatureTableText(c.kind,
                                  [&](std::size_t point) { return PointText(c, record, point); });
    }
    // Tested while still signed, because a negative index cast to size_t would become a huge one.
    if (c.index < 0 || c.index >= static_cast<int>(kSignaturePoints)) {
        throw KeywordUnavailable{StringPrintf("signature point %d", c.index)};
    }
    return PointText(c, record, static_cast<std::size_t>(c.index));
}

// Takes the range from the signature record in counts, unlike SpringEndText, which reads the
// program's float variables.
std::string SpringText(const Context& c, const BoundKeyword& row) {
    if (!Fitted(c, kPressureSensors)) {
        return {};
    }
    const SignatureSummary& record = Record(c, row.element);
    return Scaled(c, row.mask == kUpper ? record.upperSpringRange : record.lowerSpringRange);
}

// The custom curve: a byte with an index, else the table. JVP II XR's rows each end after their
// own end mark, nine points at most; the older positioner's list (PointList) has ten pairs and
// ends with its first input of 255, the output row listing as many points, since a point is a
// pair and an output of 100 % before the end is one of the curve's points.
std::string CurveText(const Context& c, const BoundKeyword& row) {
    // The two lists differ in scale: a PointList row brings its own factor, while CurveForge uses
    // 100/255, so a byte of 255 prints as 100.0.
    const bool pointList = row.rule == R::PointList;
    const double percentPerCount = pointList ? row.factor : kCurvePercent;
    // Asking for the full length here is what makes first<kCurveBytes>() and the indexed access
    // below valid.
    const std::span<std::uint8_t> bytes = Bytes(c, row.variable, kCurveBytes);
    if (c.index == kNoKeywordIndex) {
        CurveTableLayout layout;
        // CurveForge keeps the default layout. A point list sets half the bytes as points, ends
        // input and output together, and passes the program's own line break for HTML only.
        if (pointList) {
            layout.points = kCurveBytes / 2;
            layout.pairsEndWithInput = true;
            layout.lineBreak = c.kind == TemplateKind::Html ? c.source.htmlLineBreak : nullptr;
        }
        return CurveTableText(c.kind, bytes.first<kCurveBytes>(), percentPerCount, layout);
    }
    // The index counts raw bytes, not points, and end marks are not considered: an indexed keyword
    // over an end mark of 255 prints it as a value.
    if (c.index < 0 || c.index >= static_cast<int>(kCurveBytes)) {
        throw KeywordUnavailable{StringPrintf("curve byte %d", c.index)};
    }
    return Formatted("%6.1f", bytes[static_cast<std::size_t>(c.index)] * percentPerCount);
}

std::string CharacterizationText(const Context& c) {
    // A source without this callback counts as selection 0, which takes the fallback text below.
    // Selection 2 picks the second entry, "sCL5_66".
    const int selection = c.source.characterization ? c.source.characterization() : 0;
    if (selection >= 1 && selection <= static_cast<int>(kCharacterizations.size())) {
        return Rc(kCharacterizations[static_cast<std::size_t>(selection - 1)]);
    }
    return Rc("sCL5_69");
}

// "Damping" is one word with several meanings: 1..250 is a time for both strokes, -1..-250 for
// opening alone. So 30 and -30 both print 30 here, while 0 or -1030 print 0.
std::string StrokeOpenText(int damping) {
    if (damping >= -kStrokeLongest && damping <= -1) {
        return Number(-damping);
    }
    return damping >= 1 && damping <= kStrokeLongest ? Number(damping) : "0";
}

// The counterpart of StrokeOpenText: -1030 gives -1000 + 1030 = 30, and -30, an opening time,
// gives 0. Positive values from 1 to 250 print the same in both.
std::string StrokeCloseText(int damping) {
    if (damping >= -kCloseOffset - kStrokeLongest && damping <= -kCloseOffset - 1) {
        return Number(-kCloseOffset - damping);
    }
    return damping >= 1 && damping <= kStrokeLongest ? Number(damping) : "0";
}

// The failure time needs both enables, the plain error time just the first. The row's second
// variable is read only for the failure time and only once the first enable is set.
std::string ErrorTimeText(const Context& c, const BoundKeyword& row, bool bothEnables) {
    const bool on = Get<std::uint8_t>(c, kFirstErrorEnable) != 0 &&
                    (!bothEnables || Get<std::uint8_t>(c, row.second) != 0);
    return on ? Formatted("%6.1f s", Get<float>(c, row.variable)) : Rc(kOff);
}

// A negative time means switched off, and a missing callback counts as both off. With times 5 and
// 12 the keywords print 5.0 and 12.0 seconds; with -1 and 12 both print the off text, since the
// failure time depends on the first one.
std::string ErrorSecondsText(const Context& c, bool bothTimes) {
    const auto [first, second] =
        c.source.errorSeconds ? c.source.errorSeconds() : std::pair{-1.0, -1.0};
    if (first < 0.0 || (bothTimes && second < 0.0)) {
        return Rc(kOff);
    }
    return Formatted("%6.1f s", bothTimes ? second : first);
}

std::string SwitchValueText(const Context& c, const BoundKeyword& row) {
    // The mask drops the normal-state bit before the comparison: 0x85 becomes 5 and its value is
    // printed. The type is read ahead of the fitted test, so its variable must exist even on a
    // device without switches.
    const auto type = static_cast<std::uint8_t>(Get<std::uint8_t>(c, row.variable) & row.mask);
    if (!Fitted(c, kSwitchesFitted) || (type != kSwitchLowLimit && type != kSwitchHighLimit)) {
        return {};
    }
    return Formatted("%6.1f", Get<float>(c, row.second));
}

// A missing callback is treated as an empty text; the capacity is passed on as the limit for the
// indented result.
std::string OptionText(const Context& c) {
    const std::string text = c.source.optionText ? c.source.optionText() : std::string();
    return IndentedOptionText(text, kOptionCapacity, c.kind);
}

// The rules that print one number; none for the others.
std::optional<std::string> NumberRule(const Context& c, const BoundKeyword& row) {
    // An empty result means that the rule is not one of these, and TextRule then tries
    // OlderPositionerRule.
    switch (row.rule) {
        case R::Long:
            return Number(Get<std::int32_t>(c, row.variable));
        case R::Unsigned:
            // Printed as unsigned directly, because Number takes a long, which has 32 bits on some
            // platforms and would show large values as negative.
            return StringPrintf("%u", Get<std::uint32_t>(c, row.variable));
        case R::Byte:
            return Number(Get<std::uint8_t>(c, row.variable));
        case R::Word:
            return Number(Get<std::uint16_t>(c, row.variable));
        case R::Signed16:
            return Number(Get<std::int16_t>(c, row.variable));
        case R::Float1:
            return Formatted("%6.1f", Get<float>(c, row.variable));
        case R::Float2:
            return Formatted("%6.2f", Get<float>(c, row.variable));
        case R::FloatShort:
            return Formatted("%0.1f", Get<float>(c, row.variable));
        case R::Hundredths:
            // The stored word is signed hundredths: 2350 prints as 23.5.
            return Formatted("%6.1f", Get<std::int16_t>(c, row.variable) * kHundredth);
        case R::Tenths:
            return Formatted("%6.1f", Get<std::uint16_t>(c, row.variable) * kTenth);
        case R::SignedTenths:
            return Formatted("%6.1f", Get<std::int16_t>(c, row.variable) * kTenth);
        case R::HardwareRevision:
            return Number(c.source.hardwareRevision ? c.source.hardwareRevision() : 0);
        case R::Hours:
            // The division is whole, so a started hour is dropped: 7199 seconds print as 1.
            return Number(static_cast<long>(Get<std::uint32_t>(c, row.variable) / kSecondsPerHour));
        case R::DeadZone:
            return Formatted("%6.2f", c.source.deadZonePercent ? c.source.deadZonePercent() : 0.0);
        case R::StrokeOpen:
            return StrokeOpenText(Get<std::int16_t>(c, row.variable));
        case R::StrokeClose:
            return StrokeCloseText(Get<std::int16_t>(c, row.variable));
        case R::OptionByte:
            // Asks for element + 1 bytes so that the access at element is inside the variable;
            // element 4 needs five bytes.
            return Number(Bytes(
                c, row.variable,
                static_cast<std::size_t>(row.element) + 1)[static_cast<std::size_t>(row.element)]);
        default:
            break;
    }
    return std::nullopt;
}

// The rules of the older positioner's table.
constexpr std::uint8_t kReverseBit = 0x08;
constexpr std::uint8_t kHardwareReverseBit = 0x80;
// Has the same value as kReverseBit, but the two are tested by different rules, each on the byte
// that its own row names.
constexpr std::uint8_t kStartupManualBit = 0x08;
constexpr std::uint8_t kStartupLastBit = 0x20;
constexpr std::uint8_t kStartupNormalBit = 0x10;
constexpr int kCodedCharacterizationShift = 4;
constexpr std::uint8_t kCodedCharacterizationBits = 0x07;
// The first two entries stand in the opposite order to kCharacterizations, so the two tables
// cannot replace each other.
constexpr std::array<const char*, 4> kCodedCharacterizations = {"sCL5_66", "sCL5_65", "sCL5_67",
                                                                "sCL5_68"};
constexpr double kPointListCount = 1.0 / 256.0;  // a curve byte is a 256th of the span
// Multiplied by the column number from 1, which yields the heads 10, 20 and so on.
constexpr double kTableHeadStep = 10.0;

// Guards the printf call against a null format. The format must also suit its rule: IntegerFormat
// and KeptInteger pass an int, the other users a double.
const char* FormatOf(const BoundKeyword& row) {
    if (row.format == nullptr) {
        throw KeywordUnavailable{"the row has no format"};
    }
    return row.format;
}

// Both the callback and the name are tested before the call. The meaning of a negative result is
// left to the caller; KeptTimeText takes it as off.
double Kept(const Context& c, const char* name) {
    if (!c.source.keptValue || name == nullptr) {
        throw KeywordUnavailable{"the program keeps no such value"};
    }
    return c.source.keptValue(name);
}

// Mode 3, mode 4, the range 5 to 7 and mode 8 have texts of their own; the remaining numbers, 0
// included, share the last one.
std::string ModeNumberText(std::uint8_t mode) {
    constexpr std::uint8_t kOperating = 3;
    constexpr std::uint8_t kManual = 4;
    constexpr std::uint8_t kFirstSetup = 5;
    constexpr std::uint8_t kLastSetup = 7;
    constexpr std::uint8_t kFailSafe = 8;
    if (mode == kOperating) {
        return Rc("sCL5_56");
    }
    if (mode == kManual) {
        return Rc("sCL5_55");
    }
    if (mode >= kFirstSetup && mode <= kLastSetup) {
        return Rc("sCL5_57");
    }
    return Rc(mode == kFailSafe ? "sCL5_58" : "sCL5_59");
}

// The order of the tests is a priority: with 0x28 both the manual and the last bit are set and
// manual wins. No bit set gives "sHC152".
std::string StartupModeText(std::uint8_t flags) {
    if ((flags & kStartupManualBit) != 0) {
        return Rc("sHC150");
    }
    if ((flags & kStartupLastBit) != 0) {
        return Rc("sHC153");
    }
    return Rc((flags & kStartupNormalBit) != 0 ? "sHC151" : "sHC152");
}

// The code sits in bits 4 to 6: 0x2F gives 2 and so the second entry, "sCL5_65". Code 0 and codes
// above 4 take the fallback.
std::string CodedCharacterizationText(std::uint8_t flags) {
    const auto code = static_cast<std::size_t>((flags >> kCodedCharacterizationShift) &
                                               kCodedCharacterizationBits);
    return Rc(code >= 1 && code <= kCodedCharacterizations.size()
                  ? kCodedCharacterizations[code - 1]
                  : "sCL5_69");
}

// The hardware bit counts only together with the reverse bit: 0x88 is "HW", 0x08 is "SW", and 0x80
// alone gives the single blank.
std::string ReverseTypeText(std::uint8_t flags) {
    if ((flags & kReverseBit) == 0) {
        return " ";
    }
    return (flags & kHardwareReverseBit) != 0 ? "HW" : "SW";
}

// The float spring range of the row is one no valve has: a keyword over it stays empty.
bool ImplausibleSpring(const Context& c, const BoundKeyword& row) {
    // A limit of 0 or less switches the check off, and the spring variables are then not read
    // here.
    const double limit = c.source.springRangeLimit;
    if (limit <= 0.0) {
        return false;
    }
    const double lower = Get<float>(c, row.second);
    const double upper = Get<float>(c, row.upper);
    // The width is tested besides the two ends: with a limit of 100, a range of -60 to 60 has
    // acceptable ends but a width of 120. The negation makes NaN in either end implausible too.
    return !(std::fabs(upper) <= limit && std::fabs(lower) <= limit &&
             std::fabs(upper - lower) <= limit);
}

struct SpringRange {
    double lower = 0.0;
    double upper = 0.0;
};

// The scaled rule stores its ends as 16-bit integers and needs the row's factor; the other rule's
// floats are used as they are.
SpringRange SpringRangeOf(const Context& c, const BoundKeyword& row) {
    if (row.rule == R::ScaledRangeSignature) {
        return {Get<std::int16_t>(c, row.second) * row.factor,
                Get<std::int16_t>(c, row.upper) * row.factor};
    }
    return {Get<float>(c, row.second), Get<float>(c, row.upper)};
}

// The table: a break, the travel heads 10 to 90, the first stroke's caption and points 0..8, the
// second's and points 9..17, the closing text. RTF takes the RTF captions; HTML adds a break
// after each caption.
std::string RangeSignatureTable(const Context& c,
                                const std::function<std::string(std::size_t)>& shown) {
    const bool rtf = c.kind == TemplateKind::Rtf;
    const bool html = c.kind == TemplateKind::Html;
    const std::string captionEnd = html ? "<br>" : "";
    // HTML gets its break literally here, not from ReportLineBreak.
    std::string text = html ? "<br>" : ReportLineBreak(c.kind);
    for (std::size_t i = 1; i <= kStrokePoints; ++i) {
        // Five characters wide like the points that `shown` formats, so that heads and values line
        // up in columns.
        text += Formatted("%5.0f", kTableHeadStep * static_cast<double>(i));
    }
    text += Rc(rtf ? "sSDEV19" : "sSDEV20") + captionEnd;
    for (std::size_t point = 0; point < kStrokePoints; ++point) {
        text += shown(point);
    }
    text += Rc(rtf ? "sSDEV21" : "sSDEV22") + captionEnd;
    // Goes on where the first stroke stopped, so the two loops together print each point once.
    for (std::size_t point = kStrokePoints; point < kSignaturePoints; ++point) {
        text += shown(point);
    }
    return text + Rc(rtf ? "sSDEV23" : "sSDEV24") + captionEnd;
}

std::string RangeSignatureText(const Context& c, const BoundKeyword& row) {
    // The plausibility check reads the ends as floats, so it must not run for the scaled rule,
    // whose ends are integers.
    if (row.rule == R::RangeSignature && ImplausibleSpring(c, row)) {
        return {};
    }
    const std::span<std::uint8_t> bytes = Bytes(c, row.variable, kSignaturePoints);
    const SpringRange range = SpringRangeOf(c, row);
    // Captures the bytes and the range by reference, so it may be used only inside this function.
    // A byte is a 256th of the span: with a range of 3 to 15, 128 gives 12 * 0.5 + 3 = 9.0, and
    // 255 stays just below the upper end.
    const auto shown = [&](std::size_t point) {
        return Formatted(
            "%5.1f", (range.upper - range.lower) * bytes[point] * kPointListCount + range.lower);
    };
    if (c.index == kNoKeywordIndex) {
        return RangeSignatureTable(c, shown);
    }
    if (c.index < 0 || c.index >= static_cast<int>(kSignaturePoints)) {
        throw KeywordUnavailable{StringPrintf("signature point %d", c.index)};
    }
    return shown(static_cast<std::size_t>(c.index));
}

// Both ends are judged together, so one implausible end empties the keywords of both.
std::string SpringEndText(const Context& c, const BoundKeyword& row) {
    if (ImplausibleSpring(c, row)) {
        return {};
    }
    return Formatted(FormatOf(row), Get<float>(c, row.mask == kUpper ? row.upper : row.second));
}

std::string KeptTimeText(const Context& c, const BoundKeyword& row) {
    const double time = Kept(c, row.variable);
    // A negative kept time means off. The failure time also needs the row's second kept value to
    // be non-negative; for the plain time that value is not asked for.
    const bool shown = time >= 0.0 && (row.rule == R::KeptTime || Kept(c, row.second) >= 0.0);
    return shown ? Formatted("%6.1f s", time) : Rc(kOff);
}

std::optional<std::string> OlderPositionerRule(const Context& c, const BoundKeyword& row) {
    switch (row.rule) {
        case R::FloatFormat:
            // Scales first and then shifts: with factor 1.8 and offset 32, a value of 25 becomes
            // 77. The row must carry a suitable factor, since 0 would leave just the offset.
            return Formatted(FormatOf(row), Get<float>(c, row.variable) * row.factor + row.offset);
        case R::Int16Format:
            return Formatted(FormatOf(row),
                             Get<std::int16_t>(c, row.variable) * row.factor + row.offset);
        case R::Int16Rounded:
            // The mask column holds the number of decimals to round to before formatting. The
            // row's offset is not applied by this rule.
            return Formatted(
                FormatOf(row),
                kv::devframework::RoundToDecimals(
                    static_cast<float>(Get<std::int16_t>(c, row.variable) * row.factor),
                    static_cast<int>(row.mask)));
        case R::IntegerFormat:
            return StringPrintf(FormatOf(row),
                                static_cast<int>(Get<std::int16_t>(c, row.variable)));
        case R::ByteShifted:
            // The mask column is a shift here: 0x2B with a shift of 3 prints 5.
            return Number(Get<std::uint8_t>(c, row.variable) >> row.mask);
        case R::KeptInteger:
            // The cast cuts the fraction off toward zero, so 12.9 prints as 12.
            return StringPrintf(FormatOf(row), static_cast<int>(Kept(c, row.variable)));
        case R::KeptTime:
        case R::KeptFailTime:
            return KeptTimeText(c, row);
        case R::UnitName:
            return kv::devframework::FormatUnitsCode(Get<std::uint8_t>(c, row.variable));
        case R::ReverseType:
            return ReverseTypeText(Get<std::uint8_t>(c, row.variable));
        case R::ModeNumber:
            return ModeNumberText(Get<std::uint8_t>(c, row.variable));
        case R::StartupMode:
            return StartupModeText(Get<std::uint8_t>(c, row.variable));
        case R::CodedCharacterization:
            return CodedCharacterizationText(Get<std::uint8_t>(c, row.variable));
        case R::ButtonLevel:
            // Takes the two lock bits as stored, whereas the ButtonLock rule inverts them first.
            return FormatTextWithNumber(kv::rc::ProgramText("sCL5_72"),
                                        Get<std::uint8_t>(c, row.variable) & kButtonLockBits);
        case R::SpringEnd:
            return SpringEndText(c, row);
        case R::RangeSignature:
        case R::ScaledRangeSignature:
            return RangeSignatureText(c, row);
        case R::PointList:
            return CurveText(c, row);
        default:
            break;
    }
    return std::nullopt;
}

// Takes the Context as non-const because the supply pressure rule clears a bit in it. A rule that
// none of the three switches handles ends as the unknown-keyword text.
std::string TextRule(Context& c, const BoundKeyword& row) {
    switch (row.rule) {
        case R::Text:
            return TemplateText(TextOf(c, row.variable), c.kind);
        case R::Date:
            return DateText(c);
        case R::Fixed:
            // The variable column is the printed text itself here, not the name of a variable.
            return row.variable;
        case R::Mode:
            return ModeText(c);
        case R::ModeByState:
            return DisplayStateModeText(Get<std::uint8_t>(c, "Mode"));
        case R::Pressure:
            return PressureText(c, row);
        case R::SupplyPressure:
            return SupplyPressureText(c, row);
        case R::PressureUnits:
            return Fitted(c, kPressureSensors) ? kv::devframework::FormatUnitsCode(c.units)
                                               : std::string();
        case R::PressureLimited:
            return PressureLimitedText(c, row);
        case R::ScaledSpring:
            return SpringText(c, row);
        case R::Speed:
            return Number(Record(c, row.element).speed >> row.mask);
        case R::Signature:
            return SignatureText(c, row);
        case R::Flag: {
            // The element picks the byte and the mask the bit: "ActuatorType" tests bit 0x02 of
            // the second option byte. A flag with reversed meaning is made by swapping the two
            // texts in its row.
            const std::uint8_t byte = Bytes(
                c, row.variable,
                static_cast<std::size_t>(row.element) + 1)[static_cast<std::size_t>(row.element)];
            return Rc((byte & row.mask) != 0 ? row.onText : row.offText);
        }
        case R::ErrorTime:
        case R::ErrorFailTime:
            return ErrorTimeText(c, row, row.rule == R::ErrorFailTime);
        case R::ErrorSeconds:
        case R::ErrorFailSeconds:
            return ErrorSecondsText(c, row.rule == R::ErrorFailSeconds);
        case R::Language:
            return Rc(Get<std::uint8_t>(c, row.variable) != 0 ? "sCL5_74" : "sCL5_73");
        case R::ButtonLock:
            // The lock bits are stored inverted for this rule: 0xFF prints level 0 and 0xFC level
            // 3.
            return FormatTextWithNumber(
                kv::rc::ProgramText("sCL5_72"),
                static_cast<std::uint8_t>(~Get<std::uint8_t>(c, row.variable)) & kButtonLockBits);
        case R::Characterization:
            return CharacterizationText(c);
        case R::CurveForge:
            return CurveText(c, row);
        case R::SwitchType:
            // The masked byte is a line number in the table; a type beyond its last line throws
            // and the keyword becomes unknown.
            return Fitted(c, kSwitchesFitted)
                       ? TableText("sHC200", Get<std::uint8_t>(c, row.variable) & kSwitchTypeMask)
                       : kNotFitted;
        case R::SwitchAction:
            // The comparison reduces the masked byte to 0 or 1, the first or second line of the
            // table.
            return Fitted(c, kSwitchesFitted)
                       ? TableText("sHC302", (Get<std::uint8_t>(c, row.variable) & row.mask) != 0)
                       : std::string();
        case R::SwitchValue:
            return SwitchValueText(c, row);
        case R::SwitchState:
            return Fitted(c, kSwitchesFitted)
                       ? TableText("sHC302", Get<std::uint8_t>(c, row.variable))
                       : std::string();
        case R::SwitchStateReversed:
            // Exchanges the lines for 0 and 1. A state of 2 or more gives a negative line, for
            // which TableText throws.
            return Fitted(c, kSwitchesFitted)
                       ? TableText("sHC302", 1 - Get<std::uint8_t>(c, row.variable))
                       : std::string();
        case R::OptionText:
            return OptionText(c);
        default:
            break;
    }
    // Tried before the older positioner's rules; a rule handled in both would get its text here.
    if (std::optional<std::string> text = NumberRule(c, row)) {
        return *std::move(text);
    }
    return OlderPositionerRule(c, row).value_or(kUnknownKeyword);
}

std::string KeywordText(const BoundReportSource& source, const std::string& name, int index,
                        TemplateKind kind) {
    // Names are compared exactly, and the first matching row wins if a table lists a name twice.
    const auto row = std::ranges::find_if(source.keywords,
                                          [&](const BoundKeyword& r) { return name == r.name; });
    if (row == source.keywords.end()) {
        return kUnknownKeyword;
    }
    // A minimum of 0 means no limit. A source that cannot tell its firmware is treated as too old
    // for a row with a limit. The answer comes before a variable is read, so data that older
    // firmware lacks causes no error.
    if (row->firmware != 0 && (!source.firmwareNumber || source.firmwareNumber() < row->firmware)) {
        return row->rule == R::Pressure ? kNotFitted : std::string();
    }
    Context c{source, index, kind};
    // Must precede TextRule, whose pressure, switch and unit rules rely on these bytes. Where the
    // source asks for them, both variables must exist: otherwise even a fixed text fails.
    if (source.readsOptionBytes) {
        c.units = Get<std::uint8_t>(c, "PresUnits");
        c.options = Bytes(c, "OptionConfig", 1)[0];
    }
    return TextRule(c, *row);
}

}  // namespace bound_report

// The view refers to a constant with static storage and so stays valid for the whole run.
std::span<const BoundKeyword> PositionerReportKeywords() {
    return bound_report::kPositionerKeywords;
}

// Drops rows first and merges the changed ones afterwards. A name in both lists therefore ends up
// at the end of the table with its new row. The copied rows still point to the same strings, which
// must outlive the result.
std::vector<BoundKeyword> ChangedKeywords(std::span<const BoundKeyword> base,
                                          std::span<const char* const> dropped,
                                          std::span<const BoundKeyword> changed) {
    // The returned test keeps the name as a view by value, so it stays usable after this call as
    // long as the string itself exists.
    const auto named = [](std::string_view name) {
        return [name](const BoundKeyword& row) { return name == row.name; };
    };
    std::vector<BoundKeyword> rows(base.begin(), base.end());
    for (const char* name : dropped) {
        // Removes all rows of that name; a name that is not in the table is ignored.
        std::erase_if(rows, named(name));
    }
    for (const BoundKeyword& row : changed) {
        // A known name is replaced in place and keeps its position. Since rows added by this loop
        // are searched too, the later of two changes with one name wins.
        const auto same = std::ranges::find_if(rows, named(row.name));
        if (same != rows.end()) {
            *same = row;
        } else {
            rows.push_back(row);
        }
    }
    return rows;
}

// Catches the failures that the rules raise, so that one bad keyword does not end the whole
// report. A name missing from the table gives the same text but leaves no log entry.
std::string BuildDeviceReport(const BoundReportSource& source, const std::string& name, int index,
                              TemplateKind kind) {
    try {
        return bound_report::KeywordText(source, name, index, kind);
    } catch (const bound_report::KeywordUnavailable& unavailable) {
        // KeywordUnavailable does not derive from std::exception, so it needs this handler of its
        // own.
        kv::devframework::FrameworkLog(kLogError, "Report keyword %s: %s", name.c_str(),
                                       unavailable.reason.c_str());
    } catch (const std::exception& error) {
        kv::devframework::FrameworkLog(kLogError, "Report keyword %s: %s", name.c_str(),
                                       error.what());
    }
    return kUnknownKeyword;
}

}  // namespace kv::appkit
