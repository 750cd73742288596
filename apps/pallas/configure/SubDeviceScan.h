#pragma once
// The sub-device scan without widgets: under one hold of the HART lock, 138, then 133 with two
// 2000 ms waits after each poll while the adapter answers busy (32, 33 or 34) or the 133 goes
// unanswered (bounded), then the two reads of each sub-device, and the table rows made from the
// variables. Sub-devices above polling address 64 get no row. When the last poll went
// unanswered nothing is read: the failure is told and the table stays empty. The windows are
// served between the steps. UI thread only.

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kv::pallas {

inline constexpr const char* kSubDeviceColumns[] = {
    "Device Number", "Tag", "Long Tag", "Polling Address",
    "Mfg ID",        "Device Type", "Device ID", "Univ Rev"};
inline constexpr std::size_t kSubDeviceColumnCount = std::size(kSubDeviceColumns);
inline constexpr char kScanningTitle[] = "Scanning...";
inline constexpr char kScanDoneTitle[] = "Sub devices";

using SubDeviceRow = std::array<std::string, kSubDeviceColumnCount>;

class SubDeviceScan {
public:
    // Runs the scan; the rows in sub-device order.
    std::vector<SubDeviceRow> Run();

    // Serves the windows between the steps.
    std::function<void()> pump = [] {};
    // The waits between the polls; the platform clock's sleep when empty.
    std::function<void(std::chrono::milliseconds)> wait;
};

// The rows of sub-devices 1..count from the variables.
std::vector<SubDeviceRow> SubDeviceRows(std::uint32_t count);

}  // namespace kv::pallas
