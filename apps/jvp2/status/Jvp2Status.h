#pragma once
// The Status page of Orlent JVP2: 29 lamps in the boxes "Operation", "Communications",
// "Firmware" and "Circuit" over the fault and history bytes of command 136 ("Low Power" over the
// loop signal the Monitor's poll keeps in "Sig"), read every 4000 ms on timer 4 while the page is
// shown and never while the Monitor shows no communication; Clear Faults asks first and sends
// 138. "Configuration Changed" is shown from firmware 10202 on. UI thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "status/LampGridStatus.h"

namespace kv::appkit {
class LampGridPage;
}

namespace kv::jvp2 {

inline constexpr int kStatusLampCount = 29;
inline constexpr int kStatusTimer = 4;
inline constexpr char kClearFaultsQuestion[] = "Do you really want to clear fault codes?\r\n";
// The firmware that reports a changed configuration.
inline constexpr std::uint16_t kFirmwareConfigChanged = 10202;

// The lamp table, in the page's order (lamp 0 is "Low Power").
std::vector<kv::appkit::StatusLamp> Jvp2StatusLamps();
// The rows as the page lays them out for `firmware` (g_firmwareNumber).
kv::appkit::LampGridLayout Jvp2StatusLayout(std::uint16_t firmware, std::function<void()> help);
// The status over the bound fault bytes, "Sig" and the process's server; `displayState` is the
// Monitor's.
kv::appkit::LampGridOptions Jvp2StatusOptions(std::function<int()> displayState);
// The page for the connected device; help opens the page's topic.
kv::appkit::LampGridPage* CreateJvp2StatusPage(std::function<int()> displayState);

}  // namespace kv::jvp2
