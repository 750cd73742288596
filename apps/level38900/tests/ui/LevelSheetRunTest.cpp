// Orlent 38900's main sheet as the program runs it, through the real server on the simulated
// line: the Monitor page shows the device's values and its mode in the sheet's status row, the
// mode button changes the device to Setup through the Change Mode dialog, and Exit in setup
// mode asks the exit question (Cancel keeps the sheet).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CL1ExitDlg.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelMonitorPage.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "ui/IndicatorLamp.h"

namespace kv::level38900::level_sheet_run_test {
namespace {

constexpr int kSheetRunWaitMs = 60000;

// Answers the next modal window for which `answer` returns true (polled by a timer, since the
// window opens inside the caller's modal loop).
void AnswerSheetRunModal(const std::function<bool(QWidget&)>& answer) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && answer(*modal)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

class LevelSheetRunTest : public test::LevelLineTest {
protected:
    void OpenSheet() {
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_monitor = new LevelMonitorPage(*m_link);
        m_pages->Install(LevelPage::Monitor, m_monitor);
        kv::appkit::SheetOptions options;
        options.confirmExit = [this] { return m_link->ConfirmExit(); };
        m_sheet =
            std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link, std::move(options));
        m_link->Attach(*m_sheet, m_monitor->Model());
        m_sheet->resize(760, 620);
        m_sheet->show();
        m_sheet->Create();
    }
    void TearDown() override {
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        test::LevelLineTest::TearDown();
    }
    bool WaitForModeText(const QString& text) {
        return QTest::qWaitFor([&] { return m_sheet->StatusText()->text() == text; },
                               kSheetRunWaitMs);
    }
    int SimulatedMode() {
        int mode = -1;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { mode = m_level->Mode(); });
        return mode;
    }
    void Shot(const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(folder);
        kv::ui::test::Render(*m_sheet, 1.0).save(folder + QStringLiteral("/") + name);
    }

    // The Tools menu's texts as the active page builds it ("" a separator, "-" a greyed entry
    // after its text).
    QStringList ToolsEntries() {
        m_sheet->RebuildToolsMenu();
        QStringList entries;
        for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral("-"));
        }
        return entries;
    }

    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    LevelMonitorPage* m_monitor = nullptr;
    std::unique_ptr<LevelSheet> m_sheet;
};

TEST_F(LevelSheetRunTest, MonitorValuesThenChangeModeToSetupThenTheExitQuestion) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    EXPECT_EQ(m_sheet->GetPage(0), m_monitor);
    ASSERT_TRUE(WaitForModeText(QStringLiteral("Normal Mode")));
    EXPECT_TRUE(m_sheet->Lamp()->IsLit());
    EXPECT_EQ(m_monitor->FieldText(0).toStdString(),
              kv::pallas::DeviceValue("Tag")->AsString(nullptr));
    EXPECT_FALSE(m_monitor->FieldText(5).isEmpty());
    Shot("level-sheet-monitor.png");
    EXPECT_EQ(ToolsEntries(), (QStringList{"Reset", "", "Save 38900 Data", "Restore 38900 Data-",
                                           "", "Report Setup", "Report", "",
                                           "Update Configured Data", "", "Detach Trend", "Help"}));

    // The mode button: Normal is checked; Setup and OK.
    bool normalChecked = false;
    AnswerSheetRunModal([&normalChecked](QWidget& modal) {
        auto* dialog = qobject_cast<kv::appkit::CChangeModeDlg*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        normalChecked = dialog->Radio(0)->isChecked();
        dialog->Radio(1)->setChecked(true);
        dialog->accept();
        return true;
    });
    m_sheet->ModeButton()->click();
    EXPECT_TRUE(normalChecked);
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), kLevelModeSetup);
    ASSERT_TRUE(WaitForModeText(QStringLiteral("Setup Mode")));
    EXPECT_EQ(ToolsEntries(), (QStringList{"Reset-", "", "Save 38900 Data-", "Restore 38900 Data",
                                           "", "Report Setup", "Report", "",
                                           "Update Configured Data", "", "Detach Trend", "Help"}));
    EXPECT_EQ(SimulatedMode(), kLevelModeSetup);

    // Exit in setup mode asks the three-way question; Cancel keeps the sheet.
    QString question;
    AnswerSheetRunModal([&question](QWidget& modal) {
        auto* dialog = qobject_cast<CL1ExitDlg*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            question += label->text();
        }
        dialog->reject();
        return true;
    });
    EXPECT_FALSE(m_link->ConfirmExit());
    // The dialog shows the text with its line breaks as "\n".
    EXPECT_EQ(
        question,
        QString::fromUtf8(kExitSetupText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(m_sheet->isVisible());
    EXPECT_EQ(SimulatedMode(), kLevelModeSetup);
}

TEST(LevelMonitorMenuStateTest, TheShownModeGreysResetSaveAndRestore) {
    struct MenuStateCase {
        int shownMode;
        bool reset;
        bool save;
        bool restore;
    };
    const MenuStateCase cases[] = {
        {kLevelModeSetup, false, false, true},   {kLevelModeManual, true, true, false},
        {kLevelModeFailsafe, true, true, false}, {kLevelModeNormal, true, true, false},
        {kModeCommLost, true, true, true},
    };
    for (const MenuStateCase& c : cases) {
        SCOPED_TRACE(c.shownMode);
        const LevelMonitorMenuState state = MonitorMenuState(c.shownMode);
        EXPECT_EQ(state.resetEnabled, c.reset);
        EXPECT_EQ(state.saveEnabled, c.save);
        EXPECT_EQ(state.restoreEnabled, c.restore);
    }
}

}  // namespace
}  // namespace kv::level38900::level_sheet_run_test
