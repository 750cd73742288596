// The device data file's save through the program's own file dialog offscreen: the dialog
// offers the ".dp1" filter, and a name typed without an extension is saved as ".dp1" (the
// listing's ".dmp" stays the memory listing's).

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <filesystem>
#include <string>

#include "ScratchEnvironment.h"
#include "datafile/Jvp2DataFiles.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "report/FileChoice.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::jvp2_data_file_dialog_test {
namespace {

// Saves a device data file through the program's file dialog, which a scripted runner fills in and
// accepts in place of a user. The runner's callback notes the filters and the default suffix and
// enters a bare name in a scratch folder. The checks afterwards look at those notes, at the files
// on disk and at the device name stored in the saved file.
TEST(Jvp2DataFileDialogTest, ANameWithoutExtensionIsSavedAsDp1) {
    kv::hartio::test::ScratchEnvironment scratch;
    ResetJvp2();
    RegisterJvp2Application();
    kv::devframework::SetSettingsPath(kv::devframework::DefaultSettingsPath());
    std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
    kv::platform::ScriptedNotifier notifier;
    const std::filesystem::path folder = scratch.Root() / "valves";
    std::filesystem::create_directories(folder);

    kv::ui::ScriptedModalRunner runner;
    QStringList filters;
    QString suffix;
    runner.QueueResult(QDialog::Accepted, [&](QDialog& dialog) {
        // The cast to a reference throws if another kind of dialog comes up, so the callback
        // cannot go on with the wrong one.
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        filters = files.nameFilters();
        suffix = files.defaultSuffix();
        files.setDirectory(QString::fromStdString(folder.string()));
        // QFileDialog appends the default suffix to a name that has none: valve becomes valve.dp1.
        files.selectFile(QStringLiteral("valve"));
    });
    Jvp2DataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(nullptr);

    EXPECT_EQ(SaveDeviceDataFile(hooks), 1);

    EXPECT_EQ(suffix.toStdString(), "dp1");
    // front() needs a list that is not empty, hence the assertion.
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.dp1"))) << filters.front().toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder / "valve.dp1"));
    EXPECT_FALSE(std::filesystem::exists(folder / "valve.dmp"));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", folder / "valve.dp1"),
              kDataFileDevice);
    EXPECT_EQ(runner.Unexpected(), 0);
    EXPECT_TRUE(notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::jvp2::jvp2_data_file_dialog_test
