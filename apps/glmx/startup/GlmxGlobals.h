#pragma once
// Orlent GLMX's process-wide state: what the start-up learnt (command line, titles, program
// folder, offline start), the main sheet's pointers and the variables bound to the HART I/O
// server by parameter name, with the controller values derived from them. Set by the start-up
// and the pages on the UI thread; the bound variables follow BoundParameterStore's threading
// contract.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/LaunchParameters.h"
#include "connections/ParameterBinding.h"
#include "helpers/ApplicationGlobals.h"
#include "server/BoundParameterStore.h"

class IKVHartIO;

namespace kv::glmx {

class GlmxSheet;

inline constexpr char kProgramTitle[] = "Orlent GLMX";
inline constexpr char kAppTitle[] = "Orlent GLMX - ";
// The server's command tables of the transmitter, and the identity the Monitor expects.
inline constexpr int kDeviceCode = 100;
inline constexpr std::uint8_t kGlmxMfgId = 101;
inline constexpr std::uint8_t kGlmxDeviceType = 100;

// Device modes of the bound "Mode".
inline constexpr int kOperatingMode = 3;
inline constexpr int kManualMode = 4;
inline constexpr int kConfigureMode = 5;
inline constexpr int kCalibrateMode = 6;
inline constexpr int kDiagnosticMode = 7;

// Derived controller values, kept beside the bound set (not bound); the device data file
// stores them under these names.
struct GlmxDerivedValues {
    float CtrlP = 0.0f;       // proportional gain
    float CtrlI = 0.0f;       // integral time
    float CtrlDZ = 0.0f;      // controller dead band, percent
    float ResetBias = 0.0f;   // manual reset bias, percent
    float OutputRate = 0.0f;  // output rate limit
};

struct GlmxGlobals {
    GlmxGlobals();

    // Connection state, access level (userLevel), line and address switches.
    kv::devframework::LaunchParameters launch;
    std::string appTitle = kAppTitle;
    std::string sheetCaption;
    // The program's own folder: the device-data file chooser starts there.
    std::string programFolder;
    // The offline start loaded no data file: the sheet is not run.
    bool startAborted = false;
    // The controller module is fitted (hardware revision 5 and later), as the Monitor read it.
    bool controllerPresent = false;
    // ConfigFlag1 bit 4 as the Monitor last read it: the controller pages belong in the sheet.
    bool controllerEnabled = false;
    // The controller's working setpoint in level units: the Monitor's poll and the Controller
    // page keep it, the trend page plots it.
    float setpointLevel = 0.0f;
    // The setpoint unit the console shows: no reply fills it, only a restored device data file
    // ("SPUnits"); until then the console shows the bound SPUnits.
    std::optional<std::uint8_t> setpointUnitDisplay;
    GlmxSheet* mainSheet = nullptr;
    // Connection, offline flag and multiplexer type as the framework's helpers read them.
    kv::devframework::ApplicationGlobals frameworkGlobals;
    kv::appkit::BoundParameterStore parameters;
    // The multiplexer record's names that the framework's multiplexer storage lacks.
    kv::appkit::BoundParameterStore muxRecord;
    GlmxDerivedValues derived;
};

GlmxGlobals& Glmx();
// Back to the state before the start-up (each start-up begins with it).
void ResetGlmx();

inline bool IsOffline() {
    return Glmx().frameworkGlobals.Offline != 0;
}

// The 136 device bindings and the multiplexer bindings of the program's variables.
std::vector<kv::devframework::BoundParameter> DeviceBindings();
std::vector<kv::devframework::BoundParameter> MuxBindings();
// Binds the device list to the server's tables selected now: at start after SetDeviceType(100,
// 0, 0, 0), and by the Monitor after SetDeviceType with the device's revisions. Throws
// KvComError for a failed call.
void BindDeviceParameters(IKVHartIO& server);

// The bytes of a bound variable by its parameter name. Throws std::logic_error for a name the
// program does not bind: the names are fixed, so a miss is a programming error.
std::uint8_t* BoundBytes(std::string_view name);

// A bound variable's value in host order (the server stores it so); throws as BoundBytes does.
template <class T>
T Bound(std::string_view name) {
    return Glmx().parameters.Get<T>(name);
}
template <class T>
void SetBound(std::string_view name, T value) {
    Glmx().parameters.Set(name, value);
}

}  // namespace kv::glmx
