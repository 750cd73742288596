/*
 * Holds one received reply, checks that it is whole and hands out its data as typed values. Assign
 * stores the bytes, Check finds the command and count fields for the framing in use, and
 * ReadStatusWord then leaves the read position on the first data byte. The Get calls consume bytes
 * from there, so they must follow the order of the fields in the reply. Assign puts the position
 * back to the start of the buffer, so Check or SetReadPosition has to come between it and the
 * first Get.
 */
#include "line/ReplyFrame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "line/PackedAscii.h"
#include "line/ReplyLayout.h"

namespace kv::hartio {

namespace {

using namespace reply;  // the reply layout shared by every reply path

constexpr std::size_t kMaxCount = 256;
// More than this many bytes must arrive before a frame is worth looking at.
constexpr std::size_t kMinFrameBytes = 4;
// The wrapped reply's data: status bytes, I/O card, channel, then the device's own frame.
constexpr std::size_t kWrapPrefix = kStatusBytes + 2;
// The OPC server's count leaves out the two status bytes.
constexpr std::size_t kOpcCountExtra = 2;
// A count byte this far before the read position opens the data that follow Check.
constexpr std::size_t kCountBackFromData = 3;

constexpr std::string_view kBadChecksum = "CheckCommand HCM_BAD_CKSUM.\r\n";

// Calling an empty std::function would throw, so the text is dropped when no receiver is set.
void Log(const ReplyFrame::CheckSettings& settings, std::string_view text) {
    if (settings.log) {
        settings.log(text);
    }
}

// Codes without an error of their own count as no reply: 32 gives MuxBusy, 5 gives NoReply.
ReplyError MuxRefusal(std::uint8_t responseCode) {
    switch (responseCode) {
        case kMuxWrongGender:
            return ReplyError::MuxWrongGender;
        case kMuxBusy:
            return ReplyError::MuxBusy;
        case kMuxNotImplemented:
            return ReplyError::MuxNotImplemented;
        default:
            return ReplyError::NoReply;
    }
}

}  // namespace

// Bytes of an earlier, longer frame stay in the buffer behind the new ones; m_count is what keeps
// readers away from them.
void ReplyFrame::Assign(std::span<const std::uint8_t> bytes) {
    const std::size_t n = std::min(bytes.size(), kCapacity);
    std::copy_n(bytes.begin(), n, m_buffer.begin());
    m_count = static_cast<std::int32_t>(n);
    m_readPosition = 0;
}

void ReplyFrame::Clear() {
    m_count = 0;
    m_readPosition = 0;
}

void ReplyFrame::MarkTimedOut() {
    m_count = -1;
    m_readPosition = 0;
}

// The time-out mark of -1 must not be cast to an unsigned size, where it would become a huge
// length; it counts as no bytes here, while Check still reports it in numberBytes.
std::size_t ReplyFrame::Received() const {
    return m_count > 0 ? static_cast<std::size_t>(m_count) : 0;
}

std::span<const std::uint8_t> ReplyFrame::Bytes() const {
    return {m_buffer.data(), Received()};
}

ReplyFrame::CheckResult ReplyFrame::Check(const CheckSettings& settings) {
    CheckResult result;
    const std::size_t n = Received();
    result.numberBytes = static_cast<std::int16_t>(m_count);
    result.numberBytesSet = true;
    // Set before the first return, so that CopyCountedReply goes by the form of the latest check
    // even when that check fails.
    m_countExtra = settings.form == FrameForm::Opc ? kOpcCountExtra : 0;
    if (n <= kMinFrameBytes) {
        result.error = ReplyError::NoReply;
        return result;
    }
    Located frame;
    if (settings.form != FrameForm::Serial) {
        result.error = CheckUnframed(settings, frame);
    } else {
        const std::uint8_t* begin = m_buffer.data();
        const std::uint8_t* end = begin + n;
        // The first byte that looks like a reply delimiter is taken; if the frame there proves
        // bad, no later one is tried.
        const std::uint8_t* delimiter = std::find_if(begin, end, IsReplyDelimiter);
        if (delimiter == end || delimiter + 1 == end) {
            result.error = ReplyError::Frame;
            return result;
        }
        // The master bit sits in the first address byte, right after the delimiter. It is compared
        // before the checksum, so a reply for the other master gives WrongMaster even if it is
        // damaged.
        if (((delimiter[1] & kMasterBit) != 0) != settings.primaryMaster) {
            result.error = ReplyError::WrongMaster;
            return result;
        }
        result.error =
            CheckFrameAt(static_cast<std::size_t>(delimiter - begin), n, frame, settings);
        // A frame that ends before its command and count fields reports no byte count.
        result.numberBytesSet = frame.countPosition < n;
    }
    // A failed check returns before ReadStatusWord, so the read position has not moved and status
    // stays 0.
    if (result.error != ReplyError::None) {
        return result;
    }
    result.status = ReadStatusWord(frame.countPosition);
    const auto responseCode =
        static_cast<std::uint8_t>(static_cast<std::uint16_t>(result.status) >> 8);
    // A refusal carries nothing but the two status bytes. Count 2 with code 32 becomes MuxBusy and
    // status 0; the same code with more data remains an ordinary reply whose status the caller
    // sees.
    if (settings.mux && frame.count == kStatusBytes && responseCode != 0) {
        result.error = MuxRefusal(responseCode);
        result.status = 0;
        return result;
    }
    // With a non-zero outer response code the inner frame is not looked at, and the outer status
    // is the result. Otherwise the second ReadStatusWord moves the read position on into the inner
    // frame.
    if (responseCode == 0 && settings.wrappedForm && settings.form == FrameForm::Serial) {
        Located inner;
        result.error = CheckInnerFrame(frame, inner, settings);
        result.status = result.error == ReplyError::None ? ReadStatusWord(inner.countPosition) : 0;
    }
    return result;
}

// Serves the outer and the inner frame alike: `end` is one past the last byte the frame may use,
// and `found` is filled in as far as the check gets.
ReplyError ReplyFrame::CheckFrameAt(std::size_t delimiter, std::size_t end, Located& found,
                                    const CheckSettings& settings) const {
    const bool shortFrame = m_buffer[delimiter] == kShortReplyDelimiter;
    // A long delimiter at position 5 puts the command at 11 and the count at 12.
    found.commandPosition = delimiter + (shortFrame ? kShortCommandOffset : kLongCommandOffset);
    found.countPosition = found.commandPosition + 1;
    if (found.countPosition >= end) {
        return ReplyError::Frame;
    }
    found.count = m_buffer[found.countPosition];
    // Refused ahead of the length test, so this case leaves no log line.
    if (m_buffer[found.commandPosition] == 0 && found.count == 0) {
        return ReplyError::Frame;
    }
    // The data and the checksum byte after them must all have arrived.
    const std::size_t available = end - found.countPosition - 1;
    // With the count at 12 and a value of 4, data fill 13 to 16 and the checksum is at 17, so
    // `end` must be at least 18.
    if (found.count < kMinCount || found.count > kMaxCount || available < found.count + 1) {
        Log(settings, kLessData);
        return ReplyError::Frame;
    }
    std::uint8_t sum = 0;
    const std::size_t checksumPosition = found.countPosition + found.count + 1;
    // The XOR covers the delimiter up to the last data byte, without preambles: 06 80 00 02 00 00
    // gives 84.
    for (std::size_t i = delimiter; i < checksumPosition; ++i) {
        sum ^= m_buffer[i];
    }
    return sum == m_buffer[checksumPosition] ? ReplyError::None : ReplyError::Checksum;
}

// These forms have no delimiter, address or checksum: the command is byte 0 and the count byte 1.
// Check has already made sure of more than four bytes, so both can be read.
ReplyError ReplyFrame::CheckUnframed(const CheckSettings& settings, Located& found) const {
    const std::size_t n = Received();
    found.commandPosition = 0;
    found.countPosition = 1;
    found.count = m_buffer[found.countPosition];
    if (settings.form == FrameForm::Opc) {
        found.count += kOpcCountExtra;
    }
    if (m_buffer[found.commandPosition] == 0 && found.count == 0) {
        return ReplyError::Frame;
    }
    // An OPC count byte of 254 becomes 256 and can pass; 255 becomes 257 and is refused. No
    // checksum follows, so the data alone must have arrived.
    if (found.count < kMinCount || found.count > kMaxCount ||
        n - found.countPosition - 1 < found.count) {
        Log(settings, kLessData);
        return ReplyError::Frame;
    }
    return ReplyError::None;
}

ReplyError ReplyFrame::CheckInnerFrame(const Located& outer, Located& inner,
                                       const CheckSettings& settings) const {
    if (outer.count == kStatusBytes) {
        return ReplyError::Frame;
    }
    // The device's frame must lie inside the outer frame's data.
    const std::size_t dataEnd = outer.countPosition + 1 + outer.count;
    // The delimiter must stand exactly here, with no search: an outer count at 12 puts it at 17.
    // `dataEnd` leaves out the outer checksum, so that byte cannot pass for part of the inner
    // frame.
    const std::size_t delimiter = outer.countPosition + 1 + kWrapPrefix;
    if (delimiter >= dataEnd || !IsReplyDelimiter(m_buffer[delimiter])) {
        Log(settings, kInvalidResponse);
        return ReplyError::Frame;
    }
    const ReplyError error = CheckFrameAt(delimiter, dataEnd, inner, settings);
    if (error == ReplyError::Checksum) {
        Log(settings, kBadChecksum);
    }
    return error;
}

// The response code goes into the high byte, so a code with its top bit set makes the word
// negative: 0x88 and 0x00 give -30720.
std::int16_t ReplyFrame::ReadStatusWord(std::size_t countPosition) {
    m_readPosition = countPosition + 1;
    const auto responseCode = NextByte();
    const auto deviceStatus = NextByte();
    return static_cast<std::int16_t>((responseCode << 8) | deviceStatus);
}

std::uint8_t ReplyFrame::NextByte() {
    if (m_readPosition >= Received()) {
        m_readPosition = Received();
        return 0;
    }
    return m_buffer[m_readPosition++];
}

// Missing bytes count as zeros at the low end: if 0x12 is the last byte received, a two-byte read
// gives 0x1200.
std::uint32_t ReplyFrame::NextBigEndian(std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value = (value << 8) | NextByte();
    }
    return value;
}

