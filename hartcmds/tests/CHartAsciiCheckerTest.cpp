/*
 * Tests the range checkers for text variables. Both refuse a text longer than the parent variable
 * allows; the packed one also refuses characters that packed ASCII lacks. The limit comes from the
 * parent, so without one only the characters are tested. Messages and clones follow the parent
 * they are given.
 */
#include "kv/hartcmds/variables/CHartAsciiChecker.h"

#include <gtest/gtest.h>

#include <memory>

#include "kv/hartcmds/variables/CHartNoCompressAsciiChecker.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

TEST(CHartAsciiCheckerTest, PackedTextsRefuseCharactersPackedAsciiLacks) {
    struct Case {
        const char* text;
        bool packedOut;
        bool plainOut;
    };
    // The tag allows 8 characters, so the nine of "ABCDEFGHI" fail in both checkers. Lower case
    // passes the packed check although packed ASCII has capitals only, and so do bytes above 0x7F.
    const Case cases[] = {
        {"ABC1234", false, false},
        {"ABCD1234", false, false},
        {"ABCDEFGHI", true, true},
        {"AB{", true, false},
        {"a|b", true, false},
        {"x}", true, false},
        {"~", true, false},
        {"`", true, false},
        {"\x7F", true, false},
        {"abc xyz", false, false},
        {"\xC3\xA9t\xC3\xA9", false, false},
        {"", false, false},
        {"@_^[]", false, false},
    };
    // The length is part of the type: H_ASCII + 8 makes a text of 8 characters.
    CKvHartVariable tag("Tag", H_ASCII + 8, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHartAsciiChecker packed(H_ASCII, 1);
        packed.Parent(&tag);
        EXPECT_EQ(packed.IsValueOutOfRange(c.text), c.packedOut);
        CHartNoCompressAsciiChecker plain(H_ASCII, 1);
        plain.Parent(&tag);
        EXPECT_EQ(plain.IsValueOutOfRange(c.text), c.plainOut);
    }
}

TEST(CHartAsciiCheckerTest, MessagesCarryTheParentsCount) {
    CKvHartVariable tag("Tag", H_ASCII + 8, 1);
    CHartAsciiChecker packed(H_ASCII, 1);
    packed.Parent(&tag);
    EXPECT_EQ(packed.RangeErrorStr(),
              "String can not exceed 8 characters.  Less padded with spaces\n"
              "Invalid characters: ` { | } ~");
    EXPECT_EQ(packed.RangeStr(),
              "packed ascii 8 characters max...Less padded with spaces\n"
              "Invalid characters: ` { | } ~");
    CHartNoCompressAsciiChecker plain(H_ASCII, 1);
    plain.Parent(&tag);
    EXPECT_EQ(plain.RangeErrorStr(), "String can not exceed 8 characters.");
    EXPECT_EQ(plain.RangeStr(), "ascii 8 characters max ");
}

TEST(CHartAsciiCheckerTest, WithoutAParentOnlyCharactersAreTested) {
    CHartAsciiChecker packed(H_ASCII, 1);
    EXPECT_FALSE(packed.IsValueOutOfRange("A LONG TEXT WITHOUT A LIMIT"));
    EXPECT_TRUE(packed.IsValueOutOfRange("{"));
    // A null text is in range.
    EXPECT_FALSE(packed.IsValueOutOfRange(nullptr));
    // Without a parent the message names 0 characters, although no length limit is applied.
    EXPECT_EQ(packed.RangeErrorStr(),
              "String can not exceed 0 characters.  Less padded with spaces\n"
              "Invalid characters: ` { | } ~");
}

TEST(CHartAsciiCheckerTest, ClonesKeepTheirClassAndTakeTheNewParent) {
    CKvHartVariable shortTag("Short", H_ASCII + 4, 1);
    CHartNoCompressAsciiChecker plain(H_ASCII, 1);
    auto clone = plain.Clone(&shortTag);
    ASSERT_NE(dynamic_cast<CHartNoCompressAsciiChecker*>(clone.get()), nullptr);
    // The limit now comes from the new parent: five characters exceed its 4.
    EXPECT_TRUE(clone->IsValueOutOfRange("ABCDE"));
    // Braces pass here and fail in the packed clone below, which shows that each clone kept its
    // own character rule.
    EXPECT_FALSE(clone->IsValueOutOfRange("{}"));
    CHartAsciiChecker packed(H_ASCII, 1);
    auto packedClone = packed.Clone(&shortTag);
    EXPECT_TRUE(packedClone->IsValueOutOfRange("{}"));
}

}  // namespace
