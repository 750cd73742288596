/*
 * Examines a HART frame while it is still arriving. TestFrame walks from delimiter to checksum and
 * returns early wherever the bytes run out, with the events and facts gathered up to there;
 * FrameBytesMissing says how many more bytes are needed before the next look can tell more. Both
 * find the fields through FindDelimiter and CommandPosition, so they agree on the layout. Nothing
 * is remembered between calls: a longer buffer is judged again from its first byte, and its result
 * repeats the earlier events.
 */
#include "line/FrameTest.h"

#include "line/CHartMasterTimer.h"
#include "line/FrameLayout.h"

namespace kv::hartio {

namespace {

using frame::kExpansionMask;
using frame::kExpansionShift;
using frame::kLongAddressBit;
using frame::kLongAddressLength;
using frame::kMasterBit;
using frame::kPreamble;
using frame::kShortAddressLength;

using Verdict = FrameTestResult::Verdict;

// The expansion-byte count sits in bits 5 and 6 of a delimiter; the frame kind in the rest.
constexpr std::uint8_t kShortReply = 0x06;
constexpr std::uint8_t kLongReply = 0x86;
constexpr std::uint8_t kShortRequest = 0x02;
constexpr std::uint8_t kLongRequest = 0x82;
constexpr std::uint8_t kLongBurst = 0x81;
// A delimiter this far into the buffer or further must follow two preambles.
constexpr std::size_t kPreamblesBeforeDelimiter = 2;

// Tested in the first address byte, next to the master bit, not in the delimiter.
constexpr std::uint8_t kBurstBit = 0x40;
constexpr std::size_t kDeviceIdBytes = 3;

enum class Kind { None, Reply, Request, Burst };

Kind Classify(std::uint8_t byte) {
    // Compared whole, so a burst delimiter with expansion bits set is not recognised, unlike
    // replies and requests.
    if (byte == kLongBurst) {
        return Kind::Burst;
    }
    // Masking lets 0x26, a short reply with one expansion byte, match 0x06. A preamble becomes
    // 0x9F, matches nothing and is skipped by the search.
    switch (static_cast<std::uint8_t>(byte & ~kExpansionMask)) {
        case kShortReply:
        case kLongReply:
            return Kind::Reply;
        case kShortRequest:
        case kLongRequest:
            return Kind::Request;
        default:
            return Kind::None;
    }
}

std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum ^= b;
    }
    return sum;
}

// Where the delimiter of the frame in `received` sits, as TestFrame finds it; n when none has
// come yet.
std::size_t FindDelimiter(std::span<const std::uint8_t> received, Kind& kind) {
    std::size_t delimiter = 0;
    kind = Kind::None;
    for (; delimiter < received.size(); ++delimiter) {
        kind = Classify(received[delimiter]);
        if (kind != Kind::None) {
            break;
        }
    }
    return delimiter;
}

// The position of the command byte after the delimiter at `delimiter`.
std::size_t CommandPosition(std::size_t delimiter, std::uint8_t delimiterByte) {
    const bool longAddress = (delimiterByte & kLongAddressBit) != 0;
    const std::size_t addressLength = longAddress ? kLongAddressLength : kShortAddressLength;
    const std::size_t expansion = (delimiterByte & kExpansionMask) >> kExpansionShift;
    // With the delimiter at 5, 0x86 puts the command at 5 + 1 + 5 + 0 = 11; 0xA6 adds one
    // expansion byte and makes it 12.
    return delimiter + 1 + addressLength + expansion;
}

}  // namespace

std::size_t FrameBytesMissing(std::span<const std::uint8_t> received) {
    const std::size_t n = received.size();
    if (n <= kFrameTestMinBytes) {
        return kFrameTestMinBytes + 1 - n;
    }
    Kind kind = Kind::None;
    const std::size_t delimiter = FindDelimiter(received, kind);
    // A delimiter alone may already say something (another master's request, a frame out of
    // place), and so does the address byte after it (whose reply starts).
    if (kind == Kind::None || delimiter + 1 >= n) {
        return 1;
    }
    const std::size_t countPosition = CommandPosition(delimiter, received[delimiter]) + 1;
    if (countPosition >= n) {
        return countPosition + 1 - n;
    }
    // A count of 2 at position 12 puts the checksum at 15, so with 14 bytes in, 2 are missing.
    const std::size_t checksumPosition = countPosition + 1 + received[countPosition];
    if (checksumPosition >= n) {
        return checksumPosition + 1 - n;
    }
    // The frame is already whole; the result is still at least 1, as on every other path.
    return 1;
}

