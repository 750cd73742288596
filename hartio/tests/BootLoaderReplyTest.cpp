/*
 * Checks how a boot loader's reply is read from raw bytes. Parse looks for the start byte 0F,
 * judges the byte after it and gives the offset of the answer; CompleteLength says whether the
 * bytes received so far already hold a whole reply; AnswerLength gives the number of answer bytes
 * for a request letter. The replies stand as hex text in tables, so a new pattern needs only a new
 * row.
 */
#include "line/BootLoaderReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "HexBytes.h"

namespace kv::hartio::test {
namespace boot_loader_reply_test {

using kv::hartio::test::PrintTo;

struct ParseCase {
    const char* name;
    const char* reply;
    int status;
    // Counted from the buffer's first byte, lead-in included: in FF FF FF 0F 61 the start byte is
    // at 3 and the status at 4, so the answer begins at 5.
    std::size_t answerPosition;  // with status 0
};

// Fewer than five bytes give -1 even when start and status bytes are there, as in FourBytes. In
// longer replies a missing 0F gives -3, 62 after it gives -2 and 61 gives 0.
const std::vector<ParseCase> kParseCases = {
    {"Accepted", "FF FF FF 0F 61 26 C9", 0, 5},
    {"NoLeadIn", "0F 61 0D 00 6E", 0, 2},
    {"Refused", "FF FF FF 0F 62", -2, 0},
    {"RefusedAfterJunk", "00 0F 62 00 62 F0", -2, 0},
    {"NoStartByte", "FF FF FF 61 26 C9", -3, 0},
    {"FourBytes", "FF 0F 61 26", -1, 0},
    {"Nothing", "", -1, 0},
    // The start byte came last: there is no status byte.
    {"StartByteLast", "FF FF FF FF 0F", -1, 0},
    // The first start byte counts, even inside what looks like lead-in.
    {"FirstStartByte", "0F 61 0F 62 00", 0, 2},
};

class BootLoaderParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BootLoaderParseTest, Status) {
    const ParseCase& c = GetParam();
    const auto parsed = BootLoaderReply::Parse(Hex(c.reply));
    EXPECT_EQ(parsed.status, c.status);
    if (c.status == 0) {
        EXPECT_EQ(parsed.answerPosition, c.answerPosition);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, BootLoaderParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    const char* received;
    std::size_t answerLength;
    // Also counts the lead-in: three FF, start, status and two answer bytes make 7.
    std::size_t complete;  // 0: not yet
};

// A refusal is complete at its status byte whatever answer length was asked for: 5, not 5 + 128.
const std::vector<EndCase> kEndCases = {
    {"LeadInOnly", "FF FF FF", 2, 0},
    {"StartOnly", "FF FF FF 0F", 0, 0},
    {"StatusWithoutAnswer", "FF FF FF 0F 61", 0, 5},
    {"IdentityPart", "FF FF FF 0F 61 26", 2, 0},
    {"Identity", "FF FF FF 0F 61 26 C9", 2, 7},
    // The sum and end mark after the answer belong to no request.
    {"TailIgnored", "FF FF FF 0F 61 26 C9 01 50 F0 F0", 2, 7},
    {"RefusalEndsAtOnce", "FF FF FF 0F 62", 128, 5},
    {"NoStartNeverEnds", "FF FF FF 61 26 C9 01 50", 2, 0},
};

class BootLoaderEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(BootLoaderEndTest, CompleteLength) {
    const EndCase& c = GetParam();
    EXPECT_EQ(BootLoaderReply::CompleteLength(Hex(c.received), c.answerLength), c.complete);
}

INSTANTIATE_TEST_SUITE_P(Replies, BootLoaderEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootLoaderAnswerTest, AnswerBytesByLetter) {
    struct Row {
        BootLoaderLetter letter;
        std::size_t length;
    };
    // Each letter is asked with 77, but only Read takes its length from that argument.
    const std::vector<Row> rows = {
        {BootLoaderLetter::Device, 2},  {BootLoaderLetter::Identify, 2},
        {BootLoaderLetter::Mode, 1},    {BootLoaderLetter::Out, 0},
        {BootLoaderLetter::Program, 0}, {BootLoaderLetter::Read, 77},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<char>(row.letter));
        EXPECT_EQ(BootLoaderReply::AnswerLength(row.letter, 77), row.length);
    }
}

}  // namespace boot_loader_reply_test
}  // namespace kv::hartio::test
