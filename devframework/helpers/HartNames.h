#pragma once
// Names the pages, scans and reports show for a HART identity: the manufacturer and device-type
// names of the command-0 reply, and the device code the server's command table is chosen by when
// the line goes through a multiplexer. Pure functions; any thread.

#include <cstdint>
#include <span>
#include <string>

namespace kv::devframework {

// The 8-character name of manufacturer ids 1 to 101 (blank-padded); any other id as "%3d".
std::string ManufacturerName(std::uint8_t manufacturerId);

// The name of a known (manufacturer, device type) pair; any other pair as the device type with
// "%3.3d" (5 gives "005").
std::string DeviceTypeName(std::uint8_t manufacturerId, std::uint8_t deviceType);

// DeviceTypeName copied with its closing zero into `out`, cut to fit (every name fits in 8
// characters). An empty buffer gets nothing.
void GetDeviceTypeName(std::uint8_t manufacturerId, std::uint8_t deviceType, std::span<char> out);

// The device code of a multiplexer type's command table: 93 for types 1 to 5, else 0.
std::uint8_t MuxManufacturerId(int muxType);

}  // namespace kv::devframework
