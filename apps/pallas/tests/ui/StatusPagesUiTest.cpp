/*
 * Drives four status pages (status bits, alerts, battery, communication) with no device attached.
 * Each test puts raw values into the offline device's variable map, adds one page to the sheet,
 * creates the sheet and compares the widgets with those values. Nothing waits for real time: the
 * tests fire the page's timers by hand or call its tick handler. The variable map and the shell
 * state are shared by the whole program, so the fixture resets them before each test. Message
 * boxes go to a scripted notifier, which must hold its answer before the click that asks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "kv/platform/Notifier.h"
#include "startup/PallasState.h"
#include "status/CQ2Alerts.h"
#include "status/CQ2BatteryInfo.h"
#include "status/CQ2Communication.h"
#include "status/CQ2Faults.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertySheet.h"
#include "ui/TimerSet.h"

namespace kv::pallas {
namespace status_pages_ui_test {

class StatusPagesUiTest : public ::testing::Test {
protected:
    // The offline flag is set after ResetShell, so the reset cannot overwrite it. A failed
    // assertion inside the load helper returns from that helper only, but GoogleTest then skips
    // the test body and still runs TearDown.
    void SetUp() override {
        ResetShell();
        ResetPallasState();
        test::LoadOfflinePallasDevice();
        Shell().offlineMode = 1;
    }
    void TearDown() override {
        // No event loop runs here, so objects released with deleteLater would stay alive. This
        // deletes them while the device object still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops the shared device with the values a test stored in it. The sheet and its pages are
        // fixture members' property and go later, so their destructors run without this device.
        CHartDevice::DestroyInstance();
    }

    static void SaveShot(QWidget& page, const char* name) {
        page.resize(980, 600);
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
        // Saving an image does not create missing folders, so the folder is made first. Failing to
        // save marks the test failed but lets it go on.
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(page, 1.0).save(
            dir + QStringLiteral("/") + QString::fromUtf8(name) + QStringLiteral(".png")));
    }

    // Declared before the sheet, so it is constructed first and destroyed last.
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::PropertySheet m_sheet{QStringLiteral("Sheet")};
};

// The shown slots of the Status page: label text, "*" before it when its lamp is lit.
std::vector<std::string> ShownSlots(const CQ2Faults& page) {
    std::vector<std::string> shown;
    for (int k = 0; k < kStatusSlots; ++k) {
        const auto* label = page.findChild<QLabel*>(QStringLiteral("statusLabel%1").arg(k));
        const auto* lamp =
            page.findChild<kv::ui::IndicatorLamp*>(QStringLiteral("statusLamp%1").arg(k));
        // isHidden looks at the label's own state. isVisible would also need the page and its
        // window to be on screen, which these tests don't require.
        if (label != nullptr && lamp != nullptr && !label->isHidden()) {
            // The parentheses matter: without them the text would join the empty string's branch
            // only, and a lit slot would give a bare "*".
            shown.push_back((lamp->IsLit() ? "*" : "") + label->text().toStdString());
        }
    }
    // Hidden slots are left out, so a position in this list is not a slot number.
    return shown;
}

TEST_F(StatusPagesUiTest, StatusTabZeroAndAGroupTabShowTheImage) {
    // The page gets the device status byte from this function, not from the variable map. The byte
    // is non-zero from the start, yet the page shows "No Error" until its first refresh.
    auto* page = new CQ2Faults([] { return std::uint8_t{0x20}; });  // cold start
    m_sheet.AddPage(page);
    m_sheet.Create();
    const auto* noError = page->findChild<QLabel*>(QStringLiteral("statusHeading3"));
    ASSERT_NE(noError, nullptr);
    EXPECT_EQ(noError->text().toStdString(), "No Error") << "never read";
    EXPECT_TRUE(ShownSlots(*page).empty());

    test::SetDeviceByte("standardized_status_0", 0x01);  // simulation active (bit 32)
    const std::uint8_t specific[] = {0x81, 0x01};        // bits 40, 47, 48
    CKvHartVariable* variable =
        CHartDevice::GetInstance(false)->GetCurrentVariableMap()->FindVariableByName(
            "device_specific_status", true);
    // Bits count from the lowest of each byte, the first byte starting at 40: 0x81 sets bits 0 and
    // 7, so 40 and 47, and 0x01 in the second byte sets 48.
    variable->SetValue(specific, 2);
    QTimer* refresh = page->Timers().Find(kStatusRefreshTimer);
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(kv::ui::test::FireTimer(*refresh));
    // Tab zero lists just the set bits, in rising order, each with a lit lamp; the cold start from
    // the status byte comes first.
    EXPECT_EQ(ShownSlots(*page),
              (std::vector<std::string>{"*Cold Start (Reset/Self test / power off-on)",
                                        "*Simulation Active", "*Stack Overflow",
                                        "*Wired Burst Mode Detected", "*Wireless Join Failed"}));
    EXPECT_TRUE(noError->text().isEmpty());
    SaveShot(*page, "status_tab0");

    auto* tabs = page->findChild<QTabBar*>(QStringLiteral("statusTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), kStatusTabs);
    // A group tab shows its eight bits whether set or not. Tab 6 holds bits 40 to 47, so "Burst
    // Messages Dropped" (41) appears unlit and bit 48 is absent.
    tabs->setCurrentIndex(6);
    const std::vector<std::string> group = ShownSlots(*page);
    ASSERT_EQ(group.size(), 8U);
    EXPECT_EQ(group.front(), "*Stack Overflow");
    EXPECT_EQ(group[1], "Burst Messages Dropped");
    EXPECT_EQ(group.back(), "*Wired Burst Mode Detected");
    SaveShot(*page, "status_group6");
}

TEST_F(StatusPagesUiTest, StatusTicksWhileInactiveAreIgnored) {
    std::uint8_t status = 0;
    auto* page = new CQ2Faults([&status] { return status; });
    auto* other = new kv::ui::PropertyPage(QStringLiteral("Other"));
    m_sheet.AddPage(page);
    m_sheet.AddPage(other);
    m_sheet.Create();
    ASSERT_TRUE(m_sheet.SetActivePage(other));
    EXPECT_FALSE(page->IsTimerActive(kStatusRefreshTimer));
    status = 0x80;
    // The timer is already stopped, so the handler is called directly to show that it checks for
    // itself whether the page is active.
    page->OnRefreshTimer();
    EXPECT_EQ(page->Model().Shown()[0], 0) << "an inactive page does not read";
    ASSERT_TRUE(m_sheet.SetActivePage(page));
    EXPECT_TRUE(page->IsTimerActive(kStatusRefreshTimer));
    page->OnRefreshTimer();
    EXPECT_EQ(page->Model().Shown()[0], 0x80);
    EXPECT_EQ(ShownSlots(*page), std::vector<std::string>{"*Device Malfunction"});
}

// Offline the detail read copies the shared detail variables into the alert's own.
void SetAlertDetails(const char* start, const char* stop) {
    // There is one set of these variables for all alerts, so every row read in a test gets the
    // same dates and times.
    test::SetDeviceText("alert_start_date", start);
    test::SetDeviceText("alert_start_time", "08:15:00");
    test::SetDeviceText("alert_stop_date", stop);
    test::SetDeviceText("alert_stop_time", "09:30:00");
}

TEST_F(StatusPagesUiTest, AlertsListRedAndWhiteRowsAndClearFollowsTheTicks) {
    test::SetDeviceByte("MfgID", 101);
    // Clears every alert first, so the two statuses set below are the only ones that give rows.
    for (int i = 0; i < kAlertCount; ++i) {
        test::SetDeviceByte(("alert_status" + std::to_string(i)).c_str(), 0);
    }
    test::SetDeviceByte("alert_status15", 0x03);
    test::SetDeviceByte("alert_status5", 0x01);
    SetAlertDetails("11/12/2026", "12/12/2026");
    test::SetDeviceByte("global_alert_status", 0x03);
    auto* page = new CQ2Alerts;
    m_sheet.AddPage(page);
    m_sheet.Create();
    auto* list = page->findChild<QTableWidget*>(QStringLiteral("alertList"));
    auto* clear = page->findChild<QPushButton*>(QStringLiteral("clearAlertsButton"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(list->rowCount(), 0);
    // The first read has its own interval; the tick that does it switches the timer to the regular
    // period.
    EXPECT_EQ(page->Timers().Find(kAlertsReadTimer)->interval(), kAlertsFirstReadMs);
    ASSERT_TRUE(kv::ui::test::FireTimer(*page->Timers().Find(kAlertsReadTimer)));
    EXPECT_EQ(page->Timers().Find(kAlertsReadTimer)->interval(), kAlertsReadPeriodMs);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 1)->text().toStdString(), "Stack Overflow");
    EXPECT_EQ(list->item(0, 0)->background().color(), QColor(Qt::white));
    EXPECT_EQ(list->item(1, 1)->text().toStdString(), "Failed to Join the the Network");
    EXPECT_EQ(list->item(1, 0)->background().color(), QColor(Qt::red));
    EXPECT_EQ(list->item(0, 0)->text().toStdString(), "11/12/2026 08:15:00");
    EXPECT_EQ(list->item(0, 2)->text().toStdString(), "12/12/2026 09:30:00");
    // The shared stop date and time are filled in, so the blank cell is the page's choice for the
    // red row.
    EXPECT_TRUE(list->item(1, 2)->text().trimmed().isEmpty());

    ASSERT_TRUE(kv::ui::test::FireTimer(*page->Timers().Find(kAlertsButtonTimer)));
    EXPECT_FALSE(clear->isEnabled());
    // Ticking a row changes only the list item here; the button timer's next tick carries it to
    // the model and enables Clear.
    list->item(1, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(kv::ui::test::FireTimer(*page->Timers().Find(kAlertsButtonTimer)));
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_TRUE(page->Model().Rows()[1].ticked);
    SaveShot(*page, "alerts");
    ASSERT_TRUE(kv::ui::test::FireTimer(*page->Timers().Find(kAlertsReadTimer)));
    EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Checked) << "ticks survive a read cycle";

    page->findChild<QPushButton*>(QStringLiteral("reselectButton"))->click();
    EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(clear->isEnabled());
    // Queued before the click, because Clear asks its question inside click().
    m_notifier.QueueAnswer(IDYES);
    page->findChild<QPushButton*>(QStringLiteral("selectAllButton"))->click();
    EXPECT_TRUE(clear->isEnabled());
    clear->click();
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(StatusPagesUiTest, BatteryApplyStaysDisabledUntilAnEditableFieldChanges) {
    test::SetDeviceByte("dev_power_status", 2);
    CHartVariableMap* map = CHartDevice::GetInstance(false)->GetCurrentVariableMap();
    map->FindVariableByName("battery_capacity", true)->SetValue(std::uint32_t{2400});
    map->FindVariableByName("battery_low_voltage_threshold", true)->SetValue(7.2F);
    map->FindVariableByName("battery_Critical_voltage_threshold", true)->SetValue(6.5F);
    // Shown divided by 1000 with two decimals: 1234567 gives 1234.567, shown as "1234.57".
    map->FindVariableByName("battery_capacity_used", true)->SetValue(std::uint32_t{1234567});
    // Day, month and years since 1900: 5, 3, 110 gives 5 March 2010.
    const std::uint8_t date[] = {5, 3, 110};
    CHartDevice::GetInstance(false)
        ->GetCurrentVariableMap()
        ->FindVariableByName("battery_last_changed_date", true)
        ->SetValue(date, 3);
    auto* page = new CQ2BatteryInfo;
    m_sheet.AddPage(page);
    m_sheet.Create();
    auto* apply = page->findChild<QPushButton*>(QStringLiteral("batteryApply"));
    auto* changed = page->findChild<QLineEdit*>(QStringLiteral("batteryChangedDate"));
    auto* last = page->findChild<QLineEdit*>(QStringLiteral("lastBatteryChanged"));
    auto* power = page->findChild<QLineEdit*>(QStringLiteral("powerStatus"));
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(changed, nullptr);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(power->text().toStdString(), "Critically Low");
    EXPECT_TRUE(power->isReadOnly());
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("batteryLowVoltage"))->text(),
              QStringLiteral("7.20"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("batteryCapacityUsed"))->text(),
              QStringLiteral("1234.57"));
    EXPECT_EQ(last->text(), changed->text());
    EXPECT_EQ(changed->text().toStdString(), "05 MAR 2010");
    SaveShot(*page, "battery");
    changed->setFocus();
    // Puts the cursor at the end with nothing selected, so the backspace removes one character and
    // not a selection.
    changed->end(false);
    // Qt reports backspace() as a user's edit through textEdited, which setText does not do.
    changed->backspace();  // as typed: the field changed
    EXPECT_TRUE(apply->isEnabled());
    apply->click();  // "05 MAR 201": refused
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kBatteryDateMessage);
    // Apply stays available after a refusal, so the date can be corrected and sent again.
    EXPECT_TRUE(apply->isEnabled()) << "nothing was written";
}

TEST_F(StatusPagesUiTest, CommunicationShowsTheMapAtOnceAndReadsASecondLater) {
    // 255, the largest byte value, is shown as 100.0 percent.
    test::SetDeviceByte("wireless_duty_cycle", 255);
    test::SetDeviceByte("wireless_mode", 4);
    // Lamp numbers follow bit numbers: 0x0060 sets bits 5 and 6, lighting joinLamp5 and joinLamp6,
    // while joinLamp0 stays dark.
    CHartDevice::GetInstance(false)
        ->GetCurrentVariableMap()
        ->FindVariableByName("join_status", true)
        ->SetValue(std::uint16_t{0x0060});
    auto* page = new CQ2Communication;
    m_sheet.AddPage(page);
    m_sheet.Create();
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("communicationField2"))->text(),
              QStringLiteral("100.0"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("communicationField0"))->text(),
              QStringLiteral("Operational"));
    const auto* retrying = page->findChild<kv::ui::IndicatorLamp*>(QStringLiteral("joinLamp5"));
    const auto* failed = page->findChild<kv::ui::IndicatorLamp*>(QStringLiteral("joinLamp6"));
    const auto* found = page->findChild<kv::ui::IndicatorLamp*>(QStringLiteral("joinLamp0"));
    ASSERT_NE(retrying, nullptr);
    EXPECT_TRUE(retrying->IsLit());
    EXPECT_EQ(retrying->DisplayedColor(), QColor(Qt::yellow));
    EXPECT_TRUE(failed->IsLit());
    EXPECT_EQ(failed->DisplayedColor(), QColor(Qt::red));
    EXPECT_FALSE(found->IsLit());
    QTimer* timer = page->Timers().Find(kCommunicationTimer);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), kCommunicationFirstReadMs);
    SaveShot(*page, "communication");
    ASSERT_TRUE(kv::ui::test::FireTimer(*timer));
    // As on the alerts page, the first tick replaces the short first interval with the regular
    // period.
    EXPECT_EQ(timer->interval(), kCommunicationPeriodMs);
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "offline reads are answered locally";
}

}  // namespace status_pages_ui_test
}  // namespace kv::pallas
