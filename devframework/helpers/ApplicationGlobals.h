#pragma once
// The application's process-wide values that the framework's helpers read and the command
// fix-ups write. Each application owns one object and registers it (see
// settings/ApplicationRegistry.h); it is used on the user-interface thread only.

#include <array>

namespace kv::devframework {

struct ApplicationGlobals {
    static constexpr int kMultiplexerConnection = 2;

    int ConnectionState = 0;  // how the device is reached; kMultiplexerConnection for a mux
    int MuxType = 0;          // multiplexer type number of the connection
    int Offline = 0;          // nonzero while the application works without a device
    // Position setpoint and signal setpoint of the last command 154 (the trend samples [1]).
    std::array<float, 2> SetpointSnapshot{};
    float DeadZonePercent = 0.0f;
};

}  // namespace kv::devframework
