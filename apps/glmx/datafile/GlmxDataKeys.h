#pragma once
// The [DATA] keys of Orlent GLMX's device data file (".dp1"): the 90 keys in their fixed order,
// the bound variable or derived controller value each carries, its format and the conversion on
// reading. Reading fills the bound variables, the derived controller values and the console's
// setpoint unit, then the controller's counts from the derived values (so the rate conversion
// uses the file's controller period and line frequency). A file that lacks a key is refused
// before anything is read (CheckGlmxDataKeys). UI thread, like the bound values.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "datafile/KeyedDataFile.h"

namespace kv::glmx {

inline constexpr std::size_t kGlmxDataKeyCount = 90;

// The bytes of a bound variable by parameter name. Throws std::logic_error for a name the
// program does not bind.
std::span<std::uint8_t> GlmxBoundSlot(std::string_view name);

// Writes the [DATA] keys in the table's order. Throws kv::appkit::DataFileWriteError for a key
// the file refuses.
void WriteGlmxDataKeys(const std::filesystem::path& file);
// The whole file checked before a load reads anything: its line ends, every key the load
// reads and the values' types and ranges.
kv::appkit::DataFileFaults CheckGlmxDataKeys(const std::filesystem::path& file);
// Reads the [DATA] keys into the program's values, identity and revisions included.
void ReadGlmxDataKeys(const std::filesystem::path& file);

}  // namespace kv::glmx
