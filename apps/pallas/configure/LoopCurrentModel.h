#pragma once
// The 4-20 mA panel without widgets: PV units, linearization mode, the seven loop values and
// the 32-row PV linearization table from the device variables; the read (15, 170 and the eight
// table reads) and the write (34, 35, 44, 47, 171 and the eight table writes) under the HART
// lock; and the number rule of a table cell. UI thread only.

#include <array>
#include <cstddef>
#include <string>

namespace kv::pallas {

inline constexpr std::size_t kLutRows = 32;
inline constexpr std::size_t kLoopValues = 7;
inline constexpr const char* kLinearizationModes[] = {"Linear", "Special Curve"};

struct LoopValueSpec {
    const char* label;
    const char* format;
    const char* variable;
};
inline constexpr LoopValueSpec kLoopValueSpecs[kLoopValues] = {
    {"PV Damp", "%0.2f", "Damping"},
    {"PV Upper Range Value", "%0.3f", "pv_URV"},
    {"PV Lower Range Value", "%0.3f", "pv_LRV"},
    {"Upper Fault Current", "%0.2f", "var0_fault_current_upper"},
    {"Lower Fault Current", "%0.2f", "var0_fault_current_lower"},
    {"Upper Limit of Proportional Range", "%0.2f", "var0_prop_current_upper"},
    {"Lower Limit of Proportional Range", "%0.2f", "var0_prop_current_lower"},
};

struct LoopCurrentEntries {
    // The row of UnitCodeTable; -1 when the device's code is not in the table.
    int pvUnitRow = -1;
    int linearization = 0;  // index of kLinearizationModes
    std::array<std::string, kLoopValues> values;
    // Per row: the "mA Value" and "Eng Value" cell texts.
    std::array<std::array<std::string, 2>, kLutRows> lut;
};

// A table cell's number rule: blanks and tabs around a number; a value of exactly 0 counts
// only when the number starts with the digit 0 ("0", "0.0"; not "-0").
bool IsLutNumber(const std::string& text);

class LoopCurrentModel {
public:
    // The panel's values from the device variables.
    LoopCurrentEntries Show() const;
    // Reads the adapter (a failed command ends the reads with its status text; the values are
    // shown as the variables hold them); false when a read failed.
    bool ReadFromDevice();
    // Stores the entries and writes them; false when a loop value is not a number (its message
    // shown, nothing stored or sent) or a command failed (its status text shown).
    bool ApplyToDevice(const LoopCurrentEntries& entries);
};

}  // namespace kv::pallas
