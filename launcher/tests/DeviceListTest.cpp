/*
 * Checks the device list and the texts around it: addresses written as text and read back, the key
 * that keeps rows apart, the offline entries, the search by tag and the copy of a row's texts into
 * the bound parameters. Rows are numbered from 1. The address text is also what a row stores, so
 * the code that needs the numbers again parses them from it.
 */
#include "core/DeviceList.h"

#include <gtest/gtest.h>

#include <cstring>

#include "connections/MuxParameters.h"
#include "core/BoundRowTexts.h"

namespace kv::launcher {
namespace {

// The 9s are parts that the row kind must ignore: a MuxNode at {4, 9, 9, 9} shows 04 and nothing
// of the rest. A row of kind None has no address text at all.
TEST(DeviceListTest, AddressTextsByKind) {
    const struct {
        RowKind kind;
        RowAddress address;
        const char* want;
    } cases[] = {
        {RowKind::Device, {1, 2, 3, 15}, " 01 02 03 15   "},
        {RowKind::Device, {99, 0, 0, 0}, " 99 00 00 00   "},
        {RowKind::MuxNode, {4, 9, 9, 9}, " 04  NODE       "},
        {RowKind::SubNode, {4, 12, 9, 9}, " 04 12  SUBNODE "},
        {RowKind::Loop, {4, 12, 7, 9}, " 04 12 07  LOOP "},
        {RowKind::None, {4, 12, 7, 9}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(FormatRowAddress(c.kind, c.address), c.want);
    }
}

// Reading stops at the first piece that is not a number and leaves the remaining parts 0, so " 04
// 12  SUBNODE " gives 4, 12, 0, 0 and a path gives four zeros. A minus sign is kept, which matters
// to the check for real devices below.
TEST(DeviceListTest, AddressNumbersFromTexts) {
    const struct {
        const char* text;
        RowAddress want;
    } cases[] = {
        {" 01 02 03 15   ", {1, 2, 3, 15}},
        {" 04  NODE       ", {4, 0, 0, 0}},
        {" 04 12  SUBNODE ", {4, 12, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"path/to/device", {0, 0, 0, 0}},
        {" -1 2", {-1, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RowAddress got = ParseRowAddress(c.text);
        EXPECT_EQ(got.node, c.want.node);
        EXPECT_EQ(got.subNode, c.want.subNode);
        EXPECT_EQ(got.loop, c.want.loop);
        EXPECT_EQ(got.pollingAddress, c.want.pollingAddress);
    }
}

// Nodes 0 to 31 count as real and 32 no longer does. The offline entries fall out twice over,
// since they use nodes 93 to 99 and have id 0. A negative part also rules a row out.
TEST(DeviceListTest, RealDevices) {
    EXPECT_TRUE(IsRealDevice({0, 0, 0, 0}, 1));
    EXPECT_TRUE(IsRealDevice({31, 0, 0, 15}, 1));
    EXPECT_FALSE(IsRealDevice({32, 0, 0, 0}, 1));
    EXPECT_FALSE(IsRealDevice({93, 0, 0, 0}, 1));
    EXPECT_FALSE(IsRealDevice({0, 0, 0, 0}, 0));
    EXPECT_FALSE(IsRealDevice({0, -1, 0, 0}, 1));
}

// Address and id together form the key. The second call repeats both with other texts, so it is
// refused and the first row keeps its own; changing either the id or the address makes a new row.
TEST(DeviceListTest, RowsAreKeyedByAddressAndId) {
    DeviceList list;
    EXPECT_TRUE(list.AddDevice(RowKind::Device, {0, 0, 0, 1}, "A", "D", "M", "T", 5));
    EXPECT_FALSE(list.AddDevice(RowKind::Device, {0, 0, 0, 1}, "B", "E", "N", "U", 5));
    EXPECT_TRUE(list.AddDevice(RowKind::Device, {0, 0, 0, 1}, "A", "D", "M", "T", 6));
    EXPECT_TRUE(list.AddDevice(RowKind::Device, {0, 0, 0, 2}, "A", "D", "M", "T", 5));
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(1)->tag, "A");
    EXPECT_EQ(list.Row(1)->deviceId, "5");
    // Row numbers outside 1 to RowCount give null, and the callers have to check for it.
    EXPECT_EQ(list.Row(0), nullptr);
    EXPECT_EQ(list.Row(4), nullptr);
}

// 0xAB123456 loses its top byte and is stored as the decimal text of 0x123456, "1193046".
TEST(DeviceListTest, DeviceIdsKeepTheirLow24Bits) {
    DeviceList list;
    list.AddDevice(RowKind::Device, {}, "", "", "", "", 0xAB123456);
    EXPECT_EQ(list.Row(1)->deviceId, std::to_string(0x123456));
}

// The entries take nodes from 99 downwards, JVP at 99 and PALLAS at 93, which gives each its own
// address although they share the id 0. Adding them a second time changes nothing.
TEST(DeviceListTest, TheSevenOfflineEntries) {
    DeviceList list;
    list.AddOfflineEntries("Offline");
    const char* const types[] = {"JVP", "JVP2", "JVP2 XR", "GLMX", "38900", "JVp4000", "PALLAS"};
    ASSERT_EQ(list.RowCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const DeviceRow& row = *list.Row(i + 1);
        SCOPED_TRACE(types[i]);
        EXPECT_EQ(row.tag, types[i]);
        EXPECT_EQ(row.deviceType, types[i]);
        EXPECT_EQ(row.descriptor, "Offline");
        EXPECT_EQ(row.manufacturer, "Brokmar");
        EXPECT_EQ(row.deviceId, "0");
        EXPECT_EQ(ParseRowAddress(row.address).node, 99 - i);
    }
    list.AddOfflineEntries("Offline");
    EXPECT_EQ(list.RowCount(), 7);
}

// Trailing blanks are ignored in the stored tag and in the typed one, while a leading blank
// counts. Rows 2 and 3 differ by case alone, so the lower row number wins. A part of a tag or an
// empty text finds nothing.
TEST(DeviceListTest, FindByTagIgnoresCaseAndTrailingBlanks) {
    DeviceList list;
    list.AddDeviceRow({"FT-101  ", "", "a", "", "", "1"});
    list.AddDeviceRow({"PT-7", "", "b", "", "", "2"});
    list.AddDeviceRow({"pt-7", "", "c", "", "", "3"});
    const struct {
        const char* typed;
        std::optional<int> want;
    } cases[] = {
        {"ft-101", 1}, {"FT-101   ", 1}, {"pt-7", 2}, {"PT-", std::nullopt},
        {" PT-7", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(list.FindByTag(c.typed), c.want);
    }
}

// The bound texts take 8 and 16 characters plus a zero, far less than a row can hold. MfgID and
// Date get known values first and must come through the copy unchanged.
TEST(DeviceListTest, LongRowTextsNeverOverrunTheBoundTagAndDescriptor) {
    kv::devframework::MuxParameters bound;
    bound.MfgID = 0x5A;
    bound.Date = {1, 2, 3};
    const DeviceRow row{std::string(32, 'T'), std::string(51, 'D'), "", "", "", ""};
    CopyRowTextsToBound(row, bound);
    EXPECT_EQ(std::string(bound.Tag.data()), std::string(8, 'T'));
    EXPECT_EQ(std::string(bound.Descriptor.data()), std::string(16, 'D'));
    EXPECT_EQ(bound.MfgID, 0x5A);
    EXPECT_EQ(bound.Date[0], 1);

    // A shorter text after a longer one must leave no old characters behind: the tag reads "AB"
    // and not "ABTTTTTT", and the descriptor becomes empty.
    CopyRowTextsToBound({"AB", "", "", "", "", ""}, bound);
    EXPECT_STREQ(bound.Tag.data(), "AB");
    EXPECT_STREQ(bound.Descriptor.data(), "");
}

}  // namespace
}  // namespace kv::launcher
