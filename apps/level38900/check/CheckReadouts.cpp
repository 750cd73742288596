/*
 * Turns device variables into texts, each paired with the number of the control that shows it.
 * CheckReadoutTexts walks the two binding tables first, then adds the element, scaled and
 * calibration texts that need more than a plain look-up. Each call looks the variables up again
 * and builds a new vector, so nothing is cached here. Where DeviceValue finds nothing, the result
 * is an empty text, a kept label or a scaled zero rather than an error.
 */
#include "check/CheckReadouts.h"

#include <cstdlib>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "trend/LevelTrend.h"

namespace kv::level38900 {

namespace {

// Ties a control number to a device variable. One variable may stand in both tables, once for its
// caption and once for its value, as "Tag" does with 1176 and 1027.
struct CheckBinding {
    int control;
    // For labels this is both the look-up key and the text compared with the display name, so it
    // has to match the variable's name exactly.
    const char* name;
};

// Labels showing their variable's display name.
constexpr CheckBinding kCheckNames[] = {
    {1176, "Tag"},           {1177, "Descriptor"},      {1178, "Message"},
    {1180, "Date"},          {1182, "AssyNumber"},      {1654, "CalibLRV"},
    {1655, "CalibURV"},      {1656, "SGmeterLRV"},      {1657, "SGmeterURV"},
    {1156, "TC Sensor Tempr"}, {1157, "TC Main Tempr"}, {1160, "AMROutput"},
    {1161, "AMRVoltage"},    {1162, "AMRRatio"},        {1163, "AMRTCompMain"},
    {1164, "AMRTCompSensor"}, {1166, "Loop Current"},   {1167, "V Loop"},
    {1173, "V Core"},        {1169, "VS Diag"},         {1171, "V HART"},
    {1175, "RawAO"},
};

// Edits showing their variable's text.
constexpr CheckBinding kCheckValues[] = {
    {1027, "Tag"},           {1028, "Descriptor"},      {1170, "Message"},
    {1029, "Date"},          {1260, "AssyNumber"},      {1106, "TMP100 Main"},
    {1110, "TMP100 Sensor"}, {1132, "Loop Current TC"}, {1080, "AMRLinearized"},
    {1134, "V Loop TC"},     {1158, "TC Sensor Tempr"}, {1159, "TC Main Tempr"},
    {1067, "AMROutput"},     {1061, "AMRVoltage"},      {1071, "AMRRatio"},
    {1074, "AMRTCompMain"},  {1077, "AMRTCompSensor"},  {1083, "Loop Current"},
    {1087, "V Loop"},        {1098, "V Core"},          {1091, "VS Diag"},
    {1095, "V HART"},
};

struct CheckCalibration {
    int control;
    const char* name;
    bool lower;
};

constexpr CheckCalibration kCheckCalibrations[] = {
    {6051, "CalibLRV", true},
    {5052, "CalibURV", false},
    {6053, "SGmeterLRV", true},
    {5054, "SGmeterURV", false},
};

}  // namespace

std::string ElementText(const char* name, int index) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    return variable != nullptr ? variable->AsStringAt(index, nullptr) : std::string();
}

std::string CalibrationText(const char* name, bool lower) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    if (variable == nullptr) {
        return {};
    }
    const std::int32_t value = variable->Value(std::int32_t{});
    // The limit itself counts as not calibrated, and only the value's own side is tested: a lower
    // value of -5000000 gives "N/A", while -4999999 gives its text.
    const bool atLimit = lower ? value <= kCheckNotCalibratedLow : value >= kCheckNotCalibratedHigh;
    return atLimit ? std::string("N/A") : variable->AsString(nullptr);
}

// Reads the leading integer of the text, so "6500" with divisor 256 gives "25 DegC". A text
// without a leading number, the empty one included, counts as 0. The divisor must not be zero.
std::string CheckScaledText(const std::string& valueText, int divisor, const char* suffix) {
    // Integer division in C++ truncates toward zero, as the read-outs want (-100 / 256 is 0).
    const int value = std::atoi(valueText.c_str()) / divisor;
    return kv::hartcmds::StringPrintf("%d %s", value, suffix);
}

std::vector<CheckReadout> CheckReadoutTexts() {
    std::vector<CheckReadout> shown;
    for (const CheckBinding& label : kCheckNames) {
        const CKvHartVariable* variable = kv::pallas::DeviceValue(label.name);
        const std::string name = variable != nullptr ? variable->GetDisplayName() : std::string();
        // A variable without a display name of its own answers with its name.
        const bool keep = name.empty() || name == label.name;
        // The text is empty whenever `keep` is set, so a caller has to test `keep` before writing
        // it, or the label goes blank.
        shown.push_back({label.control, keep ? std::string() : name, keep});
    }
    for (const CheckBinding& value : kCheckValues) {
        shown.push_back({value.control, kv::pallas::DeviceText(value.name)});
    }
    // Both elements are fetched once because each is shown twice, as it stands (1168, 1143) and
    // divided by 1000 (1136, 1137).
    const std::string primary = ElementText("AOpreTC", 1);
    const std::string secondary = ElementText("AOpreTC", 0);
    shown.push_back({1102, ElementText("RawAO", 0)});
    shown.push_back({1103, ElementText("RawAO", 1)});
    shown.push_back({1143, secondary});
    shown.push_back({1168, primary});
    shown.push_back({1107, CheckScaledText(kv::pallas::DeviceText("TMP100 Main"), 256, "DegC")});
    shown.push_back({1108, CheckScaledText(kv::pallas::DeviceText("TMP100 Sensor"), 256, "DegC")});
    shown.push_back({1133, CheckScaledText(kv::pallas::DeviceText("Loop Current TC"), 1000, "mA")});
    shown.push_back({1135, CheckScaledText(kv::pallas::DeviceText("V Loop TC"), 100, "V")});
    shown.push_back({1137, CheckScaledText(secondary, 1000, "mA")});
    shown.push_back({1136, CheckScaledText(primary, 1000, "mA")});
    // Divisor 1 only cuts the level to a whole number, "12.7" becoming 12 before the unit.
    shown.push_back({1051, CheckScaledText(kv::pallas::DeviceText("Position"), 1,
                                           LevelUnitName().c_str())});
    const std::vector<CheckReadout> calibrations = CalibrationReadouts();
    shown.insert(shown.end(), calibrations.begin(), calibrations.end());
    return shown;
}

std::vector<CheckReadout> CalibrationReadouts() {
    std::vector<CheckReadout> shown;
    for (const CheckCalibration& calibration : kCheckCalibrations) {
        shown.push_back(
            {calibration.control, CalibrationText(calibration.name, calibration.lower)});
    }
    return shown;
}

}  // namespace kv::level38900
