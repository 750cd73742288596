#pragma once
// Command 15 answered shorter than its revision 6 and 7 table row: a revision 5 device leaves out
// the PV's analog channel. Binds the last values of the row and checks what a table-driven
// command makes of such a reply, on every transport alike.

#include <gtest/gtest.h>

#include <cstdint>

#include "kv/hartio/CmdCtrlBlock.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {

struct ShortCommand15 {
    static constexpr std::uint8_t kUntouched = 0x5A;

    std::uint8_t writeProtect = 0;
    std::uint8_t privateLabel = 0;
    std::uint8_t channel = kUntouched;

    // A device made write protected, with private-label distributor 0x60.
    void Bind(CKVHartIO& server) {
        ASSERT_EQ(server.SetParamAddress("WriteProtect", &writeProtect, sizeof writeProtect), S_OK);
        ASSERT_EQ(server.SetParamAddress("PrivLabel", &privateLabel, sizeof privateLabel), S_OK);
        ASSERT_EQ(server.SetParamAddress("PVChannel", &channel, sizeof channel), S_OK);
    }
    // Answered (1) with a success response code; the values sent are stored, the channel the
    // reply left out keeps its value.
    void ExpectAnswered(const CmdCtrlBlock& block) const {
        EXPECT_EQ(block.m_Status, 1);
        EXPECT_EQ(block.m_RspWord & 0xFF00, 0);
        EXPECT_EQ(writeProtect, 1);
        EXPECT_EQ(privateLabel, 0x60);
        EXPECT_EQ(channel, kUntouched);
    }
};

}  // namespace kv::hartio::test
