/*
 * Builds one boot loader request in a fixed buffer: lead-in, start byte, letter, optional address
 * and data, then a 16-bit sum and the end mark. Pieces are appended in call order, and Finish
 * closes the frame once.
 */
#include "line/BootLoaderFrame.h"

#include <algorithm>

namespace kv::hartio {

namespace {

constexpr std::array<std::uint8_t, 3> kLeadIn{0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 2> kEnd{0xF0, 0xF0};
// The room Finish needs: the sum and the end mark.
constexpr std::size_t kTrailerLength = 2 + kEnd.size();

}  // namespace

BootLoaderFrame::BootLoaderFrame(BootLoaderLetter letter) : m_letter(letter) {
    Append(kLeadIn);
    const std::array<std::uint8_t, 2> head{kStart, static_cast<std::uint8_t>(letter)};
    Append(head);
    // Index 4, the letter: the three lead-in bytes and kStart stay outside the sum.
    m_sumStart = m_length - 1;
}

void BootLoaderFrame::AddAddress(std::uint16_t address) {
    const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(address >> 8),
                                            static_cast<std::uint8_t>(address)};
    Append(bytes);
}

void BootLoaderFrame::AddBytes(std::span<const std::uint8_t> bytes) {
    Append(bytes);
}

void BootLoaderFrame::Append(std::span<const std::uint8_t> bytes) {
    // The trailer must always fit, or a frame could be closed without its end mark.
    if (m_finished || bytes.size() > m_buffer.size() - kTrailerLength - m_length) {
        // The piece is dropped whole. Testing m_finished first matters: a closed frame may reach
        // into the trailer's room, where the unsigned subtraction would wrap.
        m_overflowed = true;
        return;
    }
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + static_cast<long>(m_length));
    m_length += bytes.size();
}

void BootLoaderFrame::Finish() {
    if (m_finished) {
        return;
    }
    std::uint16_t sum = 0;
    for (std::size_t i = m_sumStart; i < m_length; ++i) {
        sum = static_cast<std::uint16_t>(sum + m_buffer[i]);
    }
    // High byte first, like the address: a sum of 0x0123 is stored as 01 23.
    m_buffer[m_length++] = static_cast<std::uint8_t>(sum >> 8);
    m_buffer[m_length++] = static_cast<std::uint8_t>(sum);
    std::copy(kEnd.begin(), kEnd.end(), m_buffer.begin() + static_cast<long>(m_length));
    m_length += kEnd.size();
    m_finished = true;
}

}  // namespace kv::hartio
