/*
 * Keeps a request buffer and a response buffer and moves numbers, arrays and text through them,
 * high byte first. m_RqstLen is the next free request position, and Reset sets it to 1 because
 * byte 0 is kept for the count. The appenders check for room and throw before they write. The Get
 * methods do not throw at the end of the response: they deliver zeros and keep counting, so a
 * caller finds out about a short response by comparing m_RspIndex with m_RspLen afterwards.
 */
#include "kv/hartcmds/commands/CHartDataFrame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "commands/DeviceText.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

CHartDataFrame::CHartDataFrame() = default;

CHartDataFrame::~CHartDataFrame() = default;

// ---- appenders

void CHartDataFrame::EnsureRqstRoom(std::int32_t n) const {
    // The sum is made in 64 bits so that a large n cannot wrap round and pass. Filling the buffer
    // to its last byte is allowed.
    if (n < 0 || m_RqstLen < 0 || static_cast<std::int64_t>(m_RqstLen) + n > kBufferSize) {
        throw CKvHartRspOvrException();
    }
}

int CHartDataFrame::AddChar(std::uint8_t value) {
    EnsureRqstRoom(1);
    m_RqstBuf[m_RqstLen++] = value;
    return 0;
}

int CHartDataFrame::AddInt2(std::uint16_t value) {
    // Room for the whole value is checked first, so a full buffer does not end up with half a
    // number.
    EnsureRqstRoom(2);
    m_RqstBuf[m_RqstLen++] = static_cast<std::uint8_t>(value >> 8);
    m_RqstBuf[m_RqstLen++] = static_cast<std::uint8_t>(value);
    return 0;
}

int CHartDataFrame::AddInt3(std::uint32_t value) {
    EnsureRqstRoom(3);
    // Sends the low three bytes and drops the top one: 0x00ABCDEF becomes AB CD EF.
    for (int shift = 16; shift >= 0; shift -= 8) {
        m_RqstBuf[m_RqstLen++] = static_cast<std::uint8_t>(value >> shift);
    }
    return 0;
}

int CHartDataFrame::AddInt4(std::uint32_t value) {
    EnsureRqstRoom(4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        m_RqstBuf[m_RqstLen++] = static_cast<std::uint8_t>(value >> shift);
    }
    return 0;
}

int CHartDataFrame::AddFloat(float value) {
    // The bit pattern is sent unconverted, so 1.0 goes out as 3F 80 00 00.
    return AddInt4(std::bit_cast<std::uint32_t>(value));
}

int CHartDataFrame::AddArray(std::int32_t n, const std::uint8_t* bytes) {
    if (n <= 0 || bytes == nullptr) {
        return 0;
    }
    EnsureRqstRoom(n);
    std::memcpy(m_RqstBuf + m_RqstLen, bytes, static_cast<std::size_t>(n));
    m_RqstLen += n;
    return 0;
}

int CHartDataFrame::AddIntArray(std::int32_t n, const std::uint16_t* values) {
    if (n <= 0 || values == nullptr) {
        return 0;
    }
    // Checks the whole array at once, so that it is added completely or not at all.
    EnsureRqstRoom(2 * n);
    for (std::int32_t i = 0; i < n; ++i) {
        AddInt2(values[i]);
    }
    return 0;
}

int CHartDataFrame::AddPackedAscii(std::int32_t n, const std::string& text) {
    // The text becomes one byte per character before it is packed, because n counts characters and
    // not UTF-8 bytes.
    const auto packed = kv::hartcmds::PackAscii(kv::hartcmds::Utf8ToLatin1(text), n);
    return AddArray(static_cast<std::int32_t>(packed.size()), packed.data());
}

// ---- readers

std::uint8_t CHartDataFrame::NextRspByte() {
    const std::int32_t at = m_RspIndex;
    // Stops at the largest int, since one more step would overflow a signed number.
    if (m_RspIndex < std::numeric_limits<std::int32_t>::max()) {
        ++m_RspIndex;
    }
    return at >= 0 && at < m_RspLen ? m_RspBuf[at] : 0;
}

