#pragma once
// The Status page of Orlent JVP: 23 lamps over the four fault bytes of command 136 in the boxes
// "Operations", "Communications", "Firmware" and two "Circuit" boxes (the second holds the
// latched faults), read every 5000 ms on timer 3 while the page is shown and never while the
// Monitor shows no answer; Clear Faults (138, no question) only when the page was activated in
// mode 3, 4 or 8, the status read again at once. UI thread only.

#include <functional>
#include <vector>

#include "status/LampGridStatus.h"

class QMenu;

namespace kv::appkit {
class LampGridPage;
}

namespace kv::jvp {

inline constexpr int kStatusLampCount = 23;
inline constexpr int kStatusTimer = 3;
inline constexpr int kStatusHelpCommand = 32847;

// The lamp table, in the page's order.
std::vector<kv::appkit::StatusLamp> Jvp1StatusLamps();

// What the page needs of the program around it.
struct Jvp1StatusLinks {
    // The Monitor's displayed mode (100: no answer).
    std::function<int()> displayedMode;
    // The page's Tools and pop-up menu.
    std::function<void(QMenu& menu)> buildMenu;
};

kv::appkit::LampGridLayout Jvp1StatusLayout(std::function<void(QMenu& menu)> buildMenu);
// The status over the bound fault bytes and the process's server.
kv::appkit::LampGridOptions Jvp1StatusOptions(std::function<int()> displayedMode);
kv::appkit::LampGridPage* CreateJvp1StatusPage(Jvp1StatusLinks links);

}  // namespace kv::jvp
