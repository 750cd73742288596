#pragma once
// Reads the data of one reply (the bytes after the two status bytes, up to the end of the
// frame's data) in order. Every read is bounded by those bytes: asking for more than remain
// reads nothing, so a short reply can never make a caller's variable take bytes from outside it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv::hartio {

class ReplyReader {
public:
    explicit ReplyReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t Remaining() const { return m_data.size() - m_position; }
    // The next byte without taking it.
    std::optional<std::uint8_t> Peek() const;
    // The next n bytes, or none (and nothing taken) when fewer remain.
    std::optional<std::span<const std::uint8_t>> Take(std::size_t n);

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

}  // namespace kv::hartio
