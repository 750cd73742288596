// The program's product folders: the [DIR2] keys default to JVP2/Data, "TEMPLATE2" alone to
// JVP2/Report, and a stored file path gives its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScratchEnvironment.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/Paths.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_product_folder_test {
namespace {

namespace df = kv::devframework;

// Checks how a settings key becomes a product folder, first without a stored value and then with
// one. Each test creates the scratch environment first, registers the application and only then
// sets the settings path from its default, before the first lookup. The exact key "TEMPLATE2"
// selects Report; the lower-case and the longer spelling both fall back to Data.
TEST(Jvp2ProductFolderTest, KeysDefaultToDataAndTemplateToReport) {
    kv::hartio::test::ScratchEnvironment scratch;
    RegisterJvp2Application();
    df::SetSettingsPath(df::DefaultSettingsPath());
    const std::filesystem::path product =
        kv::platform::CommonAppDataFolder() / "Brokmar" / "Orlent" / "JVP2";
    struct Row {
        const char* key;
        std::filesystem::path folder;
    };
    const Row rows[] = {{kDeviceDataKey, product / "Data"},
                        {kDiagnosticDataKey, product / "Data"},
                        {kReportTemplateKey, product / "Report"},
                        {"template2", product / "Data"},
                        {"TEMPLATE2A", product / "Data"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(df::GetProductFolder(row.key), row.folder.string());
    }
}

// The lookup cuts the file name off when it reads: "/srv/valves/v7.dp2" gives "/srv/valves", while
// the stored value keeps the full path.
TEST(Jvp2ProductFolderTest, AStoredFilePathGivesItsFolderInSectionDir2) {
    kv::hartio::test::ScratchEnvironment scratch;
    RegisterJvp2Application();
    df::SetSettingsPath(df::DefaultSettingsPath());
    ASSERT_TRUE(df::WriteProductSetting(kDeviceDataKey, "/srv/valves/v7.dp2"));
    EXPECT_EQ(df::GetProductFolder(kDeviceDataKey), "/srv/valves");
    // Reads the raw entry past the product functions, which proves both the section it was written
    // to and that the folder lookup left it unchanged.
    EXPECT_EQ(kv::platform::GetPrivateProfileString(kProductSection, kDeviceDataKey, "",
                                                    df::GetSettingsPath()),
              "/srv/valves/v7.dp2");
}

}  // namespace
}  // namespace kv::jvp2::jvp2_product_folder_test
