/*
 * Compares the texts for response words and communication statuses with a table, and the set of
 * success codes with a fixed list. Each table row goes to one of two functions, picked by a marker
 * in its status field. The texts are compared exactly, including capitals.
 */
#include "server/HartStatusText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::hartio {
namespace {

struct TextCase {
    const char* name;
    int status;  // communication status, or kWord for the response-code text alone
    // The response code is the high byte: 0x0900 is code 9, 0x5F00 is code 95.
    int word;
    // Matters where a code's text depends on the command: code 9 reads differently for 45 and 46
    // than for 35.
    int command;
    const char* text;
};

// Lies outside the statuses in the table, which run from -14 to 2, so it cannot be mistaken for
// one.
constexpr int kWord = 100;

// A high byte with its top bit set reports communication errors, and the highest error bit
// decides: 0xA800 has 0x20 and 0x08 set and gives the overrun, not the checksum. 0xFF00 has a text
// of its own.
const std::vector<TextCase> kTexts = {
    {"Success", kWord, 0x0000, 3, ""},
    {"Busy", kWord, 0x2000, 3, "Device busy"},
    {"Code9Command45", kWord, 0x0900, 45, "Wrong output mode"},
    {"Code9Command46", kWord, 0x0900, 46, "Wrong output mode"},
    {"Code9Otherwise", kWord, 0x0900, 35, "RV low too high"},
    {"Code64", kWord, 0x4000, 3, "Command not implemented"},
    {"Code95", kWord, 0x5F00, 3, "Can't change mode"},
    {"Unlisted", kWord, 0x1500, 3, "Unknown error"},
    {"Disconnected", kWord, 0xFF00, 3, "Server Disconnected from Device"},
    {"CommParity", kWord, 0xC000, 3, "Parity error"},
    {"CommFirstBitWins", kWord, 0xA800, 3, "Overrun error"},
    {"CommChecksum", kWord, 0x8800, 3, "Checksum error"},
    {"CommBufferOverrun", kWord, 0x8200, 3, "Input buffer overrun"},
    {"CommUnknown", kWord, 0x8100, 3, "Unknown communications error"},
    {"Status1TakesTheCode", 1, 0x0700, 3, "Write protect mode"},
    {"Status0WithCode0IsBusy", 0, 0x0000, 3, "Device Busy"},
    {"Status0WithACode", 0, 0x2000, 3, "Device busy"},
    {"Checksum", -1, 0, 3, "Checksum Error"},
    {"ServerBusy", -2, 0, 3, "KvHartCom Busy"},
    {"Timeout", -3, 0, 3, "Timeout"},
    {"FrameError", -4, 0, 3, "HART Frame Error"},
    {"UserAborted", -5, 0, 3, "User Aborted Command"},
    {"HartError", -6, 0, 3, "HART Error"},
    {"MuxGender", -7, 0, 3, "Mux Set to Wrong Gender"},
    {"MuxBusy", -8, 0, 3, "Mux Busy"},
    {"NotImplemented", -9, 0, 3, "Command not Implemented"},
    {"WrongProtocol", -10, 0, 3, "Wrong Protocol"},
    {"WrongDevice", -11, 0, 3, "Wrong Device"},
    {"WrongMaster", -12, 0, 3, "Wrong Master"},
    {"ComError", -13, 0, 3, "COM Error"},
    {"BelowTheTable", -14, 0, 3, "Unknown Error"},
    {"AboveTheTable", 2, 0, 3, "Unknown Error"},
};

class StatusTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StatusTextTest, GivesTheTableText) {
    const TextCase& c = GetParam();
    const std::string text = c.status == kWord ? HartResponseCodeText(c.word, c.command)
                                               : HartCommStatusText(c.status, c.word, c.command);
    EXPECT_EQ(text, c.text);
}

// GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, StatusTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SuccessCodesTest, AreExactlyTheListedOnes) {
    std::vector<int> success;
    // Covers each value a one-byte code can have, so a code wrongly added fails like a missing
    // one.
    for (int code = 0; code < 256; ++code) {
        if (IsSuccessResponseCode(code)) {
            success.push_back(code);
        }
    }
    std::vector<int> expected = {0, 8, 14, 24, 25, 26, 27, 30, 31};
    for (int code = 96; code <= 127; ++code) {
        expected.push_back(code);
    }
    EXPECT_EQ(success, expected);
}

}  // namespace
}  // namespace kv::hartio
