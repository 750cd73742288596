// The positioners' memory layouts: every table of the directory has its record count, starts
// with the 6-byte layout record, keeps each record and its mirror apart from the next and inside
// the memory; an image of each checks, and a spoiled one does not.

#include "KvMemoryLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "PallasMemory.h"

namespace kv::hartsim {
namespace kv_memory_layout_test {

using kvmemory::Family;
using kvmemory::Layout;

struct DirectoryRow {
    const char* name;
    Layout layout;
    std::size_t records;
};

constexpr DirectoryRow kDirectory[] = {
    {"KV2", {Family::Kv, 2}, 30}, {"KV3", {Family::Kv, 3}, 39}, {"KV4", {Family::Kv, 4}, 39},
    {"KV5", {Family::Kv, 5}, 41}, {"KV6", {Family::Kv, 6}, 41}, {"KV7", {Family::Kv, 7}, 42},
    {"KV8", {Family::Kv, 8}, 42}, {"KV9", {Family::Kv, 9}, 42}, {"JM0", {Family::Jm, 0}, 38},
    {"JM1", {Family::Jm, 1}, 39}, {"JM2", {Family::Jm, 2}, 41}, {"JM3", {Family::Jm, 3}, 41},
    {"JM4", {Family::Jm, 4}, 42}, {"JM5", {Family::Jm, 5}, 42}, {"JM6", {Family::Jm, 6}, 42},
    {"JM7", {Family::Jm, 7}, 42}, {"JM8", {Family::Jm, 8}, 43},
};

class KvMemoryLayoutTest : public ::testing::TestWithParam<DirectoryRow> {};

TEST_P(KvMemoryLayoutTest, TheTableHoldsItsRecordsApartInsideTheMemory) {
    const DirectoryRow& row = GetParam();
    const auto records = kvmemory::Records(row.layout);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), row.records);
    EXPECT_EQ(records->front().offset, 0u);
    EXPECT_EQ(records->front().length, 6u);
    for (std::size_t n = 1; n < records->size(); ++n) {
        const auto& before = (*records)[n - 1];
        EXPECT_GE((*records)[n].offset, before.offset + 2 * before.length) << "record " << n;
    }
    EXPECT_LE(records->back().offset + 2 * records->back().length, 8192u);
    ASSERT_EQ(kvmemory::ParseLayout(row.name).has_value(), true);
}

TEST_P(KvMemoryLayoutTest, AnImageChecksUnlessARecordIsSpoiled) {
    const DirectoryRow& row = GetParam();
    const std::vector<std::uint8_t> identity{'J', 'V', 'P', '2'};
    auto image = kvmemory::BuildImage(row.layout, identity, false);
    ASSERT_EQ(image.size(), 8192u);
    EXPECT_TRUE(kvmemory::ImageChecks(image));
    // The layout record: version and family tag little-endian, then their CRC little-endian.
    const std::string name = row.name;
    EXPECT_EQ(image[0], name[2] - '0');
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], name[1]);
    EXPECT_EQ(image[3], name[0]);
    const std::uint16_t crc = Crc16Ccitt(std::span(image).first(4));
    EXPECT_EQ(image[4] | image[5] << 8, crc);
    const auto last = kvmemory::Records(row.layout)->back();
    image[last.offset + last.length + 1] ^= 0x01;  // the last mirror
    EXPECT_FALSE(kvmemory::ImageChecks(image));
    EXPECT_FALSE(kvmemory::ImageChecks(kvmemory::BuildImage(row.layout, identity, true)));
}

INSTANTIATE_TEST_SUITE_P(Directory, KvMemoryLayoutTest, ::testing::ValuesIn(kDirectory),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayoutNameCase {
    const char* text;
    bool known;
};

TEST(KvMemoryLayoutNames, OnlyTheDirectorysLayoutsAreNamed) {
    for (const LayoutNameCase c :
         {LayoutNameCase{"kv3", true}, LayoutNameCase{"Jm0", true}, LayoutNameCase{"KV1", false},
          LayoutNameCase{"JM9", false}, LayoutNameCase{"KX3", false}, LayoutNameCase{"KV", false},
          LayoutNameCase{"KV10", false}, LayoutNameCase{"", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kvmemory::ParseLayout(c.text).has_value(), c.known);
    }
    // A layout record that names no table does not check, whatever its CRC.
    auto image = kvmemory::BuildImage({Family::Kv, 3}, {}, false);
    image[0] = 1;
    const std::uint16_t crc = Crc16Ccitt(std::span(image).first(4));
    image[4] = static_cast<std::uint8_t>(crc);
    image[5] = static_cast<std::uint8_t>(crc >> 8);
    EXPECT_FALSE(kvmemory::ImageChecks(image));
}

}  // namespace kv_memory_layout_test
}  // namespace kv::hartsim
