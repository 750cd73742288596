/*
 * Checks the packing of text into six-bit characters, four to every three bytes, and the
 * conversion of UTF-8 to Latin-1. Table rows feed the parameterised tests: a row's text is packed,
 * compared byte for byte and by length, then unpacked again from the same bytes. Unpacking gives
 * back upper-case text, blank-padded or cut to the requested character count, so the result can
 * differ from the input. The second table covers conversion alone, including malformed UTF-8.
 */
#include "line/PackedAscii.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <string>
#include <vector>

#include "HexBytes.h"

namespace kv::hartio::test {
namespace packed_ascii_test {

using kv::hartio::test::PrintTo;

struct PackCase {
    const char* name;
    const char* text;
    std::size_t characters;
    const char* packed;
    const char* unpacked;
};

// For "tag1" the letters fold to upper case and keep their low six bits: 14, 01, 07, 31 hex, which
// join to 50 11 F1; four blanks (20 hex) give 82 08 20. In "a{z" the brace is not folded, so 7B
// becomes 3B, a semicolon.
const std::vector<PackCase> kPacks = {
    {"Tag1PaddedToEight", "tag1", 8, "50 11 F1 82 08 20", "TAG1    "},
    {"CutToLength", "ABCDEFGH", 4, "04 20 C4", "ABCD"},
    {"EmptyTextIsBlanks", "", 4, "82 08 20", "    "},
    {"PunctuationKeepsItsValue", "0?@_", 4, "C3 F0 1F", "0?@_"},
    {"PartialGroupOfOne", "A", 1, "04", "A"},
    {"PartialGroupOfTwo", "AB", 2, "04 20", "AB"},
    {"PartialGroupOfThree", "ABC", 3, "04 20 C0", "ABC"},
    {"FiveCharacters", "ABCDE", 5, "04 20 C4 14", "ABCDE"},
    {"LowerCaseLettersOnly", "a{z", 3, "07 B6 80", "A;Z"},
    {"Latin1OutsideAsciiBecomesItsLowBits", "\xC3\xA9", 1, "A4", ")"},
    {"OutsideLatin1BecomesQuestionMark", "\xE2\x82\xAC", 1, "FC", "?"},
    {"ZeroLength", "abc", 0, "", ""},
};

class PackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTest, PacksAndUnpacks) {
    const PackCase& c = GetParam();
    const auto packed = PackAscii(c.text, c.characters);
    EXPECT_EQ(ToHex(packed), ToHex(Hex(c.packed)));
    // The size rounds up to whole bytes: 5 characters are 30 bits and take 4 bytes.
    EXPECT_EQ(packed.size(), PackedAsciiSize(c.characters));
    EXPECT_EQ(UnpackAscii(packed, c.characters), c.unpacked);
}

INSTANTIATE_TEST_SUITE_P(Texts, PackTest, ::testing::ValuesIn(kPacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackedAscii, UnpackingPastThePackedBytesGivesZeroValues) {
    // Missing bytes count as zero, which unpacks as '@'.
    EXPECT_EQ(UnpackAscii(Hex("04"), 2), "A@");
}

TEST(PackedAsciiTest, ANulByteEndsTheTextAndBlanksFollow) {
    using namespace std::string_literals;
    // The s suffix keeps all five characters in the string; a plain literal would already end at
    // the NUL before the call.
    EXPECT_EQ(ToHex(PackAscii("AB\0CD"s, 8)), ToHex(PackAscii("AB", 8)));
    EXPECT_EQ(UnpackAscii(PackAscii("AB\0CD"s, 8), 8), "AB      ");
}

struct Latin1Case {
    const char* name;
    std::string utf8;
    std::string latin1;
};

// A malformed or unrepresentable sequence gives one question mark, not one per byte, and
// conversion goes on after it. The stray byte case splits its literal because the hex escape would
// otherwise take in the letter a.
const std::vector<Latin1Case> kLatin1 = {
    {"Ascii", "Tag 1", "Tag 1"},
    {"TwoByteSequence", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
    {"ThreeByteSequence", "\xE2\x82\xAC", "?"},
    {"FourByteSequence", "\xF0\x9F\x98\x80x", "?x"},
    {"TruncatedSequence", "\xC3", "?"},
    {"StrayContinuationByte",
     "\x80"
     "a",
     "?a"},
    {"OverlongAscii", "\xC1\x81", "?"},
    // Three bytes for a character that needs two: no character.
    {"OverlongLatin1", "\xE0\x82\xA9", "?"},
};

class Latin1Test : public ::testing::TestWithParam<Latin1Case> {};

TEST_P(Latin1Test, ConvertsAtTheDeviceBoundary) {
    EXPECT_EQ(ToLatin1(GetParam().utf8), GetParam().latin1);
}

INSTANTIATE_TEST_SUITE_P(Texts, Latin1Test, ::testing::ValuesIn(kLatin1),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace packed_ascii_test
}  // namespace kv::hartio::test