FrameTestResult TestFrame(std::span<const std::uint8_t> received,
                          const FrameTestSettings& settings) {
    FrameTestResult result;
    const std::size_t n = received.size();
    if (n <= kFrameTestMinBytes) {
        return result;
    }
    Kind kind = Kind::None;
    const std::size_t delimiter = FindDelimiter(received, kind);
    if (kind == Kind::None) {
        return result;
    }
    // A delimiter at position 0 or 1 passes unchecked, since two preambles cannot precede it in
    // the buffer; bursts are exempt at any position.
    if (kind != Kind::Burst && delimiter >= kPreamblesBeforeDelimiter &&
        (received[delimiter - 1] != kPreamble || received[delimiter - 2] != kPreamble)) {
        result.verdict = Verdict::Discard;
        return result;
    }
    FrameFacts& facts = result.facts;
    facts.reply = kind == Kind::Reply;
    facts.ackOrPrimary = facts.reply;
    if (kind == Kind::Request) {
        result.AddEvent(MasterTimerEvent::kRequestSeen);
    }

    const std::size_t addressStart = delimiter + 1;
    if (addressStart >= n) {
        return result;
    }
    const std::uint8_t firstAddressByte = received[addressStart];
    facts.masterBit = (firstAddressByte & kMasterBit) != 0;
    // A reply counts whatever its master bit; a request or burst counts only with the bit set.
    facts.ackOrPrimary = facts.ackOrPrimary || facts.masterBit;
    if (facts.ackOrPrimary) {
        // The master bit names the master the frame belongs to, so equality with our own role
        // makes it ours.
        result.AddEvent(facts.masterBit == settings.primaryMaster
                            ? MasterTimerEvent::kOwnReplyStarted
                            : MasterTimerEvent::kOtherReplyStarted);
    }
    const std::uint8_t delimiterByte = received[delimiter];
    const bool longAddress = (delimiterByte & kLongAddressBit) != 0;
    const std::size_t addressLength = longAddress ? kLongAddressLength : kShortAddressLength;
    const std::size_t commandPosition = CommandPosition(delimiter, delimiterByte);
    // Taken from the address, not from kind, so a reply can carry this flag too.
    facts.burst = (firstAddressByte & kBurstBit) != 0;

    const std::size_t countPosition = commandPosition + 1;
    if (countPosition >= n) {
        return result;
    }
    facts.command = received[commandPosition];
    facts.byteCount = received[countPosition];
    // Decided as soon as the count byte is in, before the checksum is checked. Burst-flagged
    // frames pass, as they need not answer the command sent.
    if (settings.requireSentCommand && !facts.burst && facts.command != settings.sentCommand) {
        result.verdict = Verdict::WrongCommand;
        return result;
    }
    const std::size_t checksumPosition = countPosition + 1 + facts.byteCount;
    if (checksumPosition >= n) {
        return result;
    }
    // With a count above 0 this byte lies before the checksum position, which is already known to
    // be in range.
    facts.firstStatus = facts.byteCount > 0 ? received[countPosition + 1] : 0;
    // The sum runs from the delimiter to the last byte before the checksum; preambles stay out.
    const auto covered = received.subspan(delimiter, checksumPosition - delimiter);
    if (Xor(covered) != received[checksumPosition]) {
        result.AddEvent(MasterTimerEvent::kChecksumError);
        result.verdict = Verdict::ChecksumError;
        return result;
    }
    if (facts.burst && longAddress) {
        std::uint32_t id = 0;
        // Takes the last three of the five address bytes, high byte first: 0x12, 0x34, 0x56 give
        // 0x123456. Expansion bytes come after the address and are not touched.
        for (std::size_t i = addressStart + addressLength - kDeviceIdBytes;
             i < addressStart + addressLength; ++i) {
            id = (id << 8) | received[i];
        }
        facts.burstDeviceId = id;
    }
    result.verdict = Verdict::Complete;
    return result;
}

}  // namespace kv::hartio
