/*
 * Finds frames in a byte stream by following several possible starts at once. Push gives each byte
 * to the frames in progress, and then Hunt counts preambles and opens a new start at a valid
 * delimiter after enough of them. A frame's own bytes can look like such a start, so candidates
 * may overlap until one ends with a matching checksum and the rest are dropped. InProgress is the
 * state machine that collects one candidate.
 */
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
    m_preambles = 0;
    m_frames.clear();
}

std::optional<ReceivedFrame> FrameReceiver::Push(std::uint8_t byte) {
    std::optional<ReceivedFrame> result;
    // Starts are kept oldest first, so the oldest frame that ends correctly on this byte wins. The
    // index stays put after an erase, because the next start has moved into its place.
    for (std::size_t i = 0; i < m_frames.size();) {
        if (!m_frames[i].Push(byte)) {
            ++i;
            continue;
        }
        ReceivedFrame done = std::move(m_frames[i].received);
        m_frames.erase(m_frames.begin() + static_cast<std::ptrdiff_t>(i));
        if (done.checksumOk) {
            // The frame: starts made inside it were its own bytes, not frames.
            Reset();
            // Returns before Hunt, so a checksum byte equal to the preamble is not counted towards
            // the next frame.
            return done;
        }
        // A corrupt frame is still reported (the log shows it) unless another frame ends on
        // this byte; the starts made after its own go on.
        if (!result) {
            result = std::move(done);
        }
    }
    (void)Hunt(byte);
    return result;
}

// Runs after the open starts have had the byte; a new start takes its delimiter in the constructor
// and must not get it twice.
bool FrameReceiver::Hunt(std::uint8_t byte) {
    if (byte == kPreamble) {
        if (m_preambles < kMaxCountedPreambles) {
            ++m_preambles;
        }
        return false;
    }
    const std::size_t preambles = m_preambles;
    // Any other byte ends the run, so preambles count only when they directly precede the
    // delimiter.
    m_preambles = 0;
    if (preambles < kMinRequestPreambles || !IsValidDelimiter(byte)) {
        return false;
    }
    // At the limit the oldest start gives way, which bounds the memory that noise can take up.
    if (m_frames.size() >= kMaxStarts) {
        m_frames.erase(m_frames.begin());
    }
    m_frames.emplace_back(byte, preambles);
    return true;
}

FrameReceiver::InProgress::InProgress(std::uint8_t delimiter, std::size_t preambles) {
    received.preambles = preambles;
    received.frame.type = static_cast<FrameType>(delimiter & kDelimiterTypeMask);
    received.frame.longAddress = (delimiter & kDelimiterLongAddress) != 0;
    expansionCount = (delimiter & kDelimiterExpansionMask) >> kDelimiterExpansionShift;
    Take(delimiter);
}

void FrameReceiver::InProgress::Take(std::uint8_t byte) {
    sum ^= byte;
    received.raw.push_back(byte);
}

// Returns true once, on the checksum byte, whether or not the checksum matches.
bool FrameReceiver::InProgress::Push(std::uint8_t byte) {
    Frame& frame = received.frame;
    switch (state) {
        case State::Address:
            Take(byte);
            frame.address[addressFill++] = byte;
            // The expected size follows from longAddress, which the constructor set from the
            // delimiter.
            if (addressFill == frame.AddressBytes().size()) {
                state = expansionCount > 0 ? State::Expansion : State::Command;
            }
            return false;
        case State::Expansion:
            Take(byte);
            frame.expansion.push_back(byte);
            if (frame.expansion.size() == expansionCount) {
                state = State::Command;
            }
            return false;
        case State::Command:
            Take(byte);
            frame.command = byte;
            state = State::Count;
            return false;
        case State::Count:
            Take(byte);
            byteCount = byte;
            // A count of 0 must skip the Data state, which would otherwise take the checksum as
            // data and never reach its count.
            state = byteCount > 0 ? State::Data : State::Checksum;
            return false;
        case State::Data:
            Take(byte);
            frame.data.push_back(byte);
            if (frame.data.size() == byteCount) {
                state = State::Checksum;
            }
            return false;
        case State::Checksum:
            // Added without Take, so sum still covers just the bytes before the checksum.
            received.raw.push_back(byte);
            received.checksumOk = byte == sum;
            state = State::Done;
            return true;
        case State::Done:
            break;
    }
    return false;
}

}  // namespace kv::hartsim
