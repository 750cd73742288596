/*
 * Checks how the connected device and the connection state shape the main sheet: window titles,
 * tabs, the Abort request and F1 help. Each sheet test sets the shell state and the device's
 * variables first, since CreatePallasSheet() and Create() work from them, and then compares
 * titles, recorded boxes or server calls. The sheet opens with the Overview alone and gets its
 * other pages in a second step. Shell, device instance and server pointer are shared by the
 * process, so they are reset before or withdrawn after a test, once its sheet is gone.
 */
#include "sheet/PallasSheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "HelpOpenerStandIn.h"
#include "PallasUiSupport.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "device/CHartDevice.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/MainSheet.h"
#include "startup/PallasState.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/TrendGlobals.h"
#include "ui/QtNotifier.h"

namespace kv::pallas {
namespace {

// The two titles are the expected results and the other fields the input. Blanks at the end of a
// title count, because the comparison is exact.
struct SheetCase {
    const char* name;
    std::uint8_t mfgId;
    std::int32_t state;
    int offline;
    const char* title;
    const char* trendTitle;
};

class PallasSheetTest : public ::testing::TestWithParam<SheetCase> {
protected:
    void SetUp() override {
        ResetShell();
        ResetPallasState();
        test::LoadOfflinePallasDevice();
        test::SetDeviceByte("MfgID", GetParam().mfgId);
    }
    void TearDown() override {
        // The sheet is a local of the test body and is already gone here. Deletions it left
        // pending run before the device instance is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
    }

    kv::platform::ScriptedNotifier m_notifier;
};

TEST_P(PallasSheetTest, TheDeviceNamesTheWindowsAndTheOverviewStandsAlone) {
    const SheetCase& c = GetParam();
    Shell().launch.connectionState = c.state;
    Shell().offlineMode = c.offline;
    // Locals are destroyed in reverse order, so the pages object outlives the sheet that was
    // created from it.
    PallasPages pages;
    auto sheet = CreatePallasSheet(pages);
    sheet->Create();
    EXPECT_EQ(sheet->windowTitle().toStdString(), c.title);
    EXPECT_EQ(Shell().sheetTitle, c.title);
    EXPECT_EQ(kv::devframework::RegisteredApplication().productTitle,
              NamesForManufacturer(c.mfgId).productTitle)
        << "the device's name captions the program's boxes";
    // The count goes from 1 to 8 when AddRemainingPages() adds the other seven.
    EXPECT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(pages.Sheet(), sheet.get()) << "the pages reach the sheet that holds them";
    EXPECT_EQ(sheet->GetButton(kv::ui::PropertySheet::Button::Cancel)->text(), "Exit");

    pages.Sheet()->AddRemainingPages();  // as the Overview does after its synchronisation
    ASSERT_EQ(sheet->GetPageCount(), 8);
    EXPECT_EQ(sheet->GetPageIndex(pages.CheckPage()), -1) << "the Check page is never a tab";
    // Written for the picture; no check reads it.
    sheet->StatusText()->setText(c.offline ? QString() : QStringLiteral("Connected"));
    sheet->resize(820, 560);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*sheet, 1.0)
                    .save(dir + QStringLiteral("/sheet_") + QString::fromUtf8(c.name) +
                          QStringLiteral(".png")));

    sheet->DetachTrend();
    ASSERT_NE(kv::appkit::DetachedTrend(), nullptr);
    EXPECT_EQ(kv::appkit::DetachedTrend()->windowTitle().toStdString(), c.trendTitle);
}

// No tag is set, so an online title ends after the dash. State -1 with the offline flag adds
// "Offline", and state 1 names the AMS Snap-on. Id 224 changes the product name in both titles.
const SheetCase kSheetCases[] = {
    {"online", 101, 0, 0, "Orlent PALLAS - ", "PALLAS Trend"},
    {"offline", 101, -1, 1, "Orlent PALLAS - Offline  ", "PALLAS Trend"},
    {"lancet", 224, 0, 0, "Orlent LANCET - ", "LANCET Trend"},
    {"snapon", 101, 1, 0, "Orlent PALLAS -  AMS Snap-on ", "PALLAS Trend"},
};

