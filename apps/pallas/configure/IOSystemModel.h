#pragma once
// The "Wired" tab without widgets: the adapter's HART master mode and retry count on its wired
// side, its sub-device scan at power-up with the address range, the sub-device time sync and
// its own polling address. The read sends 7, 74 and 134, the write 6, 87, 88 and 135.
// UI thread only.

#include <string>

namespace kv::pallas {

inline constexpr const char* kMasterModeTexts[] = {"Primary", "Secondary"};
inline constexpr const char* kDisabledEnabledTexts[] = {"Disabled", "Enabled"};
inline constexpr char kScanRangeMessage[] = "Scan Start Address must be less than end address.";

// The panel's values as its controls hold them; -1: nothing selected.
struct IOSystemEntries {
    int masterMode = 0;  // 0 "Primary" (the device's 1), 1 "Secondary" (its 0)
    std::string retryCount;
    int scanOnPowerUp = -1;
    std::string scanStart;
    std::string scanEnd;
    int timeSync = -1;
    std::string pollAddress;
};

class IOSystemModel {
public:
    static IOSystemEntries Show();
    static void ReadFromDevice();
    // Whether the entries differ from the variables; an entry that is not a number counts as
    // a change.
    static bool IsModified(const IOSystemEntries& entries);
    // Checks the numbers and their ranges and the address range (each bad entry told in a box)
    // and, when all are good and `store` is set, stores them in the request variables.
    static bool ValidateEntries(const IOSystemEntries& entries, bool store = true);
    // Sends 6, 87, 88 and 135; a failure is told in a box and ends the write.
    static bool WriteToDevice();
};

}  // namespace kv::pallas
