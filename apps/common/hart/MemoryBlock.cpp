/*
 * Reads a stretch of device memory in one request and turns its bytes into numbers. The length is
 * checked before anything is sent; the reply then has to pass the status test and the size test
 * before its data is copied. Each of these refusals is returned as a text with the address, while
 * a failed server call throws. The helpers below work on bytes already read and need no server.
 */
#include "hart/MemoryBlock.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/KvVariant.h"

namespace kv::appkit {

namespace {

// The packet reply: the device's byte count, response code and device status, then the data.
constexpr std::size_t kReplyHeadBytes = 3;
constexpr std::size_t kStatusBytes = 2;
// The request: the address, most significant byte first.
constexpr std::uint8_t kAddressBytes = 2;
constexpr int kByteShift = 8;
constexpr int kByteMask = 0xFF;
constexpr int kAnswered = 1;  // the status of an answered request, as a command block has it

std::string FailureAt(std::uint16_t address, const std::string& why) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address);
    return std::string("Reading the memory at ") + text + " failed: " + why;
}

}  // namespace

MemoryBlockReply ReadMemoryBlock(IKVHartIO& server, std::uint16_t address, std::size_t length) {
    MemoryBlockReply reply;
    if (length < 1 || length > kMemoryBlockBytes) {
        reply.failure = FailureAt(address, "a block holds 1 to 24 bytes.");
        return reply;
    }
    // Element 0 is the request's byte count; the frame writes its own.
    const KvVariant request(
        std::vector<std::uint8_t>{kAddressBytes, static_cast<std::uint8_t>(address >> kByteShift),
                                  static_cast<std::uint8_t>(address & kByteMask)});
    KvVariant answer;
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server.SendCommandPacket(kReadMemoryCommand, request, &answer, &error, &status),
                    "SendCommandPacket");
    // The response code is the high byte. The mask removes the sign extension of the 16-bit
    // status: 0x8200 shifts to a negative number, and masking gives 0x82.
    const int responseCode = (status >> kByteShift) & kByteMask;
    if (error != 0 || responseCode != 0) {
        // A host error goes before the response code, as the status then describes no complete
        // answer to this request.
        reply.failure =
            FailureAt(address, CmdCtrlBlock::GetStatusText(error != 0 ? error : kAnswered, status,
                                                           kReadMemoryCommand));
        return reply;
    }
    const std::vector<std::uint8_t>* bytes =
        answer.Type() == (VT_ARRAY | VT_UI1) ? &answer.Array<std::uint8_t>() : nullptr;
    // Both counts must cover the request: for 24 bytes the array needs 27 and the device's own
    // count 26. The size test comes first, so element 0 exists when it is read.
    if (bytes == nullptr || bytes->size() < kReplyHeadBytes + length ||
        (*bytes)[0] < kStatusBytes + length) {
        reply.failure =
            FailureAt(address, "the reply held fewer than " + std::to_string(length) + " bytes.");
        return reply;
    }
    reply.bytes.assign(bytes->begin() + kReplyHeadBytes,
                       bytes->begin() + static_cast<std::ptrdiff_t>(kReplyHeadBytes + length));
    return reply;
}

// Each byte moves the earlier ones up by eight bits: 01 02 gives 0x0102, or 258. An empty span
// gives 0; past four bytes the first ones are shifted out.
std::uint32_t BigEndianBits(std::span<const std::uint8_t> bytes) {
    std::uint32_t bits = 0;
    for (const std::uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
    }
    return bits;
}

float BigEndianFloat(std::span<const std::uint8_t> bytes) {
    return std::bit_cast<float>(BigEndianBits(bytes.first(sizeof(float))));
}

// A successful read of fewer than 24 bytes also gives none, so the fixed-size block is never
// partly filled.
std::optional<MemoryBlock> WholeBlockOf(const MemoryBlockReply& reply) {
    if (!reply.Read() || reply.bytes.size() != kMemoryBlockBytes) {
        return std::nullopt;
    }
    MemoryBlock block{};
    std::copy(reply.bytes.begin(), reply.bytes.end(), block.begin());
    return block;
}

}  // namespace kv::appkit
