/*
 * Checks the text written to the log for a frame: a heading, the bytes in hex and a line end, with
 * secret data shown as asterisks. FormatFrameDump must first find the byte count behind preambles,
 * address and expansion bytes, whereas FormatUnframedDump expects it as the second byte. Both run
 * through tables of the same row type.
 */
#include "server/FrameDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexBytes.h"

namespace kv::hartio::test {
namespace frame_dump_test {

struct DumpCase {
    const char* name;
    const char* frame;
    bool secret;
    const char* text;
};

// Masking starts right after the byte count and runs to the end, checksum included. In the short
// frame 02 is the delimiter, 80 the address, and the two 00 are command and count, so 82 and FF
// are hidden. The long frame has five address bytes after 82, which moves the count 02 to the
// ninth byte.
const std::vector<DumpCase> kDumps = {
    {"PlainRequest", "FF FF 02 80 00 00 82 FF", false, "Write: FF FF 02 80 00 00 82 FF\r\n"},
    {"SecretShortFrame", "FF FF 02 80 00 00 82 FF", true, "Write: FF FF 02 80 00 00 ** **\r\n"},
    {"SecretLongFrameData", "FF 82 A0 11 00 00 01 82 02 12 34 47 FF", true,
     "Write: FF 82 A0 11 00 00 01 82 02 ** ** ** **\r\n"},
    // Expansion bytes sit between address and command.
    {"SecretWithExpansionByte", "FF A2 A0 11 00 00 01 07 82 01 12 00", true,
     "Write: FF A2 A0 11 00 00 01 07 82 01 ** **\r\n"},
    // Too short to find the byte count: everything from the delimiter is masked.
    {"SecretCutShort", "FF FF 82 A0 11", true, "Write: FF FF ** ** **\r\n"},
    {"Empty", "", true, "Write:\r\n"},
};

class FrameDumpTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(FrameDumpTest, WritesHexBytesAndMasksSecretData) {
    const DumpCase& c = GetParam();
    EXPECT_EQ(FormatFrameDump("Write:", Hex(c.frame), c.secret), c.text);
}

INSTANTIATE_TEST_SUITE_P(Log, FrameDumpTest, ::testing::ValuesIn(kDumps),
                         [](const auto& info) { return std::string(info.param.name); });

// The OPC and outside HART servers carry command, byte count and data without framing.
const std::vector<DumpCase> kUnframedDumps = {
    {"Plain", "0D 02 AB CD", false, "Write: 0D 02 AB CD\r\n"},
    {"SecretData", "82 03 12 34 56", true, "Write: 82 03 ** ** **\r\n"},
    {"SecretCommandOnly", "82", true, "Write: 82\r\n"},
    {"SecretEmpty", "", true, "Write:\r\n"},
};

class UnframedDumpTest : public ::testing::TestWithParam<DumpCase> {};

// Command and byte count stay readable: "82 03 12 34 56" keeps 82 03 and hides three bytes. A lone
// command leaves nothing to mask.
TEST_P(UnframedDumpTest, MasksEverythingAfterTheByteCount) {
    const DumpCase& c = GetParam();
    EXPECT_EQ(FormatUnframedDump("Write:", Hex(c.frame), c.secret), c.text);
}

INSTANTIATE_TEST_SUITE_P(Log, UnframedDumpTest, ::testing::ValuesIn(kUnframedDumps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace frame_dump_test
}  // namespace kv::hartio::test
