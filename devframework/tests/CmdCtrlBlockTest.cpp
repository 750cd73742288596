/*
 * Pins down how a command control block behaves: its initial state, its memory layout, the rules
 * for calling an outcome usable, and the text given for each status and response word. Plain tests
 * cover construction, layout, the timeout check and text lifetime, while three parameterized
 * suites feed table rows to the outcome checks and to the two text functions. In the tables the
 * response code sits in bits 8 to 15 of the response word, so 0x0700 means code 7. The status text
 * lookup falls through to the response code text for status 1, and for status 0 when the word
 * holds a code.
 */
#include "kv/hartio/CmdCtrlBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CmdCtrlBlockTest, ConstructorsSetTheFlagsAndClearTheOutcome) {
    const CmdCtrlBlock two(1, 0);
    EXPECT_EQ(two.m_Status, 0);
    EXPECT_EQ(two.m_RspWord, 0);
    EXPECT_EQ(two.m_Wait, 1);
    EXPECT_EQ(two.m_ShowErrors, 0);
    EXPECT_EQ(two.m_InUse, 0);
    EXPECT_FALSE(two.m_Throw);

    // The three-argument form takes the throw flag first, then wait, then show-errors. The last
    // two are the reverse of the values used for the first block, so swapped assignments would
    // show up here.
    const CmdCtrlBlock three(true, 0, 1);
    EXPECT_EQ(three.m_Status, 0);
    EXPECT_EQ(three.m_RspWord, 0);
    EXPECT_EQ(three.m_Wait, 0);
    EXPECT_EQ(three.m_ShowErrors, 1);
    EXPECT_EQ(three.m_InUse, 0);
    EXPECT_TRUE(three.m_Throw);

    CmdCtrlBlock toggled(false, 1, 1);
    toggled.SetThrowOnError(true);
    EXPECT_TRUE(toggled.m_Throw);
}

TEST(CmdCtrlBlockTest, TheServerSeesEightWordsInTheAgreedOrder) {
    // Every field gets a different value, so two exchanged members cannot pass unnoticed.
    CmdCtrlBlock block(true, 7, 5);
    block.m_Status = 11;
    block.m_RspWord = 12;
    block.m_Cmd = 13;
    block.m_InUse = 14;
    const auto* words = reinterpret_cast<const std::int32_t*>(&block);
    // The first pointer-sized slot of the object is skipped before the fields are read: two 32-bit
    // words on a 64-bit build, one on a 32-bit build, where slot, six words and the throw flag's
    // word add up to eight.
    constexpr std::size_t kWordsPerPointer = sizeof(void*) / sizeof(std::int32_t);
    EXPECT_EQ(words[kWordsPerPointer + 0], 11);
    EXPECT_EQ(words[kWordsPerPointer + 1], 12);
    EXPECT_EQ(words[kWordsPerPointer + 2], 7);
    EXPECT_EQ(words[kWordsPerPointer + 3], 5);
    EXPECT_EQ(words[kWordsPerPointer + 4], 13);
    EXPECT_EQ(words[kWordsPerPointer + 5], 14);
    // The throw flag is checked by byte offset instead of being read as a word. With 8-byte
    // pointers it must start at 8 + 6 * 4 = 32, directly after the sixth word.
    EXPECT_EQ(reinterpret_cast<const char*>(&block.m_Throw) - reinterpret_cast<const char*>(&block),
              static_cast<std::ptrdiff_t>(sizeof(void*) + 6 * sizeof(std::int32_t)));
}

// The two expectations are separate because a warning code still leaves a usable response
// (responseOk) without counting as clean communication (commOk).
struct OkCase {
    const char* name;
    int status;
    int rspWord;
    bool responseOk;
    bool commOk;
};

