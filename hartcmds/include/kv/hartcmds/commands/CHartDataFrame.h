#pragma once
// The byte buffers of one HART exchange: the request data field being assembled (with a write
// length) and the response data field being read back (with a read position). Multi-byte
// values travel high byte first; texts as HART packed ASCII (four characters in three bytes).
//
// Every copy is bounded by the 512-byte buffers: an append that would pass the end of the
// request buffer, or response data longer than the response buffer, throws
// CKvHartRspOvrException and writes nothing; a read beyond the valid response bytes reads 0 and
// moves the read position on, so the caller's end check reports the short response.
//
// Texts are UTF-8 here and single bytes on the wire (Latin-1; a character outside it becomes
// '?'). One frame serves one exchange on one thread; it takes no lock. Copies own their data.

#include <cstdint>
#include <string>

#include "kv/platform/KvVariant.h"

class CHartDataFrame {
public:
    // Bytes of each buffer; the request's count byte is one of them.
    static constexpr std::int32_t kBufferSize = 512;
    // Mask of the first bit of a bit-map byte: no bit-map byte is open.
    static constexpr std::uint8_t kFirstBitMask = 0x80;

    // Both buffers empty, write length 0.
    CHartDataFrame();
    CHartDataFrame(const CHartDataFrame&) = default;
    CHartDataFrame& operator=(const CHartDataFrame&) = default;
    virtual ~CHartDataFrame();

    // ---- appenders (each returns 0)
    int AddChar(std::uint8_t value);
    int AddInt2(std::uint16_t value);
    // The low 24 bits.
    int AddInt3(std::uint32_t value);
    int AddInt4(std::uint32_t value);
    // The IEEE 754 single-precision bits.
    int AddFloat(float value);
    // Nothing for n <= 0.
    int AddArray(std::int32_t n, const std::uint8_t* bytes);
    int AddIntArray(std::int32_t n, const std::uint16_t* values);
    // text as n characters of packed ASCII: padded with blanks or cut to n, a to z made upper
    // case, then 6 bits a character; a count that is not a multiple of 4 takes the bytes its
    // bits fill (the last one padded with zero bits).
    virtual int AddPackedAscii(std::int32_t n, const std::string& text);

    // ---- readers (each returns 0)
    int GetChar(std::uint8_t& out);
    int GetInt2(std::uint16_t& out);
    // Sign-extended from bit 23.
    int GetInt3(std::int32_t& out);
    int GetUInt3(std::uint32_t& out);
    int GetInt4(std::uint32_t& out);
    int GetArray(std::int32_t n, std::uint8_t* out);
    int GetIntArray(std::int32_t n, std::uint16_t* out);
    // n characters of packed ASCII (trailing blanks kept); the read position moves by the
    // bytes they fill.
    int GetAscii(std::int32_t n, std::string& out);
    // Moves the read position on; beyond the response length throws CKvHartRspOvrException.
    void SkipRsp(std::int32_t n);

    // The request bytes after the count byte.
    const std::uint8_t* GetRqstData() const { return m_RqstBuf + 1; }
    // Data bytes written so far.
    std::int32_t GetRqstLength() const { return m_RqstLen - 1; }
    // Data count of the last finalised request.
    std::int32_t GetRqstDataCount() const { return m_RqstCount - 1; }
    // The request as built (a VT_ARRAY | VT_UI1, count byte first), empty until finalised.
    const KvVariant& GetRqstVariant() const { return m_RqstVariant; }
    // Request length fixed by the last finalisation, count byte included; 0 until then.
    std::int32_t GetRqstCount() const { return m_RqstCount; }
    std::int32_t GetRspIndex() const { return m_RspIndex; }
    std::int32_t GetRspLength() const { return m_RspLen; }
    const std::uint8_t* GetRspData() const { return m_RspBuf; }
    // Held for the caller; the frame only keeps and clears it.
    KvVariant& GetRspVariant() { return m_RspVariant; }

    // Both buffers emptied, write length 1 (the count byte), no open bit-map byte.
    void Reset();
    // Reset, then n response bytes, read from position 0. More than the response buffer holds
    // throws CKvHartRspOvrException.
    void SetRspData(std::int32_t n, const std::uint8_t* bytes);

protected:
    // Throws CKvHartRspOvrException unless n more request bytes fit.
    void EnsureRqstRoom(std::int32_t n) const;
    // The response byte at the read position (0 beyond the valid bytes); the position moves on.
    std::uint8_t NextRspByte();
    // Response bytes into the buffer, without touching the request side.
    void CopyRsp(std::int32_t n, const std::uint8_t* bytes);

    std::int32_t m_RqstLen = 0;
    std::int32_t m_RspIndex = 0;
    std::int32_t m_RqstCount = 0;
    std::int32_t m_RspLen = 0;
    std::uint8_t m_RqstBuf[kBufferSize] = {};
    std::uint8_t m_RspBuf[kBufferSize] = {};
    KvVariant m_RqstVariant;
    KvVariant m_RspVariant;
    std::uint8_t m_BitMask = kFirstBitMask;
};
