// The Diagnostics page's device exchanges through the device object and the real server against
// the simulated JVp4000 (Kv65cc) on the fast clock: the travel counters and their reset, the
// 'Last' signature save, the current signature read with its speed level put back, and a line
// that stops answering.

#include <gtest/gtest.h>

#include "DiagPageTestSupport.h"
#include "Jvp4000Model.h"
#include "MapRoundTrip.h"
#include "SimulatedLineFixture.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/HartDiagDevice.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit::hart_diag_device_test {

using kv::devframework::test::ConnectWithMap;
using kv::devframework::test::MapValueText;

// Drives the page model, the device object and the server together against a simulated device, and
// compares what the page shows with what the server's map holds. `SetUp` puts the chain together
// in order: texts, shared diagnostics state, simulated device and its model, line, connection.
// Each test then acts through `page`, queues the user's answers beforehand and counts the message
// boxes in `m_notifier`. Results also arrive in the state behind `Diagnostics()`, which outlives a
// test and is therefore reset on both sides of it.
constexpr int kJvpManufacturer = 101;
constexpr int kJvpDeviceType = 204;
constexpr std::size_t kRepliesLostForGood = 4;  // the first try and the server's three retries

class HartDiagDeviceTest : public kv::devframework::test::SimulatedLineTest {
protected:
    void SetUp() override {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("rctest", error)) << error;
        }
        // The reset comes before the context values below, which it would otherwise wipe out.
        ResetDiagnostics();
        Diagnostics().context.userLevel = 9;
        Diagnostics().context.firmwareVersion = 30105;
        Diagnostics().context.springRangeScale = 0.004F;
        kv::hartsim::DeviceState state = kv::hartsim::Jvp4000DeviceState(0, 3);
        m_line.AddDevice(state);
        kv::hartsim::Jvp4000Options options;
        options.procedureTime = std::chrono::seconds{3};
        m_model = kv::hartsim::Jvp4000Model::Install(m_line, 0, std::move(options));
        // An ASSERT inside a helper returns from that helper only; this wrapper ends `SetUp` too,
        // so no connection is tried on a line that did not start.
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_NO_FATAL_FAILURE(ConnectWithMap(*m_server, m_device, KV_DEVICES_FOLDER,
                                               kJvpManufacturer, kJvpDeviceType,
                                               m_notifier.Boxes()));
    }
    void TearDown() override {
        ResetDiagnostics();
        SimulatedLineTest::TearDown();
    }
    // Reads the value from the device's map, not from the page, so it can serve as the expected
    // side. It dereferences `m_device`, which is null until `SetUp` has connected.
    std::string Counter(const char* name) { return MapValueText(*m_device, name); }

    CHartDevice* m_device = nullptr;
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_model;
    HartDiagDevice device;
    diag_test::FakeRunner runner;
    diag_test::FakePageDialogs dialogs;
    // Declared last because members are built in order of declaration: the three objects passed in
    // exist before the page and are destroyed after it.
    DiagnosticsPageModel page{device, runner, dialogs};
};

TEST_F(HartDiagDeviceTest, CountersAreReadAndReset) {
    page.ChooseTest(DiagTestChoice::JmzTest);
    page.OnPerformSignature();
    const int travel = std::stoi(Counter("Total Travel"));
    EXPECT_EQ(page.Counters()[0], std::to_string(travel));
    // The fraction is cut first, then the integer division drops the remainder: 7300.5 becomes
    // 7300 and shows as 2.
    EXPECT_EQ(page.Counters()[2],
              std::to_string(static_cast<long>(std::stod(Counter("Time Open"))) / 3600));

    // Queued before the call, because the question is asked and answered inside it.
    m_notifier.QueueAnswer(IDOK);
    page.OnResetContinuousDiagnostics();
    EXPECT_EQ(page.Counters(), (std::array<std::string, 5>{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);  // the question only
}

TEST_F(HartDiagDeviceTest, SavingAsLastThenReadingTheCurrentSignature) {
    ASSERT_EQ(device.Send(200), 1);  // "OptionConfig", read at start-up by the program
    page.OnSaveAs(1);
    EXPECT_EQ(Counter("Curve Select"), "1");
    page.OnSetActive();
    page.ChooseTest(DiagTestChoice::StandardSignature);
    ASSERT_EQ(page.Choice(), DiagTestChoice::StandardSignature);
    page.SetEntry(DiagEntry::First, 2.0F);
    m_notifier.QueueAnswer(IDOK);
    page.OnPerformSignature();
    ASSERT_EQ(runner.runs.size(), 1U);
    EXPECT_EQ(runner.runs[0].speedLevel, 8);
    EXPECT_EQ(std::stoi(Counter("Speed Level")), 8);
    const DiagCurveSet& curves = Diagnostics().diagCurves;
    ASSERT_EQ(curves.A1.size(), 9U);
    EXPECT_EQ(curves.A4, diag_test::Ramp(9, 10, 10));
    const SignatureBytes& read = Diagnostics().context.signatureIn;
    EXPECT_EQ(read, Diagnostics().lastSignatureRead);
    const float lower = std::stof(Counter("Scaled Lower Spring Range")) * 0.004F;
    const float upper = std::stof(Counter("Scaled Upper Spring Range")) * 0.004F;
    // A byte is a share of the range in 256ths. With scaled limits of 100 and 500 the range is 0.4
    // to 2.0, and a byte of 128 gives 0.4 + 128 * 1.6 / 256 = 1.2.
    EXPECT_FLOAT_EQ(curves.A1[0], lower + static_cast<float>(read[0]) * (upper - lower) / 256.0F);
    ASSERT_EQ(dialogs.graphs.size(), 1U);
    EXPECT_EQ(dialogs.graphs[0].kind, 1);
}

TEST_F(HartDiagDeviceTest, ALineThatStopsAnsweringLeavesTheCountersAsTheyWere) {
    page.ChooseTest(DiagTestChoice::JmzTest);
    page.OnPerformSignature();
    const auto before = page.Counters();
    // Without a first good read, the comparison below would pass on empty texts.
    ASSERT_FALSE(before[0].empty());
    // Scripted after the good read so that it spoils the second one only. With three lost replies
    // the last retry would still get through.
    m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(kRepliesLostForGood,
                                                           {kv::hartsim::FaultKind::NoReply}));
    page.OnPerformSignature();
    EXPECT_EQ(page.Counters(), before);
    EXPECT_FALSE(m_notifier.Boxes().empty());  // the device object told the user once
}

}  // namespace kv::appkit::hart_diag_device_test
