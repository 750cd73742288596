#include "server/BoundSnapshot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "server/BoundParameterStore.h"

namespace kv::appkit::bound_snapshot_test {

constexpr std::array<ParameterWidth, 3> kTable{{{"Gain", 4}, {"Mode", 1}, {"Tag", 9}}};

class BoundSnapshotTest : public ::testing::Test {
protected:
    BoundSnapshotTest() {
        Set("Gain", 1.5F);
        Set("Mode", std::uint8_t{3});
        std::memcpy(store.Address("Tag"), "LT-1", 5);
    }
    template <class T>
    void Set(const char* name, T value) {
        std::memcpy(store.Address(name), &value, sizeof value);
    }

    BoundParameterStore store{kTable};
};

// A snapshot of some names puts back only those; a name the store lacks is not held.
TEST_F(BoundSnapshotTest, PutsBackTheNamesItHolds) {
    const BoundSnapshot before(store, {"Gain", "Tag", "Missing"});
    EXPECT_TRUE(before.Holds("Gain"));
    EXPECT_FALSE(before.Holds("Mode"));
    EXPECT_FALSE(before.Holds("Missing"));
    Set("Gain", 2.5F);
    Set("Mode", std::uint8_t{5});
    std::memcpy(store.Address("Tag"), "LT-22", 6);
    EXPECT_TRUE(before.Changed("Gain"));
    EXPECT_FALSE(before.Changed("Mode"));  // not held
    for (const char* name : {"Gain", "Tag", "Mode", "Missing"}) {
        before.Restore(name);
    }
    EXPECT_EQ(store.Value<float>("Gain"), 1.5F);
    EXPECT_EQ(store.Text("Tag"), "LT-1");
    EXPECT_EQ(store.Value<std::uint8_t>("Mode"), 5);
    EXPECT_FALSE(before.Changed("Gain"));
}

// A snapshot of the whole store names every variable whose bytes changed since.
TEST_F(BoundSnapshotTest, AllNamesTheChangedVariables) {
    const BoundSnapshot all = BoundSnapshot::All(store);
    EXPECT_TRUE(all.ChangedNames().empty());
    Set("Mode", std::uint8_t{4});
    std::memcpy(store.Address("Tag"), "LT-1\0X", 6);  // a byte after the text counts too
    EXPECT_EQ(all.ChangedNames(), (std::vector<std::string>{"Mode", "Tag"}));
    all.Restore("Tag");
    EXPECT_EQ(all.ChangedNames(), std::vector<std::string>{"Mode"});
    EXPECT_TRUE(BoundSnapshot().Empty());
}

// Restore() puts back everything held, and only that.
TEST_F(BoundSnapshotTest, RestoreWithoutANamePutsBackAllItHolds) {
    const BoundSnapshot before(store, {"Gain", "Tag"});
    Set("Gain", 2.5F);
    Set("Mode", std::uint8_t{5});
    std::memcpy(store.Address("Tag"), "LT-22", 6);
    before.Restore();
    EXPECT_EQ(store.Value<float>("Gain"), 1.5F);
    EXPECT_EQ(store.Text("Tag"), "LT-1");
    EXPECT_EQ(store.Value<std::uint8_t>("Mode"), 5) << "not held";
    EXPECT_TRUE(before.ChangedNames().empty());
}

}  // namespace kv::appkit::bound_snapshot_test
