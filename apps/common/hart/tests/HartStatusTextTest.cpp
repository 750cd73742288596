/*
 * Compares the whole text HartStatusText gives for a response word with the expected lines, so
 * wording, order and line ends all count. Each table row becomes one test.
 */
#include "hart/HartStatusText.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::appkit {
namespace hart_status_text_test {

struct StatusCase {
    const char* name;
    int rspWord;
    std::string want;
    // Rows that leave this out expect the "Position Error" wording for bit 0x02.
    StatusBit1Text bit1 = StatusBit1Text::PositionError;
};

class HartStatusTextTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HartStatusTextTest, ListsTheSetStatusBitsInItsOrder) {
    const StatusCase& c = GetParam();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HartStatusText(c.rspWord, c.bit1), c.want);
}

// The lines don't follow bit order: in 0x0091 (0x80, 0x10 and 0x01 set) the line for 0x10 comes
// before the one for 0x80. "No status set" needs all low 16 bits at zero, so 0x10000 gives it but
// 0x0800 gives an empty text.
const StatusCase kStatusCases[] = {
    {"NothingSet", 0x0000, "No status set\r\n"},
    {"MoreStatusMalfunctionAndOutOfLimits", 0x0091,
     "Additional Status Available\r\nDevice Malfunction\r\nPrime Variable Out-Of_Limits\r\n"},
    // A response code alone names no status bit; only the low 16 bits count.
    {"ResponseCodeOnly", 0x0800, ""},
    {"HighBitsIgnored", 0x10000, "No status set\r\n"},
    {"EveryBit", 0x00FF,
     "Additional Status Available\r\nDevice Malfunction\r\nConfiguration Changed\r\nCold Start\r\n"
     "Loop Fixed Current\r\nLoop Current Saturated\r\nPosition Error\r\n"
     "Prime Variable Out-Of_Limits\r\n"},
    // The first-generation JVP's wording of bit 0x02; the other lines stay.
    {"JvpBit1", 0x0003, "Non-prime Variable Out-Of_Limits\r\nPrime Variable Out-Of_Limits\r\n",
     StatusBit1Text::NonPrimeVariable},
    {"JvpNothingSet", 0x0000, "No status set\r\n", StatusBit1Text::NonPrimeVariable},
};

// The row's name becomes part of the test's name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Words, HartStatusTextTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace hart_status_text_test
}  // namespace kv::appkit
