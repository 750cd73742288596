// Orlent JVP2's Check page offscreen in the program's sheet, online over the recording server
// (which answers as a device would): the read-outs and identity texts from the bound values, the
// pressure row by the sensor, Set I/P lighting its lamp only for a taken 160, the Tools menu's
// items and greying, and a screenshot of the page to look at.

#include "check/Jvp2CheckPage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <cstring>

#include "Jvp2SheetFixture.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "startup/Jvp2Globals.h"
#include "ui/IndicatorLamp.h"

namespace kv::jvp2::check_page_test {
namespace {

constexpr int kSetIP = 160;
constexpr int kSetManualMode = 135;
constexpr int kSetSetupMode = 150;

class Jvp2CheckPageTest : public test::Jvp2SheetTest {
protected:
    void SetUp() override {
        // The device takes the I/P it is given and reports it back in the raw data, and takes
        // the modes.
        m_server->SetDevice([this](int command) {
            if (command == kSetIP) {
                SetBound("IPOutput", Bound<std::uint16_t>("IPOut"));
            } else if (command == kSetManualMode || command == kSetSetupMode) {
                SetBound<std::uint8_t>("Mode", command == kSetManualMode ? 4 : 5);
            }
            return m_deviceStatus;
        });
        Jvp2Globals& g = Jvp2();
        // The start runs as the offline one does (no device to find); the page then works online.
        g.appTitleText = "Orlent JVP2 - Modem COM1 ";
        SetBound<std::uint8_t>("OptionConfig", m_optionConfig);
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound("Pos", 47.25F);
        SetBound("Sig", 11.56F);
        SetBound("Pres", 31.5F);
        SetBound<std::int16_t>("LowPosStop", 812);
        SetBound<std::int16_t>("HighPosStop", 3790);
        SetBound<std::int16_t>("RawPosition", 2230);
        SetBound<std::int16_t>("RawSignal", 11560);
        SetBound("Temp", 24.31F);
        SetBound("LowTemp", -12.5F);
        SetBound("HighTemp", 45.1F);
        SetBound<std::uint16_t>("IPOutput", 32768);
        g.boundValues.AssyNumber = 123456;
        // Configure and Calibrate entries that pass their checks when setup mode is left.
        SetBound("PositionErrorBand", 5.0F);
        SetBound("NearPosition", 1.0F);
        SetBound("TightShutoff", 1.0F);
        SetBound("HighPositionLimit", 95.0F);
        SetBound("LowPositionLimit", 5.0F);
        SetBound<std::int16_t>("PositionTime1", 240);
        SetBound<std::int16_t>("PositionTime2", 720);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound("OpenStopPercentage", 100.0F);
        SetBound<std::int16_t>("P", 2500);
        SetBound<std::int16_t>("I", 700);
        SetBound<std::int16_t>("PAdj", 1500);
        const std::uint8_t date[] = {14, 12, 126};  // 14 Dec 2026
        std::memcpy(BoundBytes("Date"), date, sizeof date);
        ASSERT_NO_FATAL_FAILURE(StartSheet(900, 640));
        g.frameworkGlobals.Offline = 0;
        m_page = m_pages->Check();
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
        QCoreApplication::processEvents();
    }

    template <class W>
    W* Find(const char* name) const {
        return FindIn<W>(m_page, name);
    }
    QString Text(const char* name) const {
        auto* edit = Find<QLineEdit>(name);
        return edit != nullptr ? edit->text() : QString();
    }
    int SetIPsSent() const {
        int sent = 0;
        for (const std::string& call : m_server->CallTexts()) {
            sent += call == "HartCmd(160)" ? 1 : 0;
        }
        return sent;
    }

