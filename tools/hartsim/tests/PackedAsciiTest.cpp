/*
 * Packs text into six-bit characters, four to every three bytes, and unpacks it again. The table
 * runs both directions, because padding, upper-casing, cutting and replacement make the text read
 * back differ from the input. "TAG1" shows the packing: 010100 000001 000111 110001 regroups to 50
 * 11 F1. Separate tests cover bad lengths, partial groups and the character set.
 */
#include "kv/hartsim/PackedAscii.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestBytes.h"

namespace kv::hartsim {
namespace {

using test::Hex;
using test::ToHex;

struct PackCase {
    const char* name;
    const char* text;
    std::size_t chars;
    const char* packed;
    const char* unpacked;  // what the packed bytes read back as
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

const PackCase kPackCases[] = {
    {"tag_with_padding", "TAG1", 8, "50 11 F1 82 08 20", "TAG1    "},
    {"full_tag", "TAG1    ", 8, "50 11 F1 82 08 20", "TAG1    "},
    {"lower_case_becomes_upper", "tag1", 8, "50 11 F1 82 08 20", "TAG1    "},
    {"empty_is_spaces", "", 4, "82 08 20", "    "},
    {"longer_text_is_cut", "ABCDEFGHI", 8, "04 20 C4 14 61 C8", "ABCDEFGH"},
    {"outside_set_becomes_question_mark", "A~\x01Z", 4, "07 FF DA", "A??Z"},
    {"punctuation_and_at", "@_?!", 4, "01 FF E1", "@_?!"},
};

class PackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTest, PacksAndUnpacks) {
    const PackCase& c = GetParam();
    const auto packed = PackAscii(c.text, c.chars);
    EXPECT_EQ(ToHex(packed), c.packed);
    EXPECT_EQ(UnpackAscii(packed), c.unpacked);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackTest, ::testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackedAscii, RejectsLengthThatIsNotAWholeGroup) {
    EXPECT_THROW(PackAscii("TAG", 6), std::invalid_argument);
}

TEST(PackedAscii, UnpackIgnoresPartialGroup) {
    // The first three bytes make a whole group; the fourth is dropped.
    EXPECT_EQ(UnpackAscii(Hex("50 11 F1 82")), "TAG1");
    EXPECT_EQ(UnpackAscii(Hex("50 11")), "");
}

TEST(PackedAscii, EveryCodeRoundTrips) {
    // These are the 64 codes that six bits can hold. Four equal characters fill one group, so no
    // padding gets in.
    for (int c = 0x20; c <= 0x5F; ++c) {
        const std::string text(4, static_cast<char>(c));
        SCOPED_TRACE(c);
        EXPECT_EQ(UnpackAscii(PackAscii(text, 4)), text);
    }
}

TEST(PackedAscii, IsPackableAcceptsOnlyThePackedSet) {
    EXPECT_TRUE(IsPackable("TAG-1 @_"));
    EXPECT_FALSE(IsPackable("tag"));
    // 0xE9 is negative where char is signed, so a plain upper limit wouldn't catch it.
    EXPECT_FALSE(IsPackable("A\xE9"));
}

}  // namespace
}  // namespace kv::hartsim
