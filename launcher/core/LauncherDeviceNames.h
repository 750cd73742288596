#pragma once
// The names the device list shows for a HART identity. The launcher keeps its own table apart
// from the framework's: it takes 16-bit manufacturer ids (the extended ids of revision 7
// devices), names the other maker's adapter "Lancet", and spells its own products as the
// device list file and "Devices.ini" know them. Ids 1 to 101 come from the framework's table.
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::launcher {

// 96, 224 and 24601 give "Harrowgate"; 1 to 101 the 8-character (blank-padded) table entry;
// any other id "%3d".
std::string ManufacturerName(std::uint16_t manufacturerId);

// The id of a name shown by ManufacturerName: the first table entry equal to the text padded to
// 8 characters, else 224 for "Harrowgate", else the text's leading decimal value (0 without one).
std::uint16_t ManufacturerIdFromName(std::string_view name);

// The launcher's device-type text; an unknown pair as the type in three digits ("%3.3d").
std::string DeviceTypeName(std::uint16_t manufacturerId, std::uint16_t deviceType);

// DeviceTypeName copied with its closing zero into `out`, cut to fit; returns the number of
// bytes written including the zero (0 for an empty buffer).
std::size_t GetDeviceTypeName(std::uint16_t manufacturerId, std::uint16_t deviceType,
                              std::span<char> out);

}  // namespace kv::launcher
