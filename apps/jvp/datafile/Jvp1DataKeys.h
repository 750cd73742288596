#pragma once
// The [DATA] keys of Orlent JVP's device data file (".dp1"): which bound variable or derived
// value each of the 109 keys carries, in the file's order, with its format and its reading.
// UI thread, like the bound values.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "datafile/KeyedDataFile.h"

namespace kv::jvp {

// A short "CurveForge" value: the points it lacks are the list's end mark; a short signature's
// missing bytes are 0.
inline constexpr int kCustomEndMark = 255;

// The bytes of a bound variable by parameter name. Throws std::logic_error for a name the
// program does not bind.
std::span<std::uint8_t> Jvp1BoundSlot(std::string_view name);

// Writes the [DATA] keys in the table's order from the bound and derived values as they stand
// (the caller converts the pages' values into the device's counts first). Throws
// kv::appkit::DataFileWriteError for a key the file refuses.
void WriteJvp1DataKeys(const std::filesystem::path& file);
// A [DATA] key whose value the JVP cannot hold, with the text the file gives it.
struct Jvp1DamagedKey {
    const char* key;
    std::string value;
};
// The first such key of `file`: a hardware revision beyond the five bits it has in the HWRev
// byte (0 to 31); none when every key can be read. A load looks before it reads anything.
std::optional<Jvp1DamagedKey> FirstDamagedJvp1DataKey(const std::filesystem::path& file);
// The whole file checked before a load reads anything: its line ends, every key the load
// reads and the values' types and ranges.
kv::appkit::DataFileFaults CheckJvp1DataKeys(const std::filesystem::path& file);
// Reads every [DATA] key into its variable (a file CheckJvp1DataKeys passed holds them all); the
// hardware revision byte becomes the file's revision x 8, the dead zone's percent is derived as
// the older hardware shows it.
void ReadJvp1DataKeys(const std::filesystem::path& file);

}  // namespace kv::jvp
