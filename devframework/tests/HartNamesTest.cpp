/*
 * Checks the lookups that turn numeric HART ids into display names, and a multiplexer type into a
 * manufacturer id. Tables of cases pair known ids with unlisted ones, so the numeric fallback
 * texts are pinned as exactly as the names.
 */
#include "helpers/HartNames.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::devframework {
namespace {

TEST(HartNamesTest, ManufacturerNames) {
    struct Case {
        // An int, since SCOPED_TRACE would print a std::uint8_t as a character.
        int id;
        const char* want;
    };
    // Inside 1 to 101 an unnamed id such as 79 gives zero-led digits padded to eight characters;
    // 0, 102 and 255 give a bare three-character number, blank-led for 0.
    const Case cases[] = {
        {1, "Acromag "},  {2, "AB      "},  {38, "Rosemont"}, {64, "MTL     "},  {73, "P+F Elco"},
        {79, "079     "}, {93, "P+F     "}, {99, "099     "}, {100, "Oval    "}, {101, "Brokmar "},
        {0, "  0"},       {7, "Bell Mic"},  {102, "102"},     {255, "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ManufacturerName(static_cast<std::uint8_t>(c.id)), c.want);
    }
}

TEST(HartNamesTest, EveryNamedManufacturerHasEightCharacters) {
    for (int id = 1; id <= 101; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ManufacturerName(static_cast<std::uint8_t>(id)).size(), 8u);
    }
}

TEST(HartNamesTest, DeviceTypeNames) {
    struct Case {
        int manufacturer;
        int type;
        const char* want;
    };
    // Both ids select the name: type 230 is "2700-G" under 93 but falls back to "230" under 10 and
    // 73.
    const Case cases[] = {
        {93, 230, "2700-G"},   {73, 237, "2700-F"}, {64, 21, "4841"},  {101, 12, "JVP"},
        {101, 100, "GLMX"},    {101, 101, "38900"}, {101, 200, "JVP"}, {101, 201, "JVP2"},
        {101, 202, "JVP2 XR"}, {101, 203, "JMZ"},   {93, 5, "005"},    {64, 22, "022"},
        {101, 7, "007"},       {10, 230, "230"},    {73, 230, "230"},  {0, 0, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.manufacturer) + "," + std::to_string(c.type));
        EXPECT_EQ(DeviceTypeName(static_cast<std::uint8_t>(c.manufacturer),
                                 static_cast<std::uint8_t>(c.type)),
                  c.want);
    }
}

TEST(HartNamesTest, GetDeviceTypeNameCopiesWithItsZeroAndNeverPastTheBuffer) {
    std::array<char, 10> buffer;
    buffer.fill('#');
    // Seven characters and the zero fill these 8 bytes exactly, so the '#' at index 8 must
    // survive.
    GetDeviceTypeName(101, 202, std::span(buffer.data(), 8));
    EXPECT_STREQ(buffer.data(), "JVP2 XR");
    EXPECT_EQ(buffer[8], '#');

    buffer.fill('#');
    // Room for three characters and the zero: the name is cut to "JVP".
    GetDeviceTypeName(101, 202, std::span(buffer.data(), 4));
    EXPECT_STREQ(buffer.data(), "JVP");
    EXPECT_EQ(buffer[4], '#');

    buffer.fill('#');
    // An empty span has no room even for the zero, so nothing is written.
    GetDeviceTypeName(101, 202, std::span<char>());
    EXPECT_EQ(buffer[0], '#');
}

TEST(HartNamesTest, MuxManufacturerId) {
    struct Case {
        int muxType;
        int want;
    };
    // Types 1 to 5 share 93; 0 and 6 pin the edges of that range.
    const Case cases[] = {{-1, 0}, {0, 0},  {1, 93}, {2, 93}, {3, 93},
                          {4, 93}, {5, 93}, {6, 0},  {255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.muxType);
        EXPECT_EQ(MuxManufacturerId(c.muxType), c.want);
    }
}

}  // namespace
}  // namespace kv::devframework
