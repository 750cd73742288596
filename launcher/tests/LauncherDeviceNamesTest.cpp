/*
 * Checks the tables that turn manufacturer and device type numbers into the names shown in the
 * list, the way back from a manufacturer name to its number, and the copy of a type name into a
 * buffer of fixed size. Numbers without a name come out as digits, so a row has a text for unknown
 * devices too.
 */
#include "core/LauncherDeviceNames.h"

#include <gtest/gtest.h>

#include <array>

namespace kv::launcher {
namespace {

struct NameCase {
    std::uint16_t id;
    const char* want;
};

// Some names carry trailing blanks, which belong to the expected text. An unnamed number is padded
// with blanks to three places, so 0 gives "  0", while 5000 simply takes four.
TEST(LauncherDeviceNamesTest, ManufacturerNames) {
    const NameCase cases[] = {
        {96, "Harrowgate"},   {224, "Harrowgate"}, {24601, "Harrowgate"}, {1, "Acromag "},
        {38, "Rosemont"},     {101, "Brokmar "},   {0, "  0"},            {102, "102"},
        {5000, "5000"},       {97, "097     "},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ManufacturerName(c.id), c.want);
    }
}

// Trailing blanks do not matter and digits are read as the number itself; an unknown or empty name
// gives 0. The way back is not exact: 96, 224 and 24601 all read "Harrowgate", which returns 224.
TEST(LauncherDeviceNamesTest, ManufacturerIdsFromNames) {
    const struct {
        const char* name;
        std::uint16_t want;
    } cases[] = {
        {"Brokmar ", 101}, {"Brokmar", 101},  {"Rosemont", 38}, {"Harrowgate", 224},
        {"250", 250},      {"  7", 7},        {"nobody", 0},    {"", 0},
        {"MTL", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ManufacturerIdFromName(c.name), c.want);
    }
}

// The name depends on both numbers: type 205 is "Pallas" for manufacturer 101 and plain "205" for
// 38. Unnamed types are padded with zeros, not blanks, so 5 becomes "005".
TEST(LauncherDeviceNamesTest, DeviceTypeNames) {
    const struct {
        std::uint16_t manufacturerId;
        std::uint16_t deviceType;
        const char* want;
    } cases[] = {
        {64, 21, "4841"},    {73, 237, "2700-F"},   {93, 230, "2700-G"},
        {96, 172, "Lancet"}, {224, 172, "Lancet"},  {101, 12, "JVP"},
        {101, 200, "JVP"},   {101, 100, "GLMX"},    {101, 101, "38900"},
        {101, 201, "JVP2"},  {101, 202, "JVP2 XR"}, {101, 203, "JMZ"},
        {101, 204, "JVp4000"}, {101, 205, "Pallas"}, {101, 206, "JVP2 XR HART6"},
        {101, 5, "005"},     {38, 205, "205"},      {224, 171, "171"},
        {7, 1234, "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(DeviceTypeName(c.manufacturerId, c.deviceType), c.want);
    }
}

// The result counts the bytes written with the ending zero: 13 characters give 14. A buffer of 5
// takes "JVP2" and the zero. An empty buffer gives 0.
TEST(LauncherDeviceNamesTest, GetDeviceTypeNameCutsToTheBuffer) {
    std::array<char, 32> wide{};
    EXPECT_EQ(GetDeviceTypeName(101, 206, wide), 14u);
    EXPECT_STREQ(wide.data(), "JVP2 XR HART6");

    // Filled with x so that a missing zero at the end would show.
    std::array<char, 5> narrow{'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetDeviceTypeName(101, 206, narrow), 5u);
    EXPECT_STREQ(narrow.data(), "JVP2");

    EXPECT_EQ(GetDeviceTypeName(101, 206, std::span<char>{}), 0u);
}

}  // namespace
}  // namespace kv::launcher
