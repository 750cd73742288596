#pragma once
// One block of a device's memory read with Read Memory (252 with a 16-bit address; the device
// answers with the 24 bytes from there). The request goes in the packet form: it puts the same
// frame on the wire as a raw request, and its reply carries the device's own byte count, while a
// raw request's count is that of everything received (preambles, address and checksum
// included), so a short reply could not be told from a full one there. UI thread only, like
// every exchange of the table-driven programs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class IKVHartIO;

namespace kv::appkit {

inline constexpr int kReadMemoryCommand = 252;
// What one reply carries.
inline constexpr std::size_t kMemoryBlockBytes = 24;

using MemoryBlock = std::array<std::uint8_t, kMemoryBlockBytes>;

// What one Read Memory request gave.
struct MemoryBlockReply {
    // The bytes asked for, in the device's order; empty when the read failed.
    std::vector<std::uint8_t> bytes;
    // Why the read failed ("Reading the memory at 3400 failed: ..."); empty when it did not.
    std::string failure;

    bool Read() const { return failure.empty(); }
};

// 252 for `address` on `server`: the first `length` (1 to 24) data bytes of a reply that was
// answered (no host error after the server's tries), with response code 0 and a byte count of
// its own that covers the two status bytes and `length` data bytes. Any other outcome (lost,
// busy, refused, from another address, cut short) gives the failure and no bytes, never bytes
// the device did not send. A failed server call throws KvComError.
[[nodiscard]] MemoryBlockReply ReadMemoryBlock(IKVHartIO& server, std::uint16_t address,
                                               std::size_t length = kMemoryBlockBytes);

// The big-endian number of `bytes` (1 to 4 of them), as the device keeps its values.
std::uint32_t BigEndianBits(std::span<const std::uint8_t> bytes);
// The IEEE single of the first four of `bytes` (at least four), most significant byte first.
float BigEndianFloat(std::span<const std::uint8_t> bytes);

// The block a whole-block read gave; none when it failed.
std::optional<MemoryBlock> WholeBlockOf(const MemoryBlockReply& reply);

}  // namespace kv::appkit
