// The Status page in the program's sheet, offline with the recording server: the lamps and the
// pressure labels from the bound fault bytes for one and two actuator sensors, the page's Tools
// menu, and pictures of both for people to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "status/Jvp2xrStatus.h"
#include "status/LampGridPage.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp2xr::status_page_test {
namespace {

// Opens a real Status page offline on fixed fault bytes. Each test calls Open itself, since the
// number of sensors has to be known before the page is built.
class Jvp2xrStatusPageTest : public ::testing::Test {
protected:
    // Fills the bound bytes before the sheet is shown, so the page has them from its first
    // reading.
    void Open(bool singleSensor) {
        test::StartOfflineProgram(*m_server.Get());
        Jvp2xr().firmwareNumber = 30300;
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        BoundBytes("OptionConfig")[0] = 0x57;
        // Bit 1 of the second option byte is what tells one sensor from two here; everything else
        // is the same for both tests.
        BoundBytes("OptionConfig")[1] = singleSensor ? 0x02 : 0x00;
        // Entry i goes to FaultCode or FaultHistory number i + 1. The two sets differ on purpose:
        // 0x11 against 0x19 adds bit 3 to the history only, 0 against 0x02 adds bit 1 to the
        // history only, and 0x80 against 0 is current only. The pairs of unlike lamps come from
        // these.
        const std::uint8_t current[6] = {0x11, 0x04, 0, 0x01, 0x40, 0x80};
        const std::uint8_t history[6] = {0x19, 0x04, 0x02, 0x01, 0x40, 0};
        for (int i = 0; i < 6; ++i) {
            *BoundBytes("FaultCode" + std::to_string(i + 1)) = current[i];
            *BoundBytes("FaultHistory" + std::to_string(i + 1)) = history[i];
        }
        test::UseProgramMonitor(m_pages);
        // The fixture keeps a plain pointer and never deletes the page. It is assigned before
        // UseStatusPage because the menu callback goes through m_page when the menu is built.
        m_page = new kv::appkit::LampGridPage(QStringLiteral("Status"),
                                              Jvp2xrStatusLayout([this] { ++m_helps; }),
                                              Jvp2xrStatusOptions([] { return 3; }));
        m_pages.UseStatusPage(m_page, [this](QMenu& menu) { m_page->BuildToolsMenu(menu); });
        m_sheet = test::ShowOfflineSheet(m_pages, 1100, 620);
        ASSERT_NE(m_sheet, nullptr);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    }
    void TearDown() override { test::CloseOfflineSheet(m_sheet); }
    void Shot(const char* name) {
        const QString dir = kv::ui::test::ShotsDir();
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(dir + QStringLiteral("/") + QString::fromUtf8(name)));
    }
    // The colour the lamp is showing at the moment, looked up by the lamp's number in the layout.
    QColor Shown(std::size_t lamp) { return m_page->Lamp(lamp)->DisplayedColor(); }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    kv::appkit::LampGridPage* m_page = nullptr;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    int m_helps = 0;
};

// With two sensors, bit 6 of the fifth byte (0x40) lights lamps 58 and 61, and both numbered
// pressure labels are enabled.
TEST_F(Jvp2xrStatusPageTest, DualSensorLampsAndLabels) {
    Open(false);
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    struct Expect {
        std::size_t lamp;
        QColor color;
    };
    const Expect expects[] = {
        {2, yellow}, {3, yellow},                          // Reset
        {4, red},    {5, red},                             // Position Error
        {22, green}, {23, red},                            // Air Supply Low: history only
        {12, red},   {13, red},                            // Auto Tune Failed
        {58, red},   {61, red},                            // FaultCode5 / FaultHistory5 bit 6
        {59, green}, {60, green}, {30, red}, {31, green},  // Software Error: current only
        {34, red},   {35, red},                            // NVM Checksum Error
        {75, red},   {74, green},                          // IP Out of Range: history only
    };
    // The lamp number is added to the message because the loop would not otherwise tell which
    // entry failed.
    for (const Expect& e : expects) {
        EXPECT_EQ(Shown(e.lamp), e.color) << e.lamp;
    }
    ASSERT_NE(m_page->Label(kPressureLabel1), nullptr);
    EXPECT_EQ(m_page->Label(kPressureLabel1)->text(), QStringLiteral("Actuator Pressure 1 Fault"));
    EXPECT_EQ(m_page->Label(kPressureLabel2)->text(), QStringLiteral("Actuator Pressure 2 Fault"));
    EXPECT_TRUE(m_page->Label(kPressureLabel2)->isEnabled());
    EXPECT_EQ(m_page->ClearButton(0)->text(), QStringLiteral("Clear Current Faults"));
    EXPECT_EQ(m_page->ClearButton(1)->text(), QStringLiteral("Clear All Faults"));
    EXPECT_TRUE(m_page->IsTimerActive(4));
    QMenu tools;
    // Goes through the page set rather than the page, so the callback registered in Open is tested
    // too. Its single entry must reach the layout's help callback, raising m_helps from 0 to 1.
    m_pages.BuildToolsMenu(m_page, tools);
    ASSERT_EQ(tools.actions().size(), 1);
    tools.actions().front()->trigger();
    EXPECT_EQ(m_helps, 1);
    Shot("jvp2xr-status-dual.png");
}

// The fault bytes are those of the two-sensor test. Lamp 58, red there, is now green and lamp 62
// is red instead, while 61 is red in both.
TEST_F(Jvp2xrStatusPageTest, SingleSensorLampsAndLabels) {
    Open(true);
    EXPECT_EQ(Shown(62), QColor(255, 0, 0)) << "supply pressure: bit 6 for one sensor";
    EXPECT_EQ(Shown(61), QColor(255, 0, 0));
    EXPECT_EQ(Shown(58), QColor(0, 255, 0));
    EXPECT_EQ(m_page->Label(kPressureLabel1)->text(), QStringLiteral("Actuator Pressure Fault"));
    // The second label has no sensor behind it, so it changes its text and is disabled rather than
    // hidden.
    EXPECT_EQ(m_page->Label(kPressureLabel2)->text(), QStringLiteral("Reserved"));
    EXPECT_FALSE(m_page->Label(kPressureLabel2)->isEnabled());
    EXPECT_EQ(m_page->Label(kPressureLabel3)->text(),
              QStringLiteral("Supply Pressure Sensor Fault"));
    Shot("jvp2xr-status-single.png");
}

}  // namespace
}  // namespace kv::jvp2xr::status_page_test
