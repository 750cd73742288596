// Orlent Pallas as main() runs it (PallasProgram with the launcher's command line, the real
// server) against the simulated adapter on a pseudo-terminal: the Trend page records the loop
// current and the direct power voltage and a saved trend file holds them; the Burst Settings tab
// shows one panel per message the adapter supports, writes an edit and reads it back, and a
// restore writes the file's messages; a Wired edit that was never applied reaches no frame on
// the line when the Overview's setup routine sends the adapter's command 135 (its scan-settings
// write), and the sheet shows no mode button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileDialogScript.h"
#include "PallasModel.h"
#include "PallasStartupLine.h"
#include "PallasWire.h"
#include "Screenshots.h"
#include "StartupTestSupport.h"
#include "configure/CAutoBurstPanel.h"
#include "configure/CBurstMessagePanel.h"
#include "configure/CIOSystemPanel.h"
#include "configure/CQ2Config.h"
#include "configure/ConfigureModel.h"
#include "kv/platform/Notifier.h"
#include "overview/OverviewMenu.h"
#include "overview/OverviewPage.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasTrend.h"
#include "startup/PallasProgram.h"
#include "startup/PallasState.h"
#include "trend/CTrendPage.h"
#include "trend/TrendFile.h"
#include "trend/TrendPageModel.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas::pallas_adapter_run_test {
namespace {

using kv::appkit::test::StartupArgs;

// Only a hang reaches these: the sheet's polls and the adapter's writes run on real timers.
constexpr int kWaitMs = 60000;
constexpr char kLauncherLine[] = "-p000701200P -l9";
constexpr std::size_t kAdapterBurstMessages = 2;
constexpr std::uint32_t kCountsPerSecond = 32000;
constexpr int kBurstUpdateTime = 103;
constexpr int kScanSettingsWrite = 135;

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

class PallasAdapterRunTest
    : public test::PallasStartupLine<kv::appkit::test::StartupLineTest<PallasProgram>> {
protected:
    void SetUp() override {
        kv::hartsim::PallasOptions options;
        options.burstMessages = kAdapterBurstMessages;
        options.events = 1;  // the restore's event writes wait 4 s each
        ASSERT_NO_FATAL_FAILURE(ServeAdapter(options));
    }

    // Runs the program; `body` drives its main sheet once the sheet runs modally.
    int RunProgram(const std::function<void(kv::appkit::MainSheet&)>& body) {
        m_runner.QueueResult(0, [&](QDialog& shown) {
            auto& sheet = dynamic_cast<kv::appkit::MainSheet&>(shown);
            sheet.resize(820, 560);
            sheet.show();
            // The Overview adds the other pages after its synchronisation.
            if (!QTest::qWaitFor([&] { return sheet.GetPageCount() == 8; }, kWaitMs)) {
                ADD_FAILURE() << "the Overview never synchronised";
                return;
            }
            body(sheet);
        });
        return m_startup.Run(StartupArgs("orlent-pallas", kLauncherLine));
    }

    std::uint32_t AdapterNumber(const std::string& key) const {
        return BigEndian(m_adapter->Value(key));
    }
    // The data bytes of every request of `command` the adapter heard.
    std::vector<std::vector<std::uint8_t>> RequestsOf(int command) {
        std::vector<std::vector<std::uint8_t>> found;
        for (const kv::hartsim::FrameLogEntry& entry : RecordedRequests()) {
            if (test::DecodeRequest(entry.bytes).command == command) {
                found.push_back(test::RequestData(entry.bytes));
            }
        }
        return found;
    }
    // The update time each 103 heard wrote for burst message `message`.
    std::vector<std::uint32_t> UpdateTimesWritten(std::uint8_t message) {
        std::vector<std::uint32_t> times;
        for (const auto& data : RequestsOf(kBurstUpdateTime)) {
            if (data.size() >= 5 && data[0] == message) {
                times.push_back(BigEndian({data.begin() + 1, data.begin() + 5}));
            }
        }
        return times;
    }
    static CQ2Config& ConfigurePage(kv::appkit::MainSheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            if (auto* page = qobject_cast<CQ2Config*>(sheet.GetPage(i))) {
                return *page;
            }
        }
        throw std::logic_error("no Configure page");
    }
    // The sheet as the user sees it, for review.
    static void Shot(kv::appkit::MainSheet& sheet, const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0).save(dir + QStringLiteral("/") +
                                                          QString::fromLatin1(name)));
    }
    static OverviewPage& Overview(kv::appkit::MainSheet& sheet) {
        return *qobject_cast<OverviewPage*>(sheet.GetPage(0));
    }

    kv::ui::ScriptedModalRunner m_runner;
};

