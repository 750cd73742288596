#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <array>
#include <functional>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ControllerLineFixture.h"
#include "Screenshots.h"
#include "controller/ControllerMonitorPage.h"
#include "controller/ControllerSetupPage.h"
#include "ui/IndicatorLamp.h"
#include "ui/LinearGauge.h"
#include "ui/PropertySheet.h"

namespace kv::level38900::controller_pages_test {
namespace {

constexpr int kControllerWaitMs = 60000;

class ControllerPagesTest : public test::ControllerLineTest {
protected:
    // `device` (may be empty) changes the simulated transmitter before the pages open.
    void Open(std::uint8_t mode, const std::function<void()>& device = {}) {
        ASSERT_NO_FATAL_FAILURE(StartController(mode));
        if (device) {
            device();
        }
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_sheetWidget = new kv::ui::PropertySheet(QStringLiteral("Orlent 38900"), m_window.get());
        m_sheetWidget->setWindowFlags(Qt::Widget);
        m_monitor = new ControllerMonitorPage(m_sheet, {[] { return 1; }, [] {}});
        m_setup = new ControllerSetupPage();
        m_sheetWidget->AddPage(m_monitor);
        m_sheetWidget->AddPage(m_setup);
        layout->addWidget(m_sheetWidget);
        m_window->resize(900, 760);
        m_window->show();
        m_sheetWidget->Create();
    }
    void TearDown() override {
        m_window.reset();
        test::ControllerLineTest::TearDown();
    }
    bool WaitForTrendSamples(int count) {
        return QTest::qWaitFor([&] { return m_sheet.trendSamples >= count; }, kControllerWaitMs);
    }
    void Shot(const char* name) {
        const QImage image = kv::ui::test::Render(*m_window, 1.0);
        const QString artifacts = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(artifacts);
        image.save(artifacts + QStringLiteral("/") + name);
        const QString shots = kv::ui::test::ShotsDir();
        if (QDir(shots).exists()) {
            image.save(shots + QStringLiteral("/") + name);
        }
    }

    // Reset, Save 38900 Data and Restore 38900 Data enabled, in the page's Tools menu.
    void ExpectMenu(const std::array<bool, 3>& enabled) {
        QMenu tools;
        m_monitor->BuildPageMenu(tools);
        std::vector<QAction*> entries;
        for (QAction* action : tools.actions()) {
            if (!action->isSeparator()) {
                entries.push_back(action);
            }
        }
        ASSERT_GE(entries.size(), 4U);
        for (std::size_t i = 0; i < enabled.size(); ++i) {
            EXPECT_EQ(entries[i]->isEnabled(), enabled[i]) << entries[i]->text().toStdString();
        }
    }

    test::RecordingMonitorHost m_sheet;
    std::unique_ptr<QWidget> m_window;
    kv::ui::PropertySheet* m_sheetWidget = nullptr;
    ControllerMonitorPage* m_monitor = nullptr;
    ControllerSetupPage* m_setup = nullptr;
};

TEST_F(ControllerPagesTest, TheMonitorShowsAutoThenManualFromThePoll) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    ASSERT_TRUE(WaitForTrendSamples(1));
    EXPECT_TRUE(m_monitor->Model().View().autoLit);
    EXPECT_TRUE(m_monitor->Edit(ControllerEdit::Setpoint).isEnabled());
    EXPECT_FALSE(m_monitor->Edit(ControllerEdit::Output).isEnabled());
    EXPECT_TRUE(m_monitor->LevelGauge().PointersDraggable());
    EXPECT_FALSE(m_monitor->OutputGauge().PointersDraggable());
    EXPECT_EQ(m_monitor->Edit(ControllerEdit::P).text(), QStringLiteral("1.50"));
    EXPECT_FALSE(m_monitor->ApplyPidButton().isEnabled());
    Shot("level-controller-monitor-auto.png");
    // Enter in an entry edit runs its check.
    QLineEdit& setpoint = m_monitor->Edit(ControllerEdit::Setpoint);
    setpoint.setFocus();
    setpoint.setText(QStringLiteral("99.00"));
    const std::size_t boxes = BoxTexts().size();
    QTest::keyClick(&setpoint, Qt::Key_Return);
    ASSERT_EQ(BoxTexts().size(), boxes + 1);
    EXPECT_EQ(BoxTexts().back(), "Input Out of Range: 5.00<=Setpoint<=95.00");
    // In a normal mode Restore is greyed, Reset and Save are not.
    ExpectMenu({true, true, false});

    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_monitor->Model().View().manualLit; },
                                kControllerWaitMs));
    EXPECT_TRUE(m_monitor->Edit(ControllerEdit::Output).isEnabled());
    EXPECT_FALSE(m_monitor->Edit(ControllerEdit::Setpoint).isEnabled());
    EXPECT_FALSE(m_monitor->LevelGauge().PointersDraggable());
    Shot("level-controller-monitor-manual.png");
    ExpectMenu({false, false, true});

    // A typed PID value enables its buttons; Cancel shows the device's again.
    m_monitor->Edit(ControllerEdit::Kd).setText(QStringLiteral("12"));
    EXPECT_TRUE(m_monitor->ApplyPidButton().isEnabled());
    QTest::mouseClick(&m_monitor->CancelPidButton(), Qt::LeftButton);
    EXPECT_EQ(m_monitor->Edit(ControllerEdit::Kd).text(), QStringLiteral("10"));
    EXPECT_FALSE(m_monitor->ApplyPidButton().isEnabled());
}

