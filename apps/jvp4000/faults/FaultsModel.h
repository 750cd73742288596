#pragma once
// The Status page's device side without widgets: the copy of "CurrentStatus" and
// "HistoryStatus" the lamps show, and Clear Current / Clear All Faults ("Fault Flag", then
// commands 138 and 48). UI thread only; each variable's bytes are copied in one call under the
// variable's own lock, so a poll writing them on the worker's thread is never seen half done.

#include "faults/FaultTable.h"

namespace kv::jvp4000 {

// The first 16 bytes of a status variable in one call; elements it lacks read as 0, and so does
// a variable the map lacks unless `throwIfMissing`.
FaultBytes ReadFaultBytes(const char* name, bool throwIfMissing);

class FaultsModel {
public:
    // Copies the 16 + 16 status bytes of the device variables; elements the variables lack read
    // as 0.
    void ReadStatus();
    // "Fault Flag" 0 (current) or 1 (all), then 138 and 48 under the HART lock; a failed command
    // ends them with its status text in an error box. True when both were answered.
    bool ClearFaults(bool all);

    const FaultBytes& Current() const { return m_current; }
    const FaultBytes& History() const { return m_history; }
    FaultTabLayout Layout(int tab) const { return LayoutFaultTab(tab, m_current, m_history); }

private:
    FaultBytes m_current{};
    FaultBytes m_history{};
};

}  // namespace kv::jvp4000
