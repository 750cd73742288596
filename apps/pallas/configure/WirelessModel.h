#pragma once
// The "Wireless" tab without widgets: the adapter's network id, join mode, radio output power
// and over-the-air upgrade setting. The read sends 31/772, 31/774, 31/798 and 159, the write
// 31/773, 31/771 (with a join shed time of one hour), 31/797 and 160. UI thread only.

#include <cstdint>
#include <string>

namespace kv::pallas {

inline constexpr const char* kJoinModeTexts[] = {
    "Don't Attempt to join", "Join now", "Attempt to join immediately on powerup or reset"};
inline constexpr const char* kRadioPowerTexts[] = {"    0 dBm", "+10 dBm"};
inline constexpr const char* kOtapTexts[] = {"Enabled", "Disabled"};
// One hour in the HART time unit of 1/32 ms, sent with every join mode write.
inline constexpr std::uint32_t kJoinShedTime = 115200000;

// The panel's values as its controls hold them; -1: nothing selected.
struct WirelessEntries {
    std::string networkId;
    int joinMode = -1;
    int radioPower = 0;  // 1 "+10 dBm", 0 "    0 dBm"
    int otap = -1;       // 0 "Enabled", 1 "Disabled"
};

class WirelessModel {
public:
    static WirelessEntries Show();
    static void ReadFromDevice();
    // Whether the entries differ from the variables; a network id that is not a number counts
    // as a change.
    static bool IsModified(const WirelessEntries& entries);
    // Checks the network id (told in a box) and, with `store` set, stores the entries in the
    // request variables.
    static bool ValidateEntries(const WirelessEntries& entries, bool store = true);
    // Sends 31/773, 31/771, 31/797 and 160; a failure is told in a box and ends the write.
    static bool WriteToDevice();
};

}  // namespace kv::pallas
