#pragma once
// The Battery page's device work without widgets: the fields as texts from the device variables,
// the checks of Apply (the capacity and voltage ranges, the change date's two forms and a real
// calendar date) and its writes (166, then 167 only when the date changed, then 165, under one
// HART lock), and the re-read of Update Configured Data. UI thread only.

#include <optional>
#include <string>

namespace kv::pallas {

struct BatteryFields {
    // Editable.
    std::string capacity;
    std::string lowVoltage;       // "%0.2f"
    std::string criticalVoltage;  // "%0.2f"
    std::string changedDate;
    // Read-only.
    std::string powerStatus;
    std::string lifeRemaining;
    std::string consumptionRate;    // "%0.2f"
    std::string capacityUsed;       // "%0.2f"
    std::string capacityRemaining;  // "%0.2f"
    std::string lastChanged;
};

// "Nominal" .. "Recharging - High" for 0..4; a higher status shows as its number.
std::string PowerStatusText(int status);
// Length 10 or 11 and one of the two date forms (the calendar is checked separately).
bool BatteryDateFormatMatches(const std::string& text);

inline constexpr char kBatteryDateMessage[] =
    "Incorrect Date entered or wrong format.\r\nUse dd/mm/yyyy or dd MMM yyyy format.";

class BatteryModel {
public:
    // Reads every field from the variables; the last-changed text is remembered for Apply.
    BatteryFields Refresh();
    // Checks `entries`' editable fields, stores them and writes them; false when a check failed
    // (its message was shown and nothing was sent). A failed command is shown and ends the
    // writes; the caller refreshes the display in either case.
    bool Apply(const BatteryFields& entries);
    // Command 165 under the HART lock; a failure is shown.
    void ReadBatteryInfo();

private:
    std::string m_lastChanged;
};

}  // namespace kv::pallas
