#pragma once
// Orlent JVP2's process-wide state: what the start-up learnt (command line, settings, offline
// choice, titles), the values the pages share (model text, firmware number, the start's abort
// flag) and the variables bound to the HART I/O server by parameter name. Set by the start-up
// and the pages on the UI thread; the bound variables follow BoundParameterStore's threading
// contract.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "connections/ParameterBinding.h"
#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "server/BoundParameterStore.h"
#include "server/StartupSettings.h"

class IKVHartIO;

namespace kv::jvp2 {

inline constexpr char kProductName[] = "JVP2";
inline constexpr char kProgramTitle[] = "Orlent JVP2";
inline constexpr char kDefaultModelText[] = "JVP II";
// The server's command tables of the positioner.
inline constexpr int kDeviceCode = 201;
// Retry counts of a multiplexer and of the gateway (the modem and the PRM host keep the
// server's own).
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
    // (HWRev >> 3) x 10000 + TXRev x 100 + SWRev of the connected device (the Monitor).
    std::uint16_t firmwareNumber = 0;
    // Values derived from bound variables (PostProcessCommandData): HWRev >> 3, the position
    // error times in seconds, bits 4..6 of ConfigFlags2. The dead zone in percent is
    // frameworkGlobals.DeadZonePercent.
    std::uint8_t hwRevisionNumber = 0;
    float positionTime1Sec = 0.0F;
    float positionTime2Sec = 0.0F;
    std::int16_t characterizationCode = 0;
    // Connection, offline flag, the dead zone in percent and the values the framework's helpers
    // read (registered with the application).
    kv::devframework::ApplicationGlobals frameworkGlobals;
    kv::devframework::BoundDeviceValues boundValues;
    // Every other bound variable of the device, and the multiplexer record's names that the
    // framework's multiplexer storage lacks.
    kv::appkit::BoundParameterStore parameters;
    kv::appkit::BoundParameterStore muxRecord;
};

Jvp2Globals& Jvp2();
// Back to the state before the start-up (each start-up begins with it).
void ResetJvp2();

// Registers the program with the framework: its product section, title, globals, log and
// product folders. The start-up runs it first; tests run it to use the framework's helpers.
void RegisterJvp2Application();

// The 209 device bindings and the 54 multiplexer bindings of the program's variables.
std::vector<kv::devframework::BoundParameter> DeviceBindings();
std::vector<kv::devframework::BoundParameter> MuxBindings();
// Binds the device list to the server's table selected now: at creation and again after each
// SetDeviceType with the connected device's revisions (a table change renews the server's
// bindings; the values stay). Throws KvComError for a failed call.
void BindDeviceParameters(IKVHartIO& server);

// The bytes of a bound variable by any of its parameter names (a second name gives the bytes at
// its offset into the shared variable). Throws std::logic_error for a name the program does not
// bind: the program's own names are fixed, so a miss is a programming error.
std::uint8_t* BoundBytes(std::string_view name);

// Offline by the flag the framework's helpers read.
inline bool IsOffline() {
    return Jvp2().frameworkGlobals.Offline != 0;
}

}  // namespace kv::jvp2
