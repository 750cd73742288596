#include "outside/DeviceRecord.h"

#include <cstring>

namespace kv::hartio {

std::string RecordPath(const DeviceRecord& record) {
    // At most 255 characters: the last byte of the field is the NUL's place.
    return {record.path, ::strnlen(record.path, DeviceRecord::kPathCapacity - 1)};
}

std::uint32_t RecordUniqueDeviceId(const DeviceRecord& record) {
    constexpr std::uint32_t kDeviceIdMask = 0xFFFFFF;
    return static_cast<std::uint32_t>(record.deviceId) & kDeviceIdMask;
}

}  // namespace kv::hartio
