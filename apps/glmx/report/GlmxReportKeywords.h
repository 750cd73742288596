#pragma once
// The keywords of Orlent GLMX's device report: the keyword table (name and id, searched in order
// by KeywordIndex) and the text of each keyword made from the bound variables and the derived
// controller values as the pages and the full read left them. No HART command is sent. UI thread
// (reads the bound variables).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::glmx {

// How a keyword's text is made from its row.
enum class GlmxValueRule : std::uint8_t {
    Text,          // "%s" of a text variable
    Date,          // "Date" as a HART date
    Float,         // a float variable with `arg` decimals
    Derived,       // a derived controller value (CtrlP ...) with `arg` decimals
    PerSecond,     // a 16-bit count of the device's time unit / counts per second, `arg` decimals
    Char,          // "%d" of a signed byte
    Byte,          // "%d" of an unsigned byte
    Int16,         // "%d" of a signed 16-bit value
    Int32,         // "%d" of a signed 32-bit value
    Assembly,      // "%u" of the low 24 bits (the variable keeps them)
    Units,         // a unit code's name
    Manufacturer,  // a manufacturer id's name
    Flag,          // onText when a bit of `arg` is set in the byte, else offText (symbols)
    FlagWords,     // the same with the row's own words
    CalDir,        // the calibration direction's bit by hardware revision
    LevelGravity,  // "%.3f" in level service (ConfigFlag1 bit 0 clear), else sREPORT1
    InterfaceGravity,  // "%.3f" in interface service (bit 0 set), else sREPORT1
    MeterGravity,      // "%.3f" with the gravity meter (ConfigFlag1 bit 3), else sCP19
    Password,          // the button-lock password from hardware revision 5, else sCP19
    AlarmTime,         // an alarm time in seconds, -1.0 when off
    DeadZone,          // the smoothing dead zone in percent of the calibrated span
    DeviceType,        // the device's name by manufacturer and type
    Mode,              // the device mode's name
    ChamberType,
    TubeMaterial,
    TubeForce,
    ArmLength,
    Displacer,
    Options,
    ChamberOptions,
    SignalPercent,  // the loop current in percent of the signal range
};

struct GlmxReportKeyword {
    const char* name;
    int id;
    GlmxValueRule rule;
    const char* variable = nullptr;
    unsigned arg = 0;  // decimals of a float, bits of a flag
    const char* onText = nullptr;
    const char* offText = nullptr;
};

// The table in search order: 110 entries, ids 0 to 110 without 23.
std::span<const GlmxReportKeyword> ReportKeywordTableGLMX();

// The id of the first entry whose name equals `name` exactly (case-sensitive); -1 when none does.
int KeywordIndex(std::string_view name);

// The text of the keyword with `id` (the tables of the device report); "?????" for an id no entry
// has.
std::string BuildDeviceReport(int id);

// The replacement of a keyword: "?????" for a name not in the table (also an empty name). The
// index is read by the template copy and changes no value.
std::string KeywordValue(const std::string& name, int index);

}  // namespace kv::glmx
