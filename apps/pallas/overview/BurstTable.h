#pragma once
// The burst-message table: one record per burst message the adapter supports. The Overview sizes
// it, zero-filled, from "number_of_burst_message_supported" when it synchronises and empties it
// when it goes; the burst panels fill and read the records. UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::pallas {

struct BurstMessageSettings {
    std::int32_t messageNumber;
    // In the panel's sub-device list: 0 the adapter, 1..k its sub-devices, k + 1 "Unassigned".
    std::int32_t subDeviceIndex;
    std::uint8_t burstModeControl;  // 0 off, 2 enabled
    std::int32_t burstCommand;
    std::int32_t triggerMode;
    float triggerLevel;
    std::int32_t updatePeriod;         // seconds
    std::int32_t maximumUpdatePeriod;  // seconds
    std::array<std::uint8_t, 8> deviceVariableCodes;
    std::int32_t lastBurstCommand;
    float lastBurstValue;
    std::uint8_t lastBurstUnits;
    std::uint8_t lastBurstStatus;
    std::array<char, 16> lastBurstDate;  // zero-terminated
    std::array<char, 18> lastBurstTime;  // zero-terminated
};

// The table (`g_burstTable`).
std::vector<BurstMessageSettings>& BurstTable();
// The table as `count` zero-filled records.
void ResetBurstTable(std::size_t count);
// Record `index`, or null when the table has no such record: the count the table was sized by
// is what the device reported then, so a later, larger count must not reach past it.
BurstMessageSettings* BurstRecord(std::size_t index);

}  // namespace kv::pallas