INSTANTIATE_TEST_SUITE_P(Devices, PallasSheetTest, ::testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The server's Abort online, answered Yes: the server and the program go offline for good and the
// title names the device's tag.
TEST(PallasSheetAbortTest, YesWorksOfflineUnderTheTitleWithTheTag) {
    kv::platform::ScriptedNotifier notifier;
    ResetShell();
    ResetPallasState();
    test::LoadOfflinePallasDevice();
    test::SetDeviceByte("MfgID", 101);
    test::SetDeviceText("Tag", "PV-101");
    auto server = KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
        new kv::launcher::test::RecordingHartServer());
    // Set before the sheet exists, because Create() already makes the SetMessageWindow call that
    // is checked below.
    kv::devframework::SetProcessHartIO(server.Get());
    Shell().launch.connectionState = 0;
    {
        // The inner block ends the life of the sheet and its pages while the server is still in
        // place; the server is withdrawn after it.
        PallasPages pages;
        auto sheet = CreatePallasSheet(pages);
        sheet->Create();
        // The Overview makes the sheet the owner of the server's boxes and the receiver of its
        // Abort.
        const std::string token = std::to_string(kv::ui::QtNotifier::WindowToken(sheet.get()));
        const std::string messageWindow = "SetMessageWindow(" + token + ", " + token + ")";
        EXPECT_EQ(server->CallTexts(), std::vector<std::string>{messageWindow});
        // The question is asked and answered inside HandleCloseRequest(), so the answer has to be
        // waiting by then.
        notifier.QueueAnswer(IDYES);
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text,
                  "ABORT HART command will make Orlent JVP2XR running in offline mode.\r\n"
                  "To communicate the device online again, you have to exit Orlent JVP2XR\r\n"
                  "and relaunch it.\r\n\r\n"
                  "Do you want to put Orlent JVP2XR in offline mode?");
        // Comparing the whole list shows that Abort made exactly one further server call.
        EXPECT_EQ(server->CallTexts(),
                  (std::vector<std::string>{messageWindow, "SetOfflineMode(1)"}));
        EXPECT_EQ(Shell().offlineMode, 1);
        // The framework keeps its own offline flag beside the shell's, and both have to change
        // together.
        EXPECT_EQ(Shell().frameworkGlobals.Offline, 1);
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Orlent PALLAS -  PV-101 (Offline)");
        // Abort arrives as a close request, yet the window must stay open so that work can go on
        // offline.
        EXPECT_TRUE(sheet->isVisible());

        // Offline, a second Abort changes nothing.
        sheet->HandleCloseRequest(kv::appkit::MainSheet::kAbortRequest);
        // Both counts stay as they were: no second question, and no second SetOfflineMode call.
        EXPECT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(server->CallTexts().size(), 2U);
    }
    // The process was handed a plain pointer, so it is cleared before the local server reference
    // goes out of scope.
    kv::devframework::SetProcessHartIO(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHartDevice::DestroyInstance();
}

// F1 on the Overview, the page the program opens on, asks for its page of the program's own book.
TEST(PallasSheetHelpTest, F1OnTheOverviewAsksTheOpenerForItsPageOfTheProgramsOwnBook) {
    kv::platform::ScriptedNotifier notifier;
    ResetShell();
    ResetPallasState();
    test::LoadOfflinePallasDevice();
    test::SetDeviceByte("MfgID", 101);
    Shell().offlineMode = 1;
    {
        kv::appkit::test::HelpOpenerStandIn help(kPallasHelpBook);
        PallasPages pages;
        auto sheet = CreatePallasSheet(pages);
        sheet->Create();
        ASSERT_EQ(sheet->GetActivePage(), pages.OverviewPage());
        // The key is sent to the page itself, so the test does not rely on the window having the
        // keyboard focus.
        QTest::keyClick(pages.OverviewPage(), Qt::Key_F1);
        ASSERT_EQ(help.Opened().size(), 1u);
        EXPECT_EQ(help.Opened()[0], help.PageOf(kOverviewHelp).string());
        // The path could match and still lead nowhere, so the page must also exist as a file in
        // the book.
        EXPECT_TRUE(std::filesystem::is_regular_file(help.PageOf(kOverviewHelp)));
        EXPECT_TRUE(notifier.Boxes().empty());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHartDevice::DestroyInstance();
}

// Id 101 gives PALLAS, while 224 and the unset value 0 both give LANCET. The two titles are built
// from that name, for example "Orlent LANCET" and "LANCET Trend".
TEST(PallasNamesTest, EveryOtherManufacturerIsLancet) {
    struct Case {
        int mfgId;
        const char* name;
    };
    for (const Case& c : {Case{101, "PALLAS"}, Case{224, "LANCET"}, Case{0, "LANCET"}}) {
        const DeviceNames names = NamesForManufacturer(c.mfgId);
        EXPECT_EQ(names.deviceName, c.name);
        EXPECT_EQ(names.productTitle, std::string("Orlent ") + c.name);
        EXPECT_EQ(names.trendTitle, std::string(c.name) + " Trend");
    }
}

}  // namespace
}  // namespace kv::pallas
