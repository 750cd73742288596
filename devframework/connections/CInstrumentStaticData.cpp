/*
 * Fills an instrument entry by reading a reply frame front to back, so the order of the reads is
 * the record layout.
 */
#include "connections/CInstrumentStaticData.h"

#include "kv/hartcmds/commands/CHartDataFrame.h"

CInstrumentStaticData::CInstrumentStaticData(CHartDataFrame& reply) {
    reply.GetArray(static_cast<std::int32_t>(m_LongAddress.size()), m_LongAddress.data());
}

CInstrumentStaticData::CInstrumentStaticData(CHartDataFrame& reply, RecordForm)
    : CInstrumentStaticData(reply) {
    // The address took five bytes; six single reads complete the eleven.
    std::uint8_t unused = 0;
    reply.GetChar(unused);
    reply.GetChar(m_Aux1);
    reply.GetChar(m_Channel);
    reply.GetChar(m_PollingAddress);
    reply.GetChar(m_Aux2);
    reply.GetChar(unused);
}

CInstrumentStaticData::~CInstrumentStaticData() = default;
