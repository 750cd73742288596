// Orlent JVP2's Diagnostics page with the program's procedure runs on the simulated positioner
// (real HART I/O server, fast clock): each test the page offers started from its entries, run by
// the shared tasks with the program's options on the model, its data in slot 0 and the Diagnostic
// Graph opened over it; the standard signature's slot holds the simulated valve's two strokes.

#include <gtest/gtest.h>

#include <algorithm>

#include "Jvp2SetupRunFixture.h"
#include "ValveMotion.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagnosticsPage.h"
#include "helpers/Jvp2Bound.h"
#include "setup/BoundProcedureTasks.h"

namespace kv::jvp2::test {
namespace {

namespace ak = kv::appkit;
namespace sim = kv::hartsim::table;
using ak::DiagEntry;
using ak::DiagGraphRequest;
using ak::DiagnosticsPageModel;
using ak::DiagTestChoice;

// The page's runner: the test's request run on the line over the Monitor.
class LineDiagRunner final : public Jvp2DiagRunner {
public:
    LineDiagRunner(Jvp2MonitorModel& monitor, kv::platform::ScriptedNotifier& notifier,
                   kv::platform::GatedTimeSource& clock)
        : m_monitor(monitor), m_notifier(notifier), m_clock(clock) {}
    bool Run(const ak::DiagTestRequest& test) override {
        auto [texts, request] = ak::DiagTestProcedure(test);
        Jvp2LineRun run(m_notifier, m_clock);
        run.texts = texts;
        const int result = run.Run(m_monitor, request, 2000);
        statuses.push_back(run.rows.at(0).status);
        names.push_back(run.rows.at(0).name);
        return result == IDOK;
    }
    std::vector<std::string> statuses;
    std::vector<std::string> names;

private:
    Jvp2MonitorModel& m_monitor;
    kv::platform::ScriptedNotifier& m_notifier;
    kv::platform::GatedTimeSource& m_clock;
};

struct DiagCase {
    const char* name;
    DiagTestChoice choice;
    std::vector<std::pair<DiagEntry, float>> entries;
    const char* row;
    int command;  // the device's test command
    std::size_t firstSeries;
    std::size_t secondSeries;
    void (*check)(const ak::DiagCurveSet& curves, const DiagGraphRequest& graph);
};

// The simulated valve (spring range 6..18 psi, its friction 1.5 psi above it opening and below
// it closing, taken at 5 %/s) as the page shows the signature 192 answers, in psi: the answered
// range taken through PresSlope and PresOffset gives back 6..18 psi, so each of the nine points
// a stroke at 10 .. 90 % is the valve's pressure there to half a count (a 256th of the range),
// held to the range (the friction clips the lowest closing and the highest opening point). The
// graph's friction and spring range are 191's.
void ExpectTheValvesStrokes(const ak::DiagCurveSet& curves, const DiagGraphRequest& graph) {
    constexpr float kCount = (sim::kSpringUpperPsi - sim::kSpringLowerPsi) / 256.0F;
    const auto shown = [](float percent, bool opening) {
        return std::clamp(sim::SignaturePressure(percent, opening), sim::kSpringLowerPsi,
                          sim::kSpringUpperPsi - kCount);
    };
    const std::vector<float> positions{10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(curves.A2, positions);
    EXPECT_EQ(curves.A4, positions);
    ASSERT_EQ(curves.A1.size(), positions.size());
    ASSERT_EQ(curves.A3.size(), positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        SCOPED_TRACE(positions[k]);
        EXPECT_NEAR(curves.A1[k], shown(positions[k], true), kCount / 2) << "opening";
        EXPECT_NEAR(curves.A3[k], shown(positions[k], false), kCount / 2) << "closing";
    }
    EXPECT_EQ(graph.speedLevel, 5) << "the speed the device took the signature at";
    EXPECT_NEAR(graph.lowerSpring, sim::kSpringLowerPsi, 0.005F);
    EXPECT_NEAR(graph.upperSpring, sim::kSpringUpperPsi, 0.005F);
    EXPECT_NEAR(graph.friction, 1.5F, 0.005F);
}

class Jvp2DiagRunSimTest : public Jvp2MonitorLine {
protected:
    Jvp2DiagRunSimTest() { ak::ResetDiagnostics(); }
    ~Jvp2DiagRunSimTest() override { ak::ResetDiagnostics(); }
};

TEST_F(Jvp2DiagRunSimTest, EachTestRunsOnTheModelAndOpensItsGraph) {
    const DiagCase cases[] = {
        {"standard signature",
         DiagTestChoice::ResponseTest,
         {{DiagEntry::First, 5.0F}},
         "Standard Actuator Signature",
         190,
         9,
         9,
         ExpectTheValvesStrokes},
        {"step test one way of two 8 s steps",
         DiagTestChoice::StepTest,
         {{DiagEntry::First, 40.0F},
          {DiagEntry::Second, 50.0F},
          {DiagEntry::StepSize, 5.0F},
          {DiagEntry::Third, 8.0F}},
         "Step Response Test",
         195,
         4 * 80,
         4 * 4,
         nullptr},
        {"positioner signature 8 to 12 mA",
         DiagTestChoice::RampTest,
         {{DiagEntry::First, 8.0F}, {DiagEntry::Second, 12.0F}, {DiagEntry::Third, 5.0F}},
         "Positioner Signature",
         155,
         5,
         5,
         nullptr},
        {"extended signature 40 to 60",
         DiagTestChoice::ExtendedSignature,
         {{DiagEntry::First, 40.0F}, {DiagEntry::Second, 60.0F}, {DiagEntry::Third, 4.0F}},
         "Extended Actuator Signature",
         195,
         100,
         100,
         nullptr},
    };
    StartLine();
    RunMonitor([&](Jvp2MonitorModel& monitor) {
        LineDiagRunner runner(monitor, m_notifier, m_clock);
        std::vector<DiagGraphRequest> graphs;
        Jvp2DiagnosticsLinks links;
        links.runner = &runner;
        links.pollTimer = [&](bool running) {
            running ? monitor.StartRefreshTimer() : monitor.StopRefreshTimer();
        };
        links.displayState = [&] { return monitor.DisplayState(); };
        links.graph = [&](const DiagGraphRequest& request, bool) { graphs.push_back(request); };
        links.trendDetached = [] { return false; };
        Jvp2DiagnosticsParts parts(std::move(links));
        DiagnosticsPageModel model(parts.device, parts.host, parts.dialogs);
        model.SetOptions(Jvp2DiagnosticsOptions([&] { return monitor.DisplayState(); }));
        model.SetDataFileOptions(Jvp2DiagDataFileOptions());
        model.Initialise();
        model.EnableTests(true);
        model.OnSetActive();
        for (const DiagCase& c : cases) {
            SCOPED_TRACE(c.name);
            graphs.clear();
            ClearWire();
            model.ChooseTest(c.choice);
            for (const auto& [entry, value] : c.entries) {
                model.SetEntry(entry, value);
            }
            m_notifier.QueueAnswer(IDOK);  // the question before the test
            model.OnPerformDiag();
            ASSERT_FALSE(runner.names.empty());
            EXPECT_EQ(runner.names.back(), c.row);
            EXPECT_EQ(runner.statuses.back(), "Finished");
            EXPECT_GE(CountOf(Commands(), c.command), 1);
            const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
            if (c.firstSeries > 0) {
                EXPECT_EQ(curves.A1.size(), c.firstSeries);
                EXPECT_EQ(curves.A3.size(), c.secondSeries);
            }
            ASSERT_EQ(graphs.size(), 1U) << "the graph over the test's data";
            if (c.check != nullptr) {
                c.check(curves, graphs.front());
            }
            runner.names.clear();
            runner.statuses.clear();
        }
    });
}

}  // namespace
}  // namespace kv::jvp2::test
