/*
 * Brings the I/O server from creation to an open line in a fixed order: set-up and device
 * bindings, line settings, master role, then the one transport that the connection state selects.
 * PrepareHartServer runs the whole chain. Failures travel in two ways: a failed call wrapped in
 * Check throws, and the two outer functions turn the KvComError into a failure text; a refused
 * connection returns its configured text directly. The steps share no state beyond the server
 * object, the launch parameters and the options.
 */
#include "server/HartServerSetup.h"

#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "connections/CHartConnection.h"
#include "connections/CreateMuxHandler.h"
#include "helpers/HartNames.h"
#include "io/CInitKvHartComm.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

using kv::devframework::LaunchParameters;

constexpr int kLongAddressBytes = 5;
constexpr int kGatewayIdentityCmd = 106;  // the gateway's own command before the pass-through
// The gateway start selects this level before its first connect and command 106, and the device
// level before it connects to the adapter behind the gateway.
constexpr std::uint8_t kGatewayLevel = 0;
constexpr std::uint8_t kDeviceLevel = 2;

// The name of the call goes along so that the error can tell which step of a long sequence failed.
void Check(HRESULT hr, const char* call) {
    KvThrowIfFailed(hr, call);
}

void SetHartIpMode(IKVHartIO& s, const LaunchParameters& p) {
    Check(s.SetHartIPMode(p.hartIpAddress, static_cast<std::uint16_t>(p.hartIpPort)),
          "SetHartIPMode");
}

// Callers recognise a failure by a non-empty text, so the texts passed in must not be empty.
ServerStart Failed(const std::string& text) {
    return {false, text};
}

ServerStart OpenModem(IKVHartIO& s, const LaunchParameters& p, const ServerOptions& o) {
    const HRESULT port = s.OpenComPort(p.comPort, o.modemBaudRate);
    if (o.checkModemPort) {
        Check(port, "OpenComPort");
    }
    if (o.modemRetries != 0) {
        Check(s.SetRetryCount(o.modemRetries), "SetRetryCount");
    }
    // Runs even when the port did not open and that result was not checked, so the address is
    // already in place for a later send.
    Check(s.SetPollingAddress(p.pollingAddress), "SetPollingAddress");
    return {};
}

ServerStart OpenOpc(IKVHartIO& s, const LaunchParameters& p, const ServerOptions& o) {
    // Compares with S_OK instead of using Check, so a success code such as S_FALSE also ends the
    // start, and the user reads the configured text in place of the call's name.
    if (s.SetOPCMode(p.opcServerName) != S_OK) {
        return Failed(o.texts.opcServer);
    }
    if (s.OPCSetDevice(p.devicePath) != S_OK) {
        return Failed(o.texts.opcDevice);
    }
    return {};
}

ServerStart OpenMux(IKVHartIO& s, const LaunchParameters& p, const ServerOptions& o) {
    Check(s.Mux(1), "Mux");
    Check(s.OpenComPort(p.comPort, static_cast<std::int32_t>(p.baudRate)), "OpenComPort");
    // Replaces the device code set by InitializeServer with the multiplexer's own. The
    // multiplexer's variables are bound after this switch, because bindings belong to the table
    // selected at that moment.
    Check(s.SetDeviceType(kv::devframework::MuxManufacturerId(p.muxType), 0, 0, 0),
          "SetDeviceType");
    Check(s.SetMuxType(p.muxType), "SetMuxType");
    kv::devframework::BindParameters(s, o.muxBindings);
    if (o.muxRetries != 0) {
        Check(s.SetRetryCount(o.muxRetries), "SetRetryCount");
    }
    // The handler is needed only for this connect and is destroyed when the function returns.
    const std::unique_ptr<CHartConnection> connection =
        o.createMuxHandler ? o.createMuxHandler(p.muxType)
                           : CreateMuxHandler(p.muxType);
    std::int16_t error = 0;
    std::int16_t status = 0;
    if (connection) {
        connection->ConnectDevice(p.muxNode, p.muxSubNode, p.muxLoop, p.pollingAddress, &error,
                                  &status);
    } else {
        error = 1;  // a multiplexer type without a connection cannot reach the device
    }
    return error != 0 ? Failed(o.texts.mux) : ServerStart{};
}