std::uint8_t ReplyFrame::GetChar() {
    return NextByte();
}

std::int16_t ReplyFrame::GetInt2() {
    return static_cast<std::int16_t>(NextBigEndian(2));
}

std::int32_t ReplyFrame::GetInt3() {
    constexpr std::uint32_t kSignBit = 0x800000;
    constexpr std::uint32_t kSignExtension = 0xFF000000;
    std::uint32_t value = NextBigEndian(3);
    // Copies the sign of the 24-bit value into the top byte: FF FF FE becomes -2, where GetUInt3
    // gives 16777214.
    if (value & kSignBit) {
        value |= kSignExtension;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t ReplyFrame::GetUInt3() {
    return static_cast<std::int32_t>(NextBigEndian(3));
}

std::int32_t ReplyFrame::GetInt4() {
    return static_cast<std::int32_t>(NextBigEndian(4));
}

// Takes the four bytes as the bit pattern of the float, without converting a number: 3F 80 00 00
// is 1.0.
float ReplyFrame::GetFloat() {
    return std::bit_cast<float>(NextBigEndian(4));
}

std::string ReplyFrame::GetAscii(std::size_t characters) {
    // The read position advances by whole packed bytes: 6 characters are 36 bits and use up 5
    // bytes.
    std::vector<std::uint8_t> packed(PackedAsciiSize(characters));
    GetBytes(packed);
    return UnpackAscii(packed, characters);
}

void ReplyFrame::GetBytes(std::span<std::uint8_t> out) {
    for (std::uint8_t& byte : out) {
        byte = NextByte();
    }
}

void ReplyFrame::GetInt2Array(std::span<std::int16_t> out) {
    for (std::int16_t& value : out) {
        value = GetInt2();
    }
}

// Call it before any Get: each Get moves the position from which the count byte is found. With the
// position at 15 the count is at 12, and a count of 7 copies 8 bytes, or 10 in the OPC form.
std::size_t ReplyFrame::CopyCountedReply(std::span<std::uint8_t> out) const {
    if (m_readPosition < kCountBackFromData) {
        return 0;
    }
    const std::size_t start = m_readPosition - kCountBackFromData;
    const std::size_t n = Received();
    if (start >= n) {
        return 0;
    }
    const std::size_t wanted =
        std::min<std::size_t>(m_buffer[start] + 1 + m_countExtra, out.size());
    // Announced bytes that never arrived are written as zeros and are included in the returned
    // number.
    for (std::size_t i = 0; i < wanted; ++i) {
        out[i] = start + i < n ? m_buffer[start + i] : 0;
    }
    return wanted;
}

}  // namespace kv::hartio
