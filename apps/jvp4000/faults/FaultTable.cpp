/*
 * Holds the fault table and works out which rows a tab shows for given status bytes.
 * LayoutFaultTab walks the records in order, lets FaultShownOnTab choose, reads both lamps with
 * FaultBitSet, takes the colour from the severity and finally derives the column count. The data
 * is constant and the functions keep no state, so equal input gives an equal layout.
 */
#include "faults/FaultTable.h"

#include <utility>

namespace kv::jvp4000 {

namespace {

constexpr std::uint32_t kFaultRed = 0xFF0000;
constexpr std::uint32_t kFaultAmber = 0xF4BA0B;
constexpr std::uint32_t kFaultBlue = 0x0000FF;
constexpr std::uint32_t kFaultAmberClass = 2;
constexpr std::uint32_t kFaultBlueClass = 3;
constexpr std::size_t kFaultBitsPerByte = 8;

// A record's position must equal its bit, because JvpFaults.cpp indexes the table by bit number.
// As an example, bit 17 is mask 0x02 of byte 2, belongs to group 5 (the Pneumatics tab) and has
// severity 1, which lights red. Leaving a record out would still compile and would fill the end
// with nameless records for bit 0.
constexpr std::array<FaultRecord, kFaultBits> kFaultRecords{{
    {0, "Reset", 1, 3},
    {1, "Low Power", 2, 3},
    {2, "Actuator Error", 3, 2},
    {3, "Low Air Supply Warning", 1, 2},
    {4, "Position Error", 3, 2},
    {5, "Internal Error", 4, 1},
    {6, "Keypad Fault", 1, 2},
    {7, "Marginal Power", 2, 2},
    {8, "Calibration Failed", 1, 3},
    {9, "Find Stops Failed", 1, 3},
    {10, "Autotune Failed", 1, 3},
    {11, nullptr, 1, 3},
    {12, nullptr, 1, 3},
    {13, "Operating System Fault", 2, 2},
    {14, nullptr, 2, 1},
    {15, nullptr, 7, 0},
    {16, "Bias Out Of Range", 1, 1},
    {17, "I/P Out Of Range", 5, 1},
    {18, nullptr, 2, 2},
    {19, nullptr, 1, 3},
    {20, nullptr, 1, 3},
    {21, nullptr, 4, 0},
    {22, nullptr, 1, 0},
    {23, "Auxiliary memory fault", 1, 2},
    {24, "NVM Checksum Error", 4, 1},
    {25, "RAM Checksum Error", 4, 2},
    {26, "Flash Checksum Error", 4, 1},
    {27, "Stack Error", 4, 2},
    {28, "Factory Write Indicator", 1, 1},
    {29, "NVM Test Error", 2, 2},
    {30, nullptr, 7, 0},
    {31, "Factory Mode Indicator", 1, 1},
    {32, "Ref Voltage Fault", 6, 1},
    {33, "Position Sensor Fault", 6, 1},
    {34, "Current Sensor Fault", 6, 1},
    {35, "Temperature Sensor Fault", 6, 1},
    {36, nullptr, 6, 2},
    {37, nullptr, 6, 1},
    {38, nullptr, 6, 1},
    {39, nullptr, 6, 1},
    {40, "I/P Pressure Sensor Fault", 6, 1},
    {41, "Atmospheric Pressure Sensor Fault", 6, 2},
    {42, nullptr, 2, 2},
    {43, "NVM Write Fault", 2, 2},
    {44, "IRQ Fault", 2, 2},
    {45, nullptr, 2, 2},
    {46, "MCU Internal Malfunction", 2, 1},
    {47, "Software Error", 2, 2},
}};

// The position is the group number used in the records, so reordering the captions would put
// faults under the wrong heading.
constexpr std::array<const char*, kFaultTabs> kFaultTabCaptionTexts{
    "Active Faults", "General", "Instrumentation", "Actuator", "Critical", "Pneumatics",
    "Electronics"};

bool FaultShownOnTab(int tab, const FaultRecord& record, const FaultBytes& current) {
    // This test also protects LayoutFaultTab, which builds a std::string from the name and must
    // not be given a null pointer.
    if (record.name == nullptr) {
        return false;
    }
    // A fault set only in the history does not appear on the Active Faults tab; a group tab lists
    // its named faults whether lit or not.
    return tab == kActiveFaultsTab ? FaultBitSet(current, record.bit)
                                   : record.group == static_cast<std::uint32_t>(tab);
}

}  // namespace

const std::array<FaultRecord, kFaultBits>& FaultRecords() {
    return kFaultRecords;
}

const std::array<const char*, kFaultTabs>& FaultTabCaptions() {
    return kFaultTabCaptionTexts;
}

std::uint32_t FaultClassColour(std::uint32_t severity) {
    if (severity == kFaultAmberClass) {
        return kFaultAmber;
    }
    // Any class other than 2 and 3 is red, including values above the documented range.
    return severity == kFaultBlueClass ? kFaultBlue : kFaultRed;
}

bool FaultBitSet(std::span<const std::uint8_t> bytes, std::size_t bit) {
    const std::size_t byte = bit / kFaultBitsPerByte;
    // The length is tested before the byte is read: bit 130 falls in byte 16, past a 16-byte
    // status, and reads as clear.
    return byte < bytes.size() && (bytes[byte] & (1U << (bit % kFaultBitsPerByte))) != 0;
}

FaultTabLayout LayoutFaultTab(int tab, const FaultBytes& current, const FaultBytes& history,
                              std::span<const FaultRecord> records) {
    FaultTabLayout layout;
    for (const FaultRecord& record : records) {
        // The page has no widgets beyond this count. The built-in table names 32 faults and stays
        // below it, so the limit matters for a longer list passed in.
        if (layout.rows.size() == static_cast<std::size_t>(kFaultRows)) {
            break;
        }
        if (!FaultShownOnTab(tab, record, current)) {
            continue;
        }
        FaultRow row;
        row.bit = record.bit;
        row.name = record.name;
        row.currentLit = FaultBitSet(current, record.bit);
        row.historyLit = FaultBitSet(history, record.bit);
        row.colour = FaultClassColour(record.severity);
        layout.rows.push_back(std::move(row));
    }
    const int used = static_cast<int>(layout.rows.size());
    // Rounds up to whole columns: 12 rows give 23 / 12 = 1, 13 rows give 24 / 12 = 2, and no rows
    // give 0.
    layout.columns = (used + kFaultRowsPerColumn - 1) / kFaultRowsPerColumn;
    layout.noError = tab == kActiveFaultsTab && used == 0;
    return layout;
}

}  // namespace kv::jvp4000
