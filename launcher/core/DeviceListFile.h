#pragma once
// The device list file (".dev"): a 16-byte header "Device list 1.0" with its zero, then one
// record a row: tag, descriptor, address, manufacturer, device type and device id, each
// zero-terminated, then CR LF. Texts are cut when written (15/31/63 characters by field) and
// when read (51). Pure functions over bytes plus the file wrappers; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DeviceList.h"

namespace kv::launcher {

inline constexpr const char* kDeviceListHeader = "Device list 1.0";
inline constexpr const char* kDefaultDeviceListFile = "temp.dev";
inline constexpr const char* kInvalidFileFormatText = "Invalid file format!";
inline constexpr std::size_t kDeviceListHeaderBytes = 16;
// The file's length is a 16-bit count in the format; a longer file is not a list file.
inline constexpr std::size_t kMaxDeviceListFileBytes = 0xFFFF;
inline constexpr std::size_t kMaxReadTextChars = 51;

std::vector<std::uint8_t> DeviceListFileBytes(const std::vector<DeviceRow>& rows);

// The rows of a file's bytes; nothing when the header is missing or wrong or the file is too
// long. A last record cut short before its sixth text is left out. `badLine`, when given, gets
// the line that could not be read (0 when all could): 1 for the header, else the line where the
// cut record starts. Lines are counted by their line feeds; the header shares line 1 with the
// first record.
std::optional<std::vector<DeviceRow>> ParseDeviceListFile(std::span<const std::uint8_t> bytes,
                                                          std::size_t* badLine = nullptr);

// Damaged: the format is right but a record is cut short; the rows before it are read.
enum class ListFileRead { Read, CannotOpen, InvalidFormat, Damaged, ReadError };

// Reads `path` into `list` (cleared first when the format is right). ReadError and Damaged keep
// the rows of the bytes that could be read. `badLine` as for ParseDeviceListFile.
ListFileRead ReadDeviceListFile(const std::filesystem::path& path, DeviceList& list,
                                std::size_t* badLine = nullptr);

// The message for a list file that could not be read in full: `lead` (the format or read-error
// text), then which file and which line.
std::string ListFileProblemText(std::string_view lead, const std::filesystem::path& path,
                                std::size_t badLine);
// Writes `path` anew beside the old file and renames it over it; false when it cannot be
// written (the old file is then as it was).
[[nodiscard]] bool WriteDeviceListFile(const std::filesystem::path& path, const DeviceList& list);

}  // namespace kv::launcher
