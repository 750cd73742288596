/*
 * Holds the lookup tables that the page builds its controls from, and the small calculations that
 * go with them. Tables and functions are tied by position: a list index is a position in its
 * table, so the order of the rows is part of their meaning. Nothing here keeps state, and each
 * function's result depends only on its arguments and the constant tables.
 */
#include "advsetup/AdvancedSetupTables.h"

#include <cmath>

namespace kv::level38900 {

const std::array<LevelAlarmRow, kLevelAlarmCount> kLevelAlarmRows = {{
    {"Low 1", 5042, 5410, 5130, "Alarm Enabled0", "Alarm LO Threshold0", "Alarm Time0",
     "Sel0 Write Level Alarm Settings", "Sel0 Read Level Alarm Settings", true},
    {"Low 2", 5043, 5411, 5131, "Alarm Enabled1", "Alarm LO Threshold1", "Alarm Time1",
     "Sel1 Write Level Alarm Settings", "Sel1 Read Level Alarm Settings", true},
    {"High 1", 5044, 5412, 5132, "Alarm Enabled2", "Alarm HI Threshold2", "Alarm Time2",
     "Sel2 Write Level Alarm Settings", "Sel2 Read Level Alarm Settings", false},
    {"High 2", 5045, 7413, 5133, "Alarm Enabled3", "Alarm HI Threshold3", "Alarm Time3",
     "Sel3 Write Level Alarm Settings", "Sel3 Read Level Alarm Settings", false},
}};

const std::array<DoSwitchRow, kDoSwitchCount> kDoSwitchRows = {{
    {6010, 6011, 1325, "DO1 Normal State", "DO1 Function", "zWrite Output Switch DO1 Config",
     "zRead Output Switch DO1 Config"},
    {6020, 6021, 1326, "DO2 Normal State", "DO2 Function", "zWrite Output Switch DO2 Config",
     "zRead Output Switch DO2 Config"},
}};

// Keep kDoShowTable in step when an item is moved or added: it is the inverse of this table. Code
// 10 sits at index 3 here, so entry 10 there holds 3.
const std::array<DoFunctionItem, kDoFunctionCount> kDoFunctionItems = {{
    {"always in normal position", 0},
    {"Fail Safe", 1},
    {"Reset", 2},
    {"Not Normal Mode", 10},
    {"Time Working", 16},
    {"Low Level_1", 5},
    {"Low Level_2", 12},
    {"High Level_1", 6},
    {"High Level_2", 13},
    {"Fault Detected", 8},
    {"Local UI Off", 15},
}};

namespace {

// The list index of each code 0 to 16; the codes no item has show as index 0.
constexpr std::array<int, 17> kDoShowTable = {0, 1, 2, 0, 0, 5, 7, 0, 9,
                                              0, 3, 0, 6, 8, 0, 10, 4};

constexpr double kAdvRangeBound = 999.99;
constexpr double kAdvBoundStep = 0.1;
constexpr int kAdvMaxRangeDecimals = 3;
constexpr double kAdvWidestMinimumSpan = 10.0;
constexpr double kAdvSetupTolerance = 0.0001;

}  // namespace

// An empty selection (-1) also ends at 0, the code of the first item.
std::uint8_t DoFunctionCode(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(kDoFunctionItems.size())) {
        return 0;
    }
    return kDoFunctionItems[static_cast<std::size_t>(listIndex)].code;
}

int DoFunctionListIndex(std::uint8_t code) {
    return code < kDoShowTable.size() ? kDoShowTable[code] : 0;
}

const std::array<LevelUnitItem, kLevelUnitCount> kLevelUnitItems = {{
    {"%", 57},
    {"mm", 49},
    {"cm", 48},
    {"m", 45},
    {"liter", 41},
    {"m3", 43},
    {"inch", 47},
    {"feet", 44},
    {"Cu_In", 113},
    {"Cu_Ft", 112},
    {"kg", 61},
    {"g", 60},
    {"pound", 63},
}};

// Matching is exact, including case. The int result leaves room for -1 beside the 8-bit codes.
int LevelUnitCode(std::string_view name) {
    for (const LevelUnitItem& unit : kLevelUnitItems) {
        if (unit.name == name) {
            return unit.code;
        }
    }
    return -1;
}

LevelUnitList VisibleLevelUnits(std::span<const std::uint8_t> engUnitsOptions,
                                std::uint8_t currentCode) {
    LevelUnitList list;
    for (const LevelUnitItem& unit : kLevelUnitItems) {
        // For "%" with code 57 this gives byte 7, bit 1; if that bit is set, the unit is left out.
        const std::size_t byte = unit.code / 8U;
        // A byte the variable does not hold hides nothing.
        const bool hidden =
            byte < engUnitsOptions.size() && ((engUnitsOptions[byte] >> (unit.code % 8U)) & 1U);
        if (hidden) {
            continue;
        }
        list.names.push_back(unit.name);
        if (unit.code == currentCode) {
            // The index counts visible units only, so it can be lower than the unit's position in
            // kLevelUnitItems.
            list.selected = static_cast<int>(list.names.size()) - 1;
        }
    }
    return list;
}

const std::array<UiLockRadio, kUiLockRadioCount> kUiLockRadios = {{
    {1625, "Configure Enabled", 0, true},
    {1626, "Lock Out Advanced Setup", 1, false},
    {1627, "Lock Out Setup", 2, false},
    {1628, "Lock Out Local Manual", 3, false},
    {1629, "Configure Disabled", 4, true},
    {1630, "Lock Out All Buttons", 5, false},
}};

// For 0 to 500 the bound shrinks once, to 99.999, giving 2 decimals; for 0 to 50 it shrinks twice,
// giving 3. A NaN limit fails the comparisons and leaves 1.
int RangeDecimals(float lrv, float urv) {
    int decimals = 1;
    const double lower = std::fabs(static_cast<double>(lrv));
    const double upper = std::fabs(static_cast<double>(urv));
    if (lower < kAdvRangeBound) {
        // The bound reaches 0 after a few hundred steps, so the loop ends for 0/0 too.
        for (double bound = kAdvRangeBound; bound > upper && decimals <= kAdvMaxRangeDecimals;) {
            bound *= kAdvBoundStep;
            ++decimals;
            if (!(bound > lower)) {
                break;
            }
        }
    }
    // The loop can leave with 4, because it tests the count before adding to it.
    return decimals < kAdvMaxRangeDecimals ? decimals : kAdvMaxRangeDecimals;
}

// Shrinks the bound like RangeDecimals but without a limit on the steps: 0 to 500 allows a span of
// 1, and 0 to 50 about 0.1.
double MinimumLevelSpan(double lower, double upper) {
    double span = kAdvWidestMinimumSpan;
    const double absLower = std::fabs(lower);
    const double absUpper = std::fabs(upper);
    if (absLower < kAdvRangeBound) {
        for (double bound = kAdvRangeBound; bound > absUpper;) {
            span *= kAdvBoundStep;
            bound *= kAdvBoundStep;
            if (!(bound > absLower)) {
                break;
            }
        }
    }
    return span;
}

bool SameSetupValue(double page, double device) {
    // Both comparisons are strict, so a NaN on either side never counts as the same.
    return page > device - kAdvSetupTolerance && device + kAdvSetupTolerance > page;
}

}  // namespace kv::level38900
