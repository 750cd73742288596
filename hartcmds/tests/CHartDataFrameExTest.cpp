/*
 * Checks how CHartDataFrameEx takes a reply from a plain byte buffer whose first byte is the
 * count. That count, not the size of the buffer, sets the response length, and a count larger than
 * the buffer is refused with an exception. Reading starts behind the two status bytes.
 */
#include "kv/hartcmds/commands/CHartDataFrameEx.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CHartDataFrameExTest, ACountedBufferGivesItsCountedBytesReadAfterTheStatusBytes) {
    struct Case {
        const char* name;
        Bytes buffer;
        std::int32_t length;
        Bytes dataRead;  // what the readers give from position 2 on, within the length
    };
    const Case cases[] = {
        {"status bytes only", {2, 0x00, 0x40, 0x77}, 2, {}},
        {"data follows", {5, 0x00, 0x40, 0x12, 0x34, 0x56, 0x99}, 5, {0x12, 0x34, 0x56}},
        {"count zero", {0, 0x11, 0x22}, 0, {}},
        {"count fills the buffer", {3, 0x08, 0x00, 0xAB}, 3, {0xAB}},
        {"empty buffer", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartDataFrameEx frame{std::span<const std::uint8_t>(c.buffer)};
        EXPECT_EQ(frame.GetRspLength(), c.length);
        // The position is 2 even when the count is 0, so it can lie past the end of the response.
        // Only an empty buffer leaves it at 0.
        EXPECT_EQ(frame.GetRspIndex(), c.buffer.empty() ? 0 : 2);
        for (const auto expected : c.dataRead) {
            std::uint8_t byte = 0;
            frame.GetChar(byte);
            EXPECT_EQ(byte, expected);
        }
        // Bytes past the count (left over in the buffer from an older reply) are not part of it.
        std::uint8_t past = 0xFF;
        frame.GetChar(past);
        EXPECT_EQ(past, 0);
    }
}

TEST(CHartDataFrameExTest, ACountBeyondTheBufferIsRefused) {
    const std::array<std::uint8_t, 4> buffer{9, 0x00, 0x00, 0x01};
    // The count promises nine bytes but only three follow it.
    EXPECT_THROW(CHartDataFrameEx{std::span<const std::uint8_t>(buffer)}, CKvHartRspOvrException);
}

TEST(CHartDataFrameExTest, AFullPacketIsTakenWhole) {
    // One count byte and 255 counted bytes, the most that a one-byte count can describe. Each
    // element holds its own index, so a value read tells where it came from.
    std::array<std::uint8_t, 256> packet{};
    packet[0] = 255;
    for (std::size_t i = 1; i < packet.size(); ++i) {
        packet[i] = static_cast<std::uint8_t>(i);
    }
    CHartDataFrameEx frame{std::span<const std::uint8_t>(packet)};
    EXPECT_EQ(frame.GetRspLength(), 255);
    std::uint16_t word = 0;
    frame.GetInt2(word);
    EXPECT_EQ(word, 0x0304);  // response bytes 2 and 3 are packet bytes 3 and 4
}

}  // namespace
