#pragma once
// Slot 0's PID set by variable name, as a page reads it from the device just before an
// automatic tuning: what a tuning that ran and did not end well puts back.

#include <map>
#include <string>

namespace kv::pallas {

using TuningSnapshot = std::map<std::string, double>;

// The variables of the tuning set 173 writes, the stroke time with its direction.
inline constexpr const char* kTuningSet[] = {
    "PIDData P",    "PIDData I",       "PIDData D",        "PIDData PADJ", "PIDData DEADZONE",
    "PIDData BETA", "PIDData NONLIN1", "PIDData POS_COMP", "Damping",
};

}  // namespace kv::pallas
