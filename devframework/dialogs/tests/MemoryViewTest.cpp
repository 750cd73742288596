/*
 * Pins down the two conversions of the memory view with tables of cases: typed text to an address,
 * and four bytes to the text of a display type. Neither needs a dialog or a device.
 */
#include "dialogs/MemoryView.h"

#include <gtest/gtest.h>

namespace kv::dialogs {
namespace {

// Reading stops at the first character that is no hex digit, and no value comes back only if no
// digit was read: "0x" still gives 0 for its zero. Of "123456789" the leading 1 is shifted out.
TEST(MemoryViewTest, AddressesReadAsHexadecimal) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::uint32_t> want;
    };
    const Case cases[] = {
        {"plain", "1A2B", 0x1A2Bu},
        {"lower case", "ff", 0xFFu},
        {"blanks first", "  10", 0x10u},
        {"prefix", "0x7fe0", 0x7FE0u},
        {"upper prefix", "0X12", 0x12u},
        {"stops at the first other character", "12G4", 0x12u},
        {"zero before x without digits", "0x", 0u},
        {"more than 32 bits keeps the low ones", "123456789", 0x23456789u},
        {"empty", "", std::nullopt},
        {"no digit", "zz", std::nullopt},
        {"blanks only", "   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseHexAddress(c.text), c.want);
    }
}

// The first byte is the highest. Types 0 and 1 use just the first two bytes: FF FE is -2 signed
// and 65534 unsigned. Types 2 and 3 use all four: C2 F7 00 00 is the float -123.5, padded to nine
// characters.
TEST(MemoryViewTest, BytesShowAsTheDisplayType) {
    struct Case {
        const char* name;
        int displayType;
        MemoryBytes bytes;
        const char* want;
    };
    const Case cases[] = {
        {"integer, b0 high", 0, {0xFF, 0xFE, 0x12, 0x34}, "-2"},
        {"none checked is integer", -1, {0xFF, 0xFE, 0, 0}, "-2"},
        {"integer positive", 0, {0x01, 0x00, 0xFF, 0xFF}, "256"},
        {"unsigned int", 1, {0xFF, 0xFE, 0, 0}, "65534"},
        {"long", 2, {0x00, 0x00, 0x01, 0x00}, "256"},
        {"long negative", 2, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {"long high byte first", 2, {0x12, 0x34, 0x56, 0x78}, "305419896"},
        {"float in nine characters", 3, {0x3F, 0x80, 0x00, 0x00}, "    1.000"},
        {"float negative", 3, {0xC2, 0xF7, 0x00, 0x00}, " -123.500"},
        {"character string without leading zeros", 4, {0x41, 0x42, 0x00, 0xFF}, "41 42 0 FF"},
        {"unknown type is integer", 9, {0x00, 0x05, 0, 0}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatMemoryBytes(c.displayType, c.bytes), c.want);
    }
}

}  // namespace
}  // namespace kv::dialogs
