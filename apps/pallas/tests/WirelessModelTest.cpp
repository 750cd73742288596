/*
 * Tests the wireless tab's entries on a simulated adapter: what is read, how list choices map to
 * values, which entries are refused and what a write sends. The WirelessModel calls share stored
 * variables, so validation has to store the entries before WriteToDevice sends them. Some tests
 * put a value straight into a variable to see how Show and IsModified treat it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureValues.h"
#include "configure/WirelessModel.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace wireless_model_test {

using Bytes = std::vector<std::uint8_t>;

class WirelessModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        WirelessModel::ReadFromDevice();
        ClearWire();
    }
    static bool Apply(const WirelessEntries& e) {
        return WirelessModel::ValidateEntries(e) && WirelessModel::WriteToDevice();
    }
    // The expanded command numbers of the requests of command 31, in order.
    std::vector<int> Expanded() {
        std::vector<int> subs;
        for (const test::WireRequest& r : WireByData()) {
            // Command 31 carries the real number as its subcommand, so 772 comes from there, while
            // 159 stands for itself.
            subs.push_back(r.command == 31 ? r.subCommand : r.command);
        }
        return subs;
    }
};

TEST_F(WirelessModelTest, ReadsInItsOrderAndShowsTheDeviceValues) {
    WirelessModel::ReadFromDevice();
    EXPECT_EQ(Expanded(), (std::vector<int>{772, 774, 798, 159}));
    const WirelessEntries e = WirelessModel::Show();
    EXPECT_EQ(e.networkId, "1229");
    EXPECT_EQ(e.joinMode, 2);
    EXPECT_EQ(e.radioPower, 1);
    EXPECT_FALSE(WirelessModel::IsModified(e));
}

TEST_F(WirelessModelTest, AnUnchangedJoinModeStillWritesTheJoinShedTime) {
    ASSERT_TRUE(Apply(WirelessModel::Show()));
    EXPECT_EQ(Expanded(), (std::vector<int>{773, 771, 797, 160}));
    EXPECT_EQ(ConfigInteger("join_shed_time"), kJoinShedTime);
    // The most significant byte comes first: 0x06DDD000 is 115200000.
    EXPECT_EQ(Stored("join_shed_time"), (Bytes{0x06, 0xDD, 0xD0, 0x00}));
}

TEST_F(WirelessModelTest, ListsAreWrittenAsTheirValues) {
    struct Case {
        const char* name;
        int radioPower;
        int otap;
        std::uint8_t radioWritten;
        std::uint8_t otapWritten;
    };
    // The radio list has values of its own, index 1 being written as 10, while the other list's
    // index is written as it stands.
    const Case cases[] = {{"0 dBm, Enabled", 0, 0, 0, 0}, {"+10 dBm, Disabled", 1, 1, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WirelessEntries e = WirelessModel::Show();
        e.radioPower = c.radioPower;
        e.otap = c.otap;
        ASSERT_TRUE(Apply(e));
        EXPECT_EQ(Stored("radio_power_output1"), Bytes{c.radioWritten});
        EXPECT_EQ(Stored("dust_otap_setting"), Bytes{c.otapWritten});
    }
}

TEST_F(WirelessModelTest, ARadioPowerOtherThanZeroOrTenShowsZeroAndCountsAsAChange) {
    SetConfigNumber("radio_power_output1", 7);
    WirelessEntries e = WirelessModel::Show();
    EXPECT_EQ(e.radioPower, 0);
    // Index 0 stands for 0, not for the stored 7, so the entries differ from the variable before
    // any edit.
    EXPECT_TRUE(WirelessModel::IsModified(e));
}

TEST_F(WirelessModelTest, ValuesOutsideTheListsSelectNothingAndAreWrittenBack) {
    SetConfigNumber("join_mode", 3);
    SetConfigNumber("dust_otap_setting", 2);
    const WirelessEntries e = WirelessModel::Show();
    EXPECT_EQ(e.joinMode, -1);
    EXPECT_EQ(e.otap, -1);
    // Index -1 counts as unchanged, and validation leaves the 3 and the 2 in place, so a value
    // missing from the lists is not overwritten.
    EXPECT_FALSE(WirelessModel::IsModified(e));
    ASSERT_TRUE(WirelessModel::ValidateEntries(e));
    EXPECT_EQ(ConfigInteger("join_mode"), 3U);
    EXPECT_EQ(ConfigInteger("dust_otap_setting"), 2U);
}

TEST_F(WirelessModelTest, ANetworkIdThatIsNoNumberIsRefusedBeforeAnythingIsSent) {
    // An empty text, a number above 65535 and digits followed by a letter, each told with one box.
    for (const char* id : {"", "70000", "12a"}) {
        SCOPED_TRACE(id);
        WirelessEntries e = WirelessModel::Show();
        e.networkId = id;
        EXPECT_TRUE(WirelessModel::IsModified(e));
        EXPECT_FALSE(Apply(e));
    }
    EXPECT_EQ(m_notifier.Boxes().size(), 3U);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(WirelessModelTest, AFailedWriteIsToldAndEndsTheWrite) {
    // The server repeats a request answered busy, so a single busy reply need not fail the write;
    // eight in a row do. 160 is the last command of the write order and must not be reached.
    m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(8, {kv::hartsim::FaultKind::Busy}));
    EXPECT_FALSE(Apply(WirelessModel::Show()));
    m_line.ScriptFaults(0, {});
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(FramesOf(160), 0U);
}

}  // namespace wireless_model_test
}  // namespace kv::pallas
