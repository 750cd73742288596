#pragma once
// The process-wide state of the programs built on the shared shell (Orlent Pallas, Orlent
// JVp4000, Orlent 38900): what the start-up learnt (command line, settings, offline choice,
// titles) and the variables bound to the HART I/O server. Set by the start-up on the UI thread,
// then read by the sheet and its pages; the bound variables follow BoundParameterStore's
// threading contract. A program's own state lives in its own folder.

#include <cstdint>
#include <string>

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "server/BoundParameterStore.h"
#include "server/HartServerSetup.h"
#include "server/StartupSettings.h"

namespace kv::appkit {

struct ShellState {
    ShellState();

    kv::devframework::LaunchParameters launch;
    kv::devframework::PrmTexts prm;
    StartupSettings settings;
    int offlineMode = 0;
    std::string deviceName;
    std::string titleBase;
    std::string sheetTitle;
    bool startAbandoned = false;
    // "HWRev" x 10000 + "TxRev" x 100 + "SWRev", low 16 bits (set by the Overview or Monitor).
    std::uint16_t deviceRevisionCode = 0;
    // The connection as the framework's helpers read it (registered with the application).
    kv::devframework::ApplicationGlobals frameworkGlobals;
    // The values the framework's helpers read, and every other bound name.
    kv::devframework::BoundDeviceValues boundValues;
    BoundParameterStore parameters;
    // The multiplexer record's names that the framework's multiplexer storage lacks.
    BoundParameterStore muxRecord;
};

ShellState& Shell();
// Back to the state before the start-up (each start-up begins with it).
void ResetShell();

}  // namespace kv::appkit
