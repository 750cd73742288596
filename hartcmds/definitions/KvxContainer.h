#pragma once
// The scrambled definition container: a 4-byte little-endian check value, then the document's
// bytes each combined with one fixed mask by exclusive or. The check value is the wrapping
// 32-bit sum of the document's plain bytes, each taken as a signed 8-bit value.
//
// The mask only keeps the files from being read or edited by accident; it protects nothing.
// Shared by the library, which reads containers, and the tool that writes them.

#include <cstddef>
#include <cstdint>

namespace kv::hartcmds::kvx {

constexpr std::uint8_t kMask = 0x5A;
constexpr std::size_t kCheckValueSize = 4;

constexpr std::uint32_t AddToSum(std::uint32_t sum, std::uint8_t plain) {
    return sum +
           static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(plain)));
}

}  // namespace kv::hartcmds::kvx
