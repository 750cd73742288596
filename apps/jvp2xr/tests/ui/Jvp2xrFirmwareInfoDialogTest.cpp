// The Firmware Information dialog of Orlent JVP II XR over the recording server: the fields from
// the bound identity and the memory reply the server leaves, and its picture.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <cstring>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "startup/Jvp2xrGlobals.h"
#include "status/Jvp2xrFirmwareInfo.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::firmware_info_dialog_test {
namespace {

using Dlg = CFirmwareInfoDlg;

// Starts the program offline and then clears the Offline flag, so that the dialog reads the memory
// from the recording server.
class Jvp2xrFirmwareInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartOfflineProgram(*m_server.Get());
        Jvp2xr().frameworkGlobals.Offline = 0;
        Jvp2xr().boundValues.DeviceID = 51201;
        Jvp2xr().boundValues.HWRev = 3;
        SetBound<std::uint8_t>("TXRev", 3);
        SetBound<std::uint8_t>("SWRev", 1);
    }
    void TearDown() override {
        // The HART connection is process-wide, so it is cleared before m_server is released.
        // Otherwise the next test would find a pointer to a server that is gone.
        kv::devframework::SetProcessHartIO(nullptr);
        // Runs pending deleteLater calls now, as no event loop will do it between tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
};

TEST_F(Jvp2xrFirmwareInfoDialogTest, ShowsTheIdentityAndTheFirmwareRecord) {
    // The server answers every read with the identity record: tag 0x1234, "FW 3.3.1".
    std::uint8_t* data = BoundBytes("Data24");
    // Zeroed first, so the eight characters copied below end with a zero.
    std::memset(data, 0, 24);
    data[0] = 0x12;
    data[1] = 0x34;
    std::memcpy(data + 2, "FW 3.3.1", 8);
    // Proves that the callback ran to its end. A fatal check inside it leaves only the callback,
    // not the test.
    bool checked = false;
    m_runner.QueueResult(IDOK, [&](QDialog& shown) {
        const auto* dialog = qobject_cast<Dlg*>(&shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Field(Dlg::kDeviceId)->text(), QStringLiteral("51201"));
        EXPECT_EQ(dialog->Field(Dlg::kVersion)->text(), QStringLiteral("3.3.1"));
        EXPECT_EQ(dialog->Field(Dlg::kBuilt)->text(), QStringLiteral("FW 3.3.1"));
        // The first two bytes, high byte first: 0x12 * 256 + 0x34 = 4608 + 52 = 4660.
        EXPECT_EQ(dialog->Field(Dlg::kCheckSum)->text(), QStringLiteral("4660"));
        EXPECT_EQ(dialog->Field(Dlg::kNvmVersion)->text(), QString())
            << "the identity bytes are no valid layout record";
        EXPECT_TRUE(dialog->Field(Dlg::kBuilt)->isReadOnly());
        const QString dir = kv::ui::test::ShotsDir();
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(shown, 1.0).save(dir + "/q74b-firmware-info.png"));
        checked = true;
    });
    // Opens the dialog modally; the queued callback runs before this returns.
    ShowJvp2xrFirmwareInfo();
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace kv::jvp2xr::firmware_info_dialog_test
