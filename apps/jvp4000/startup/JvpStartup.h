#pragma once
// The start-up of Orlent JVp4000: Orlent Pallas's start-up with the positioner's differences. The
// settings' live-tuning keys are not read; [HART] STO is kept within 1000..600000; the device
// object and its link (errors not shown by it) exist before the transport opens; the modem keeps
// the server's retry count and the PRM plug-in sets 30; the device must be a JVp4000 (101, 204),
// whose command map is loaded; the program takes no application-wide HART lock. Leaving the
// program waits 3 s, closes the port and waits 3 s more (3 s alone without a server object).
// UI thread only.

#include <cstdint>
#include <string>

#include "startup/ProductStartup.h"

namespace kv::jvp4000 {

inline constexpr std::uint8_t kJvpMfgId = 101;
inline constexpr std::uint8_t kJvpDeviceType = 204;
inline constexpr char kJvpTitle[] = "Orlent JVp4000";
inline constexpr char kJvpSection[] = "JVP4000";
inline constexpr int kMinSlaveTimeOut = 1000;
inline constexpr int kMaxSlaveTimeOut = 600000;
inline constexpr int kPrmRetries = 30;
inline constexpr std::uint32_t kExitWaitMs = 3000;

class JvpStartup : public kv::pallas::ProductStartup {
public:
    JvpStartup();

protected:
    kv::appkit::ServerOptions MakeServerOptions() override;
    bool DeviceBeforeTransport() const override { return true; }
    void LeaveProgram(IKVHartIO* server) override;
};

}  // namespace kv::jvp4000