ServerStart OpenPlugIn(IKVHartIO& s, const LaunchParameters& p, const ServerOptions& o) {
    if (o.prmRetries != 0) {
        Check(s.SetRetryCount(o.prmRetries), "SetRetryCount");
    }
    // Reads five bytes from the launch's address, the length of a HART long address, so that field
    // must hold at least five.
    Check(s.SetLongAddress(kLongAddressBytes, p.deviceAddress.data()), "SetLongAddress");
    return s.SetPlugInMode() != S_OK ? Failed(o.texts.prmServer) : ServerStart{};
}

ServerStart OpenHartServer(IKVHartIO& s, const LaunchParameters& p, const ServerOptions& o) {
    Check(s.SetHARTServerMode(1), "SetHARTServerMode");
    std::int16_t error = 0;
    std::int16_t status = 0;
    // Two results matter here: a failed call throws, while a call that worked but did not reach
    // the device reports it through `error`.
    Check(s.ConnectByTag(&error, &status, p.devicePath), "ConnectByTag");
    return error != 0 ? Failed(o.texts.hartServer) : ServerStart{};
}

// The gateway first (its own level and command 106), then the adapter behind it. The outcome of
// both connects and of command 106 is left to the device object's own connect.
ServerStart OpenGateway(IKVHartIO& s, const LaunchParameters& p, const ServerOptions& o) {
    if (o.hartIpModeWithGateway) {
        SetHartIpMode(s, p);
    }
    Check(s.SetRetryCount(o.gatewayRetries), "SetRetryCount");
    Check(s.StartIPConnection(), "StartIPConnection");
    // Loop 0 goes with the gateway itself; the real loop number is set further down, once the
    // device level is selected.
    Check(s.SetMuxAddress(p.muxNode, p.muxSubNode, 0), "SetMuxAddress");
    Check(s.SetDeviceType(0, 0, 0, 0), "SetDeviceType");
    Check(s.SetWHGatewayAddress(p.muxNode, p.muxSubNode, p.gatewayAddress.data()),
          "SetWHGatewayAddress");
    Check(s.SetWHCommand(kGatewayLevel), "SetWHCommand");
    std::int16_t error = 0;
    std::int16_t status = 0;
    // Check covers the call's result alone. The values left in `error` and `status` are not read,
    // and the second connect overwrites them.
    Check(s.Connect(&error, &status), "Connect");
    CmdCtrlBlock block(1, 1);
    Check(s.HartCmd(kGatewayIdentityCmd, &block), "HartCmd");
    Check(s.SetWHCommand(kDeviceLevel), "SetWHCommand");
    Check(s.SetLongAddress(kLongAddressBytes, p.deviceAddress.data()), "SetLongAddress");
    Check(s.SetAdaPassthrough(0), "SetAdaPassthrough");
    Check(s.SetMuxAddress(p.muxNode, p.muxSubNode, p.muxLoop), "SetMuxAddress");
    Check(s.Connect(&error, &status), "Connect");
    return {};
}

}  // namespace

// Event log and plug-in identity come before Initialize, the device code after it. The bindings
// come last since they apply to the table that the device code selects.
void InitializeServer(IKVHartIO& server, const ServerOptions& options,
                      const PlugInIdentity* plugIn) {
    if (options.setEventLog) {
        Check(server.SetEventLog(options.eventLogOn), "SetEventLog");
    }
    if (plugIn != nullptr) {
        Check(server.InitPlugInPIA(plugIn->user, plugIn->application, plugIn->vendor,
                                   plugIn->host, plugIn->devicePath, plugIn->key, plugIn->tag,
                                   plugIn->deviceId),
              "InitPlugInPIA");
    }
    Check(server.Initialize(), "Initialize");
    Check(server.SetDeviceType(options.deviceCode, options.hwRev, options.txRev, options.swRev),
          "SetDeviceType");
    kv::devframework::BindParameters(server, options.deviceBindings);
}

// The upper limit is tested first and a limit of 0 is skipped. With limits of 500 and 20000, a
// setting of 30000 becomes 20000, 100 becomes 500, and 10000 passes unchanged.
int LimitSlaveTimeOut(int slaveTimeOut, const ServerOptions& options) {
    if (options.maxSlaveTimeOut != 0 && slaveTimeOut > options.maxSlaveTimeOut) {
        return options.maxSlaveTimeOut;
    }
    if (options.minSlaveTimeOut != 0 && slaveTimeOut < options.minSlaveTimeOut) {
        return options.minSlaveTimeOut;
    }
    return slaveTimeOut;
}

