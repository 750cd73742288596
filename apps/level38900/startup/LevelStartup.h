#pragma once
// The start-up of Orlent 38900: Orlent Pallas's start-up with the level transmitter's
// differences. The server gets device code 0 (revisions 1, 1, 1) and no device bindings; the
// modem keeps the server's retry count, the multiplexer sets 10 and the gateway 50; [HART] STO is
// kept within 1000..600000; the device must be a 38900 (101, 101), whose command map is loaded;
// online the start reads command 0 and, from software revision 3 on, the controller status
// (170, 250), which decides whether the sheet shows the controller's pages. UI thread only.

#include <cstdint>
#include <string>

#include "startup/ProductStartup.h"

namespace kv::level38900 {

inline constexpr std::uint8_t kLevelMfgId = 101;
inline constexpr std::uint8_t kLevelDeviceType = 101;
inline constexpr char kLevelTitle[] = "Orlent 38900";
inline constexpr char kLevelSection[] = "DIR_38900";
inline constexpr char kLevelDeviceName[] = "38900";
inline constexpr int kLevelMinSlaveTimeOut = 1000;
inline constexpr int kLevelMaxSlaveTimeOut = 600000;
inline constexpr int kLevelMuxRetries = 10;
inline constexpr int kLevelGatewayRetries = 50;
// The controller status is read from this software revision on.
inline constexpr std::uint8_t kControllerSwRev = 3;
inline constexpr int kControllerCmd = 170;
inline constexpr int kControllerSubCmd = 250;

class LevelStartup : public kv::pallas::ProductStartup {
public:
    LevelStartup();
    // The controller flag the sheet starts with: 0 below software revision 3, else the byte of
    // "controller status".
    std::uint8_t ControllerFlag() const;

protected:
    kv::appkit::ServerOptions MakeServerOptions() override;
    void ReadDeviceAtStart(CHartDevice& device) override;
    bool OfflineSwitchSetsState() const override { return true; }
    std::string UnknownErrorText() const override { return "Unknow error!"; }
};

}  // namespace kv::level38900
