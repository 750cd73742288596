// Orlent JVP2's report keywords: Orlent JVP II XR's table on this program's variables, without
// the keywords the positioner has no value for (Pres2, SupplyPressure, PreserveLimitInDiag,
// StrokeOpen, StrokeClose, Boost, LRV, URV: "?????"), the pressure keywords from firmware 10201
// on, the actual pressures limited to -5000..30000 counts, the temperatures as floats, the mode
// as the display state, the switch normal state in bit 7 of the type and the option bytes of 202.

#include <array>
#include <vector>

#include "report/Jvp2Report.h"

namespace kv::jvp2 {

namespace jvp2_report_keywords {

using kv::appkit::BoundKeyword;
using R = kv::appkit::KeywordRule;

constexpr unsigned kPressureSensors = 0x03;  // option bits 0-1
constexpr unsigned kFrictionLimit = 15000;   // scaled counts
constexpr unsigned kSpringLimit = 30000;
constexpr unsigned kActualHigh = 30000;
constexpr int kActualLow = -5000;
constexpr unsigned kLower = 0;
constexpr unsigned kUpper = 1;
constexpr unsigned kSpeedAsSent = 0;         // the reply's speed byte, not shifted
constexpr unsigned kNormallyOpenBit = 0x80;  // bit 7 of the switch type
constexpr unsigned kWholeSwitchType = 0xFF;  // types 5 and 6 only with bit 7 clear
constexpr int kPressureFirmware = 10201;
constexpr int kOptionBytesFirmware = 10204;
constexpr int kCurrent = static_cast<int>(kv::appkit::SignatureSlot::Current);
constexpr int kSaved = static_cast<int>(kv::appkit::SignatureSlot::Saved);
constexpr int kBaseline = static_cast<int>(kv::appkit::SignatureSlot::Baseline);

constexpr BoundKeyword Pressure(const char* name, const char* variable) {
    return {.name = name,
            .rule = R::Pressure,
            .variable = variable,
            .mask = kPressureSensors,
            .firmware = kPressureFirmware};
}
constexpr BoundKeyword Limited(const char* name, const char* variable, unsigned high, int low = 0) {
    return {.name = name,
            .rule = R::PressureLimited,
            .variable = variable,
            .mask = high,
            .lowLimit = low,
            .firmware = kPressureFirmware};
}
constexpr BoundKeyword Spring(const char* name, unsigned end, int slot) {
    return {.name = name,
            .rule = R::ScaledSpring,
            .mask = end,
            .element = slot,
            .firmware = kPressureFirmware};
}
constexpr BoundKeyword Signature(const char* name, int slot) {
    return {.name = name, .rule = R::Signature, .element = slot, .firmware = kPressureFirmware};
}
constexpr BoundKeyword OptionByte(const char* name, const char* variable) {
    return {.name = name,
            .rule = R::OptionByte,
            .variable = variable,
            .firmware = kOptionBytesFirmware};
}

// Keywords the positioner has no value for: "?????".
constexpr std::array kDropped = {
    "Pres2", "SupplyPressure", "PreserveLimitInDiag", "StrokeOpen", "StrokeClose", "Boost", "LRV",
    "URV"};

// The rows that differ from the shared table, and LowPressureActual that it lacks.
constexpr std::array kChanged = {
    BoundKeyword{"HWRev", R::HardwareRevision},
    BoundKeyword{"Temperature", R::Float1, "Temp"},
    BoundKeyword{"HighTemperature", R::Float1, "HighTemp"},
    BoundKeyword{"LowTemperature", R::Float1, "LowTemp"},
    BoundKeyword{"Mode", R::ModeByState},
    Pressure("Pressure", "Pres"),
    Pressure("Pressure2", "Pres2"),
    Pressure("Pressure3", "Pres3"),
    Pressure("Pressure4", "Pres4"),
    Limited("LowPressureActual", "LowPressureActual", kActualHigh, kActualLow),
    Limited("HighPressureActual", "HighPressureActual", kActualHigh, kActualLow),
    BoundKeyword{.name = "PresUnits", .rule = R::PressureUnits, .firmware = kPressureFirmware},
    Limited("Friction", "Friction", kFrictionLimit),
    Limited("FLowerSpringRange", "LowerSpringRange", kSpringLimit),
    Limited("FUpperSpringRange", "UpperSpringRange", kSpringLimit),
    Spring("LowerSpringRange", kLower, kCurrent),
    Spring("UpperSpringRange", kUpper, kCurrent),
    Spring("LowerSpringRangeSaved", kLower, kSaved),
    Spring("UpperSpringRangeSaved", kUpper, kSaved),
    Spring("LowerSpringRangeBaseline", kLower, kBaseline),
    Spring("UpperSpringRangeBaseline", kUpper, kBaseline),
    BoundKeyword{"Speed", R::Speed, nullptr, nullptr, kSpeedAsSent, kCurrent},
    BoundKeyword{"SpeedSaved", R::Speed, nullptr, nullptr, kSpeedAsSent, kSaved},
    BoundKeyword{"SpeedBaseline", R::Speed, nullptr, nullptr, kSpeedAsSent, kBaseline},
    Signature("Signature", kCurrent),
    Signature("SavedSignature", kSaved),
    Signature("BaselineSignature", kBaseline),
    BoundKeyword{"ActuatorType", R::Flag, "ConfigFlags1", nullptr, 0x04, 0, "sCL5_62", "sCL5_63"},
    BoundKeyword{"PosErrorTime", R::ErrorSeconds},
    BoundKeyword{"PosErrorFailTime", R::ErrorFailSeconds},
    BoundKeyword{"ButtonLock", R::ButtonLevel, "ConfigFlags3"},
    // The positioner's time counters are shown as it sends them.
    BoundKeyword{"TimeOpen", R::Long, "TimeOpen"},
    BoundKeyword{"TimeClosed", R::Long, "TimeClosed"},
    BoundKeyword{"TimeNearClosed", R::Long, "TimeNear"},
    BoundKeyword{"ResponseOpen", R::SignedTenths, "ResponseOpen"},
    BoundKeyword{"ResponseClosed", R::SignedTenths, "ResponseClosed"},
    BoundKeyword{"Switch1Action", R::SwitchAction, "Switch1Type", nullptr, kNormallyOpenBit},
    BoundKeyword{"Switch2Action", R::SwitchAction, "Switch2Type", nullptr, kNormallyOpenBit},
    BoundKeyword{"Switch1Value", R::SwitchValue, "Switch1Type", "Switch1Value", kWholeSwitchType},
    BoundKeyword{"Switch2Value", R::SwitchValue, "Switch2Type", "Switch2Value", kWholeSwitchType},
    // The device sends 1 for a closed contact, the first entry of sHC302.
    BoundKeyword{"Switch1", R::SwitchStateReversed, "Switch1"},
    BoundKeyword{"Switch2", R::SwitchStateReversed, "Switch2"},
    OptionByte("OptionConfigEx0", "OptionConfigEx0"),
    OptionByte("OptionConfigEx1", "OptionConfigEx1"),
    OptionByte("OptionConfigEx2", "OptionConfigEx2"),
    OptionByte("OptionConfigEx3", "OptionConfigEx3"),
};

}  // namespace jvp2_report_keywords

std::span<const kv::appkit::BoundKeyword> Jvp2ReportKeywords() {
    namespace k = jvp2_report_keywords;
    static const std::vector<kv::appkit::BoundKeyword> keywords = kv::appkit::ChangedKeywords(
        kv::appkit::PositionerReportKeywords(), k::kDropped, k::kChanged);
    return keywords;
}

}  // namespace kv::jvp2
