// The Check page in the program's sheet, offline with the recording server: the read-outs from
// the bound values, the pressure rows by the sensors, Set I/P's lamp, the Tools menu's greying,
// and the page's picture for people to look at.

#include "check/Jvp2xrCheckPage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <memory>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "nvm/CNvmProgressDlg.h"
#include "nvm/NvmProgressModel.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::check_page_test {
namespace {

// Opens the Check page over a fixed set of bound values. A derived fixture can change
// m_optionConfig before it calls this SetUp. The members are destroyed in reverse order, so the
// sheet goes first, while the pages, the server and the notifier still exist.
class Jvp2xrCheckPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartOfflineProgram(*m_server.Get());
        Jvp2xr().firmwareNumber = 40101;
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        // Taken from the member instead of a literal, so a derived fixture decides about the
        // sensors: 0x57 has its two low bits set and the pressure row shows, 0x54 has them clear
        // and the row is hidden.
        BoundBytes("OptionConfig")[0] = m_optionConfig;
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound("Pos", 47.25F);
        SetBound("Sig", 11.56F);
        SetBound("Pres", 31.5F);
        SetBound<std::int16_t>("LowPosStop", 812);
        SetBound<std::int16_t>("HighPosStop", 3790);
        SetBound<std::int16_t>("RawPosition", 2230);
        SetBound<std::int16_t>("RawSignal", 11560);
        // Temperatures are whole hundredths: 2431 is expected on the page as 24.31 and -1250 as
        // -12.50, so the type has to be a signed one.
        SetBound<std::int16_t>("Temp", 2431);
        SetBound<std::int16_t>("LowTemp", -1250);
        SetBound<std::int16_t>("HighTemp", 4510);
        // 32768 is one above the largest std::int16_t, hence the unsigned type; the page is
        // expected to show the number as it stands.
        SetBound<std::uint16_t>("IPOutput", 32768);
        std::memcpy(BoundBytes("Tag"), "JVP2XR  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "SIM POSITIONER  ", 16);
        test::UseProgramMonitor(m_pages);
        m_page = new Jvp2xrCheckPage(CheckLinks{});
        m_pages.UseCheckPage(m_page, m_page, [this](QMenu& menu) { m_page->BuildCheckMenu(menu); });
        m_sheet = test::ShowOfflineSheet(m_pages, 900, 600);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so the tests
        // can use m_page and m_sheet without checking them again.
        ASSERT_NE(m_sheet, nullptr);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    }
    void TearDown() override { test::CloseOfflineSheet(m_sheet); }
    // Looks a field up by object name and type; a name the page lacks gives null, not an empty
    // field.
    QLineEdit* Edit(const char* name) {
        return m_page->findChild<QLineEdit*>(QString::fromUtf8(name));
    }

    std::uint8_t m_optionConfig = 0x57;
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    Jvp2xrCheckPage* m_page = nullptr;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
};

TEST_F(Jvp2xrCheckPageTest, ShowsTheReadoutsAndLightsTheLampForATakenIP) {
    ASSERT_NE(Edit("readout1090"), nullptr);
    EXPECT_EQ(Edit("readout1090")->text(), QStringLiteral("47.25"));
    EXPECT_EQ(Edit("readout1091")->text(), QStringLiteral("812"));
    EXPECT_EQ(Edit("readout1096")->text(), QStringLiteral("24.31"));
    EXPECT_EQ(Edit("readout1097")->text(), QStringLiteral("-12.50"));
    EXPECT_EQ(Edit("readout1099")->text(), QStringLiteral("32768"));
    EXPECT_EQ(Edit("readout1018")->text(), QStringLiteral("31.50"));
    EXPECT_FALSE(Edit("readout1018")->isHidden());
    EXPECT_EQ(Edit("tag")->text().trimmed(), QStringLiteral("JVP2XR"));
    m_page->EnableControls(true);
    ASSERT_TRUE(Edit("setIP")->isEnabled());
    auto* lamp = m_page->findChild<kv::ui::IndicatorLamp*>(QStringLiteral("ipLamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->IsLit());
    Edit("setIP")->setText(QStringLiteral("1500"));
    // The answer has to wait in the queue before the command runs, because OnCommand goes through
    // its message box and lights the lamp before it returns.
    m_notifier.QueueAnswer(IDOK);
    m_page->OnCommand(kv::appkit::kCheckSetIP);
    EXPECT_TRUE(lamp->IsLit());
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0).save(dir + QStringLiteral("/q74c-check.png")));
    m_page->UnsetIPIfSet();
    EXPECT_FALSE(lamp->IsLit());
}

