#pragma once
// A data frame whose request byte 0 is reserved for the data count, built from or into the byte
// arrays the HART I/O server exchanges: a reply array (element 0 the byte count, then the
// response code, the field device status and the data) and the request array (element 0 the
// data count, then the data).

#include <cstdint>
#include <span>

#include "kv/hartcmds/commands/CHartDataFrame.h"

class CHartDataFrameEx : public CHartDataFrame {
public:
    // Write length 1, no open bit-map byte.
    CHartDataFrameEx();
    // The empty state, then the reply's elements from 1 on as response bytes, read from
    // position 2 (the first data byte). An empty VARIANT gives no response bytes. A reply that
    // is not a byte array, or holds more than the response buffer, throws
    // CKvHartRspOvrException.
    explicit CHartDataFrameEx(const KvVariant& reply);
    // The empty state, then the reply held in a counted buffer (a bound "Packet": byte 0 the
    // count n, then the response code, the device status and the data) as n response bytes,
    // read from position 2. A count beyond the buffer's remaining bytes throws
    // CKvHartRspOvrException, so a stale or corrupt count never reads past the buffer.
    explicit CHartDataFrameEx(std::span<const std::uint8_t> counted);
    ~CHartDataFrameEx() override;

    // Takes an open bit-map byte in, fixes the request length, writes the data count (modulo
    // 256) into byte 0 and builds the request array (GetRqstVariant) from the request bytes.
    // Finalising again rebuilds it from the current bytes.
    virtual void CreateSafeReqDataArray();

protected:
    // An open bit-map byte becomes part of the request.
    void CloseRqstBitMapByte();
};
