/*
 * Checks how a typed device password becomes the stored text and the two element texts. SplitText
 * cuts the entry at blanks and after eight characters; DevicePasswordTextOf builds the stored text
 * from the first two groups, and DevicePasswordElements takes it apart again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mode/LevelSetupMode.h"

namespace kv::level38900::level_password_test {
namespace {

using Pieces = std::vector<std::string>;

// The empty piece at the end is part of the result. An 18 character entry gives two full groups
// and loses its last two characters, while an empty entry gives no pieces at all.
TEST(LevelSplitText, CutsAnEntryIntoGroupsOfEightAndAnEmptyPiece) {
    struct {
        const char* entry;
        Pieces pieces;
    } const cases[] = {
        {"", {}},
        {"0123456789ABCDEF", {"01234567", "89ABCDEF", ""}},
        {"01234567 89ABCDEF", {"01234567", "89ABCDEF", ""}},
        {"1234567890 ABCDEFGH", {"12345678", "90", "ABCDEFGH", ""}},
        {"12345", {"12345", "", ""}},
        {"12 34", {"12", "34", ""}},
        {"0123456789ABCDEFFF", {"01234567", "89ABCDEF", ""}},
        {"1 2 3", {"1", "2", "3", ""}},
        {" ", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(SplitText(c.entry, ' '), c.pieces);
    }
}

// For "ab 12" each group is padded to eight digits and put in capitals, with the second in front:
// 00000012 and 000000AB. The elements come back in entry order, in lower case and without leading
// zeros. A missing second group is stored as zeros and a third one is ignored.
TEST(LevelDevicePassword, StoresTheSecondGroupFirstPaddedAndGivesTheElementTexts) {
    struct {
        const char* entry;
        const char* stored;
        const char* element0;  // the entry's first group
        const char* element1;  // its second group
    } const cases[] = {
        {"0123456789ABCDEF", "89ABCDEF01234567", "1234567", "89abcdef"},
        {"01234567 89ABCDEF", "89ABCDEF01234567", "1234567", "89abcdef"},
        {"0123456789abcdef", "89ABCDEF01234567", "1234567", "89abcdef"},
        {"3890", "0000000000003890", "3890", "0"},
        {"1234567890 ABCDEFGH", "0000009012345678", "12345678", "90"},
        {"ab 12", "00000012000000AB", "ab", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string stored = DevicePasswordTextOf(c.entry);
        EXPECT_EQ(stored, c.stored);
        const auto [element0, element1] = DevicePasswordElements(stored);
        EXPECT_EQ(element0, c.element0);
        EXPECT_EQ(element1, c.element1);
    }
}

TEST(LevelDevicePassword, NoPasswordGivesZeroElements) {
    const auto [element0, element1] = DevicePasswordElements("");
    EXPECT_EQ(element0, "0");
    EXPECT_EQ(element1, "0");
}

}  // namespace
}  // namespace kv::level38900::level_password_test