TEST_F(PallasAdapterRunTest, TheTrendRecordsLoopCurrentAndVoltageAndTheFileHoldsThem) {
    const std::filesystem::path file = m_scratch.Root() / "adapter.tre";
    const int result = RunProgram([&](kv::appkit::MainSheet& sheet) {
        kv::appkit::CTrendPage* trend = sheet.MainTrendPage();
        ASSERT_NE(trend, nullptr);
        sheet.SetActivePage(trend);
        EXPECT_EQ(trend->ChannelCheck(0)->text(), "Loop current (mA)");
        EXPECT_EQ(trend->ChannelCheck(1)->text(), "Direct Power Voltage (V)");
        for (int channel = 0; channel < kv::appkit::kTrendChannelCount; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_EQ(trend->ChannelCheck(channel)->isHidden(), channel >= 2);
            EXPECT_EQ(trend->ChannelCheck(channel)->isChecked(), channel < 2);
        }
        // The Overview's polls feed the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return trend->Model().NewestIndex() >= 1; }, kWaitMs));
        const kv::appkit::TrendPageModel& model = trend->Model();
        for (int i = 0; i <= model.NewestIndex(); ++i) {
            SCOPED_TRACE(i);
            // The adapter's loop current is 12 mA and its supply 24 V, each with a small swing.
            EXPECT_NEAR(model.HistoryValue(0, i), 12.0F, 1.0F);
            EXPECT_NEAR(model.HistoryValue(1, i), 24.0F, 0.5F);
        }
        ASSERT_GE(model.Points(0).size(), 2U);
        ASSERT_EQ(model.Points(1).size(), model.Points(0).size());
        trend->update();
        Shot(sheet, "adapter-run-trend.png");

        kv::appkit::test::ChooseInDialog(m_runner, file);
        trend->RunCommand(model.Options().commands.save);
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        kv::appkit::TrendPageModel loaded(PallasTrendSetup(), std::string());
        ASSERT_EQ(kv::appkit::TrendFile::Load(bytes, loaded),
                  kv::appkit::TrendFile::LoadResult::Loaded);
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            const auto& saved = loaded.Points(channel);
            const auto& shown = model.Points(channel);
            ASSERT_GE(saved.size(), 2U);
            ASSERT_LE(saved.size(), shown.size()) << "the file holds what the page held then";
            for (std::size_t i = 0; i < saved.size(); ++i) {
                EXPECT_EQ(saved[i].y, shown[i].y);
                EXPECT_NE(saved[i].y, 0.0F);
            }
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(PallasAdapterRunTest, BurstPanelsFollowTheAdapterAndARestoreWritesTheFilesMessages) {
    const std::filesystem::path data = m_scratch.Root() / "adapter.dp2";
    const int result = RunProgram([&](kv::appkit::MainSheet& sheet) {
        CQ2Config& configure = ConfigurePage(sheet);
        sheet.SetActivePage(&configure);
        configure.Tabs()->setCurrentIndex(kTabBurst);
        CAutoBurstPanel* burst = configure.BurstPanel();
        ASSERT_NE(burst, nullptr);
        const auto& panels = burst->MessagePanels();
        ASSERT_EQ(panels.size(), kAdapterBurstMessages) << "one panel per message the adapter has";
        EXPECT_EQ(panels[0]->UpdatePeriod()->text(), "60");
        EXPECT_EQ(panels[1]->UpdatePeriod()->text(), "60");
        Shot(sheet, "adapter-run-burst.png");

        // An edit of the second message is written and read back.
        panels[1]->UpdatePeriod()->setText(QStringLiteral("90"));
        ClearRequests();
        configure.Model().ApplyPanel();
        EXPECT_EQ(UpdateTimesWritten(1), std::vector<std::uint32_t>{90 * kCountsPerSecond});
        EXPECT_EQ(AdapterNumber("burst_update_time#1"), 90 * kCountsPerSecond);
        panels[1]->UpdatePeriod()->setText(QStringLiteral("5"));  // not applied
        configure.Model().Read();
        EXPECT_EQ(panels[1]->UpdatePeriod()->text(), "90");

        // The data file keeps the messages ...
        m_notifier.QueueAnswer(IDOK);  // the save's notice
        m_notifier.QueueAnswer(IDOK);  // saved
        kv::appkit::test::ChooseInDialog(m_runner, data);
        Overview(sheet).OnCommand(kCmdSaveData);
        ASSERT_TRUE(std::filesystem::exists(data));

        // ... the adapter's messages change afterwards ...
        panels[0]->UpdatePeriod()->setText(QStringLiteral("300"));
        panels[1]->UpdatePeriod()->setText(QStringLiteral("120"));
        configure.Model().ApplyPanel();
        ASSERT_EQ(AdapterNumber("burst_update_time#0"), 300 * kCountsPerSecond);
        ASSERT_EQ(AdapterNumber("burst_update_time#1"), 120 * kCountsPerSecond);

        // ... and the restore writes the file's messages back.
        ClearRequests();
        m_notifier.QueueAnswer(IDYES);  // restore?
        m_notifier.QueueAnswer(IDOK);   // the restore's note
        kv::appkit::test::ChooseInDialog(m_runner, data);
        Overview(sheet).OnCommand(kCmdRestoreData);
        EXPECT_EQ(UpdateTimesWritten(0), std::vector<std::uint32_t>{60 * kCountsPerSecond});
        EXPECT_EQ(UpdateTimesWritten(1), std::vector<std::uint32_t>{90 * kCountsPerSecond});
        EXPECT_EQ(AdapterNumber("burst_update_time#0"), 60 * kCountsPerSecond);
        EXPECT_EQ(AdapterNumber("burst_update_time#1"), 90 * kCountsPerSecond);
        EXPECT_EQ(panels[0]->UpdatePeriod()->text(), "60") << "the panels show the restore";
        EXPECT_EQ(panels[1]->UpdatePeriod()->text(), "90");
    });
    EXPECT_EQ(result, 0);
    std::ifstream in(data, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("number_of_burst_message_supported = 2"), std::string::npos);
    EXPECT_NE(text.find("burst_update_time_clone_1 = 2880000"), std::string::npos);
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_EQ(m_notifier.Unexpected(), 0) << (m_notifier.Boxes().empty() ? std::string()
                                                                          : m_notifier.Boxes().back().text);
}

TEST_F(PallasAdapterRunTest, NoModeButtonAndAnUnappliedWiredEditReachesNoFrame) {
    const std::uint32_t start = AdapterNumber("start_poll_address");
    const int result = RunProgram([&](kv::appkit::MainSheet& sheet) {
        ASSERT_NE(sheet.ModeButton(), nullptr);
        EXPECT_TRUE(sheet.ModeButton()->isHidden()) << "the adapter has no mode to change";

        CQ2Config& configure = ConfigurePage(sheet);
        sheet.SetActivePage(&configure);
        configure.Tabs()->setCurrentIndex(kTabWired);
        auto* wired = dynamic_cast<CIOSystemPanel*>(configure.PanelWidget(kTabWired));
        ASSERT_NE(wired, nullptr);
        ASSERT_EQ(wired->ScanStart()->text().toUInt(), start);
        const std::uint32_t edited = start + 7;
        wired->ScanStart()->setText(QString::number(edited));
        // Leaving the tab checks the entry; leaving the page too.
        configure.Tabs()->setCurrentIndex(kTabPower);
        sheet.SetActivePage(0);

        // The set-up runs' route into setup mode sends 135, which on the adapter is the
        // scan-settings write: it carries what the adapter holds, not the edit.
        ClearRequests();
        m_notifier.QueueAnswer(IDOK);  // leave normal mode?
        m_notifier.QueueAnswer(IDOK);  // the adapter does not report setup mode
        Overview(sheet).OnCommand(OverviewPage::kCmdGoSetup);
        const auto writes = RequestsOf(kScanSettingsWrite);
        ASSERT_FALSE(writes.empty());
        for (const auto& data : writes) {
            ASSERT_GE(data.size(), 2U);
            EXPECT_EQ(data[1], start) << "start address of the scan";
        }
        EXPECT_EQ(AdapterNumber("start_poll_address"), start);
        configure.Tabs()->setCurrentIndex(kTabWired);
        EXPECT_EQ(wired->ScanStart()->text().toUInt(), edited) << "the entry waits for Apply";
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

}  // namespace
}  // namespace kv::pallas::pallas_adapter_run_test
