#pragma once
// Preparing a device application's HART I/O server at start-up: the server's own set-up
// (event log, plug-in identity, device code, parameter bindings), the line settings, the master
// role and the transport that the connection state names. Each application passes its
// differences (device code, bindings, retry counts, failure texts) as ServerOptions, so the
// sequence itself exists once. Runs on the start-up thread before any other thread uses the
// server.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connections/ParameterBinding.h"

class IKVHartIO;
class CHartConnection;

namespace kv::devframework {
struct LaunchParameters;
struct PrmTexts;
}

namespace kv::appkit {

// The key the PRM host expects from its plug-ins.
inline constexpr char kPrmHostKey[] = "QWJ";

// The eight texts the PRM host's plug-in set-up takes, in its order.
struct PlugInIdentity {
    std::string user;
    std::string application;
    std::string vendor;
    std::string host;
    std::string devicePath;
    std::string key = kPrmHostKey;
    std::string tag;
    std::string deviceId;
};

// The identity the suite's programs give the PRM host: the launch's user, host, device path, tag
// and id under the suite's plug-in name and vendor.
PlugInIdentity PlugInFor(const kv::devframework::PrmTexts& prm);

// What the user reads when a transport cannot be opened.
struct TransportTexts {
    std::string opcServer = "Could not open OPC Server";
    std::string opcDevice = "Could not open JVP2 device";
    std::string mux = "Could not connect to mux";
    std::string prmServer = "Could not connect to PRM Server";
    std::string hartServer = "Could not connect to device through HART server";
};

struct ServerOptions {
    std::int32_t eventLogOn = 0;
    // False: the server's event log is left alone (no SetEventLog call at all).
    bool setEventLog = true;
    // The server's command tables for the application's devices.
    int deviceCode = 202;
    std::uint8_t hwRev = 1;
    std::uint8_t txRev = 1;
    std::uint8_t swRev = 1;
    // Bound after the device code is set, and after a switch to a multiplexer's table.
    std::vector<kv::devframework::BoundParameter> deviceBindings;
    std::vector<kv::devframework::BoundParameter> muxBindings;
    // 0: the call is left out and the server keeps its own count.
    int modemRetries = 6;
    int prmRetries = 0;
    int muxRetries = 6;
    int gatewayRetries = 50;
    int modemBaudRate = 1200;
    // True: a failed OpenComPort of the modem ends the start; false: the server opens the port
    // again on its next send.
    bool checkModemPort = false;
    // True: the HART-IP address goes to the server as the gateway's first step (after the master
    // role) instead of before the line timings.
    bool hartIpModeWithGateway = false;
    // False: [HART] STO reaches the server through the timings alone, without a second,
    // limited SetSlaveTimeOut.
    bool ownSlaveTimeOut = true;
    // The settings file holding [HART] DELAY21 and STO.
    std::string settingsPath;
    // Limits put on [HART] STO before it reaches the server; 0: that side has none.
    int minSlaveTimeOut = 0;
    int maxSlaveTimeOut = 0;
    TransportTexts texts;
    // The multiplexer connection of a type; the framework's CreateMuxHandler when empty.
    std::function<std::unique_ptr<CHartConnection>(int muxType)> createMuxHandler;
};

// The retries of a program whose modem and PRM host keep the server's own count: only the
// multiplexer's and the gateway's are set.
void SetLineRetries(ServerOptions& options, int muxRetries, int gatewayRetries);

// How the start-up went: `failure` empty when the transport is open (or offline was chosen).
struct ServerStart {
    bool offline = false;
    std::string failure;
};

inline constexpr int kDefaultSlaveTimeOut = 10000;  // [HART] STO, in the server's 100 us units

// Event log, plug-in identity (when given), Initialize, device code and the device bindings.
// Throws KvComError for a failed call.
void InitializeServer(IKVHartIO& server, const ServerOptions& options,
                      const PlugInIdentity* plugIn);

// HART-IP address (state 100), then the settings file's timings and slave time-out (within the
// options' limits); nothing for the PRM plug-in, whose host owns the line. Throws KvComError for
// a failed call.
void ApplyLineSettings(IKVHartIO& server, const kv::devframework::LaunchParameters& launch,
                       const ServerOptions& options);

// [HART] STO within the options' limits.
int LimitSlaveTimeOut(int slaveTimeOut, const ServerOptions& options);

// Opens the transport of launch.connectionState; every state without one works offline.
// Throws KvComError for a failed server call.
ServerStart OpenTransport(IKVHartIO& server, const kv::devframework::LaunchParameters& launch,
                          const ServerOptions& options);

// SetMaster with launch.primaryMaster, then OpenTransport. A failed server call ends it with the
// call's text as the failure.
ServerStart OpenMasterTransport(IKVHartIO& server, const kv::devframework::LaunchParameters& launch,
                                const ServerOptions& options);

// The whole sequence: InitializeServer, ApplyLineSettings, SetMaster, OpenTransport. A failed
// server call ends it with the call's text as the failure, so the program can report it and end
// cleanly instead of dying of an uncaught error.
ServerStart PrepareHartServer(IKVHartIO& server, const kv::devframework::LaunchParameters& launch,
                              const ServerOptions& options, const PlugInIdentity* plugIn);

// The sheet caption's connection part for a state: " AMS Snap-on ", " PRM PLUG-IN Orlent ",
// "Offline  " for every state that works offline, empty for the other transports.
std::string ConnectionText(std::int32_t connectionState);
// "Orlent " followed by the device name and " - ".
std::string TitleBase(const std::string& deviceName);

}  // namespace kv::appkit
