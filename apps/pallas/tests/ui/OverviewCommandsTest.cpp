/*
 * Drives the Overview page and the sheet around it against an offline device, with scripted
 * answers in place of real dialogs and message boxes. The fixture resets the shell, registers the
 * program and loads the device, and a test then sends commands and reads the result back from the
 * device variables or the dialog records. Shell state, registration and device instance are shared
 * by the whole process, so TearDown has to undo the last two. The picture window's own test needs
 * none of this and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "PallasUiSupport.h"
#include "dialogs/CDevicePictureDlg.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "overview/OverviewPage.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasState.h"
#include "ui/ScriptedModalRunner.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {
namespace overview_commands_test {

class OverviewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShell();
        ResetPallasState();
        Shell().launch.userLevel = 9;
        Shell().offlineMode = 1;
        // The command rules after an answer write the program's registered values.
        ShellState& g = Shell();
        // The registration takes addresses inside the shell state, which is why ResetShell() comes
        // first and TearDown replaces it with an empty one.
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS", &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        test::LoadOfflinePallasDevice();
        test::SetDeviceByte("MfgID", 101);
    }
    void TearDown() override {
        // Objects given to deleteLater() wait for an event loop. Delivering their deletion here
        // ends them while the device instance still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
        kv::devframework::RegisterApplication({});
    }
    // The name must exist, as the lookup's result is dereferenced unchecked. The value passes
    // through float, which holds the small whole numbers compared here exactly, so EXPECT_EQ needs
    // no tolerance.
    static double DeviceValue(const char* name) {
        return static_cast<float>(*kv::devframework::FindDeviceVariable(name, true));
    }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
};

// The adapter has no device mode to change: its sheet shows no mode button, and the sheet's
// Change Mode opens nothing and sends nothing (command 135 is the adapter's scan-settings write).
TEST_F(OverviewCommandsTest, TheAdaptersSheetHasNoModeChange) {
    test::SetDeviceByte("Device Mode", 3);
    PallasPages pages;
    auto sheet = CreatePallasSheet(pages);
    sheet->Create();
    ASSERT_NE(sheet->ModeButton(), nullptr);
    EXPECT_TRUE(sheet->ModeButton()->isHidden());

    // Called directly because the hidden button cannot be clicked. A dialog would leave a record,
    // a message would leave a box, and a changed mode would no longer read 3.
    sheet->ChangeMode();

    EXPECT_TRUE(m_runner.Records().empty());
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(DeviceValue("Device Mode"), 3);
}

// The commands no menu sends still reach the page: the positioner commands move the offline
// device's read-outs, About and Debug open their dialogs over the page.
TEST_F(OverviewCommandsTest, ThePagesCommandsRunTheirRoutinesAndDialogs) {
    OverviewPage page([] { return nullptr; }, [] {});
    page.setObjectName(QStringLiteral("overviewPage"));

    page.OnCommand(OverviewPage::kCmdFullOpen);
    EXPECT_EQ(DeviceValue("Position"), 100.0);
    EXPECT_EQ(DeviceValue("Setpoint Type"), 3);
    // Running this after Full Open makes both values move, the position from 100 to 0 and the
    // setpoint type from 3 to 2, so a command that did nothing would fail.
    page.OnCommand(OverviewPage::kCmdFullClosed);
    EXPECT_EQ(DeviceValue("Position"), 0.0);
    EXPECT_EQ(DeviceValue("Setpoint Type"), 2);

    m_runner.QueueResult(QDialog::Accepted);
    // Windows keeps the low four bits of a system command for its own use, so About has to be
    // recognised with 0x3 set in them.
    EXPECT_TRUE(page.OnSysCommand(OverviewPage::kSysCmdAbout | 0x3));
    m_runner.QueueResult(QDialog::Rejected);
    page.OnCommand(OverviewPage::kCmdDebug);
    constexpr int kScClose = 0xF060;
    EXPECT_FALSE(page.OnSysCommand(kScClose)) << "other system commands pass on";

    ASSERT_EQ(m_runner.Records().size(), 2U);
    EXPECT_EQ(m_runner.Records()[0].objectName, "aboutDialog");
    EXPECT_EQ(m_runner.Records()[0].parentWindow, "overviewPage");
    EXPECT_EQ(m_runner.Records()[1].objectName, "debugDialog");
    EXPECT_EQ(m_runner.Unexpected(), 0);
    // Listing the text of each box says more on failure than a bare count would.
    for (const auto& box : m_notifier.Boxes()) {
        ADD_FAILURE() << "unexpected box: " << box.text;
    }
}

TEST(OverviewPictureTest, TheWindowShowsThePictureTitledByTheMaker) {
    EXPECT_EQ(CDevicePictureDlg::TitleFor(101), "Orlent PALLAS");
    EXPECT_EQ(CDevicePictureDlg::TitleFor(224), "Orlent LANCET");
    // An id of 0 gets the same title as 224, so LANCET is also what a device without a known maker
    // shows.
    EXPECT_EQ(CDevicePictureDlg::TitleFor(0), "Orlent LANCET");
    CDevicePictureDlg dialog(nullptr);
    // A child widget counts as visible only when its window is shown, so the isVisible() check
    // below depends on this call.
    dialog.show();
    EXPECT_EQ(dialog.Picture().Bitmap().size(), QSize(CDevicePictureDlg::kPictureWidth,
                                                      CDevicePictureDlg::kPictureHeight));
    EXPECT_TRUE(dialog.Picture().isVisible());
}

// Once the sheet shows the Overview, the page shows the device's name and picture and hides the
// Debug button.
TEST_F(OverviewCommandsTest, TheFirstShowNamesTheDeviceAndHidesDebug) {
    PallasPages pages;
    auto sheet = CreatePallasSheet(pages);
    sheet->Create();
    OverviewPage* overview = pages.Overview();
    ASSERT_NE(overview, nullptr);
    const auto* name = overview->findChild<QLabel*>(QStringLiteral("deviceNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("PALLAS"));
    const auto* debug = overview->findChild<QPushButton*>(QStringLiteral("debugButton"));
    ASSERT_NE(debug, nullptr);
    // isHidden() is true for a child that was hidden explicitly, whereas isVisible() would also be
    // false merely because a parent is not shown.
    EXPECT_TRUE(debug->isHidden());
    const auto* picture = overview->findChild<CBitmapWnd*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->Bitmap().isNull());
    // A dialog that was just closed, or that still waited on deleteLater(), would be found here as
    // a child of the page.
    EXPECT_EQ(overview->findChildren<CDevicePictureDlg*>().size(), 0)
        << "the picture window is gone once the page has initialised";
}

}  // namespace overview_commands_test
}  // namespace kv::pallas