TEST_F(Jvp2xrCheckPageTest, TheToolsMenuGreysByEditability) {
    // Builds a new menu for every call, since the greying is worked out while the menu is built.
    // The names are copied out before the menu is destroyed, in menu order, and the read-only
    // comparison below depends on that order.
    const auto enabledIds = [this] {
        QMenu menu;
        m_page->BuildCheckMenu(menu);
        std::vector<QString> ids;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action->isEnabled()) {
                ids.push_back(action->objectName());
            }
        }
        return ids;
    };
    m_page->EnableControls(false);
    EXPECT_EQ(enabledIds(), (std::vector<QString>{QStringLiteral("check32824"),
                                                   QStringLiteral("check32820")}));
    EXPECT_FALSE(Edit("setIP")->isEnabled());
    m_page->EnableControls(true);
    EXPECT_EQ(enabledIds().size(), 6U);
}

class Jvp2xrCheckNoSensorsTest : public Jvp2xrCheckPageTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which copies the member into the bound option byte
        // and then makes the page.
        m_optionConfig = 0x54;
        Jvp2xrCheckPageTest::SetUp();
    }
};

TEST_F(Jvp2xrCheckNoSensorsTest, HidesThePressureRow) {
    ASSERT_NE(Edit("readout1018"), nullptr);
    // isHidden() tells that the field itself was hidden; a hidden parent alone would not make it
    // true.
    EXPECT_TRUE(Edit("readout1018")->isHidden());
}

}  // namespace
}  // namespace kv::jvp2xr::check_page_test

namespace kv::jvp2xr::nvm_progress_shot_test {
namespace {

// The memory backup's progress dialog half way, as the Monitor's Backup NVM shows it.
TEST(Jvp2xrNvmProgressShot, TheDialogMidRun) {
    kv::platform::ScriptedNotifier notifier;
    // The model is built before the dialog that needs it, so the run callback reaches the dialog
    // through this pointer, which is set before DoModal starts.
    kv::appkit::CNvmProgressDlg* shown = nullptr;
    QString midTitle;
    kv::appkit::NvmProgressModel model(
        [](const kv::appkit::FileChoice&) { return std::optional<std::string>("/tmp/JVP2XR.nvm"); },
        [&](const std::string&, const kv::appkit::NvmProgress& progress) {
            // The title is read on the next line, so progress(46) has to bring it up to date
            // before it returns.
            progress(46);
            midTitle = shown->windowTitle();
            shown->show();
            const QString dir = kv::ui::test::ShotsDir();
            QDir().mkpath(dir);
            EXPECT_TRUE(kv::ui::test::Render(*shown, 1.0).save(dir + QStringLiteral("/q74c-backup.png")));
            progress(100);
            return kv::appkit::kNvmSaved;
        },
        kProgramTitle);
    kv::appkit::CNvmProgressDlg dialog(model);
    shown = &dialog;
    kv::ui::ScriptedModalRunner runner;
    // No clock is involved: the runner's callback calls OnTimer once, and that call runs the whole
    // backup, with the picture taken inside it.
    runner.QueueResult(QDialog::Accepted, [](QDialog& d) {
        static_cast<kv::appkit::CNvmProgressDlg&>(d).OnTimer();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(midTitle.toStdString(), "Backing up NVM ... 46% completed");
}

}  // namespace
}  // namespace kv::jvp2xr::nvm_progress_shot_test
