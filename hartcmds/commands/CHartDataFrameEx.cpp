/*
 * Takes counted replies into a frame and closes requests into the counted array that is sent.
 * After a reply is loaded, reading starts at index 2. A request can be closed again after more
 * bytes are added, which renews its count and stored array.
 */
#include "kv/hartcmds/commands/CHartDataFrameEx.h"

#include <vector>

#include "kv/hartcmds/support/CKvHartRspOvrException.h"

CHartDataFrameEx::CHartDataFrameEx() {
    m_BitMask = kFirstBitMask;
    m_RqstLen = 1;
}

CHartDataFrameEx::CHartDataFrameEx(const KvVariant& reply) : CHartDataFrameEx() {
    if (reply.Type() == VT_EMPTY) {
        return;
    }
    if (reply.Type() != (VT_ARRAY | VT_UI1)) {
        throw CKvHartRspOvrException();
    }
    const auto& bytes = reply.Array<std::uint8_t>();
    // Element 0 is the reply's byte count and is not part of the response bytes.
    const auto n = bytes.empty() ? std::size_t{0} : bytes.size() - 1;
    if (n > static_cast<std::size_t>(kBufferSize)) {
        throw CKvHartRspOvrException();
    }
    CopyRsp(static_cast<std::int32_t>(n), n > 0 ? bytes.data() + 1 : nullptr);
    m_RspIndex = 2;
}

CHartDataFrameEx::CHartDataFrameEx(std::span<const std::uint8_t> counted) : CHartDataFrameEx() {
    if (counted.empty()) {
        return;
    }
    // The first byte says how many follow. {3, a, b, c, d} loads a, b and c and ignores d, while
    // {5, a, b} throws.
    const std::size_t n = counted[0];
    if (n > counted.size() - 1) {
        throw CKvHartRspOvrException();
    }
    CopyRsp(static_cast<std::int32_t>(n), n > 0 ? counted.data() + 1 : nullptr);
    m_RspIndex = 2;
}

CHartDataFrameEx::~CHartDataFrameEx() = default;

void CHartDataFrameEx::CloseRqstBitMapByte() {
    // A mask away from its first position means a byte is partly filled and not yet counted in
    // m_RqstLen.
    if (m_BitMask != kFirstBitMask) {
        // The open byte lies within the buffer: opening it checked the room.
        m_BitMask = kFirstBitMask;
        ++m_RqstLen;
    }
}

void CHartDataFrameEx::CreateSafeReqDataArray() {
    CloseRqstBitMapByte();
    m_RqstCount = m_RqstLen;
    // With three data bytes m_RqstLen is 4, and byte 0 gets 3.
    m_RqstBuf[0] = static_cast<std::uint8_t>(m_RqstLen - 1);
    m_RqstVariant = KvVariant(std::vector<std::uint8_t>(m_RqstBuf, m_RqstBuf + m_RqstLen));
}
