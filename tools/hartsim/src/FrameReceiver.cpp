#include "kv/hartsim/FrameReceiver.h"

namespace kv::hartsim {

namespace {

// Longer runs still start a frame; counting stops so that a stream of 0xFF bytes cannot grow
// what the frame log reproduces.
constexpr std::size_t kMaxCountedPreambles = 255;

}  // namespace

bool FrameReceiver::IsValidDelimiter(std::uint8_t delimiter) {
    if ((delimiter & kDelimiterPhysicalMask) != 0) {
        return false;
    }
    const auto type = static_cast<FrameType>(delimiter & kDelimiterTypeMask);
    return type == FrameType::Burst || type == FrameType::Request || type == FrameType::Reply;
}

void FrameReceiver::Reset() {
    m_state = State::Preamble;
    m_preambles = 0;
}

std::optional<ReceivedFrame> FrameReceiver::Push(std::uint8_t byte) {
    switch (m_state) {
        case State::Preamble:
            OnPreamble(byte);
            return std::nullopt;
        case State::Address:
            Take(byte);
            m_current.frame.address[m_addressFill++] = byte;
            if (m_addressFill == m_current.frame.AddressBytes().size()) {
                AfterAddress();
            }
            return std::nullopt;
        case State::Expansion:
            Take(byte);
            m_current.frame.expansion.push_back(byte);
            if (m_current.frame.expansion.size() == m_expansionCount) {
                m_state = State::Command;
            }
            return std::nullopt;
        case State::Command:
            Take(byte);
            m_current.frame.command = byte;
            m_state = State::Count;
            return std::nullopt;
        case State::Count:
            Take(byte);
            m_byteCount = byte;
            AfterCount();
            return std::nullopt;
        case State::Data:
            Take(byte);
            m_current.frame.data.push_back(byte);
            if (m_current.frame.data.size() == m_byteCount) {
                m_state = State::Checksum;
            }
            return std::nullopt;
        case State::Checksum:
            return Finish(byte);
    }
    return std::nullopt;
}

void FrameReceiver::OnPreamble(std::uint8_t byte) {
    if (byte == kPreamble) {
        if (m_preambles < kMaxCountedPreambles) {
            ++m_preambles;
        }
        return;
    }
    if (m_preambles < kMinRequestPreambles || !IsValidDelimiter(byte)) {
        m_preambles = 0;
        return;
    }
    m_current = ReceivedFrame{};
    m_current.preambles = m_preambles;
    m_current.frame.type = static_cast<FrameType>(byte & kDelimiterTypeMask);
    m_current.frame.longAddress = (byte & kDelimiterLongAddress) != 0;
    m_expansionCount = (byte & kDelimiterExpansionMask) >> kDelimiterExpansionShift;
    m_addressFill = 0;
    m_sum = 0;
    Take(byte);
    m_state = State::Address;
}

void FrameReceiver::Take(std::uint8_t byte) {
    m_sum ^= byte;
    m_current.raw.push_back(byte);
}

void FrameReceiver::AfterAddress() {
    m_state = m_expansionCount > 0 ? State::Expansion : State::Command;
}

void FrameReceiver::AfterCount() {
    m_state = m_byteCount > 0 ? State::Data : State::Checksum;
}

ReceivedFrame FrameReceiver::Finish(std::uint8_t checksum) {
    m_current.raw.push_back(checksum);
    m_current.checksumOk = checksum == m_sum;
    Reset();
    return std::move(m_current);
}

}  // namespace kv::hartsim
