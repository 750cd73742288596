/*
 * Walks a reply's data with one position that Take and TakeCounted advance but never move past the
 * end, so the subtraction in Remaining cannot wrap.
 */
#include "tables/ReplyReader.h"

namespace kv::hartio {

std::optional<std::uint8_t> ReplyReader::Peek() const {
    if (Remaining() == 0) {
        return std::nullopt;
    }
    return m_data[m_position];
}

std::optional<std::span<const std::uint8_t>> ReplyReader::Take(std::size_t n) {
    if (n > Remaining()) {
        return std::nullopt;
    }
    const auto bytes = m_data.subspan(m_position, n);
    m_position += n;
    return bytes;
}

std::optional<std::span<const std::uint8_t>> ReplyReader::TakeCounted() {
    if (m_counted.empty()) {
        return std::nullopt;
    }
    // Jumping to the end leaves nothing for later Peek calls.
    m_position = m_data.size();
    return m_counted;
}

}  // namespace kv::hartio