    std::uint8_t m_optionConfig = 0x01;
    int m_deviceStatus = 1;
    Jvp2CheckPage* m_page = nullptr;
};

TEST_F(Jvp2CheckPageTest, ShowsTheReadoutsAndLightsTheLampForATakenIP) {
    EXPECT_EQ(Text("readout1090"), QStringLiteral("47.25"));
    EXPECT_EQ(Text("readout1091"), QStringLiteral("812"));
    EXPECT_EQ(Text("readout1093"), QStringLiteral("3790"));
    EXPECT_EQ(Text("readout1096"), QStringLiteral("24.31"));
    EXPECT_EQ(Text("readout1097"), QStringLiteral("-12.50"));
    EXPECT_EQ(Text("readout1099"), QStringLiteral("32768"));
    EXPECT_EQ(Text("readout1018"), QStringLiteral("31.50"));
    EXPECT_FALSE(Find<QLineEdit>("readout1018")->isHidden());
    EXPECT_EQ(Find<QLabel>("pressureUnitLabel")->text(), QStringLiteral("psi"));
    EXPECT_EQ(Text("tag").trimmed(), QStringLiteral("FV-101"));
    EXPECT_EQ(Text("assemblyNumber"), QStringLiteral("123456"));
    EXPECT_FALSE(Find<QLineEdit>("setIP")->isEnabled()) << "off outside setup";

    m_page->Model().EnableControls(true);
    ASSERT_TRUE(Find<QLineEdit>("setIP")->isEnabled());
    auto* lamp = Find<kv::ui::IndicatorLamp>("ipLamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->IsLit());
    Find<QLineEdit>("setIP")->setText(QStringLiteral("1500"));
    m_notifier.QueueAnswer(IDOK);
    m_page->OnCommand(kv::appkit::kCheckSetIP);
    EXPECT_EQ(SetIPsSent(), 1);
    EXPECT_TRUE(lamp->IsLit());
    // The next read-out shows the I/P the device holds.
    m_page->Model().OnTimer(kv::appkit::kCheckTimer);
    EXPECT_EQ(Text("readout1099"), QStringLiteral("1500"));
    Shot(*m_sheet, "jvp2-check.png");

    // Leaving setup hands the I/P back.
    m_page->Model().UnsetIPIfSet();
    EXPECT_EQ(SetIPsSent(), 2);
    EXPECT_EQ(Bound<std::uint16_t>("IPOut"), 0);
    EXPECT_FALSE(lamp->IsLit());
}

TEST_F(Jvp2CheckPageTest, ARefusedIPLeavesTheLampDark) {
    m_page->Model().EnableControls(true);
    m_deviceStatus = -6;
    Find<QLineEdit>("setIP")->setText(QStringLiteral("1500"));
    m_notifier.QueueAnswer(IDOK);
    m_page->OnCommand(kv::appkit::kCheckSetIP);
    EXPECT_EQ(SetIPsSent(), 1);
    EXPECT_FALSE(Find<kv::ui::IndicatorLamp>("ipLamp")->IsLit());
    EXPECT_FALSE(m_page->Model().Model().IPSet());
}

TEST_F(Jvp2CheckPageTest, TheSheetsToolsMenuCarriesThePagesItemsGreyedOutsideSetup) {
    const auto items = [this] {
        QMenu menu;
        m_pages->BuildToolsMenu(m_page, menu);
        QStringList texts;
        QStringList enabled;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) {
                texts << action->text();
                if (action->isEnabled()) {
                    enabled << action->text();
                }
            }
        }
        return std::make_pair(texts, enabled);
    };
    const QStringList all = {QStringLiteral("Set I/P"),      QStringLiteral("UnSet I/P"),
                             QStringLiteral("Full Open"),    QStringLiteral("Full Closed"),
                             QStringLiteral("Detach Trend"), QStringLiteral("Help")};
    EXPECT_EQ(items().first, all);
    EXPECT_EQ(items().second,
              (QStringList{QStringLiteral("Detach Trend"), QStringLiteral("Help")}));
    m_page->Model().EnableControls(true);
    EXPECT_EQ(items().second, all);
}

// End to end through the sheet: setup mode switches the page on, leaving it hands a held I/P
// back (160 with 0) and switches the page off.
TEST_F(Jvp2CheckPageTest, LeavingSetupModeHandsTheIPBackAndSwitchesThePageOff) {
    Jvp2MonitorModel& monitor = m_pages->Monitor()->Model();
    ASSERT_TRUE(monitor.OnSetupMode());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Find<QLineEdit>("setIP")->isEnabled());
    Find<QLineEdit>("setIP")->setText(QStringLiteral("900"));
    m_notifier.QueueAnswer(IDOK);
    m_page->OnCommand(kv::appkit::kCheckSetIP);
    ASSERT_TRUE(Find<kv::ui::IndicatorLamp>("ipLamp")->IsLit());
    ASSERT_EQ(SetIPsSent(), 1);

    EXPECT_TRUE(monitor.OnManualMode());
    EXPECT_EQ(SetIPsSent(), 2);
    EXPECT_EQ(Bound<std::uint16_t>("IPOut"), 0);
    EXPECT_FALSE(Find<kv::ui::IndicatorLamp>("ipLamp")->IsLit());
    EXPECT_FALSE(Find<QLineEdit>("setIP")->isEnabled());
    EXPECT_EQ(m_sheet->GetActivePage(), m_pages->Monitor());
}

class Jvp2CheckNoSensorTest : public Jvp2CheckPageTest {
protected:
    void SetUp() override {
        m_optionConfig = 0x00;
        Jvp2CheckPageTest::SetUp();
    }
};

TEST_F(Jvp2CheckNoSensorTest, HidesThePressureRowAndShowsZero) {
    EXPECT_TRUE(Find<QLineEdit>("readout1018")->isHidden());
    EXPECT_TRUE(Find<QLabel>("pressureUnitLabel")->isHidden());
    m_page->Model().OnTimer(kv::appkit::kCheckTimer);
    EXPECT_EQ(Bound<float>("Pres"), 0.0F);
    Shot(*m_sheet, "jvp2-check-nosensor.png");
}

}  // namespace
}  // namespace kv::jvp2::check_page_test
