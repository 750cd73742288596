/*
 * Finds the frame that answers a request inside a HART-IP reply and reports its status word, where
 * its data starts and whether the answer is delayed. Run works from the outside in: it locates the
 * outer frame, verifies its checksum, then steps into the frame nested in its data, once for level
 * 1 and up to twice for level 2. Each step relies on the bounds proved by the one before, so the
 * order matters. The first failure or delayed response ends the descent.
 */
#include "transports/HartIpReplyCheck.h"

#include <algorithm>

#include "line/ReplyLayout.h"

namespace kv::hartio {

namespace {

using namespace reply;  // the reply layout shared by every reply path

constexpr std::size_t kMinReplyBytes = 4;
// After a gateway's status bytes: the I/O card and channel, then the passed-back frame.
constexpr std::size_t kCardAndChannel = 2;

constexpr std::uint8_t kDelayedResponseInitiated = 33;
constexpr std::uint8_t kDelayedResponseRunning = 34;

constexpr std::uint8_t kLevelServer = 0;
constexpr std::uint8_t kLevelAdapter = 1;
constexpr std::uint8_t kLevelDevice = 2;

bool IsDelayed(std::uint8_t responseCode) {
    return responseCode == kDelayedResponseInitiated || responseCode == kDelayedResponseRunning;
}

// Calling an empty std::function throws, so the test is needed when logging is off.
void Log(const HartIpReplySettings& settings, std::string_view text) {
    if (settings.log) {
        settings.log(text);
    }
}

// Positions are indexes into the whole reply, for nested frames too. DataEnd is one past the data:
// a count of 4 at position 7 puts the data at 8 to 11 and DataEnd at 12.
struct Located {
    std::size_t countPosition = 0;
    std::size_t count = 0;
    std::size_t DataStart() const { return countPosition + 1; }
    std::size_t DataEnd() const { return countPosition + 1 + count; }
};

class Checker {
public:
    Checker(std::span<const std::uint8_t> reply, const HartIpReplySettings& settings)
        : m_reply(reply), m_settings(settings) {}

    HartIpReplyCheck Run();

private:
    // The command and count of the frame at delimiter; its data must end by end.
    ReplyError Locate(std::size_t delimiter, std::size_t end, Located& frame) const;
    ReplyError OuterChecksum(std::size_t delimiter, const Located& frame) const;
    // The frame passed back inside `outer`'s data, after status, card and channel.
    ReplyError Inner(const Located& outer, Located& inner) const;
    std::int16_t StatusWord(const Located& frame) const;
    std::uint8_t ResponseCode(const Located& frame) const { return m_reply[frame.DataStart()]; }
    // Status word and read position of the frame that answers.
    HartIpReplyCheck Answer(const Located& frame) const;

