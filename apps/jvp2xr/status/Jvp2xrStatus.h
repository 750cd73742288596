#pragma once
// The Status page of Orlent JVP II XR: 78 lamps ("C" current, "H" history) over the six current
// and six history fault bytes of command 136, in the groups "Operation", "Firmware" and
// "Circuit". Three pressure rows depend on the actuator pressure sensors (bit 1 of the second
// "OptionConfig" byte set: a single sensor), in their bits and in the labels 1316 to 1318.

#include <cstdint>
#include <functional>
#include <vector>

#include "status/LampGridStatus.h"

namespace kv::jvp2xr {

inline constexpr int kStatusLampCount = 78;
inline constexpr int kPressureLabel1 = 1316;
inline constexpr int kPressureLabel2 = 1317;
inline constexpr int kPressureLabel3 = 1318;
inline constexpr char kClearCurrentQuestion[] =
    "Do you really want to clear current fault codes?\r\n";
inline constexpr char kClearAllQuestion[] = "Do you really want to clear all fault codes?\r\n";

// The lamp table (lamp 2 × row is the row's "C" lamp, the next its "H" lamp).
std::vector<kv::appkit::StatusLamp> Jvp2xrStatusLamps(bool singleSensor);
std::vector<kv::appkit::StatusLabel> Jvp2xrPressureLabels(bool singleSensor);
// Bit 1 of the second bound "OptionConfig" byte.
bool Jvp2xrSingleSensor();
// The rows as the page lays them out.
kv::appkit::LampGridLayout Jvp2xrStatusLayout(std::function<void()> help);
// The status over the bound parameters and the server; `displayCode` is the Monitor's.
kv::appkit::LampGridOptions Jvp2xrStatusOptions(std::function<int()> displayCode);

}  // namespace kv::jvp2xr
