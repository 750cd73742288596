/*
 * Turns a multiplexer type into the connection object that serves it, asking the server only when
 * the caller names no type.
 */
#include "connections/LauncherMuxHandler.h"

#include "connections/CWirelessHartConnect.h"
#include "connections/CreateMuxHandler.h"
#include "connections/MuxServer.h"
#include "core/LauncherSettings.h"

namespace kv::launcher {

std::unique_ptr<CHartConnection> CreateLauncherMuxHandler(int muxType, LauncherParameters& own,
                                                          const LauncherSettings& settings) {
    // Settled before the comparison below, so that a server holding the gateway type gets the
    // gateway connection too.
    if (muxType < 0) {
        muxType = kv::devframework::MuxServer::Process().GetMuxType();
    }
    if (muxType == kWirelessGatewayMuxType) {
        // The server takes the port as 16 bits.
        return std::make_unique<CWirelessHartConnect>(
            own, settings.udpAddress, static_cast<std::uint16_t>(settings.udpPort));
    }
    return CreateMuxHandler(muxType);
}

}  // namespace kv::launcher
