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
#include "startup/PallasGlobals.h"
#include "status/CQ2Faults.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertySheet.h"
#include "ui/TimerSet.h"

namespace kv::pallas {
namespace status_pages_ui_test {

class StatusPagesUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPallas();
        test::LoadOfflinePallasDevice();
        Pallas().offlineMode = 1;
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
    }

    static void SaveShot(QWidget& page, const char* name) {
        page.resize(980, 600);
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(page, 1.0).save(
            dir + QStringLiteral("/") + QString::fromUtf8(name) + QStringLiteral(".png")));
    }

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
        if (label != nullptr && lamp != nullptr && !label->isHidden()) {
            shown.push_back((lamp->IsLit() ? "*" : "") + label->text().toStdString());
        }
    }
    return shown;
}

TEST_F(StatusPagesUiTest, StatusTabZeroAndAGroupTabShowTheImage) {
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
    variable->SetValue(specific, 2);
    QTimer* refresh = page->Timers().Find(kStatusRefreshTimer);
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(kv::ui::test::FireTimer(*refresh));
    EXPECT_EQ(ShownSlots(*page),
              (std::vector<std::string>{"*Cold Start (Reset/Self test / power off-on)",
                                        "*Simulation Active", "*Stack Overflow",
                                        "*Wired Burst Mode Detected", "*Wireless Join Failed"}));
    EXPECT_TRUE(noError->text().isEmpty());
    SaveShot(*page, "status_tab0");

    auto* tabs = page->findChild<QTabBar*>(QStringLiteral("statusTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), kStatusTabs);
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
    page->OnRefreshTimer();
    EXPECT_EQ(page->Model().Shown()[0], 0) << "an inactive page does not read";
    ASSERT_TRUE(m_sheet.SetActivePage(page));
    EXPECT_TRUE(page->IsTimerActive(kStatusRefreshTimer));
    page->OnRefreshTimer();
    EXPECT_EQ(page->Model().Shown()[0], 0x80);
    EXPECT_EQ(ShownSlots(*page), std::vector<std::string>{"*Device Malfunction"});
}

}  // namespace status_pages_ui_test
}  // namespace kv::pallas
