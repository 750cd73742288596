/*
 * Turns two fault bit arrays into the rows a status tab displays. Both view builders walk the
 * fault table in number order, choose rows by their own test, read the lamps through LampsOf and
 * stop at kFaultRows. The active view chooses by current bits, so its rows come and go; a category
 * view chooses by table data alone, so its rows stay put and a lamps-only update can match them by
 * position. Header pairs follow from the number of rows, hidden ones included.
 */
#include "status/LevelFaultTable.h"

#include <cstdio>

namespace kv::level38900 {

namespace {

constexpr int kFirstSilFault = 62;
constexpr int kLastSilFault = 64;

// Two names end in a blank, as the transmitter's documentation spells them.
constexpr std::array<FaultInfo, kFaultCount> kFaults = {{
    {1, "Reset", kLogOnly, 0},
    {2, "", kAnnunciate, 0},
    {3, "Level Sensor Disconnected", kUserFaults2, 0},
    {4, "Level Sensor Near Out Of Range", kLogOnly, 0},
    {5, "Level Sensor Out Of Range", kAnnunciate, 0},
    {6, "Level Sensor Fault", kUserFaults2, 0},
    {7, "Low Alarm #1", kAnnunciate, 0},
    {8, "Low Alarm #2", kAnnunciate, 0},
    {9, "High Alarm #1", kAnnunciate, 0},
    {10, "High Alarm #2", kAnnunciate, 0},
    {11, "Keypad Fault", kAnnunciate, 0},
    {12, "Factory Mode Indicator", kLogOnly, 0},
    {13, "Main Temp. Out Of Range", kAnnunciate, 0},
    {14, "Sensor Temp. Out Of Range", kAnnunciate, 0},
    {15, "Read Main Temp. Failed", kUserFaults2, 0},
    {16, "Read Sensor Temp. Failed", kUserFaults2, 0},
    {17, "Main Temp. Fault", kUserFaults2, 0},
    {18, "Sensor Temp. Fault", kUserFaults2, 0},
    {19, "Main NVM Checksum Error", kFailsafe, 0},
    {20, "Sensor NVM Checksum Error", kFailsafe, 0},
    {21, "Main NVM Write Error", kAnnunciate, 0},
    {22, "Sensor NVM Write Error", kAnnunciate, 0},
    {23, "Main NVM Test Failed", kAnnunciate, 0},
    {24, "Sensor NVM Test Failed", kAnnunciate, 0},
    {25, "RAM Checksum Error", kAnnunciate, 0},
    {26, "Flash Checksum Error", kFailsafe, 0},
    {27, "Operating System Fault", kLogOnly, 0},
    {28, "Stack Overflow", kAnnunciate, 0},
    {29, "Factory Write Indicator", kFailsafe, 0},
    {30, "Watchdog Timeout", kAnnunciate, 0},
    {31, "IRQ Fault", kLogOnly, 0},
    {32, "Flash Test Timeout", kAnnunciate, 0},
    {33, "MCU Fault", kFailsafe, 0},
    {34, "Software Fault", kAnnunciate, 0},
    {35, "Calibration Failed", kLogOnly, 0},
    {36, "", kLogOnly, 0},
    {37, "Autotune Failed", kLogOnly, 0},
    {38, "", kNoTab, 0},
    {39, "Invalid Displacer Length", kAnnunciate, 0},
    {40, "Incorrect Mounting Config. ", kAnnunciate, 0},
    {41, "", kLogOnly, 0},
    {42, "", kAnnunciate, 0},
    {43, "Working Time Exceeded", kAnnunciate, 0},
    {44, "Current Sensor Fault", kUserFaults1, 0},
    {45, "Loop Output Warning", kAnnunciate, 0},
    {46, "Loop Output Fault", kAnnunciate, 0},
    {47, "UI Off (Low Temp.)", kLogOnly, 0},
    {48, "Terminal Voltage Low", kAnnunciate, 0},
    {49, "Terminal Voltage High", kAnnunciate, 0},
    {50, "Diagnostic Voltage Low", kAnnunciate, 0},
    {51, "Diagnostic Voltage High", kAnnunciate, 0},
    {52, "HART Voltage Low", kAnnunciate, 0},
    {53, "HART Voltage High", kAnnunciate, 0},
    {54, "Core Voltage Low", kAnnunciate, 0},
    {55, "Core Voltage High", kAnnunciate, 0},
    {56, "Loop Output Saturated", kLogOnly, 0},
    {57, "Calculated RV Out Of Range", kAnnunciate, 0},
    {58, "Level Display Saturated", kAnnunciate, 0},
    {59, "Insufficient Calculated Range ", kAnnunciate, 0},
    {60, "Level Sensor Supply Fault", kFailsafe, 0},
    {61, "Level Sensor Off", kAnnunciate, 0},
    {62, "Output is out of range", kFailsafe, 0},
    {63, "Position out of Range", kFailsafe, 0},
    {64, "Loop Current Error", kFailsafe, 0},
}};

// The status page adds its tabs in this order, so a tab's index is its position here. That
// position also equals the category number, from 0 for the active faults to 5 for User Faults 1;
// keep the two aligned when adding a tab.
constexpr std::array<FaultTabInfo, kFaultTabs> kTabs = {{
    {kActiveCategory, "Active Faults", false},
    {kLogOnly, "Log Only", false},
    {kAnnunciate, "Annunciate", false},
    {kUserFaults2, "User Faults 2", true},
    {kFailsafe, "Failsafe", false},
    {kUserFaults1, "User Faults 1", true},
}};

// Unnamed faults are on no category tab, though ActiveFaultsView still lists them when their bit
// is set. Failsafe takes in both user-fault categories: its 9 named faults, 6 of User Faults 2 and
// 1 of User Faults 1 make 16 rows.
bool OnCategoryTab(const FaultInfo& fault, int category) {
    if (fault.name[0] == '\0') {
        return false;
    }
    return fault.category == category ||
           (category == kFailsafe &&
            (fault.category == kUserFaults1 || fault.category == kUserFaults2));
}

// The larger limit is tested first, since 25 rows also pass the test for 13. So 12 rows give one
// pair, 13 give two and 25 give three.
int HeaderPairs(std::size_t rows) {
    if (rows == 0) {
        return 0;
    }
    if (rows >= static_cast<std::size_t>(kThirdHeaderRows)) {
        return 3;
    }
    return rows >= static_cast<std::size_t>(kSecondHeaderRows) ? 2 : 1;
}

// Fills the number and the lamps only; the row stays shown and without a label until a view
// builder sets these.
FaultRowView LampsOf(const FaultInfo& fault, const FaultBits& current, const FaultBits& history) {
    FaultRowView row;
    row.fault = fault.number;
    row.curLit = FaultBitSet(current, fault.number);
    row.hisLit = FaultBitSet(history, fault.number);
    return row;
}

}  // namespace

const std::array<FaultInfo, kFaultCount>& FaultTable() {
    return kFaults;
}

const std::array<FaultTabInfo, kFaultTabs>& FaultTabTable() {
    return kTabs;
}

// Fault 62 is bit 61: byte 61 / 8 = 7, shifted right by 61 % 8 = 5. The range check keeps the
// index within bytes 0 to 7, so the upper half of the array is not read here.
bool FaultBitSet(const FaultBits& bits, int fault) {
    if (fault < 1 || fault > kFaultCount) {
        return false;
    }
    const int bit = fault - 1;
    return (bits[static_cast<std::size_t>(bit / 8)] >> (bit % 8) & 1) != 0;
}

bool IsSilFault(int fault) {
    return fault >= kFirstSilFault && fault <= kLastSilFault;
}

FaultTabView ActiveFaultsView(const FaultBits& current, const FaultBits& history,
                              bool silRowsHidden) {
    FaultTabView view;
    for (const FaultInfo& fault : kFaults) {
        // With more than 36 current faults, the lowest numbers keep their rows and the rest are
        // left out.
        if (view.rows.size() == kFaultRows) {
            break;
        }
        // A fault that is only in the history gets no row; its history bit matters only once the
        // fault is current.
        if (!FaultBitSet(current, fault.number)) {
            continue;
        }
        FaultRowView row = LampsOf(fault, current, history);
        row.shown = !(silRowsHidden && IsSilFault(fault.number));
        char label[320];
        // The number keeps unnamed faults apart: fault 2 appears as " (2)". snprintf would cut a
        // longer text to the buffer.
        std::snprintf(label, sizeof label, "%s (%d)", fault.name, fault.number);
        row.label = label;
        view.rows.push_back(std::move(row));
    }
    // Counts rows, not visible ones. If fault 62 is the only current one and SIL rows are hidden,
    // the view has one hidden row, one header pair and no "No Error" text.
    view.noError = view.rows.empty();
    view.headerPairs = HeaderPairs(view.rows.size());
    return view;
}

FaultTabView CategoryView(int category, const FaultBits& current, const FaultBits& history,
                          bool silRowsHidden, bool full) {
    FaultTabView view;
    view.full = full;
    for (const FaultInfo& fault : kFaults) {
        if (view.rows.size() == kFaultRows) {
            break;
        }
        if (!OnCategoryTab(fault, category)) {
            continue;
        }
        FaultRowView row = LampsOf(fault, current, history);
        // Visibility and label are worked out only for a full view; ShowFaultView ignores both
        // otherwise. The row is added either way, hidden or not, so that positions match those of
        // the full view.
        if (full) {
            row.shown = !(silRowsHidden && IsSilFault(fault.number));
            row.label = fault.name;
        }
        view.rows.push_back(std::move(row));
    }
    view.headerPairs = HeaderPairs(view.rows.size());
    return view;
}

}  // namespace kv::level38900
