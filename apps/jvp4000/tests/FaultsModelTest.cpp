/*
 * Runs the faults model against a simulated positioner, checking its copy of the fault bytes and
 * the commands that clearing sends. ReadFaults sends the read command and then has the model take
 * its copy, so a test must call it again after a clear to see the device's new state.
 */
#include "faults/FaultsModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "JvpLineFixture.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::jvp4000::faults_model_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kReadFaults = 136;

// Each test starts with faults 2, 9 and 40 set and already copied into the model.
class FaultsModelTest : public test::JvpLineTest {
protected:
    void SetUp() override {
        test::JvpLineTest::SetUp();
        // A fatal assertion inside StartJvp would only leave that function; this wrapper ends
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        // The cold start's Reset fault goes first, so each case knows every bit that is set.
        ASSERT_TRUE(m_model.ClearFaults(true));
        for (std::size_t bit : {2U, 9U, 40U}) {
            m_jvp->RaiseFault(bit);
        }
        ASSERT_TRUE(ReadFaults());
        // Drops the traffic of the set-up, so that Commands() lists only what the test sends.
        ClearWire();
    }
    // Command 136 as the page's poll sends it, then the page's copy.
    bool ReadFaults() {
        CmdCtrlBlock block(true, 1, 0);
        try {
            CHartDevice::GetInstance(true)->SendHartCmd(kReadFaults, &block, -1);
        } catch (const CKvHartException&) {
            // The model keeps its earlier copy when the command fails, because ReadStatus is not
            // reached.
            return false;
        }
        m_model.ReadStatus();
        return true;
    }

    FaultsModel m_model;
};

TEST_F(FaultsModelTest, TheCopyHoldsTheDevicesCurrentAndHistoryBytes) {
    // Bits 2 and 9 in bytes 0 and 1, bit 40 in byte 5.
    FaultBytes expected{};
    expected[0] = 0x04;
    expected[1] = 0x02;
    expected[5] = 0x01;
    EXPECT_EQ(m_model.Current(), expected);
    EXPECT_EQ(m_model.History(), expected);
    // All three bits have names, so each gets a row.
    EXPECT_EQ(m_model.Layout(kActiveFaultsTab).rows.size(), 3U);
}

TEST_F(FaultsModelTest, ClearingSendsTheFaultFlagThen138And48) {
    struct Case {
        const char* name;
        bool all;
        int flag;
        bool historyKept;
    };
    // Clear Current sends flag 0 and leaves the history; Clear All sends flag 1 and empties both.
    // The order of the cases does not matter, as each pass raises its faults anew.
    const Case cases[] = {{"Clear Current", false, 0, true}, {"Clear All", true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pass before has cleared the current faults, so without raising them again the second
        // clear would have nothing to remove.
        for (std::size_t bit : {2U, 9U}) {
            m_jvp->RaiseFault(bit);
        }
        ClearWire();

        EXPECT_TRUE(m_model.ClearFaults(c.all));

        EXPECT_EQ(Commands(), (std::vector<int>{138, 48}));
        EXPECT_EQ(FirstBytesOf(138), std::vector<int>{c.flag});
        ASSERT_TRUE(ReadFaults());
        EXPECT_EQ(m_model.Current(), FaultBytes{});
        EXPECT_EQ(m_model.History() != FaultBytes{}, c.historyKept);
        EXPECT_TRUE(m_notifier.Boxes().empty());
    }
}

// A clear the device never took is reported with the block's status text, and the faults stay.
TEST_F(FaultsModelTest, AFailedClearIsReportedAndClearsNothing) {
    struct Case {
        const char* name;
        std::vector<Fault> faults;
    };
    const Case cases[] = {
        {"line gone", std::vector<Fault>(4, Fault{FaultKind::NoReply})},
        {"busy", std::vector<Fault>(4, Fault{FaultKind::Busy})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notifier for each pass keeps the count of one box to this case alone.
        kv::platform::ScriptedNotifier boxes;
        ClearWire();
        m_line.ScriptFaults(0, c.faults);

        EXPECT_FALSE(m_model.ClearFaults(true));

        EXPECT_EQ(Commands(), std::vector<int>{138}) << "48 is not sent after a failed 138";
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_FALSE(boxes.Boxes()[0].text.empty());
        EXPECT_NE(boxes.Boxes()[0].type & MB_ICONERROR, 0U);
        ASSERT_TRUE(ReadFaults());
        // Faults 2, 9 and 40 from SetUp are still active; this loop raises none, so a clear that
        // got through would show as missing rows.
        EXPECT_EQ(m_model.Layout(kActiveFaultsTab).rows.size(), 3U);
        EXPECT_NE(m_model.History(), FaultBytes{});
    }
}

}  // namespace
}  // namespace kv::jvp4000::faults_model_test
