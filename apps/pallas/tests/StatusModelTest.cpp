/*
 * Checks how status bits become lit or unlit slots, and how a refresh fills the image those slots
 * are laid out from. The layout tests hand made-up images to LayoutStatusTab and need no device.
 * The model tests start a simulated adapter, bring it into a known state, call Refresh, and
 * compare the shown image, the calls the view recorded and the requests on the wire. The data
 * file's status comes through a callback on a fixture field, which a test sets before it
 * refreshes.
 */
#include "status/StatusModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "device/CHartDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "status/PageValues.h"
#include "status/StatusBits.h"

namespace kv::pallas {
namespace status_model_test {

// The texts of the slots a tab takes, in slot order, with "*" before a lit one.
std::vector<std::string> SlotTexts(int tab, const StatusImage& image) {
    std::vector<std::string> texts;
    const StatusTabLayout layout = LayoutStatusTab(tab, image);
    for (const StatusSlot& slot : layout.cells) {
        if (slot.taken) {
            texts.push_back((slot.lit ? "*" : "") + slot.text);
        }
    }
    return texts;
}

// One row of the layout table. Image bytes a row leaves out are 0. The name becomes part of the
// test's name, so it must be unique.
struct TabCase {
    const char* name;
    int tab;
    StatusImage image;
    std::vector<std::string> texts;
    bool noError;
};

class StatusTabTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(StatusTabTest, TakesTheSlotsOfTheNamedBits) {
    const TabCase& c = GetParam();
    EXPECT_EQ(SlotTexts(c.tab, c.image), c.texts);
    EXPECT_EQ(LayoutStatusTab(c.tab, c.image).noError, c.noError);
}

// Bit n is byte n / 8, position n % 8: 0x60 in byte 0 sets bits 5 and 6, and 0x01 in byte 5 is bit
// 40, the stack overflow. Tab 0 takes slots only for set bits that have a text. A group tab takes
// its bits set or not and lights the set ones: with 0xFE in byte 1, bit 8 is clear, so its text
// has no star. noError holds on tab 0 when no named bit is set, but not on the group tabs here,
// even with nothing set.
const TabCase kTabCases[] = {
    {"NothingSet", 0, {}, {}, true},
    {"UnnamedBitsOnly", 0, {0, 0xFC, 0xF8, 0xF2, 0x80, 0, 0xFC}, {}, true},
    {"SetBitsInBitOrder",
     0,
     {0x60, 0x01, 0, 0, 0, 0x01, 0x01},
     {"*Cold Start (Reset/Self test / power off-on)", "*Configuration Changed",
      "*Sub Device List Changed", "*Stack Overflow", "*Wireless Join Failed"},
     false},
    {"GroupTabShowsItsBitsLitWhenSet",
     4,
     {0xFF, 0, 0, 0x04, 0, 0, 0},
     {"Capacity Denied", "*Bandwidth allocation pending", "Block transfer pending"},
     false},
    {"GroupTabWithNothingSet",
     7,
     {},
     {"Wireless Join Failed", "Loop Switch Cutoff Voltage Tripped"},
     false},
    {"GroupTabIgnoresOtherGroups",
     2,
     {0xFF, 0xFE, 0, 0, 0, 0, 0},
     {"Sub Device List Changed", "*Duplicate Master Detected"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Tabs, StatusTabTest, ::testing::ValuesIn(kTabCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusTabLimitTest, TabZeroShowsTheFirstThirtySixSetBits) {
    // A table that names each bit, so that the set bits outnumber the slots and the layout has to
    // stop at kStatusSlots.
    std::vector<StatusBitRow> rows;
    for (int bit = 0; bit < kStatusBits; ++bit) {
        rows.push_back({bit, 1, "named", kStatusLampLit});
    }
    StatusImage all;
    all.fill(0xFF);
    const StatusTabLayout layout = LayoutStatusTab(0, all, rows);
    int taken = 0;
    for (const StatusSlot& slot : layout.cells) {
        taken += slot.taken && slot.lit ? 1 : 0;
    }
    EXPECT_EQ(taken, kStatusSlots);
    // The adapter's own table names fewer bits than there are slots.
    int named = 0;
    for (const StatusBitRow& row : StatusBitRows()) {
        named += row.text != nullptr ? 1 : 0;
        // Row n has to describe bit n; the distance from the table's start gives n. A row with a
        // null text is a bit without a name.
        EXPECT_EQ(row.bit, &row - StatusBitRows().data());
    }
    EXPECT_EQ(named, 33);
}

class RecordingStatusView final : public StatusView {
public:
    void LayoutCurrentTab(bool fullMode) override { layouts.push_back(fullMode); }
    void ShowChangeCount(int count) override { counts.push_back(count); }
    std::vector<bool> layouts;
    std::vector<int> counts;
};

class StatusModelTest : public test::PallasLineTest {
protected:
    // ASSERT_EQ leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    static void Send(int command) {
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(command, &block, -1);
        ASSERT_EQ(block.m_Status, 1) << command;
    }
    // Clears alert `alert` in the device (a write: the configuration changed).
    static void ClearAlert(std::uint8_t alert) {
        // The alert goes into the request variable first, because Send is given just the command
        // number.
        SetPageRequest("alert_index", alert);
        Send(157);
    }
    std::vector<test::WireRequest> Commands() {
        std::vector<test::WireRequest> commands = Wire();
        for (test::WireRequest& r : commands) {
            r.shortFrame = false;
        }
        return commands;
    }

    // m_status is built from the view and from a callback reading m_fileStatus, so both are
    // declared before it and outlive it.
    RecordingStatusView m_view;
    std::uint8_t m_fileStatus = 0;
    StatusModel m_status{m_view, [this] { return m_fileStatus; }};
};

TEST_F(StatusModelTest, ShowsTheDevicesStatusBitsAndTheChangeCounter) {
    m_options.alerts = {5, 15};  // stack overflow (bit 40), failed to join (bit 48)
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    // Alert 0 is neither of the two set above, so both stay lit while the write raises the change
    // counter.
    ASSERT_NO_FATAL_FAILURE(ClearAlert(0));  // a write: the configuration changed
    ASSERT_NO_FATAL_FAILURE(Send(42));       // the adapter resets: the next reply has a cold start
    ClearWire();
    // The refresh has to be the first to talk after the 42: another command in between would take
    // the reply with the cold start.
    m_status.Refresh();
    EXPECT_EQ(Commands(), (std::vector<test::WireRequest>{{48, -1}, {0, -1}}));
    const std::vector<std::string> shown = SlotTexts(0, m_status.Shown());
    // The reply to 48 itself acknowledges the additional status: bit 4 is clear in it.
    const std::vector<std::string> want = {"*Cold Start (Reset/Self test / power off-on)",
                                           "*Configuration Changed", "*Stack Overflow",
                                           "*Wireless Join Failed"};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(m_view.layouts, std::vector<bool>{false}) << "a new image redraws in lamp mode";
    ASSERT_EQ(m_view.counts.size(), 1U);
    EXPECT_GT(m_view.counts[0], 0);
}

TEST_F(StatusModelTest, TheSameImageChangesNoLampButANewCounterShows) {
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    ASSERT_NO_FATAL_FAILURE(ClearAlert(0));
    m_status.Refresh();
    ASSERT_EQ(m_view.layouts.size(), 1U);
    ASSERT_EQ(m_view.counts.size(), 1U);
    m_status.Refresh();
    EXPECT_EQ(m_view.layouts.size(), 1U) << "nothing changed";
    EXPECT_EQ(m_view.counts.size(), 1U);
    // This second write raises the counter by one, while the configuration changed bit was set
    // already, so the image stays equal.
    ASSERT_NO_FATAL_FAILURE(ClearAlert(1));
    const StatusImage before = m_status.Shown();
    m_status.Refresh();
    EXPECT_EQ(m_status.Shown(), before);
    EXPECT_EQ(m_view.layouts.size(), 1U) << "the same image redraws nothing";
    ASSERT_EQ(m_view.counts.size(), 2U);
    EXPECT_EQ(m_view.counts[1], m_view.counts[0] + 1);
}

TEST_F(StatusModelTest, OfflineSendsNo48AndTakesTheDataFilesStatus) {
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, true));
    m_fileStatus = 0x41;  // configuration changed, primary variable out of limits
    // A device-specific status of one element: the missing byte counts as 0.
    CKvHartVariable* specific =
        kv::devframework::FindDeviceVariable("device_specific_status", true);
    // 0x01 in the first device-specific byte is bit 40, so it lands in image byte 5; the second
    // byte would be image byte 6.
    const std::uint8_t stackOverflow = 0x01;
    specific->SetValue(&stackOverflow, 1);
    specific->SetActualCount(1);
    m_status.Refresh();
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(m_status.Shown()[0], 0x41);
    EXPECT_EQ(m_status.Shown()[6], 0);
    EXPECT_EQ(SlotTexts(0, m_status.Shown()),
              (std::vector<std::string>{"*Primary Variable Out Of Limits", "*Configuration Changed",
                                        "*Stack Overflow"}));
}

TEST_F(StatusModelTest, ALostReplyLeavesTheRefreshToComplete) {
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    // A good refresh comes first, so that the variables hold something for the failed one to keep.
    m_status.Refresh();
    const StatusImage before = m_status.Shown();
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    m_status.Refresh();
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    // No answer: the block's status byte is 0 and the variables keep what the last read left.
    EXPECT_EQ(m_status.Shown()[0], 0);
    EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), m_status.Shown().begin() + 1));
}

}  // namespace status_model_test
}  // namespace kv::pallas
