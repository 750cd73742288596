#pragma once
// The program's process-wide state: what the start-up learnt (command line, settings, offline
// choice, titles) and the variables bound to the HART I/O server. Set by the start-up on the UI
// thread, then read by the sheet and its pages; the bound variables follow BoundParameterStore's
// threading contract.

#include <cstdint>
#include <string>

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "server/BoundParameterStore.h"
#include "server/HartServerSetup.h"
#include "startup/PallasSettings.h"

namespace kv::pallas {

struct PallasGlobals {
    PallasGlobals();

    kv::devframework::LaunchParameters launch;
    kv::devframework::PrmTexts prm;
    StartupSettings settings;
    int offlineMode = 0;
    std::string deviceName;
    std::string titleBase;
    std::string sheetTitle;
    bool startAbandoned = false;
    // "HWRev" x 10000 + "TxRev" x 100 + "SWRev", low 16 bits (set by the Overview).
    std::uint16_t deviceRevisionCode = 0;
    // The device status byte of the last device data file loaded (the offline start and
    // "Restore PALLAS Data" load one); the Status page shows it while offline.
    std::uint8_t dataFileDeviceStatus = 0;
    // The Configure page's "Language" choice (0 "1. English", 1 "2. French"): kept for the
    // process, not in the device; the set-up runner's reset to defaults sets it back to 0.
    int languageChoice = 0;
    // The connection as the framework's helpers read it (registered with the application).
    kv::devframework::ApplicationGlobals frameworkGlobals;
    // The values the framework's helpers read, and every other bound name.
    kv::devframework::BoundDeviceValues boundValues;
    kv::appkit::BoundParameterStore parameters;
    // The multiplexer record's names that the framework's multiplexer storage lacks.
    kv::appkit::BoundParameterStore muxRecord;
};

PallasGlobals& Pallas();
// Back to the state before the start-up (each start-up begins with it).
void ResetPallas();

using kv::appkit::ConnectionText;
using kv::appkit::TitleBase;

}  // namespace kv::pallas
