// Orlent Pallas's Overview on the program's own start-up (real server, the simulated adapter on
// a pseudo-terminal) when the line is lost: nothing answers with the port still open, or the
// port itself goes as a USB modem pulled out. On the failing tick after the threshold the status
// row says "Disconnected" with the red lamp and the read-outs go blank; when the adapter answers
// again on the same port the program connects again (command 0), checks that it is the adapter
// it started with, reads its identity, status and configuration again and only then shows live
// values.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PallasModel.h"
#include "PallasStartupLine.h"
#include "PallasWire.h"
#include "RecordingOverviewView.h"
#include "StartupTestSupport.h"
#include "kv/hartsim/FrameLog.h"
#include "overview/OverviewModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/PallasState.h"
#include "startup/PallasStartup.h"

namespace kv::pallas::pallas_line_loss_test {
namespace {

enum class PallasLoss { Silent, Pulled };

struct PallasLossCase {
    const char* name;
    PallasLoss loss;
};

class PallasLineLossTest
    : public test::PallasStartupLine<kv::appkit::test::StartupSimTest<
          kv::appkit::test::SheetStartup<PallasStartup>, PallasLossCase>> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ServeAdapter({})); }

    LineLossKind Kind() const {
        return GetParam().loss == PallasLoss::Pulled ? LineLossKind::Pulled : LineLossKind::Silent;
    }

    // The commands the adapter heard since the last clear, a repeated frame (a retry) once.
    std::vector<int> HeardCommands() {
        return test::CommandsHeardOnce(
            RecordedRequests(),
            [](const kv::hartsim::FrameLogEntry& entry) -> const auto& { return entry.bytes; });
    }

    // Ticks until `done` or kMostTicks; the number of ticks run.
    template <class Done>
    static int TickUntil(OverviewModel& model, Done done) {
        int ticks = 0;
        while (!done() && ticks < kMostTicks) {
            model.OnRefreshTick();
            ++ticks;
        }
        return ticks;
    }

    // Ticks a test runs at most (a fault never gets there).
    static constexpr int kMostTicks = 12;
};

TEST_P(PallasLineLossTest, ShowsDisconnectedWithinItsLimitAndComesBackReadingTheAdapterAgain) {
    m_startup.sheet = [&] {
        test::RecordingOverviewView view;
        OverviewModel model(view);
        ASSERT_EQ(model.Synchronize(), 0);
        model.OnRefreshTick();
        ASSERT_EQ(view.live.size(), 1U);
        ASSERT_EQ(model.Threshold(), 3);

        LoseLine(Kind());
        view.calls.clear();
        view.statusTexts.clear();
        const int ticks = TickUntil(model, [&] { return model.LineLost(); });
        // The fourth failing tick: one more than the threshold.
        EXPECT_EQ(ticks, model.Threshold() + 1);
        ASSERT_FALSE(view.statusTexts.empty());
        EXPECT_EQ(view.statusTexts.back(), "Disconnected");
        EXPECT_EQ(view.unlitColour, kOverviewRed);
        EXPECT_FALSE(view.lamp);
        EXPECT_EQ(view.calls, std::vector<std::string>{"ClearLiveValues"});
        // Nothing is shown as live while the line stays lost.
        model.OnRefreshTick();
        EXPECT_EQ(view.live.size(), 1U);
        EXPECT_EQ(view.statusTexts.back(), "Disconnected");

        ASSERT_NO_FATAL_FAILURE(RestoreLine(Kind()));
        ClearRequests();
        view.calls.clear();
        view.statusTexts.clear();
        EXPECT_EQ(TickUntil(model, [&] { return !model.LineLost(); }), 1);
        ASSERT_FALSE(view.statusTexts.empty());
        EXPECT_EQ(view.statusTexts.back(), "Active search");
        EXPECT_EQ(view.unlitColour, kOverviewYellow);
        EXPECT_EQ(model.FailureCount(), 0);
        // Connected again (command 0), the identity and status reads, the Configure page's read,
        // and only then the live values.
        const std::vector<int> heard = HeardCommands();
        const auto connect = std::find(heard.begin(), heard.end(), 0);
        ASSERT_NE(connect, heard.end());
        for (const int read : {13, 12, 16, 165}) {
            SCOPED_TRACE(read);
            EXPECT_NE(std::find(connect, heard.end(), read), heard.end());
        }
        const auto configuration =
            std::find(view.calls.begin(), view.calls.end(), "ReadConfiguration");
        ASSERT_NE(configuration, view.calls.end());
        EXPECT_NE(std::find(configuration, view.calls.end(), "ShowLiveValues"), view.calls.end());
        EXPECT_EQ(std::find(view.calls.begin(), configuration, "ShowLiveValues"), configuration);
        EXPECT_EQ(view.live.size(), 2U);
    };
    ASSERT_EQ(m_startup.Run(kv::appkit::test::StartupArgs("orlent-pallas", "-p000701200P -l9")), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

const PallasLossCase kPallasLossCases[] = {
    {"Silent", PallasLoss::Silent},
    {"Pulled", PallasLoss::Pulled},
};

INSTANTIATE_TEST_SUITE_P(Losses, PallasLineLossTest, ::testing::ValuesIn(kPallasLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::pallas::pallas_line_loss_test
