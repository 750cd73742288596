#include "monitor/MonitorPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "JvpTestSupport.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "settings/ApplicationRegistry.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorModel.h"
#include "sheet/JvpSheet.h"
#include "sheet/MainSheet.h"
#include "startup/PallasGlobals.h"

namespace kv::jvp4000::monitor_page_test {
namespace {

using kv::pallas::Pallas;
using test::SetJvpByte;

void SetMonitorFloat(const char* name, float value) {
    test::JvpVariable(name)->SetValue(&value, 1);
}

// The program's sheet over its Monitor page, offline, with the recording server.
class MonitorPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        kv::pallas::ResetPallas();
        ASSERT_NO_FATAL_FAILURE(test::LoadOfflineJvpDevice());
        kv::devframework::SetProcessHartIO(m_server.Get());
        kv::pallas::PallasGlobals& g = Pallas();
        kv::devframework::RegisterApplication({"JVP4000", kJvpTitle, &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        Pallas().offlineMode = 1;
        Pallas().launch.userLevel = 9;
        Pallas().deviceName = "JVp4000";
        Pallas().sheetTitle = "Orlent JVp4000 - Offline ";
        SetJvpByte("MfgID", kJvpMfgId);
        SetJvpByte("DeviceType", kJvpDeviceType);
        std::uint8_t options[16] = {0x07};
        test::JvpVariable("OptionConfig")->SetValue(options, 16);
        m_sheet = CreateJvpSheet(m_pages, [](int) {});
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(820, 600);
        m_sheet->Create();
        m_sheet->show();
        // The Monitor's start is a queued call.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        m_page = qobject_cast<MonitorPage*>(m_sheet->GetPage(0));
        ASSERT_NE(m_page, nullptr);
    }
    void TearDown() override {
        m_sheet.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
    }

    std::string Boxes() const {
        std::string texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts += box.text + "|";
        }
        return texts;
    }
    void Shot(const char* name) {
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp4000"));
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(dir + QStringLiteral("/") + QString::fromUtf8(name) +
                              QStringLiteral(".png")));
    }
    QString Field(const char* name) {
        auto* edit = m_page->findChild<QLineEdit*>(QString::fromUtf8(name));
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    JvpPages m_pages{&MakeMonitorPage};
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    MonitorPage* m_page = nullptr;
};

TEST_F(MonitorPageTest, AnOfflineStartShowsManualAndAddsThePages) {
    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Manual"));
    EXPECT_EQ(m_sheet->GetPageCount(), 6);
    EXPECT_TRUE(m_notifier.Boxes().empty()) << Boxes();
    EXPECT_NE(m_pages.MonitorModes(), nullptr) << "the sheet's mode button reaches the page";
}

TEST_F(MonitorPageTest, ShowsTheValuesAndTheModes) {
    SetJvpByte("Device Mode", 3);
    SetJvpByte("Device Submode", 0);
    SetMonitorFloat("Position", 42.25F);
    SetMonitorFloat("Signal", 12.0F);
    SetMonitorFloat("Low Signal", 4.0F);
    SetMonitorFloat("High Signal", 20.0F);
    SetJvpByte("Air Action", 1);
    m_page->Model().ShowDeviceMode(kShowNormal);
    m_page->Model().RefreshMonitorValues();

    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Normal"));
    EXPECT_EQ(Field("position"), QStringLiteral("42.2"));
    EXPECT_EQ(Field("signal"), QStringLiteral("12.00"));
    EXPECT_EQ(Field("signalSetpoint"), QStringLiteral("50.0"));
    EXPECT_EQ(Field("setpoint"), QStringLiteral("50.0")) << "in Normal the setpoint follows";
    Shot("monitor_normal");

    SetJvpByte("Device Mode", 0);
    SetJvpByte("Device Submode", 0x80);
    m_page->Model().ShowModeAfterChange(kShowSetup);
    EXPECT_EQ(m_sheet->StatusText()->text(), QStringLiteral("Setup / Marginal Power"));
    Shot("monitor_setup_marginal");

    m_page->Model().ShowDeviceMode(kShowNoComm);
    EXPECT_EQ(m_sheet->StatusText()->text(),
              QString::fromUtf8(kv::rc::ProgramText("sQ2MON6").data()));
    Shot("monitor_comm_lost");
}

TEST_F(MonitorPageTest, TheConsoleShowsTheAnswer) {
    SetJvpByte("Device Mode", 0);
    SetJvpByte("Device Submode", 6);
    auto* lines = m_page->findChild<QComboBox*>(QStringLiteral("consoleLines"));
    ASSERT_NE(lines, nullptr);
    lines->setCurrentText(QStringLiteral("249 Read Operating Mode"));

    m_page->OnSendCmd();

    auto* response = m_page->findChild<QPlainTextEdit*>(QStringLiteral("consoleResponse"));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->toPlainText().remove(QLatin1Char('\r')).trimmed(),
              QStringLiteral("Failsafe\nDevice Failure"))
        << Boxes();
    Shot("monitor_console");
}

TEST_F(MonitorPageTest, TheTrendPageShowsThePositionersChannels) {
    SetJvpByte("Device Mode", 1);
    SetMonitorFloat("Position", 42.0F);
    SetMonitorFloat("Signal", 12.0F);
    SetMonitorFloat("Low Signal", 4.0F);
    SetMonitorFloat("High Signal", 20.0F);
    SetMonitorFloat("Manual Setpoint", 40.0F);
    ASSERT_TRUE(m_sheet->SetActivePage(1));
    for (int i = 0; i < 3; ++i) {
        m_page->Model().RefreshMonitorValues();
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(m_sheet->GetPage(1)->Caption(), QStringLiteral("Trend"));
    Shot("trend");
}

}  // namespace
}  // namespace kv::jvp4000::monitor_page_test