    std::span<const std::uint8_t> m_reply;
    const HartIpReplySettings& m_settings;
};

ReplyError Checker::Locate(std::size_t delimiter, std::size_t end, Located& frame) const {
    const std::size_t offset =
        m_reply[delimiter] == kShortReplyDelimiter ? kShortCommandOffset : kLongCommandOffset;
    const std::size_t commandPosition = delimiter + offset;
    frame.countPosition = commandPosition + 1;
    // The command byte lies just before the count, so this one test covers both reads below.
    if (frame.countPosition >= end) {
        return ReplyError::Frame;
    }
    frame.count = m_reply[frame.countPosition];
    // Command 0 without data is refused without a log line; other counts that are too small are
    // logged below.
    if (m_reply[commandPosition] == 0 && frame.count == 0) {
        return ReplyError::Frame;
    }
    if (frame.count < kMinCount || frame.DataEnd() > end) {
        Log(m_settings, kLessData);
        return ReplyError::Frame;
    }
    return ReplyError::None;
}

ReplyError Checker::OuterChecksum(std::size_t delimiter, const Located& frame) const {
    // Locate lets the data end exactly at the end of the reply, which leaves no room for the
    // checksum. With DataEnd 12, a reply of 12 bytes passes there and fails here; 13 are needed.
    const std::size_t checksumPosition = frame.DataEnd();
    if (checksumPosition >= m_reply.size()) {
        Log(m_settings, kLessData);
        return ReplyError::Frame;
    }
    // The XOR starts at the delimiter, so bytes in front of it do not count.
    std::uint8_t sum = 0;
    for (std::size_t i = delimiter; i < checksumPosition; ++i) {
        sum ^= m_reply[i];
    }
    return sum == m_reply[checksumPosition] ? ReplyError::None : ReplyError::Checksum;
}

ReplyError Checker::Inner(const Located& outer, Located& inner) const {
    const std::size_t delimiter = outer.DataStart() + kStatusBytes + kCardAndChannel;
    // The range test must come first, as it guards the read of the delimiter.
    if (delimiter >= outer.DataEnd() || !IsReplyDelimiter(m_reply[delimiter])) {
        Log(m_settings, kInvalidResponse);
        return ReplyError::Frame;
    }
    // The limit is the end of the outer data, not of the reply, so a nested count cannot reach
    // into the outer checksum.
    return Locate(delimiter, outer.DataEnd(), inner);
}

// Response code in the high byte, so a code with its top bit set gives a negative word: 0x88 and
// 0x00 make 0x8800, which is -30720. Valid only for a frame that Locate accepted.
std::int16_t Checker::StatusWord(const Located& frame) const {
    return static_cast<std::int16_t>(m_reply[frame.DataStart()] << 8 |
                                     m_reply[frame.DataStart() + 1]);
}

HartIpReplyCheck Checker::Answer(const Located& frame) const {
    HartIpReplyCheck result;
    result.status = StatusWord(frame);
    result.readPosition = frame.DataStart() + kStatusBytes;
    // A gateway passes its sub-device's (or adapter's) delayed response back as it came.
    result.delayed = frame.count == kStatusBytes && IsDelayed(ResponseCode(frame));
    return result;
}

HartIpReplyCheck Checker::Run() {
    HartIpReplyCheck result;
    if (m_reply.size() <= kMinReplyBytes) {
        result.error = ReplyError::NoReply;
        return result;
    }
    // Bytes before the first delimiter are skipped. The byte after it must exist too, because the
    // master bit is read from it.
    const auto found = std::find_if(m_reply.begin(), m_reply.end(), IsReplyDelimiter);
    const auto delimiter = static_cast<std::size_t>(found - m_reply.begin());
    if (found == m_reply.end() || delimiter + 1 >= m_reply.size()) {
        result.error = ReplyError::Frame;
        return result;
    }
    // Tested before the checksum, so a reply for the other master is reported as such even when it
    // is damaged.
    if (((m_reply[delimiter + 1] & kMasterBit) != 0) != m_settings.primaryMaster) {
        result.error = ReplyError::WrongMaster;
        return result;
    }
    Located outer;
    result.error = Locate(delimiter, m_reply.size(), outer);
    if (result.error == ReplyError::None) {
        result.error = OuterChecksum(delimiter, outer);
    }
    if (result.error != ReplyError::None) {
        return result;
    }
    result = Answer(outer);
    const std::uint8_t responseCode = ResponseCode(outer);
    if (m_settings.deviceLevel == kLevelServer) {
        // The HART-IP device answers for itself: an error reply (response code, no data) is its
        // response code and status, as a device's on the serial line.
        return result;
    }
    // Only a frame without data is taken as the gateway's own answer. The errors below drop the
    // status word but keep the read position; a delayed response (33 or 34) keeps both.
    if (outer.count == kStatusBytes && responseCode != 0) {
        // The gateway answers for itself: a refusal, or a delayed response to come back for.
        switch (responseCode) {
            case kMuxWrongGender:
                return {ReplyError::MuxWrongGender, 0, false, result.readPosition};
            case kMuxBusy:
                return {ReplyError::MuxBusy, 0, false, result.readPosition};
            case kMuxNotImplemented:
                return {ReplyError::MuxNotImplemented, 0, false, result.readPosition};
            default:
                if (result.delayed) {
                    return result;
                }
                return {ReplyError::NoReply, 0, false, result.readPosition};
        }
    }
    // Any level other than 0, 1 or 2 ends with the outer frame's answer.
    if (m_settings.deviceLevel != kLevelAdapter && m_settings.deviceLevel != kLevelDevice) {
        return result;
    }
    Located inner;
    if (const ReplyError error = Inner(outer, inner); error != ReplyError::None) {
        return {error, 0, false, std::nullopt};
    }
    result = Answer(inner);
    // The first nested frame is final for level 1, for level 2 without adapter pass-through, and
    // when it is itself a delayed response, which carries no further frame.
    if (m_settings.deviceLevel == kLevelAdapter || !m_settings.adapterPassThrough ||
        result.delayed) {
        return result;
    }
    // Inner would refuse this frame as well, but would also log it as an invalid response.
    if (inner.count == kStatusBytes) {
        return {ReplyError::Frame, 0, false, std::nullopt};
    }
    Located device;
    if (const ReplyError error = Inner(inner, device); error != ReplyError::None) {
        return {error, 0, false, std::nullopt};
    }
    return Answer(device);
}

}  // namespace

// The Checker refers to the caller's bytes and settings without copying them, and lives only for
// this call.
HartIpReplyCheck CheckHartIpReply(std::span<const std::uint8_t> reply,
                                  const HartIpReplySettings& settings) {
    return Checker(reply, settings).Run();
}

}  // namespace kv::hartio
