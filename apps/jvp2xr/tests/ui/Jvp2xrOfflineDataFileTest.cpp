/*
 * Saves a sample device state to a data file in a scratch folder, then starts the program offline
 * and checks what its sheet shows. SaveSample fills the process-wide bound values and writes them
 * out; StartOfflineProgram resets those same globals, so whatever the sheet shows afterwards has
 * come back through LoadDeviceDataFile. That load runs inside the start data loader handed to the
 * pages, which has to be set before the sheet is created. A load that yields nothing ends the
 * start without a sheet.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "ScratchEnvironment.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrStartup.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::offline_data_file_test {
namespace {

class Jvp2xrOfflineDataFileTest : public ::testing::Test {
protected:
    Jvp2xrOfflineDataFileTest() {
        // The registration holds pointers into the program's globals, so TearDown replaces it with
        // an empty one.
        kv::devframework::RegisterApplication(
            {kProductSection, kProgramTitle, &Jvp2xr().frameworkGlobals, &Jvp2xr().boundValues});
        kv::devframework::SetSettingsPath(m_scratch.Root() / "KVSettings.ini");
    }
    // The sheet goes first, while the server, the settings path and the registration it ran with
    // are still in place.
    void TearDown() override {
        test::CloseOfflineSheet(m_sheet);
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
    }

    // A device state saved through the data file's writer.
    std::string SaveSample() {
        ResetJvp2xr();
        ResetMonitorState();
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        SetBound<std::uint8_t>("TXRev", 3);
        Jvp2xr().boundValues.HWRev = 3;
        Jvp2xr().boundValues.AssyNumber = 123456;
        BoundBytes("OptionConfig")[0] = 0x57;
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound("Pos", 37.5F);
        // Each length is the exact character count (7, 16 and 21), so no terminating zero is
        // copied and the bytes after the text stay as the reset left them.
        std::memcpy(BoundBytes("Tag"), "FV-2031", 7);
        std::memcpy(BoundBytes("Descriptor"), "FEED WATER VALVE", 16);
        std::memcpy(BoundBytes("Message"), "SAVED BEFORE OVERHAUL", 21);
        BoundBytes("Date")[0] = 14;
        BoundBytes("Date")[1] = 12;
        BoundBytes("Date")[2] = 126;
        const std::string file = (m_scratch.Root() / "FV-2031.dp2").string();
        DataFileHooks hooks;
        // The chooser answers with the scratch path at once, so no file dialog opens. It holds its
        // own copy of the name.
        hooks.chooser = [file](const kv::appkit::FileChoice&) { return std::optional(file); };
        EXPECT_EQ(SaveDeviceDataFile(hooks), 1);
        return file;
    }
    // A missing field gives "(none)", so the comparison fails with a readable text instead of a
    // null pointer being used.
    QString Field(const char* name) const {
        auto* edit = m_sheet->findChild<QLineEdit*>(QString::fromUtf8(name));
        return edit != nullptr ? edit->text() : QStringLiteral("(none)");
    }

    // Members are destroyed in reverse order: the sheet before the pages it was built over, and
    // the scratch folder last.
    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
};

TEST_F(Jvp2xrOfflineDataFileTest, TheOfflineStartShowsTheValuesOfTheNamedFile) {
    const std::string file = SaveSample();
    test::StartOfflineProgram(*m_server.Get());
    // Set after StartOfflineProgram, because that call begins by resetting the program's globals.
    Jvp2xr().launch.offlineFileRequested = 1;
    Jvp2xr().launch.offlineFileName = file;
    int dialogs = 0;
    m_pages.SetStartDataLoader([&] {
        DataFileHooks hooks;
        // With the file already named, the chooser must not be asked. If it were, it would count
        // the call and answer as a cancelled dialog, so both the count and the field values would
        // show it.
        hooks.chooser = [&](const kv::appkit::FileChoice&) {
            ++dialogs;
            return std::optional<std::string>();
        };
        return LoadDeviceDataFile(hooks, true) != 0;
    });
    test::UseProgramMonitor(m_pages);
    m_sheet = test::ShowOfflineSheet(m_pages, 900, 720);
    // Stops the test here, since Field and Render use the sheet without checking it.
    ASSERT_NE(m_sheet, nullptr);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(BoundByte("Mode"), 1) << "an offline start with data shows manual";
    EXPECT_EQ(Field("tag"), QStringLiteral("FV-2031"));
    EXPECT_EQ(Field("descriptor"), QStringLiteral("FEED WATER VALVE"));
    EXPECT_EQ(Field("message"), QStringLiteral("SAVED BEFORE OVERHAUL"));
    EXPECT_EQ(Field("assemblyNumber"), QStringLiteral("123456"));
    const QString dir = kv::ui::test::ShotsDir();
    // Saving a picture does not create its folder.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0).save(dir + "/q74a-offline-start.png"));
    // The saved file as text, to look at.
    std::ifstream in(file);
    QPlainTextEdit text(QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {})));
    text.resize(520, 1900);
    EXPECT_TRUE(kv::ui::test::Render(text, 1.0).save(dir + "/q74a-data-file.png"));
}

// No file is named here, so the loader depends on the chooser. Its empty answer makes
// LoadDeviceDataFile return 0, the loader returns false, and CreateJvp2xrSheet gives null with
// noSheet set.
TEST_F(Jvp2xrOfflineDataFileTest, ACancelledOfflineChoiceEndsTheStart) {
    test::StartOfflineProgram(*m_server.Get());
    m_pages.SetStartDataLoader([] {
        DataFileHooks hooks;
        hooks.chooser = [](const kv::appkit::FileChoice&) { return std::optional<std::string>(); };
        return LoadDeviceDataFile(hooks, true) != 0;
    });
    test::UseProgramMonitor(m_pages);
    EXPECT_EQ(CreateJvp2xrSheet(m_pages, [](int) {}), nullptr);
    EXPECT_TRUE(Jvp2xr().noSheet);
}

}  // namespace
}  // namespace kv::jvp2xr::offline_data_file_test
