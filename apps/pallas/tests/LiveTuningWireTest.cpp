// The Live Tuning Wizard's write through the real server to the simulated adapter on the fast
// clock: setup mode first, then 165 and 173, then normal mode; a reply lost, a busy device or a
// line gone makes the apply fail with its message instead of reporting success.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "maintenance/MaintenanceTuning.h"

namespace kv::pallas {
namespace live_tuning_wire_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

class LiveTuningWireTest : public test::PallasLineTest {
protected:
    void StartLiveAdapter() {
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        Start(setup);
    }

    // Runs Apply with mode changes that record where they fell among the requests on the wire.
    kv::appkit::LiveTuningWizardModel::ApplyResult ApplyLive(const kv::appkit::LiveTuningEntries& e,
                                                             std::string& message) {
        DeviceObjectLiveTuning device(
            [this] {
                m_modeSteps.push_back("setup after " + std::to_string(Wire().size()));
                return true;
            },
            [this] {
                m_modeSteps.push_back("normal after " + std::to_string(Wire().size()));
                return true;
            });
        kv::appkit::LiveTuningWizardModel model(device);
        return model.Apply(e, message);
    }

    kv::appkit::LiveTuningEntries Raised() {
        DeviceObjectLiveTuning device(nullptr, nullptr);
        kv::appkit::LiveTuningEntries e = kv::appkit::LiveTuningWizardModel(device).DeviceValues();
        e.p = e.p == 0 ? 10 : e.p + 1;
        e.padj = e.p >= 10 ? e.padj : 10;
        return e;
    }

    std::vector<std::string> m_modeSteps;
};

TEST_F(LiveTuningWireTest, WritesInSetupModeThenReturnsToNormal) {
    ASSERT_NO_FATAL_FAILURE(StartLiveAdapter());
    const kv::appkit::LiveTuningEntries raised = Raised();
    ClearWire();
    std::string message;
    EXPECT_EQ(ApplyLive(raised, message), kv::appkit::LiveTuningWizardModel::ApplyResult::Done);
    EXPECT_EQ(message, kv::appkit::kLiveTuningDone);
    EXPECT_EQ(Wire(), (std::vector<test::WireRequest>{{165, -1}, {173, -1}}));
    EXPECT_EQ(m_modeSteps, (std::vector<std::string>{"setup after 0", "normal after 2"}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(LiveTuningWireTest, AFailedWriteIsReportedAndNotShownAsDone) {
    struct WireFaultCase {
        const char* name;
        Fault fault;
    };
    const WireFaultCase cases[] = {
        {"replyLost", Fault{FaultKind::NoReply}},
        {"busy", Fault{FaultKind::Busy}},
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}},
    };
    ASSERT_NO_FATAL_FAILURE(StartLiveAdapter());
    for (const WireFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kv::appkit::LiveTuningEntries raised = Raised();
        ClearWire();
        m_modeSteps.clear();
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        // Every try of the server's retries of 165 meets the fault.
        m_line.ScriptFaults(0, std::vector<Fault>(4, c.fault));
        std::string message;
        EXPECT_EQ(ApplyLive(raised, message),
                  kv::appkit::LiveTuningWizardModel::ApplyResult::Failed);
        EXPECT_EQ(message, kv::appkit::kLiveTuningSaveFailed);
        ASSERT_FALSE(Wire().empty());
        EXPECT_EQ(Wire().front().command, 165);
        ASSERT_EQ(m_modeSteps.size(), 2U) << "the device goes back to normal mode all the same";
        EXPECT_GT(m_notifier.Boxes().size(), boxesBefore) << "the device object's error box";
        m_line.ScriptFaults(0, {});
    }
}

}  // namespace live_tuning_wire_test
}  // namespace kv::pallas
