/*
 * Checks the text conversions used towards a device: UTF-8 to Latin-1 and back, and a packed form
 * that keeps six bits of a character and puts four characters into three bytes. Tables drive the
 * parameterised tests, and two single cases cover the round trip and short input.
 */
#include "kv/platform/DeviceText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::platform {
namespace {

using namespace std::string_literals;

struct Latin1Case {
    const char* name;
    std::string utf8;
    std::string latin1;
};

const std::vector<Latin1Case> kLatin1 = {
    {"Ascii", "Tag 1", "Tag 1"},
    {"TwoByteSequence", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
    {"OutsideLatin1", "\xE2\x82\xAC", "?"},
    {"FourByteSequence", "\xF0\x9F\x98\x80x", "?x"},
    {"TruncatedSequence", "\xC3", "?"},
    {"StrayContinuationByte", "\x80"s + "a", "?a"},
    {"OverlongAscii", "\xC1\x81", "?"},
    {"OverlongLatin1", "\xE0\x82\xA9", "?"},
    {"NulKept", "A\0B"s, "A\0B"s},
};

class Utf8ToLatin1Test : public ::testing::TestWithParam<Latin1Case> {};

TEST_P(Utf8ToLatin1Test, ConvertsAtTheDeviceBoundary) {
    EXPECT_EQ(Utf8ToLatin1(GetParam().utf8), GetParam().latin1);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8ToLatin1Test, ::testing::ValuesIn(kLatin1),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTextTest, Latin1BecomesUtf8AndBack) {
    const std::string latin1 = "Caf\xE9 \xFF";
    EXPECT_EQ(Latin1ToUtf8(latin1), "Caf\xC3\xA9 \xC3\xBF");
    // Lossless in this direction, as Latin-1 characters are exactly the code points up to U+00FF.
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(latin1)), latin1);
}

struct PackCase {
    const char* name;
    std::string latin1;
    std::size_t characters;
    std::vector<std::uint8_t> packed;
    std::string unpacked;
};

// The first four codes, 010100 000001 000111 110001, regroup into 0x50 0x11 0xF1. Five characters
// need 30 bits and so four bytes, the last one filled up with zero bits.
const std::vector<PackCase> kPacks = {
    // T=0x14 A=0x01 G=0x07 1=0x31, then blanks (0x20).
    {"PaddedWithBlanks", "tag1", 8, {0x50, 0x11, 0xF1, 0x82, 0x08, 0x20}, "TAG1    "},
    {"CutToTheCount", "ABCDEFGH", 4, {0x04, 0x20, 0xC4}, "ABCD"},
    {"NulEndsTheText", "AB\0CD"s, 4, {0x04, 0x28, 0x20}, "AB  "},
    {"PartialGroupTakesTheBytesItsBitsFill", "ABCDE", 5, {0x04, 0x20, 0xC4, 0x14}, "ABCDE"},
    {"NoCharacters", "AB", 0, {}, ""},
};

class PackAsciiTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackAsciiTest, PacksAndUnpacks) {
    const PackCase& c = GetParam();
    EXPECT_EQ(PackAscii(c.latin1, c.characters), c.packed);
    EXPECT_EQ(PackedAsciiSize(c.characters), c.packed.size());
    EXPECT_EQ(UnpackAscii(c.packed, c.characters), c.unpacked);
}

INSTANTIATE_TEST_SUITE_P(Texts, PackAsciiTest, ::testing::ValuesIn(kPacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTextTest, UnpackingMissingBytesReadsZeros) {
    const std::vector<std::uint8_t> one{0x04};
    // 0x04 holds 000001, an A, and two spare bits; the missing bits read as zero give code 0,
    // which unpacks to @.
    EXPECT_EQ(UnpackAscii(one, 2), "A@");
}

}  // namespace
}  // namespace kv::platform
