/*
 * Fixes the request length and hands out the frame's bytes; GetRqstPacket reports one less than
 * the count that CreateSafeReqDataArray stores.
 */
#include "kv/hartcmds/commands/CHartDataFrameVariableDTM.h"

#include <algorithm>

CHartDataFrameVariableDTM::CHartDataFrameVariableDTM() = default;

CHartDataFrameVariableDTM::~CHartDataFrameVariableDTM() = default;

void CHartDataFrameVariableDTM::CreateSafeReqDataArray() {
    CloseRqstBitMapByte();
    m_RqstCount = m_RqstLen;
}

void CHartDataFrameVariableDTM::GetRqstPacket(std::uint8_t* count,
                                              const std::uint8_t** data) const {
    // A stored count of 0 gives 0, as -1 would become 255 in the byte.
    if (count != nullptr) {
        *count = static_cast<std::uint8_t>(std::max(m_RqstCount - 1, 0));
    }
    if (data != nullptr) {
        *data = GetRqstData();
    }
}
