#pragma once
// The "Power" tab without widgets: how the adapter is powered and how it powers its field
// device. The values come from the device variables (times in counts of 1/32000 s shown as
// seconds), the entries are checked and stored in the request variables, the read sends 128,
// 146 and 154 and the write 129 then 147. UI thread only.

#include <string>

namespace kv::pallas {

inline constexpr const char* kAdapterPowerTexts[] = {
    "Loop  Powered - 1.0V",        "Loop  Powered - 1.5V",
    "Loop  Powered - 2.0V",        "Loop  Powered - 2.5V",
    "Direct Powered - High Power", "Direct Powered - Power Saving",
    "Direct Powered - External Battery"};
inline constexpr const char* kPowerControlTexts[] = {"Off", "On", "Switching"};
inline constexpr const char* kCutoffEnableTexts[] = {"Disabled", "Enabled"};
inline constexpr char kCutoffRangeMessage[] = "Cutoff voltage must be between 5.5 and 32.0";
inline constexpr int kCutoffVoltageChars = 4;

// The panel's values as its controls hold them; -1: nothing selected.
struct PowerEntries {
    int adapterPower = -1;
    int powerControl = -1;
    std::string turnOnTime;
    std::string idleTime;
    std::string onPercent;  // shown only
    int cutoffEnable = -1;
    std::string cutoffVoltage;
};

enum class PowerCheck { Valid, BadNumber, CutoffOutOfRange };

class PowerModel {
public:
    static PowerEntries Show();
    static void ReadFromDevice();
    // Whether the entries differ from the variables (the times and the voltage by more than
    // 0.01); an entry that is not a number counts as a change.
    static bool IsModified(const PowerEntries& entries);
    // Checks the entries (a bad number or the cutoff range told in a box) and, when all are
    // good and `store` is set, stores them in the request variables.
    static PowerCheck ValidateEntries(const PowerEntries& entries, bool store = true);
    // Sends 129 and 147 with what the request variables hold; a failure is told in a box.
    static bool WriteToDevice();
};

}  // namespace kv::pallas
