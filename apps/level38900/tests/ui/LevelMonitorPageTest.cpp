/*
 * Runs the monitor page in a property sheet against a simulated transmitter and checks its fields,
 * mode display, window icon and command console. The page reports to a recording host, whose
 * counters and mode text the tests poll while Qt's event loop runs. Each test calls Open first,
 * since it starts the line and builds the window; the test then changes the simulated device, the
 * line or the console and checks what the page shows.
 */
#include "monitor/LevelMonitorPage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

#include "LevelPageSheetFixture.h"
#include "Screenshots.h"
#include "console/LevelConsoleBox.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "monitor/LevelModeCheck.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertySheet.h"

namespace kv::level38900::level_monitor_page_test {
namespace {

using kv::hartsim::FaultKind;

// An upper bound, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// wait takes the full 60 seconds.
constexpr int kMonitorWaitMs = 60000;

// The sheet's side of the page for the test: what it was asked, and a mode row to look at.
class MonitorPageSheet : public test::RecordingMonitorHost {
public:
    // Open creates the label and the lamp as children of its window. ShowModeDisplay uses both
    // without a null check, so they must be set before Create starts the poll.
    QLabel* modeLabel = nullptr;
    kv::ui::IndicatorLamp* modeLamp = nullptr;
    // The base call records the values the tests read; the rest draws them in the row. The flag
    // means off, so it is inverted for SetLit.
    void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) override {
        RecordingMonitorHost::ShowModeDisplay(text, colour, lampOff);
        modeLabel->setText(QString::fromStdString(text));
        modeLamp->SetLitColor(kv::ui::ColorFromColorRef(colour));
        modeLamp->SetLit(!lampOff);
    }
};

class LevelMonitorPageTest : public test::LevelLineTest {
protected:
    // A fatal failure leaves only the function it occurs in, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE too; otherwise they would go on with a null m_page.
    void Open() {
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_sheetWidget = new kv::ui::PropertySheet(QStringLiteral("Orlent 38900"), m_window.get());
        // As a plain child widget the sheet sits inside m_window, so one picture of the window
        // holds both the sheet and the mode row.
        m_sheetWidget->setWindowFlags(Qt::Widget);
        m_page = new LevelMonitorPage(m_sheet);
        m_sheetWidget->AddPage(m_page);
        auto* row = new QHBoxLayout();
        m_sheet.modeLabel = new QLabel(m_window.get());
        m_sheet.modeLamp = new kv::ui::IndicatorLamp(m_window.get());
        row->addWidget(m_sheet.modeLabel);
        row->addWidget(m_sheet.modeLamp);
        row->addStretch();
        layout->addWidget(m_sheetWidget);
        layout->addLayout(row);
        m_window->resize(640, 560);
        m_window->show();
        // The sheet initialises its first page (the Monitor starts its poll).
        m_sheetWidget->Create();
    }
    // The window and its child widgets go before the base fixture takes down the line they were
    // opened on.
    void TearDown() override {
        m_window.reset();
        test::LevelLineTest::TearDown();
    }
    bool WaitForMode(const std::string& text) {
        return QTest::qWaitFor([&] { return m_sheet.modeText == text; }, kMonitorWaitMs);
    }
    void Shot(const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(folder);
        kv::ui::test::Render(*m_window, 1.0).save(folder + QStringLiteral("/") + name);
    }

    // Handed to the page in Open and declared before m_window, so it outlives the window.
    MonitorPageSheet m_sheet;
    std::unique_ptr<QWidget> m_window;
    kv::ui::PropertySheet* m_sheetWidget = nullptr;
    LevelMonitorPage* m_page = nullptr;
};

TEST_F(LevelMonitorPageTest, PollsLiveValuesAndShowsTheModeNormalSetupAndLostCommunication) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(WaitForMode("Normal Mode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sheet.trendSamples >= 2; }, kMonitorWaitMs));
    EXPECT_EQ(m_page->FieldText(0).toStdString(),
              kv::pallas::DeviceValue("Tag")->AsString(nullptr));
    EXPECT_FALSE(m_page->FieldText(5).isEmpty());
    // The tag data's labels are their variables' display names.
    for (int field = 0; field < 5; ++field) {
        // The index is the page's field number, so the order of these names must match the order
        // of the page's fields.
        const char* const names[] = {"Tag", "Descriptor", "Message", "Date", "AssyNumber"};
        const CKvHartVariable* variable = kv::pallas::DeviceValue(names[field]);
        ASSERT_NE(variable, nullptr) << names[field];
        EXPECT_EQ(m_page->CaptionText(field).toStdString(), variable->GetDisplayName())
            << names[field];
    }
    EXPECT_FALSE(m_page->StatusText().isEmpty());
    EXPECT_EQ(m_sheet.modeColour, 0x00FF00U);
    Shot("level-monitor-normal.png");

    // The mode changes on the device side only, so the page has to find it out by reading the
    // device.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    ASSERT_TRUE(WaitForMode("Setup Mode"));
    Shot("level-monitor-setup.png");

    // At rate 1.0 no request is answered. Back at 0.0 the page must recover by itself and show
    // Setup Mode, as the device is still in mode 0.
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    ASSERT_TRUE(WaitForMode("Communication Lost"));
    EXPECT_TRUE(m_sheet.modeLampOff);
    Shot("level-monitor-commlost.png");
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    ASSERT_TRUE(WaitForMode("Setup Mode"));
}

TEST_F(LevelMonitorPageTest, TheFirstSetUpGivesTheMainWindowTheProgramsIcon) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(test::HasLevelProgramIcon(*m_window));
}

TEST_F(LevelMonitorPageTest, TheConsoleShowsASeriesAndTheSelectPrompt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    m_window->resize(640, 760);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sheet.trendSamples >= 1; }, kMonitorWaitMs));
    LevelConsoleBox& console = m_page->Console();
    ASSERT_EQ(console.List().findText(QStringLiteral("142 Read DO Switches")), -1);
    // If the entry were missing, findText would give -1 and clear the selection, and the checks of
    // the output below would fail.
    console.List().setCurrentIndex(console.List().findText(QStringLiteral("151 Read Specific Gravities")));
    QTest::mouseClick(console.findChild<QPushButton*>(QStringLiteral("button1019")), Qt::LeftButton);
    // Read straight after the click with no wait, so the whole series must have run inside the
    // click's handler.
    const QString shown = console.Output().toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Level Cal SG="))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Interface Ser SG High="))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\r')));
    Shot("level-console-series.png");
    {
        const QString folder = kv::ui::test::ShotsDir();
        if (QDir(folder).exists()) {
            kv::ui::test::Render(*m_window, 1.0).save(folder + QStringLiteral("/p61-console-series.png"));
        }
    }
    // The dashes are a list entry without a command, so sending it must replace the output with
    // the prompt to select one.
    console.List().setCurrentIndex(console.List().findText(QStringLiteral("--------")));
    console.OnSendCommand();
    EXPECT_EQ(console.Output().toPlainText(), QString::fromLatin1(kSelectCommandText));
}

}  // namespace
}  // namespace kv::level38900::level_monitor_page_test
