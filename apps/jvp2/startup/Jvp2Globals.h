#pragma once
// Orlent JVP2's process-wide state: what the start-up learnt (command line, settings, offline
// choice, titles), the values the pages share (model text, firmware number, the start's abort
// flag) and the variables bound to the HART I/O server by parameter name. Set by the start-up
// and the pages on the UI thread; the bound variables follow BoundParameterStore's threading
// contract.

#include <cstdint>
#include <string>

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "server/StartupSettings.h"

namespace kv::jvp2 {

inline constexpr char kProductName[] = "JVP2";
inline constexpr char kProgramTitle[] = "Orlent JVP2";
inline constexpr char kDefaultModelText[] = "JVP II";
// The server's command tables of the positioner.
inline constexpr int kDeviceCode = 201;
// Retry counts in force: the modem's (the server's own), a multiplexer's, the gateway's.
inline constexpr int kModemRetryCount = 3;
inline constexpr int kMuxRetryCount = 6;
inline constexpr int kGatewayRetryCount = 50;

// The product section of the settings file, the product's folder and its data folder, and the
// key whose default folder is the Report folder.
inline constexpr char kProductSection[] = "DIR2";
inline constexpr char kProductFolder[] = "JVP2";
inline constexpr char kDataFolder[] = "Data";
inline constexpr char kDeviceDataKey[] = "DUMP2";
inline constexpr char kDiagnosticDataKey[] = "DGN2";
inline constexpr char kReportTemplateKey[] = "TEMPLATE2";

struct Jvp2Globals {
    Jvp2Globals();

    kv::devframework::LaunchParameters launch;
    kv::devframework::PrmTexts prm;
    kv::appkit::StartupSettings settings;
    // "Orlent JVP2 - " and the sheet's title: the prefix and the connection's suffix.
    std::string titlePrefix;
    std::string appTitleText;
    std::string modelText = kDefaultModelText;
    // Set when the start must not go on (an offline start without a data file, a device the
    // Monitor cannot reach); the sheet is then not shown.
    bool startAborted = false;
    int retryCount = kModemRetryCount;
    // (HWRev >> 3) x 10000 + TXRev x 100 + SWRev of the connected device (the Monitor).
    std::uint16_t firmwareNumber = 0;
    // Connection, offline flag and the values the framework's helpers read (registered with the
    // application).
    kv::devframework::ApplicationGlobals frameworkGlobals;
    kv::devframework::BoundDeviceValues boundValues;
};

Jvp2Globals& Jvp2();
// Back to the state before the start-up (each start-up begins with it).
void ResetJvp2();

// Registers the program with the framework: its product section, title, globals, log and
// product folders. The start-up runs it first; tests run it to use the framework's helpers.
void RegisterJvp2Application();

// Offline by the flag the framework's helpers read.
inline bool IsOffline() {
    return Jvp2().frameworkGlobals.Offline != 0;
}

}  // namespace kv::jvp2
