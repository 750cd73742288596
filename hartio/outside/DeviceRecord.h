#pragma once
// The device record an outside caller (and a PRM plug-in application) hands to the server: who
// the device is and where it is reached. The layout is the contract with those callers, so the
// struct is packed and every field sits at its fixed offset.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::hartio {

#pragma pack(push, 1)
struct DeviceRecord {
    static constexpr std::size_t kPathCapacity = 256;  // text and its NUL

    // Little-endian; bytes 0..2 are the device-id part of the unique address (byte 2 most
    // significant). The whole value keys the PRM interface table.
    std::int32_t deviceId;
    std::uint8_t manufacturerId;
    std::uint8_t reserved5[3];
    std::uint8_t deviceType;
    std::uint8_t reserved9[67];
    std::uint8_t pollingAddress;
    std::uint8_t muxNode;
    std::uint8_t muxSubNode;
    std::uint8_t muxLoop;
    std::uint8_t reserved80;
    // The device's PRM interface path; with a multiplexer it also reads "%d %d %d": the
    // multiplexer's manufacturer id, device type and device id.
    char path[kPathCapacity];
};
#pragma pack(pop)

static_assert(offsetof(DeviceRecord, deviceId) == 0);
static_assert(offsetof(DeviceRecord, manufacturerId) == 4);
static_assert(offsetof(DeviceRecord, deviceType) == 8);
static_assert(offsetof(DeviceRecord, pollingAddress) == 76);
static_assert(offsetof(DeviceRecord, muxNode) == 77);
static_assert(offsetof(DeviceRecord, muxSubNode) == 78);
static_assert(offsetof(DeviceRecord, muxLoop) == 79);
static_assert(offsetof(DeviceRecord, path) == 81);

// The path text, never read past the record even when the caller left out its NUL.
std::string RecordPath(const DeviceRecord& record);
// The 24-bit device id of the unique address (bytes 0..2 of the id field).
std::uint32_t RecordUniqueDeviceId(const DeviceRecord& record);

}  // namespace kv::hartio
