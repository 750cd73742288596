#pragma once
// Orlent JVP's process-wide state: what the start-up learnt (command line, multiple-instance
// permission, titles), the variables bound to the HART I/O server by parameter name, and the
// values derived from them by PostProcessCommandData. Set by the start-up and the pages on the UI
// thread; the bound variables follow BoundParameterStore's threading contract.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/LaunchParameters.h"
#include "connections/ParameterBinding.h"
#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "server/BoundParameterStore.h"

class IKVHartIO;

namespace kv::jvp {

inline constexpr char kProductName[] = "JVP";
inline constexpr char kProgramTitle[] = "Orlent JVP";
// The server's command tables of the first-generation JVP, selected at start.
inline constexpr int kDeviceCode = 200;
inline constexpr std::uint8_t kStartHwRev = 8;
inline constexpr std::uint8_t kStartTxRev = 2;
inline constexpr std::uint8_t kStartSwRev = 1;
// Tries per command behind a multiplexer and behind a WirelessHART gateway.
inline constexpr int kMuxRetryCount = 6;
inline constexpr int kGatewayRetryCount = 50;

// The values PostProcessCommandData derives from the bound variables; their names are the
// program's process-wide names.
struct Jvp1Derived {
    std::uint8_t g_HardwareRevision = 0;  // HWRev bits 3..7
    float g_ResponseOpenSec = 0.0F;
    float g_ResponseClosedSec = 0.0F;
    std::uint8_t g_CharacterizationCode = 0;  // ConfigFlags2 bits 4..6
    std::uint8_t g_ControllerOn = 0;          // ConfigFlags1 bit 5
    float g_PositionTime1Sec = 0.0F;
    float g_PositionTime2Sec = 0.0F;
    float g_PressureTimeSec = 0.0F;
    float g_DeadZonePercent = 0.0F;
    std::int16_t g_OutputRateLimit = 0;
    // The PV's decimals on the Controller page: 0 until Controller Settings has loaded its values
    // (DecimalsForSpan of LowPV and HighPV).
    int g_PvDecimals = 0;
};

// The Monitor's process-wide values of each display step.
struct Jvp1MonitorValues {
    float signalSetpoint = 0.0F;    // g_SignalSetpoint: from the input signal, or ManualPos
    float positionAsSignal = 0.0F;  // g_PositionAsSignal: the signal for the current position
    float remoteSetpoint = 0.0F;    // g_RemoteSetpoint: the process controller's remote setpoint
};

struct Jvp1Globals {
    Jvp1Globals();

    kv::devframework::LaunchParameters launch;
    int multipleInstanceAllowed = 0;
    std::string appTitle;      // "Orlent JVP - "
    std::string sheetCaption;  // the title and the connection's part
    // The start is given up: an offline start loaded no file, or the device is not a JVP.
    bool startAborted = false;
    // Connection and offline flag as the framework's helpers read them.
    kv::devframework::ApplicationGlobals frameworkGlobals;
    kv::devframework::BoundDeviceValues boundValues;
    kv::appkit::BoundParameterStore parameters;
    // The multiplexer record's names that the framework's multiplexer storage lacks.
    kv::appkit::BoundParameterStore muxRecord;
    Jvp1Derived derived;
    Jvp1MonitorValues monitor;
};

Jvp1Globals& Jvp1();
// Back to the state before the start-up (each start-up begins with it).
void ResetJvp1();

// The 159 device bindings and the multiplexer bindings of the program's variables.
std::vector<kv::devframework::BoundParameter> DeviceBindings();
std::vector<kv::devframework::BoundParameter> MuxBindings();

// The bytes of a bound variable by its parameter name. Throws std::logic_error for a name the
// store lacks: the program's names are fixed, so a miss is a programming error.
std::uint8_t* BoundBytes(std::string_view name);

// A bound variable's value in host order (as the server stores it) and back.
template <class T>
T BoundValue(std::string_view name) {
    return Jvp1().parameters.Value<T>(name);
}
void SetBoundBytes(std::string_view name, const void* value, std::size_t size);
template <class T>
void SetBoundValue(std::string_view name, T value) {
    SetBoundBytes(name, &value, sizeof(T));
}

inline bool IsOffline() {
    return Jvp1().frameworkGlobals.Offline != 0;
}

}  // namespace kv::jvp
