/*
 * Hands out a recording's values in order, fetching a block only when the current one cannot
 * supply the next value. Room is the one place that fetches, and both the typed reads and Skip go
 * through it. Its failure flag is never cleared, so after one failed fetch the cursor stays ended.
 */
#include "hart/MemoryBlockCursor.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

namespace kv::appkit {

MemoryBlockCursor::MemoryBlockCursor(MemoryBlockSource read, int first, int end)
    : m_read(std::move(read)), m_next(first), m_end(end) {}

std::optional<std::int16_t> MemoryBlockCursor::Int2() {
    const std::optional<std::uint32_t> bits = Next(2);
    return bits ? std::optional<std::int16_t>(static_cast<std::int16_t>(*bits)) : std::nullopt;
}

std::optional<float> MemoryBlockCursor::Float() {
    const std::optional<std::uint32_t> bits = Next(4);
    return bits ? std::optional<float>(std::bit_cast<float>(*bits)) : std::nullopt;
}

bool MemoryBlockCursor::Skip(std::size_t bytes) {
    while (bytes > 0) {
        // Leaves at least one byte to pass over, so each round makes progress: skipping 30 from a
        // block's start takes 24, then 6.
        if (!Room(1)) {
            return false;
        }
        const std::size_t step = std::min(bytes, m_data.size() - m_position);
        m_position += step;
        bytes -= step;
    }
    return true;
}

bool MemoryBlockCursor::Room(std::size_t bytes) {
    if (m_failed) {
        return false;
    }
    // With 2 bytes left and 4 wanted, 22 + 4 exceeds 24: the next block replaces this one and the
    // 2 bytes are dropped.
    if (m_position + bytes <= m_data.size()) {
        return true;
    }
    std::optional<MemoryBlock> block;
    if (m_next < m_end && m_read) {
        block = m_read(m_next++);
    }
    if (!block) {
        m_failed = true;
        return false;
    }
    m_data = *block;
    m_position = 0;
    return true;
}

std::optional<std::uint32_t> MemoryBlockCursor::Next(std::size_t bytes) {
    if (!Room(bytes)) {
        return std::nullopt;
    }
    const std::uint32_t bits = BigEndianBits(std::span(m_data).subspan(m_position, bytes));
    m_position += bytes;
    return bits;
}

}  // namespace kv::appkit