// The device may hold a setpoint outside the limits set later: the edits show it, and only
// passing through them, or Enter on what they show, raises no range box; a typed value is
// checked.
TEST_F(ControllerPagesTest, PassingThroughAnUnchangedEntryChecksNothing) {
    ASSERT_NO_FATAL_FAILURE(Open(3, [this] {
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) {
            m_level->SetFloatLocally("Local Setpoint", 99.0F);
        });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(false)->SendHartCmd(3, &block, -1);
    }));
    QLineEdit& setpoint = m_monitor->Edit(ControllerEdit::Setpoint);
    QLineEdit& level = m_monitor->Edit(ControllerEdit::SetpointLevel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return setpoint.text() == QStringLiteral("99.00"); },
                                kControllerWaitMs))
        << setpoint.text().toStdString();
    const std::size_t boxes = BoxTexts().size();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), kControllerWaitMs));
    for (QLineEdit* edit : {&setpoint, &level, &setpoint}) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }
    level.setFocus();
    EXPECT_EQ(BoxTexts().size(), boxes);
    // A value typed into it is checked.
    setpoint.setFocus();
    setpoint.setText(QStringLiteral("98.00"));
    QTest::keyClick(&setpoint, Qt::Key_Return);
    ASSERT_EQ(BoxTexts().size(), boxes + 1);
    EXPECT_EQ(BoxTexts().back(), "Input Out of Range: 5.00<=Setpoint<=95.00");
}

TEST_F(ControllerPagesTest, TheSetupPageShowsAndHidesTheRatioControls) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    m_sheetWidget->SetActivePage(m_setup);
    // Setpoint units (%) other than the level's (in): the ratio controls show, the box locked.
    ASSERT_TRUE(m_setup->RatioBox().isVisible());
    EXPECT_TRUE(m_setup->RatioBox().isChecked());
    EXPECT_FALSE(m_setup->RatioBox().isEnabled());
    EXPECT_TRUE(m_setup->Edit(SetupEdit::RatioGain).isVisible());
    EXPECT_EQ(m_setup->Edit(SetupEdit::RatioGain).text(), QStringLiteral("0.14"));
    // The monitor's PID texts came over when it was left.
    EXPECT_EQ(m_setup->Edit(SetupEdit::P).text(), QStringLiteral("1.50"));
    Shot("level-controller-setup-ratio.png");

    // The setpoint takes the level's units and range, in the device too: the monitor's poll
    // (its 3 carries the setpoint units) answers while the pages change. A reply to a 3 that
    // reached the device before the change would bring the old units back after they were set
    // here, so the test waits until a 3 sent after the change has been answered: the second 3
    // after it goes out only once the first one's reply has been taken in.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice& device) {
        const kv::hartsim::DeviceState& state = device.State();
        m_level->SetNumberLocally("LocalSP Units", state.rangeUnits, 1);
        m_level->SetFloatLocally("Lower SP", state.lowerRangeValue);
        m_level->SetFloatLocally("Upper SP", state.upperRangeValue);
    });
    const auto polls = [this] {
        const std::vector<int> commands = Commands();
        return std::count(commands.begin(), commands.end(), 3);
    };
    const auto pollsBefore = polls();
    m_sheetWidget->SetActivePage(m_monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls() >= pollsBefore + 2; }, kControllerWaitMs));
    SetLevelByte("LocalSP Units", kv::pallas::DeviceByte("PV_Units"));
    SetLevelFloat("Lower SP", LevelFloat("PV_LRV"));
    SetLevelFloat("Upper SP", LevelFloat("PV_URV"));
    m_sheetWidget->SetActivePage(m_setup);
    EXPECT_FALSE(m_setup->RatioBox().isVisible());
    EXPECT_FALSE(m_setup->Edit(SetupEdit::RatioGain).isVisible());
    Shot("level-controller-setup-plain.png");
}

}  // namespace
}  // namespace kv::level38900::controller_pages_test
