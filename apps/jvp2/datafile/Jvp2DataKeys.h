#pragma once
// The [DATA] keys of Orlent JVP2's device data file (".dp1"): which bound variable or program
// value each key carries and its format. Keys 1 to 70 always; the pressure, signature and option
// keys only for firmware 1.2.1 (10201) and later, by the connected device's firmware on writing
// and by the file's own on reading. UI thread, like the bound values.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "datafile/KeyedDataFile.h"
#include "report/BoundDeviceReport.h"

namespace kv::jvp2 {

// The firmware from which a file carries the pressure, signature and option keys.
inline constexpr std::uint16_t kFirmwareWithPressureKeys = 10201;
// A short "CurveForge" value: the points it lacks are the list's end mark.
inline constexpr int kCustomEndMark = 255;

// The device report's signature records (current, saved, baseline): filled by the report's reads
// before a save and by a load; zero at start.
kv::appkit::ReportSignatures& Jvp2SignatureRecords();

// The bytes of a bound variable by parameter name (a second name: from its offset to the
// variable's end). Throws std::logic_error for a name the program does not bind.
std::span<std::uint8_t> Jvp2BoundSlot(std::string_view name);

// Writes the [DATA] keys in the table's order. Throws kv::appkit::DataFileWriteError for a key
// the file refuses.
void WriteJvp2DataKeys(const std::filesystem::path& file);
// Reads the [DATA] keys into the bound variables, the program's values and the signature
// records; the firmware number becomes the file's.
// The whole file checked before a load reads anything: its line ends, every key the load
// reads and the values' types and ranges.
kv::appkit::DataFileFaults CheckJvp2DataKeys(const std::filesystem::path& file);
void ReadJvp2DataKeys(const std::filesystem::path& file);

}  // namespace kv::jvp2
