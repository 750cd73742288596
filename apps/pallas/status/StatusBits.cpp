/*
 * Describes the bits of the status image in a fixed table and picks from it what a tab displays.
 * LayoutStatusTab walks the rows in order, tests each bit in the image and packs the chosen rows
 * into slots from the front. It keeps no state between calls, so equal arguments give equal
 * layouts.
 */
#include "status/StatusBits.h"

namespace kv::pallas {

namespace {

constexpr std::uint32_t kLit = kStatusLampLit;

// A row's group is its byte number plus one: bit 26 lies in byte 3 and so belongs to group 4. Rows
// without a text keep the table complete, so that a row's index stays equal to its bit.
constexpr std::array<StatusBitRow, kStatusBits> kRows{{
    {0, 1, "Primary Variable Out Of Limits", kLit},
    {1, 1, "Non-Primary Variable Out Of Limits", kLit},
    {2, 1, "PV Analog Channel Saturated", kLit},
    {3, 1, "PV Analog Channel Fixed", kLit},
    {4, 1, "Additional Status Available", kLit},
    {5, 1, "Cold Start (Reset/Self test / power off-on)", kLit},
    {6, 1, "Configuration Changed", kLit},
    {7, 1, "Device Malfunction", kLit},
    {8, 2, "Sub Device List Changed", kLit},
    {9, 2, "Duplicate Master Detected", kLit},
    {10, 2, nullptr, kLit},
    {11, 2, nullptr, kLit},
    {12, 2, nullptr, kLit},
    {13, 2, nullptr, kLit},
    {14, 2, nullptr, kLit},
    {15, 2, nullptr, kLit},
    {16, 3, "Maintenance Required", kLit},
    {17, 3, "Device Variable Alert", kLit},
    {18, 3, "Critical Power Failure", kLit},
    {19, 3, nullptr, kLit},
    {20, 3, nullptr, kLit},
    {21, 3, nullptr, kLit},
    {22, 3, nullptr, kLit},
    {23, 3, nullptr, kLit},
    {24, 4, "Capacity Denied", kLit},
    {25, 4, nullptr, kLit},
    {26, 4, "Bandwidth allocation pending", kLit},
    {27, 4, "Block transfer pending", kLit},
    {28, 4, nullptr, kLit},
    {29, 4, nullptr, kLit},
    {30, 4, nullptr, kLit},
    {31, 4, nullptr, kLit},
    {32, 5, "Simulation Active", kLit},
    {33, 5, "Non-Volatile Memory Failure", kLit},
    {34, 5, "Volatile Memory Error", kLit},
    {35, 5, "Watchdog Reset Executed", kLit},
    {36, 5, "Voltage Conditions Out Of Range", kLit},
    {37, 5, "Environmental Conditions Out Of Range", kLit},
    {38, 5, "Electronic Failure", kLit},
    {39, 5, nullptr, kLit},
    {40, 6, "Stack Overflow", kLit},
    {41, 6, "Burst Messages Dropped", kLit},
    {42, 6, "Incorrect power mode", kLit},
    {43, 6, "Bad Loop Switch Parameters", kLit},
    {44, 6, "Bad Burst Configuration", kLit},
    {45, 6, "Subdevice Dropped", kLit},
    {46, 6, "Duplicate Poll Addr Detected", kLit},
    {47, 6, "Wired Burst Mode Detected", kLit},
    {48, 7, "Wireless Join Failed", kLit},
    {49, 7, "Loop Switch Cutoff Voltage Tripped", kLit},
    {50, 7, nullptr, kLit},
    {51, 7, nullptr, kLit},
    {52, 7, nullptr, kLit},
    {53, 7, nullptr, kLit},
    {54, 7, nullptr, kLit},
    {55, 7, nullptr, kLit},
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
    // Bit 26 is in byte 3 (26 / 8) at position 2 (26 % 8), so that byte is shifted right by 2 and
    // its lowest bit tested. A bit of 56 or more makes at() throw std::out_of_range.
    return (image.at(static_cast<std::size_t>(bit / kBitsPerByte)) >> (bit % kBitsPerByte) & 1) !=
           0;
}

StatusTabLayout LayoutStatusTab(int tab, const StatusImage& image,
                                std::span<const StatusBitRow> rows) {
    StatusTabLayout layout;
    std::size_t next = 0;
    for (const StatusBitRow& row : rows) {
        // The bound is tested before a row is looked at, so a longer table loses its last rows
        // instead of writing past the cells.
        if (next == layout.cells.size()) {
            break;
        }
        const bool set = StatusBitSet(image, row.bit);
        const bool shown = tab == kActiveFaultsTab ? set : row.group == tab;
        // Skipped rows do not advance next, so the taken cells have no gaps. On tab 4, bits 24, 26
        // and 27 fill cells 0, 1 and 2, although bit 25 lies between them.
        if (row.text == nullptr || !shown) {
            continue;
        }
        layout.cells[next++] = {true, set, row.colour, row.text};
    }
    // A set bit without a text takes no slot and so does not count: with just bit 10 set, tab 0
    // still reports no error. A group tab leaves the flag false even when none of its lamps is
    // lit.
    layout.noError = tab == kActiveFaultsTab && next == 0;
    return layout;
}

}  // namespace kv::pallas