int CHartDataFrame::GetChar(std::uint8_t& out) {
    out = NextRspByte();
    return 0;
}

int CHartDataFrame::GetInt2(std::uint16_t& out) {
    // The high byte is read in its own statement, because C++ does not fix the order of two calls
    // within one expression.
    const std::uint8_t high = NextRspByte();
    out = static_cast<std::uint16_t>((high << 8) | NextRspByte());
    return 0;
}

int CHartDataFrame::GetUInt3(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 3; ++i) {
        out = (out << 8) | NextRspByte();
    }
    return 0;
}

int CHartDataFrame::GetInt3(std::int32_t& out) {
    std::uint32_t value = 0;
    GetUInt3(value);
    // Bit 23 is the sign of a three-byte number and is copied into the top byte: FF FF FE is read
    // as 0xFFFFFFFE, which is -2.
    if ((value & 0x800000u) != 0) {
        value |= 0xFF000000u;
    }
    out = static_cast<std::int32_t>(value);
    return 0;
}

int CHartDataFrame::GetInt4(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        out = (out << 8) | NextRspByte();
    }
    return 0;
}

int CHartDataFrame::GetArray(std::int32_t n, std::uint8_t* out) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint8_t byte = NextRspByte();
        // A null target still uses up the n bytes, so the position stays right.
        if (out != nullptr) {
            out[i] = byte;
        }
    }
    return 0;
}

int CHartDataFrame::GetIntArray(std::int32_t n, std::uint16_t* out) {
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint16_t value = 0;
        GetInt2(value);
        if (out != nullptr) {
            out[i] = value;
        }
    }
    return 0;
}

int CHartDataFrame::GetAscii(std::int32_t n, std::string& out) {
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(kv::hartcmds::PackedAsciiBytes(n)));
    GetArray(static_cast<std::int32_t>(packed.size()), packed.data());
    out = kv::hartcmds::UnpackAscii(packed.data(), n);
    return 0;
}

void CHartDataFrame::SkipRsp(std::int32_t n) {
    // A negative n moves back. Landing exactly on the end is allowed, while going beyond it
    // throws, unlike the Get methods.
    const std::int64_t next = static_cast<std::int64_t>(m_RspIndex) + n;
    if (next > m_RspLen || next < 0) {
        throw CKvHartRspOvrException();
    }
    m_RspIndex = static_cast<std::int32_t>(next);
}

// ---- state

void CHartDataFrame::Reset() {
    m_RqstVariant = KvVariant();
    m_RspVariant = KvVariant();
    m_RqstLen = 1;
    m_RspIndex = 0;
    m_RqstCount = 0;
    m_RspLen = 0;
    m_BitMask = kFirstBitMask;
    std::memset(m_RqstBuf, 0, sizeof m_RqstBuf);
    std::memset(m_RspBuf, 0, sizeof m_RspBuf);
}

// Leaves the read position, the request side and any old bytes beyond n as they are, which is why
// SetRspData resets the frame first.
void CHartDataFrame::CopyRsp(std::int32_t n, const std::uint8_t* bytes) {
    if (n < 0 || n > kBufferSize || (n > 0 && bytes == nullptr)) {
        throw CKvHartRspOvrException();
    }
    if (n > 0) {
        std::memcpy(m_RspBuf, bytes, static_cast<std::size_t>(n));
    }
    m_RspLen = n;
}

void CHartDataFrame::SetRspData(std::int32_t n, const std::uint8_t* bytes) {
    // A bad size is refused before the reset, so the frame keeps its contents in that case.
    if (n < 0 || n > kBufferSize) {
        throw CKvHartRspOvrException();
    }
    Reset();
    CopyRsp(n, bytes);
    m_RspIndex = 0;
}