// Rows sit on both sides of the accepted codes: 27 passes and 28 fails, 95 fails and 96 passes,
// 127 passes and 128 fails. The low byte and the upper 16 bits of the word do not matter, but the
// status is compared whole, so 0x10001 is refused although its low half is 1.
const std::vector<OkCase> kOkCases = {
    {"FreshBlock", 0, 0x0000, false, false},
    {"AnsweredCode0", 1, 0x0000, true, true},
    {"AnsweredDeviceStatusIgnored", 1, 0x00FF, true, true},
    {"Warning8", 1, 0x0800, true, false},
    {"Warning14", 1, 0x0E00, true, false},
    {"Warning24", 1, 0x1800, true, false},
    {"Warning27", 1, 0x1B00, true, false},
    {"Warning30", 1, 0x1E00, true, false},
    {"Warning31", 1, 0x1F00, true, false},
    {"Warning96", 1, 0x6000, true, false},
    {"Warning127", 1, 0x7F00, true, false},
    {"AccessRestricted16", 1, 0x1000, false, false},
    {"Code28", 1, 0x1C00, false, false},
    {"Code95", 1, 0x5F00, false, false},
    {"Code128", 1, 0x8000, false, false},
    {"UpperHalfIsStale", 1, 0x12340000, true, true},
    {"ServerBusy", -2, 0x0000, false, false},
    {"Timeout", -3, 0x0000, false, false},
    {"Status2", 2, 0x0000, false, false},
    {"StatusOutOf16Bits", 0x10001, 0x0000, false, false},
};

class CmdCtrlBlockOkTest : public ::testing::TestWithParam<OkCase> {};

TEST_P(CmdCtrlBlockOkTest, UsableOnlyForStatus1AndTheSuccessCodes) {
    const OkCase& c = GetParam();
    CmdCtrlBlock block(1, 1);
    block.m_Status = c.status;
    block.m_RspWord = c.rspWord;
    EXPECT_EQ(block.IsResponseOk(), c.responseOk);
    EXPECT_EQ(block.IsCommOk(), c.commOk);
}

// The row name becomes part of the test name, so it must be unique within the table and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Outcomes, CmdCtrlBlockOkTest, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CmdCtrlBlockTest, OnlyStatusMinus3IsATimeout) {
    // The range runs from one below the lowest status that has its own text, -13, up to 2, just
    // past the success value 1.
    for (int status = -14; status <= 2; ++status) {
        SCOPED_TRACE(status);
        CmdCtrlBlock block(1, 1);
        block.m_Status = status;
        EXPECT_EQ(block.IsTimeout(), status == -3);
    }
}

struct TextCase {
    const char* name;
    int status;
    int rspWord;
    int cmd;
    const char* text;
};

// Unlike the outcome checks, the text lookup uses only the low 16 bits of the status, read as
// signed: 0x1FFFD becomes 0xFFFD, which is -3 and gives "Timeout". "Device Busy" comes from status
// 0 and "Device busy" from code 32, so the capital letter tells which path ran.
const std::vector<TextCase> kStatusTexts = {
    {"FreshBlockIsBusy", 0, 0x0000, 3, "Device Busy"},
    {"Status0WithCode32TakesTheCodeText", 0, 0x2000, 3, "Device busy"},
    {"Status1Word0IsEmpty", 1, 0x0000, 3, ""},
    {"Status1Code9Command45", 1, 0x0900, 45, "Wrong output mode"},
    {"Status1Code9Command46", 1, 0x0900, 46, "Wrong output mode"},
    {"Status1Code9OtherCommand", 1, 0x0900, 44, "RV low too high"},
    {"Status1Word8000", 1, 0x8000, 3, "Unknown communications error"},
    {"Status1Disconnected", 1, 0xFF00, 3, "Server Disconnected from Device"},
    {"Status1FF01IsACommError", 1, 0xFF01, 3, "Parity error"},
    {"ServerBusyWinsOverTheWord", -2, 0x8000, 3, "KvHartCom Busy"},
    {"Checksum", -1, 0, 3, "Checksum Error"},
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
    {"Low16BitsOfStatusCount", 0x10001, 0x0700, 3, "Write protect mode"},
    {"Low16BitsNegative", 0x1FFFD, 0, 3, "Timeout"},
    {"Low16BitsOutOfRange", 0x8000, 0, 3, "Unknown Error"},
};

class StatusTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(StatusTextTest, GivesTheTableText) {
    const TextCase& c = GetParam();
    EXPECT_STREQ(CmdCtrlBlock::GetStatusText(c.status, c.rspWord, c.cmd), c.text);
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusTextTest, ::testing::ValuesIn(kStatusTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Status stays 0 here because the function under test takes only the word and the command. With
// the top bit of the code set, the exact word 0xFF00 means disconnected; otherwise bits are tried
// from high to low, so 0xFA00 reports parity although lower error bits are set too. Codes 14, 31
// and 127 have no text of their own even though the outcome checks accept them.
const std::vector<TextCase> kResponseTexts = {
    {"Code0", 0, 0x0000, 3, ""},
    {"DeviceStatusIsNotLookedAt", 0, 0x00FF, 3, ""},
    {"Code2", 0, 0x0200, 3, "Invalid Data Selection"},
    {"Code3", 0, 0x0300, 3, "Parameter value too large"},
    {"Code4", 0, 0x0400, 3, "Parameter value too small"},
    {"Code5", 0, 0x0500, 3, "Too few request bytes"},
    {"Code6", 0, 0x0600, 3, "Transmitter specific error"},
    {"Code7", 0, 0x0700, 3, "Write protect mode"},
    {"Code8", 0, 0x0800, 3, "Warning"},
    {"Code10", 0, 0x0A00, 3, "RV low too low"},
    {"Code11", 0, 0x0B00, 3, "RV high too high"},
    {"Code12", 0, 0x0C00, 3, "RV high too low"},
    {"Code13", 0, 0x0D00, 3, "RV both out of range"},
    {"Code16", 0, 0x1000, 3, "Access restricted"},
    {"Code17", 0, 0x1100, 3, "Too many items requested"},
    {"Code29", 0, 0x1D00, 3, "RV span invalid"},
    {"Code32", 0, 0x2000, 3, "Device busy"},
    {"Code33", 0, 0x2100, 3, "Wrong mode"},
    {"Code35", 0, 0x2300, 3, "Can't change mode"},
    {"Code36", 0, 0x2400, 3, "Find stops failed"},
    {"Code37", 0, 0x2500, 3, "Calibration failed"},
    {"Code38", 0, 0x2600, 3, "Diagnostics not allowed"},
    {"Code39", 0, 0x2700, 3, "Auto tune not allowed"},
    {"Code40", 0, 0x2800, 3, "Read file failed"},
    {"Code41", 0, 0x2900, 3, "Can't start diagnostics"},
    {"Code42", 0, 0x2A00, 3, "PST not allowed"},
    {"Code43", 0, 0x2B00, 3, "Operation failed"},
    {"Code64", 0, 0x4000, 3, "Command not implemented"},
    {"Code93", 0, 0x5D00, 3, "Calibration failed"},
    {"Code94", 0, 0x5E00, 3, "Find stops failed"},
    {"Code95", 0, 0x5F00, 3, "Can't change mode"},
    {"Code1", 0, 0x0100, 3, "Unknown error"},
    {"Code14", 0, 0x0E00, 3, "Unknown error"},
    {"Code31", 0, 0x1F00, 3, "Unknown error"},
    {"Code127", 0, 0x7F00, 3, "Unknown error"},
    {"Code9Command45", 0, 0x0900, 45, "Wrong output mode"},
    {"Code9Command3", 0, 0x0900, 3, "RV low too high"},
    {"Disconnected", 0, 0xFF00, 3, "Server Disconnected from Device"},
    {"Parity", 0, 0xC000, 3, "Parity error"},
    {"FirstSetBitDecides", 0, 0xFA00, 3, "Parity error"},
    {"Overrun", 0, 0xA800, 3, "Overrun error"},
    {"Message", 0, 0x9800, 3, "Message error"},
    {"Checksum", 0, 0x8800, 3, "Checksum error"},
    {"InputBufferOverrun", 0, 0x8200, 3, "Input buffer overrun"},
    {"NoKnownCommBit", 0, 0x8100, 3, "Unknown communications error"},
    {"UpperHalfIsIgnored", 0, 0x7FFF0700, 3, "Write protect mode"},
};

class ResponseCodeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResponseCodeTextTest, GivesTheTableText) {
    const TextCase& c = GetParam();
    EXPECT_STREQ(GetResponseCodeText(c.rspWord, c.cmd), c.text);
}

INSTANTIATE_TEST_SUITE_P(Words, ResponseCodeTextTest, ::testing::ValuesIn(kResponseTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CmdCtrlBlockTest, TextsAreConstantsThatOutliveTheCall) {
    const char* first = CmdCtrlBlock::GetStatusText(-3, 0, 3);
    const char* second = CmdCtrlBlock::GetStatusText(-3, 0, 3);
    // On char pointers this compares addresses, not characters, so a fresh buffer for each call
    // would fail even with equal text.
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetResponseCodeText(0x1000, 3), GetResponseCodeText(0x1000, 4));
}

}  // namespace
