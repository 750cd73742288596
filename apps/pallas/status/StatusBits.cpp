#include "status/StatusBits.h"

namespace kv::pallas {

namespace {

constexpr std::uint32_t kRed = kStatusLampLit;

constexpr std::array<StatusBitRow, kStatusBits> kRows{{
    {0, 1, "Primary Variable Out Of Limits", kRed},
    {1, 1, "Non-Primary Variable Out Of Limits", kRed},
    {2, 1, "PV Analog Channel Saturated", kRed},
    {3, 1, "PV Analog Channel Fixed", kRed},
    {4, 1, "Additional Status Available", kRed},
    {5, 1, "Cold Start (Reset/Self test / power off-on)", kRed},
    {6, 1, "Configuration Changed", kRed},
    {7, 1, "Device Malfunction", kRed},
    {8, 2, "Sub Device List Changed", kRed},
    {9, 2, "Duplicate Master Detected", kRed},
    {10, 2, nullptr, kRed},
    {11, 2, nullptr, kRed},
    {12, 2, nullptr, kRed},
    {13, 2, nullptr, kRed},
    {14, 2, nullptr, kRed},
    {15, 2, nullptr, kRed},
    {16, 3, "Maintenance Required", kRed},
    {17, 3, "Device Variable Alert", kRed},
    {18, 3, "Critical Power Failure", kRed},
    {19, 3, nullptr, kRed},
    {20, 3, nullptr, kRed},
    {21, 3, nullptr, kRed},
    {22, 3, nullptr, kRed},
    {23, 3, nullptr, kRed},
    {24, 4, "Capacity Denied", kRed},
    {25, 4, nullptr, kRed},
    {26, 4, "Bandwidth allocation pending", kRed},
    {27, 4, "Block transfer pending", kRed},
    {28, 4, nullptr, kRed},
    {29, 4, nullptr, kRed},
    {30, 4, nullptr, kRed},
    {31, 4, nullptr, kRed},
    {32, 5, "Simulation Active", kRed},
    {33, 5, "Non-Volatile Memory Failure", kRed},
    {34, 5, "Volatile Memory Error", kRed},
    {35, 5, "Watchdog Reset Executed", kRed},
    {36, 5, "Voltage Conditions Out Of Range", kRed},
    {37, 5, "Environmental Conditions Out Of Range", kRed},
    {38, 5, "Electronic Failure", kRed},
    {39, 5, nullptr, kRed},
    {40, 6, "Stack Overflow", kRed},
    {41, 6, "Burst Messages Dropped", kRed},
    {42, 6, "Incorrect power mode", kRed},
    {43, 6, "Bad Loop Switch Parameters", kRed},
    {44, 6, "Bad Burst Configuration", kRed},
    {45, 6, "Subdevice Dropped", kRed},
    {46, 6, "Duplicate Poll Addr Detected", kRed},
    {47, 6, "Wired Burst Mode Detected", kRed},
    {48, 7, "Wireless Join Failed", kRed},
    {49, 7, "Loop Switch Cutoff Voltage Tripped", kRed},
    {50, 7, nullptr, kRed},
    {51, 7, nullptr, kRed},
    {52, 7, nullptr, kRed},
    {53, 7, nullptr, kRed},
    {54, 7, nullptr, kRed},
    {55, 7, nullptr, kRed},
}};

constexpr std::array<const char*, kStatusTabs> kTabCaptions{
    "Active Faults",
    "Device_Status",
    "IO_and_Subdevice_Status",
    "Ext_Device_Status",
    "WirelessHART_Status",
    "Device_Diagnostic_Status_0",
    "Device_Specific_Status_0",
    "Device_Specific_Status_1",
};

constexpr int kBitsPerByte = 8;

}  // namespace

const std::array<StatusBitRow, kStatusBits>& StatusBitRows() {
    return kRows;
}

const std::array<const char*, kStatusTabs>& StatusTabCaptions() {
    return kTabCaptions;
}

bool StatusBitSet(const StatusImage& image, int bit) {
    return (image.at(static_cast<std::size_t>(bit / kBitsPerByte)) >> (bit % kBitsPerByte) & 1) !=
           0;
}

StatusTabLayout LayoutStatusTab(int tab, const StatusImage& image,
                                std::span<const StatusBitRow> rows) {
    StatusTabLayout layout;
    std::size_t next = 0;
    for (const StatusBitRow& row : rows) {
        if (next == layout.cells.size()) {
            break;
        }
        const bool set = StatusBitSet(image, row.bit);
        const bool shown = tab == kActiveFaultsTab ? set : row.group == tab;
        if (row.text == nullptr || !shown) {
            continue;
        }
        layout.cells[next++] = {true, set, row.colour, row.text};
    }
    layout.noError = tab == kActiveFaultsTab && next == 0;
    return layout;
}

}  // namespace kv::pallas
