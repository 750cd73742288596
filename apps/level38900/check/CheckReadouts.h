#pragma once
// The read-outs of Orlent 38900's Check page as texts, from the device variables the page's poll
// (commands 221, 220 and 152) fills: the labels' display names, the values' texts, the computed
// texts (temperatures, currents and the terminal voltage from the values' integer texts, the
// level with its unit) and the calibration ranges with "N/A" at their not-calibrated limits.
// Sends no HART command. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "workers/HartCmdPair.h"

namespace kv::level38900 {

inline constexpr int kCheckPollPeriodMs = 3000;
inline constexpr HartCmdPair kCheckPollList[] = {{221, -1}, {220, -1}, {152, -1}, {0, 0}};

// The calibration values at or beyond these limits are not calibrated.
inline constexpr std::int32_t kCheckNotCalibratedLow = -5000000;
inline constexpr std::int32_t kCheckNotCalibratedHigh = 5000000;

// One control of the page and what it shows. A label whose variable has no display name of its
// own keeps the page's text (`keep`).
struct CheckReadout {
    int control;
    std::string text;
    bool keep = false;
};

// Every read-out in the order the page shows them: the names and values of the exchange, the
// element texts, the computed texts and the calibration values.
std::vector<CheckReadout> CheckReadoutTexts();

// The text of a calibration value ("CalibLRV", "CalibURV", "SGmeterLRV", "SGmeterURV"): "N/A"
// at or beyond the not-calibrated limit of its side (`lower`), else the variable's text; empty
// for a missing variable.
std::string CalibrationText(const char* name, bool lower);
// The four calibration values in their controls 6051, 5052, 6053 and 5054 (the Check and
// Transmitter Diagnostics pages give them the same numbers).
std::vector<CheckReadout> CalibrationReadouts();
// The text of element `index` of a device variable; empty for a missing variable.
std::string ElementText(const char* name, int index);

// "%d <suffix>" of the value text read as an integer and divided with truncation toward zero.
std::string CheckScaledText(const std::string& valueText, int divisor, const char* suffix);

}  // namespace kv::level38900
