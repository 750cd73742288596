#pragma once
// Orlent Pallas's own process-wide state, beside the shell's (kv::appkit::ShellState, which the
// programs on the shared shell keep their start-up and bound variables in). UI thread only.

#include <cstdint>

#include "server/HartServerSetup.h"
#include "sheet/ShellState.h"

namespace kv::pallas {

struct PallasState {
    // The device status byte of the last device data file loaded (the offline start and
    // "Restore PALLAS Data" load one); the Status page shows it while offline.
    std::uint8_t dataFileDeviceStatus = 0;
    // The Configure page's "Language" choice (0 "1. English", 1 "2. French"): kept for the
    // process, not in the device; the set-up runner's reset to defaults sets it back to 0.
    int languageChoice = 0;
};

PallasState& PallasOwnState();
// Back to the state before the start-up (each start-up begins with it, after ResetShell).
void ResetPallasState();

using kv::appkit::ConnectionText;
using kv::appkit::ResetShell;
using kv::appkit::Shell;
using kv::appkit::ShellState;
using kv::appkit::TitleBase;

}  // namespace kv::pallas
