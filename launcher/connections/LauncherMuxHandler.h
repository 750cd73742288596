#pragma once
// The launcher's own connection factory: the WirelessHART gateway (type 6) is a launcher
// connection, every other multiplexer type is the framework's (CreateMuxHandler). The caller
// owns the connection.

#include <memory>

class CHartConnection;

namespace kv::launcher {

struct LauncherParameters;
struct LauncherSettings;

inline constexpr int kWirelessGatewayMuxType = 6;  // "PF-WHA-GW"

// A negative type asks the process-wide server for the type it holds (KvComError when that
// fails). `own` must outlive the connection; the gateway address is taken from `settings` now.
std::unique_ptr<CHartConnection> CreateLauncherMuxHandler(int muxType, LauncherParameters& own,
                                                          const LauncherSettings& settings);

}  // namespace kv::launcher
