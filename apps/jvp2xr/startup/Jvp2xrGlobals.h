#pragma once
// Orlent JVP II XR's process-wide state: what the start-up learnt (command line, settings,
// offline choice, titles, retry count), the values the pages share (firmware number, option
// level, characterization) and the variables bound to the HART I/O server by parameter name.
// Set by the start-up and the pages on the UI thread; the bound variables follow
// BoundParameterStore's threading contract.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "connections/ParameterBinding.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "server/BoundParameterStore.h"
#include "server/StartupSettings.h"

class IKVHartIO;

namespace kv::jvp2xr {

inline constexpr char kProductName[] = "JVP II XR";
inline constexpr char kProgramTitle[] = "Orlent JVP2XR";
// The server's command tables of the positioner family and the program's devices.
inline constexpr int kDeviceCode = 202;
inline constexpr std::uint8_t kHart6DeviceType = 206;
// Retry counts in force: the modem's, a multiplexer's, the gateway's.
inline constexpr int kModemRetryCount = 3;
inline constexpr int kMuxRetryCount = 6;
inline constexpr int kGatewayRetryCount = 20;

struct Jvp2xrGlobals {
    Jvp2xrGlobals();

    kv::devframework::LaunchParameters launch;
    kv::devframework::PrmTexts prm;
    kv::appkit::StartupSettings settings;
    std::string productName = kProductName;
    std::string baseTitle;
    std::string sheetTitle;
    int retryCount = kModemRetryCount;
    // Set when an offline start loads no data file or the Monitor finds a wrong device.
    bool noSheet = false;
    // HWRev x 10000 + TXRev x 100 + SWRev of the connected device, low 16 bits (the Monitor).
    std::uint16_t firmwareNumber = 0;
    // Bits 5..7 of "OptionConfig" byte 0, after command 200.
    std::uint8_t diagOptionLevel = 0;
    // Bits 4..6 of "ConfigFlags2", after command 210.
    std::int16_t characterizationIndex = 0;
    // The device data file saved or loaded last; the memory backup's initial file name.
    std::string dataFilePath;
    // Connection, offline flag, setpoints of command 154 and the dead zone in percent, as the
    // framework's helpers read them (registered with the application).
    kv::devframework::ApplicationGlobals frameworkGlobals;
    // The values the framework's helpers read, and every other bound name.
    kv::devframework::BoundDeviceValues boundValues;
    kv::appkit::BoundParameterStore parameters;
    // The multiplexer record's names that the framework's multiplexer storage lacks.
    kv::appkit::BoundParameterStore muxRecord;
};

Jvp2xrGlobals& Jvp2xr();
// Back to the state before the start-up (each start-up begins with it).
void ResetJvp2xr();

// The 313 device bindings and the 54 multiplexer bindings of the program's variables.
std::vector<kv::devframework::BoundParameter> DeviceBindings();
std::vector<kv::devframework::BoundParameter> MuxBindings();
// Binds the device list to the server's table selected now (after each SetDeviceType with the
// connected device's identity). Throws KvComError for a failed call.
void BindDeviceParameters(IKVHartIO& server);

// The bytes of a bound variable by its parameter name (BoundParameterStore's names only; the
// framework's fields are members of Jvp2xr().boundValues). Throws std::logic_error for a name
// the store lacks: the program's own names are fixed, so a miss is a programming error.
std::uint8_t* BoundBytes(std::string_view name);

// Access levels (launcher switch -l) the pages compare with: editing, and the technician's
// commands.
inline constexpr int kEditingLevel = 2;
inline constexpr int kTechnicianLevel = 3;
inline int UserLevel() {
    return Jvp2xr().launch.userLevel;
}

// Generation of the positioner whose data came from a file (1 "JVP1.0" .. 4 "JVP2.1"; 0 none):
// one value with the diagnostics' data-file kind, which the device data file and diagnostic
// data file choosers set.
inline int DeviceGeneration() {
    return static_cast<int>(kv::appkit::Diagnostics().dgnFileKind);
}

// Offline by the flag the framework's helpers read.
inline bool IsOffline() {
    return Jvp2xr().frameworkGlobals.Offline != 0;
}

}  // namespace kv::jvp2xr
