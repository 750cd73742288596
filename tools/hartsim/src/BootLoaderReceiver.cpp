/*
 * Cuts a byte stream into boot loader requests, one byte at a time: lead-in, start byte, letter,
 * then body, sum and end mark. Push returns a request with the byte that completes it and nothing
 * before. Letters with a known body length end by count, the others where sum and end mark both
 * fit. Finishing or losing a frame goes through Reset, so the search for a lead-in starts afresh.
 */
#include "kv/hartsim/BootLoaderReceiver.h"

namespace kv::hartsim {

namespace {

constexpr std::uint8_t kLeadInByte = 0xFF;
constexpr std::size_t kMinLeadIn = 2;
constexpr std::uint8_t kEndByte = 0xF0;
// The sum and the end mark.
constexpr std::size_t kTrailer = 4;

// The body length of the letters whose frames have one; P (and a letter the boot loader does
// not know) end by their sum.
std::optional<std::size_t> FixedBody(std::uint8_t letter) {
    switch (letter) {
        case 'D':
        case 'I':
        case 'M':
        case 'O':
            return 0;
        case 'R':
            return kBootAddressLength;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::uint16_t BootLoaderReceiver::Sum(std::uint8_t letter, const std::vector<std::uint8_t>& bytes,
                                      std::size_t count) {
    std::uint16_t sum = letter;
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i) {
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    }
    return sum;
}

void BootLoaderReceiver::Reset() {
    m_state = State::LeadIn;
    m_leadIn = 0;
    m_tail.clear();
    m_raw.clear();
}

std::optional<BootLoaderRequest> BootLoaderReceiver::Push(std::uint8_t byte) {
    switch (m_state) {
        case State::LeadIn:
            // Lead-in bytes must be consecutive: two or more are accepted, and any other byte
            // before the start byte clears the count.
            if (byte == kLeadInByte) {
                ++m_leadIn;
                m_raw.push_back(byte);
            } else if (byte == kBootStartByte && m_leadIn >= kMinLeadIn) {
                m_raw.push_back(byte);
                m_state = State::Letter;
            } else {
                Reset();
            }
            return std::nullopt;
        case State::Letter:
            m_letter = byte;
            m_fixedBody = FixedBody(byte);
            m_raw.push_back(byte);
            m_state = State::Body;
            return std::nullopt;
        case State::Body:
            return OnBodyByte(byte);
    }
    return std::nullopt;
}

std::optional<BootLoaderRequest> BootLoaderReceiver::OnBodyByte(std::uint8_t byte) {
    m_tail.push_back(byte);
    m_raw.push_back(byte);
    if (m_fixedBody) {
        if (m_tail.size() < *m_fixedBody + kTrailer) {
            return std::nullopt;
        }
        // Only a wrong end mark drops the frame. With a good end mark and a wrong sum it is still
        // handed on, marked as such, so it can be refused. A D frame ends after 0x00 0x44 0xF0
        // 0xF0, its sum being the letter alone.
        if (m_tail[m_tail.size() - 2] != kEndByte || m_tail.back() != kEndByte) {
            Reset();  // out of step with the master: wait for the next lead-in
            return std::nullopt;
        }
        return Finish(EndsWithMatchingSum());
    }
    // Data may itself contain 0xF0 0xF0, so the end mark counts only together with a matching sum.
    // A wrong sum therefore shows no end here, and the bytes are collected until the limit below
    // drops them.
    if (m_tail.size() >= kTrailer && EndsWithMatchingSum() && m_tail.back() == kEndByte &&
        m_tail[m_tail.size() - 2] == kEndByte) {
        return Finish(true);
    }
    if (m_tail.size() > kMaxBody + kTrailer) {
        Reset();
    }
    return std::nullopt;
}

bool BootLoaderReceiver::EndsWithMatchingSum() const {
    // Needs at least kTrailer bytes, or the subtraction wraps; both callers check this first.
    const std::size_t body = m_tail.size() - kTrailer;
    const std::uint16_t given = static_cast<std::uint16_t>(m_tail[body] << 8 | m_tail[body + 1]);
    return Sum(m_letter, m_tail, body) == given;
}

std::optional<BootLoaderRequest> BootLoaderReceiver::Finish(bool sumOk) {
    BootLoaderRequest request;
    request.letter = m_letter;
    request.body.assign(m_tail.begin(), m_tail.end() - static_cast<long>(kTrailer));
    request.sumOk = sumOk;
    request.raw = std::move(m_raw);
    // Comes after the body and raw bytes are taken out, because it clears both buffers.
    Reset();
    return request;
}

}  // namespace kv::hartsim
