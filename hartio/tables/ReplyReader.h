#pragma once
// Reads the data of one reply (the bytes after the two status bytes, up to the end of the
// frame's data) in order. Every read is bounded by those bytes: asking for more than remain
// reads nothing, so a short reply can never make a caller's variable take bytes from outside it.
// A reader may also know the counted reply the data sits in (the byte count, the response code,
// the device status and the data), which a "Packet" parameter receives whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv::hartio {

class ReplyReader {
public:
    explicit ReplyReader(std::span<const std::uint8_t> data) : m_data(data) {}
    ReplyReader(std::span<const std::uint8_t> data, std::span<const std::uint8_t> counted)
        : m_data(data), m_counted(counted) {}

    std::size_t Remaining() const { return m_data.size() - m_position; }
    // The next byte without taking it.
    std::optional<std::uint8_t> Peek() const;
    // The next n bytes, or none (and nothing taken) when fewer remain.
    std::optional<std::span<const std::uint8_t>> Take(std::size_t n);
    // The whole counted reply, taking every data byte that remains; none when the reader was
    // made without it.
    std::optional<std::span<const std::uint8_t>> TakeCounted();

private:
    std::span<const std::uint8_t> m_data;
    std::span<const std::uint8_t> m_counted;
    std::size_t m_position = 0;
};

}  // namespace kv::hartio