void ApplyLineSettings(IKVHartIO& server, const LaunchParameters& launch,
                       const ServerOptions& options) {
    const std::string& settingsPath = options.settingsPath;
    if (launch.connectionState == kv::devframework::ConnPrmPlugIn) {
        return;
    }
    // The opposite test stands in OpenGateway, so the HART-IP address is set once on either route.
    if (launch.connectionState == kv::devframework::ConnWirelessGateway &&
        !options.hartIpModeWithGateway) {
        SetHartIpMode(server, launch);
    }
    CInitKvHartComm timings(&server, settingsPath);
    timings.ApplyHartTimings(false);
    if (!options.ownSlaveTimeOut) {
        return;
    }
    const int slaveTimeOut =
        kv::platform::GetPrivateProfileInt("HART", "STO", kDefaultSlaveTimeOut, settingsPath);
    // Follows ApplyHartTimings so that the limited value is the last one the server receives. The
    // default of 10000 is one second in units of 100 us and passes through the limits too.
    Check(server.SetSlaveTimeOut(LimitSlaveTimeOut(slaveTimeOut, options)), "SetSlaveTimeOut");
}

// Changes only the four counts. A 0 for the multiplexer or modem leaves that call out, whereas the
// gateway's count is sent whatever it is.
void SetLineRetries(ServerOptions& options, int muxRetries, int gatewayRetries) {
    options.modemRetries = 0;
    options.prmRetries = 0;
    options.muxRetries = muxRetries;
    options.gatewayRetries = gatewayRetries;
}

ServerStart OpenTransport(IKVHartIO& server, const LaunchParameters& launch,
                          const ServerOptions& options) {
    namespace df = kv::devframework;
    switch (launch.connectionState) {
        case df::ConnModem:
            return OpenModem(server, launch, options);
        case df::ConnAmsSnapOn:
            return OpenOpc(server, launch, options);
        case df::ConnMux:
            return OpenMux(server, launch, options);
        case df::ConnPrmPlugIn:
            return OpenPlugIn(server, launch, options);
        case df::ConnHartServer:
            return OpenHartServer(server, launch, options);
        case df::ConnWirelessGateway:
            return OpenGateway(server, launch, options);
        // An unknown state also lands here, so the program starts offline instead of failing.
        default:
            Check(server.SetOfflineMode(1), "SetOfflineMode");
            return {true, {}};
    }
}

ServerStart PrepareHartServer(IKVHartIO& server, const LaunchParameters& launch,
                              const ServerOptions& options, const PlugInIdentity* plugIn) {
    try {
        InitializeServer(server, options, plugIn);
        ApplyLineSettings(server, launch, options);
    } catch (const KvComError& error) {
        return Failed(error.what());
    }
    // Outside the try block because OpenMasterTransport catches KvComError itself. An exception of
    // another type passes through both functions.
    return OpenMasterTransport(server, launch, options);
}

ServerStart OpenMasterTransport(IKVHartIO& server, const LaunchParameters& launch,
                                const ServerOptions& options) {
    try {
        Check(server.SetMaster(launch.primaryMaster), "SetMaster");
        return OpenTransport(server, launch, options);
    } catch (const KvComError& error) {
        return Failed(error.what());
    }
}

// The four states that return an empty text are listed by name so that they do not fall into the
// offline default. A new transport needs a case here as well as in OpenTransport.
std::string ConnectionText(std::int32_t connectionState) {
    namespace df = kv::devframework;
    switch (connectionState) {
        case df::ConnAmsSnapOn:
            return " AMS Snap-on ";
        case df::ConnPrmPlugIn:
            return " PRM PLUG-IN Orlent ";
        case df::ConnModem:
        case df::ConnMux:
        case df::ConnHartServer:
        case df::ConnWirelessGateway:
            return {};
        default:
            return "Offline  ";
    }
}

// Filled by position, and all eight members are strings, so a swapped pair would still compile.
// The order must follow the declaration of PlugInIdentity.
PlugInIdentity PlugInFor(const kv::devframework::PrmTexts& prm) {
    return {prm.user,       "Orlent PLUG-IN", "Brokmar Quendrabor", prm.hostName,
            prm.devicePath, kPrmHostKey,      prm.deviceTag,        prm.deviceId};
}

std::string TitleBase(const std::string& deviceName) {
    return "Orlent " + deviceName + " - ";
}

}  // namespace kv::appkit
