#pragma once
// Slot 0's PID set by variable name, as read from the device just before an automatic tuning (by
// the page that starts it, or by the runner's task in a run of its own): what a tuning that ran
// and did not end well puts back.

#include <map>
#include <string>

namespace kv::pallas {

using TuningSnapshot = std::map<std::string, double>;

// The variables of the tuning set 173 writes, the stroke time with its direction.
inline constexpr const char* kTuningSet[] = {
    "PIDData P",    "PIDData I",       "PIDData D",        "PIDData PADJ", "PIDData DEADZONE",
    "PIDData BETA", "PIDData NONLIN1", "PIDData POS_COMP", "Damping",
};

// Told after "sCL2_15" when the tuning set from before a tuning that did not end well could not
// be written back: the device did not take it, or it was never read.
inline constexpr char kTuningNotPutBack[] =
    "The tuning values from before the tuning could not be written back to the positioner; it "
    "may still hold what the tuning left.";

}  // namespace kv::pallas
