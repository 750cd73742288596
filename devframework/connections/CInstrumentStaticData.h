#pragma once
// One instrument of a P+F multiplexer's device list: its five-byte HART long address and, once
// the instrument-data command (131) has answered, its channel (reported as the loop), polling
// address and two further bytes. Values; lists of them are held by value.

#include <array>
#include <cstdint>

class CHartDataFrame;

struct InstrumentStaticData_t {
    static constexpr std::size_t kLongAddressSize = 5;

    std::uint8_t m_Aux2 = 0;
    std::uint8_t m_Aux1 = 0;
    std::uint8_t m_PollingAddress = 0;
    std::uint8_t m_Channel = 0;
    // Manufacturer id byte, device type, device id (most significant first).
    std::array<std::uint8_t, kLongAddressSize> m_LongAddress{};
};

class CInstrumentStaticData : public InstrumentStaticData_t {
public:
    // Marks the constructor that reads an instrument-data record.
    struct RecordForm {};

    // Bytes of an instrument-data record: long address, a byte not read, aux 1, channel,
    // polling address, aux 2, a byte not read.
    static constexpr int kRecordSize = 11;

    CInstrumentStaticData() = default;
    // Reads a five-byte long address at the frame's read position; the other fields 0.
    explicit CInstrumentStaticData(CHartDataFrame& reply);
    // Reads an eleven-byte record at the frame's read position.
    CInstrumentStaticData(CHartDataFrame& reply, RecordForm);
    CInstrumentStaticData(const CInstrumentStaticData&) = default;
    CInstrumentStaticData& operator=(const CInstrumentStaticData&) = default;
    virtual ~CInstrumentStaticData();
};
