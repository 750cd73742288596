/*
 * Checks an ordered store of command packets, each kept with a name, a parent index and an
 * optional canned command. Entries are found by position, since names may repeat. The tests fill
 * the store, read every attribute back by index, and confirm that packets and copied stores are
 * independent of their source and that a wrong index throws.
 */
#include "kv/hartcmds/commands/CStoredHartCmdPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CStoredHartCmdPacketsTest, EntriesKeepOrderParentAndCannedCommand) {
    HartCannedCmdInfo_t canned;
    CStoredHartCmdPackets store;
    struct Case {
        const char* name;
        Bytes packet;
        std::int32_t parent;
        HartCannedCmdInfo_t* canned;
        bool nested;
    };
    // Nesting follows from the sign of the parent: 0 and 130 count as nested, -1 and -5 do not.
    // The parent is stored as given, so 130 is kept although no such entry exists and -5 is not
    // turned into -1.
    const Case cases[] = {
        {"same", {0x01, 0x05}, -1, nullptr, false},
        {"same", {0x02, 0x06, 0x07}, 0, &canned, true},
        {"other", {0x00}, 130, nullptr, true},
        {"negative", {0x00}, -5, nullptr, false},
    };
    for (const auto& c : cases) {
        store.AddPacket(c.name, KvVariant(c.packet), c.parent, c.canned);
    }
    ASSERT_EQ(store.GetListOfPackets(),
              (std::vector<std::string>{"same", "same", "other", "negative"}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto index = static_cast<std::int32_t>(i);
        EXPECT_EQ(store.GetPacketAt(index)->Array<std::uint8_t>(), cases[i].packet);
        EXPECT_EQ(store.GetParentCmdAt(index), cases[i].parent);
        EXPECT_EQ(store.IsCmdNestedAt(index), cases[i].nested);
        // The canned command is compared by address: the store hands back the very pointer it was
        // given.
        EXPECT_EQ(store.GetCannedCmdAt(index), cases[i].canned);
    }
    // The copy is taken before the clear, so its four entries show that the two stores share no
    // list.
    const CStoredHartCmdPackets copy(store);
    store.ClearStoredCmds();
    EXPECT_TRUE(store.GetListOfPackets().empty());
    store.AddPacket("again", KvVariant(Bytes{0x00}), -1, nullptr);
    EXPECT_EQ(store.GetListOfPackets(), std::vector<std::string>{"again"});
    EXPECT_EQ(copy.GetListOfPackets().size(), 4u);
    EXPECT_EQ(copy.GetPacketAt(1)->Array<std::uint8_t>(), (Bytes{0x02, 0x06, 0x07}));
}

TEST(CStoredHartCmdPacketsTest, StoredPacketIsItsOwnCopy) {
    KvVariant packet(Bytes{0x02, 0x01, 0x02});
    CStoredHartCmdPackets store;
    store.AddPacket("p", packet, -1, nullptr);
    // Changing the caller's packet after adding it must not reach the stored bytes.
    packet.Array<std::uint8_t>()[1] = 0xFF;
    EXPECT_EQ(store.GetPacketAt(0)->Array<std::uint8_t>(), (Bytes{0x02, 0x01, 0x02}));
}

TEST(CStoredHartCmdPacketsTest, IndexOutsideTheEntriesThrows) {
    CStoredHartCmdPackets store;
    store.AddPacket("p", KvVariant(Bytes{0x00}), -1, nullptr);
    // With one entry only index 0 is valid; 1 is the first position past the end, and negative
    // indexes are refused too.
    for (std::int32_t index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(store.GetPacketAt(index), CKvHartRspOvrException);
        EXPECT_THROW(store.GetParentCmdAt(index), CKvHartRspOvrException);
        EXPECT_THROW(store.IsCmdNestedAt(index), CKvHartRspOvrException);
        EXPECT_THROW(store.GetCannedCmdAt(index), CKvHartRspOvrException);
    }
}

}  // namespace
