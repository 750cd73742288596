// The JVp4000 Monitor on the program's own start-up (real server, the simulated positioner on a
// pseudo-terminal) when the line is lost: nothing answers with the port still open, or the port
// itself goes as a USB modem pulled out. Past the failure limit the Monitor shows No
// Communication in red and its read-outs go blank; when the positioner answers again on the
// same port the program connects again (command 0), checks that it is the positioner it started
// with, reads its identity and configuration again and only then shows its mode and values.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Jvp4000Model.h"
#include "PallasWire.h"
#include "RecordingMonitorView.h"
#include "StartupTestSupport.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/JvpStartup.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000::jvp_line_loss_test {
namespace {

constexpr std::uint8_t kLossHardwareByte = 0x48;  // revision 9

enum class JvpLoss { Silent, Pulled };

struct JvpLossCase {
    const char* name;
    JvpLoss loss;
};

class JvpLineLossTest
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<JvpStartup>,
                                              JvpLossCase> {
protected:
    // The Monitor's No Communication text is the program's (left as found).
    JvpLineLossTest()
        : m_loadedTexts(kv::rc::ProgramTexts() == nullptr ||
                        kv::rc::ProgramText("sQ2MON6").empty()) {
        m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER);
    }
    void SetUp() override {
        if (m_loadedTexts) {
            std::string error;
            ASSERT_TRUE(kv::rc::LoadProgramTexts("jvptmr", error)) << error;
        }
        m_line.AddDevice(kv::hartsim::Jvp4000DeviceState(0, kLossHardwareByte));
        m_positioner = kv::hartsim::Jvp4000Model::Install(m_line, 0, {});
        RecordRequests();
        ASSERT_NO_FATAL_FAILURE(ServeLine());
    }
    void TearDown() override {
        StopLine();
        if (m_loadedTexts) {
            kv::rc::SetProgramTexts(nullptr);
        }
        kv::devframework::RegisterApplication({});
        kv::devframework::SetSettingsPath({});
    }

    LineLossKind Kind() const {
        return GetParam().loss == JvpLoss::Pulled ? LineLossKind::Pulled : LineLossKind::Silent;
    }

    // The commands the positioner heard since the last clear, a repeated frame (a retry) once.
    std::vector<int> HeardCommands() {
        return kv::pallas::test::CommandsHeardOnce(
            RecordedRequests(),
            [](const kv::hartsim::FrameLogEntry& entry) -> const auto& { return entry.bytes; });
    }

    // Timer 1's ticks, 500 ms of the test's fast clock apart as the page's timer gives them,
    // until `done` or kMostTicks; the number of ticks run.
    template <class Done>
    static int TickUntil(MonitorModel& model, Done done) {
        int ticks = 0;
        while (!done() && ticks < kMostTicks) {
            kv::platform::Sleep(kPollTick);
            model.OnTimer(kPollTimer);
            ++ticks;
        }
        return ticks;
    }

    // Ticks a test runs at most (a fault never gets there).
    static constexpr int kMostTicks = 40;

    const bool m_loadedTexts;
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_positioner;
};

TEST_P(JvpLineLossTest, ShowsNoCommunicationWithinItsLimitAndComesBackReadingTheDeviceAgain) {
    m_startup.sheet = [&] {
        test::RecordingMonitorView view;
        MonitorModel model(view);
        ASSERT_EQ(model.Synchronize(), 0);
        const int startMode = model.DisplayMode();
        ASSERT_NE(startMode, kShowNoComm);
        ASSERT_GT(TickUntil(model, [&] { return !view.readouts.empty(); }), 0);
        ASSERT_FALSE(view.readouts.empty());
        ASSERT_EQ(model.FailureLimit(), 3);

        LoseLine(Kind());
        view.calls.clear();
        TickUntil(model, [&] { return model.DisplayMode() == kShowNoComm; });
        ASSERT_EQ(model.DisplayMode(), kShowNoComm);
        // Shown on the failure that passes the limit, with the program's text in red.
        EXPECT_EQ(model.FailureCount(), model.FailureLimit() + 1);
        EXPECT_EQ(view.looks.back().text, std::string(kv::rc::ProgramText("sQ2MON6")));
        EXPECT_EQ(view.looks.back().colour, kModeRed);
        EXPECT_TRUE(model.LineLost());
        const auto cleared = std::find(view.calls.begin(), view.calls.end(), "ClearReadouts");
        ASSERT_NE(cleared, view.calls.end());
        EXPECT_EQ(std::count(cleared, view.calls.end(), "ShowReadouts"), 0);
        EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "ClearReadouts"), 1);
        // Nothing is shown as live while the line stays lost.
        view.readouts.clear();
        for (int tick = 0; tick < 8; ++tick) {
            kv::platform::Sleep(kPollTick);
            model.OnTimer(kPollTimer);
        }
        EXPECT_TRUE(view.readouts.empty());
        EXPECT_EQ(model.DisplayMode(), kShowNoComm);

        ASSERT_NO_FATAL_FAILURE(RestoreLine(Kind()));
        ClearRequests();
        view.calls.clear();
        TickUntil(model, [&] { return !view.readouts.empty(); });
        EXPECT_FALSE(model.LineLost());
        EXPECT_EQ(model.DisplayMode(), startMode);
        EXPECT_EQ(model.FailureCount(), 0);
        // Connected again (command 0), the identity reads and the Configure page's read, and
        // only then the mode and the values.
        const std::vector<int> heard = HeardCommands();
        const auto connect = std::find(heard.begin(), heard.end(), 0);
        ASSERT_NE(connect, heard.end());
        for (const int read : {13, 12, 16, 200, 249}) {
            SCOPED_TRACE(read);
            EXPECT_NE(std::find(connect, heard.end(), read), heard.end());
        }
        const auto configuration =
            std::find(view.calls.begin(), view.calls.end(), "ReadConfiguration");
        ASSERT_NE(configuration, view.calls.end());
        EXPECT_EQ(std::find(view.calls.begin(), configuration, "ShowReadouts"), configuration);
        EXPECT_NE(std::find(configuration, view.calls.end(), "ShowReadouts"), view.calls.end());
        EXPECT_EQ(view.modes.back(), startMode);
    };
    ASSERT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp4000", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
}

const JvpLossCase kJvpLossCases[] = {
    {"Silent", JvpLoss::Silent},
    {"Pulled", JvpLoss::Pulled},
};

INSTANTIATE_TEST_SUITE_P(Losses, JvpLineLossTest, ::testing::ValuesIn(kJvpLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp4000::jvp_line_loss_test
