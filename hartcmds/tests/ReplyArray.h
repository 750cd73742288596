#pragma once
// A reply array as the server returns it to a data frame.

#include <cstdint>
#include <vector>

#include "kv/platform/KvVariant.h"

namespace kv::hartcmds::test {

// Byte count, response code 0, device status 0x40, then `data`.
inline KvVariant Reply(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(data.size() + 2), 0x00, 0x40};
    reply.insert(reply.end(), data.begin(), data.end());
    return KvVariant(reply);
}

}  // namespace kv::hartcmds::test
