/*
 * Tests how a product's folder is found: the registered application selects the section of the
 * settings file, the key selects the value, and a missing key falls back to a default folder under
 * the common data root. The fixture gives each test its own root through the environment variable,
 * registers an application and sets the settings path. All three are process-wide state, so
 * TearDown has to reset them, and tests sharing one process must not overlap.
 */
#include "settings/ProductSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "TempFolder.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {
namespace {

class ProductSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty root.
        ASSERT_FALSE(m_root.Path().empty());
        ::setenv("ORLENT_COMMON_APPDATA", m_root.Path().c_str(), 1);
        RegisterApplication({"PALLAS", "Orlent PALLAS", nullptr, nullptr, nullptr});
        // Comes after setenv because the default path is derived from that variable.
        SetSettingsPath(DefaultSettingsPath());
    }
    void TearDown() override {
        // An empty path drops the override, and later calls use the default path again.
        SetSettingsPath({});
        RegisterApplication({});
        ::unsetenv("ORLENT_COMMON_APPDATA");
    }

    std::string Under(const char* rest) const { return (m_root.Path() / rest).string(); }

    test::TempFolder m_root;
};

TEST_F(ProductSettingsTest, SettingsFileLiesUnderTheCommonDataRoot) {
    EXPECT_EQ(DefaultSettingsPath(), m_root.Path() / "Brokmar/Orlent/KVSettings.ini");
    SetSettingsPath("/elsewhere/KVSettings.ini");
    EXPECT_EQ(GetSettingsPath(), "/elsewhere/KVSettings.ini");
    SetSettingsPath({});
    EXPECT_EQ(GetSettingsPath(), DefaultSettingsPath());
}

TEST_F(ProductSettingsTest, MissingKeysGiveTheDefaultFoldersWithoutClosingSeparator) {
    struct Case {
        const char* key;
        const char* want;
    };
    // Only the exact key "TEMPLATE2A" leads to the Report folder. Other keys, its lower-case form
    // included, get the data folder.
    const Case cases[] = {
        {"TEMPLATE2A", "Brokmar/Orlent/PALLAS/Report"}, {"DUMP2XR", "Brokmar/Orlent/PALLAS/data"},
        {"DGN2XR", "Brokmar/Orlent/PALLAS/data"},       {"OTHER", "Brokmar/Orlent/PALLAS/data"},
        {"template2a", "Brokmar/Orlent/PALLAS/data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetProductFolder(c.key), Under(c.want));
    }
}

TEST_F(ProductSettingsTest, AMissingKeyIsNotWrittenBack) {
    // Storing another key first creates the file, so its size can be compared before and after the
    // lookup.
    ASSERT_TRUE(WriteProductSetting("OTHER", "/x/y.z"));
    const auto before = std::filesystem::file_size(GetSettingsPath());
    EXPECT_EQ(GetProductFolder("DUMP2XR"), Under("Brokmar/Orlent/PALLAS/data"));
    EXPECT_EQ(std::filesystem::file_size(GetSettingsPath()), before);
    EXPECT_EQ(
        kv::platform::GetPrivateProfileString("PALLAS", "DUMP2XR", "<none>", GetSettingsPath()),
        "<none>");
}

TEST_F(ProductSettingsTest, WithoutAFileNothingIsCreated) {
    EXPECT_EQ(GetProductFolder("TEMPLATE2A"), Under("Brokmar/Orlent/PALLAS/Report"));
    EXPECT_FALSE(std::filesystem::exists(GetSettingsPath()));
}

TEST_F(ProductSettingsTest, StoredValuesAreCutBeforeTheirLastSeparator) {
    struct Case {
        const char* name;
        const char* stored;
        const char* want;
    };
    // The cut is made at the last separator, so "/a/b/c/valve1.dgn" gives "/a/b/c" and "/a/b/"
    // loses just its closing one. A value with no separator, or with one only at position 0, comes
    // back whole; cutting "/valve1.dgn" there would leave an empty folder.
    const Case cases[] = {
        {"file path", "/tests/valve1.dgn", "/tests"},
        {"deeper path", "/a/b/c/valve1.dgn", "/a/b/c"},
        {"folder with closing separator", "/a/b/", "/a/b"},
        {"bare file name", "valve1.dgn", "valve1.dgn"},
        {"only separator first", "/valve1.dgn", "/valve1.dgn"},
        {"relative path", "data/valve1.dgn", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteProductSetting("DGN2XR", c.stored));
        EXPECT_EQ(GetProductFolder("DGN2XR"), c.want);
    }
}

TEST_F(ProductSettingsTest, WritesGoToTheProductSectionOfTheSettingsFile) {
    ASSERT_TRUE(WriteProductSetting("TEMPLATE2A", "/r/t.rtf"));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("PALLAS", "TEMPLATE2A", "", GetSettingsPath()),
              "/r/t.rtf");
    // The value was stored under PALLAS, so after the switch the key is missing again and the
    // default names the new product.
    RegisterApplication({"JVP4000", "Orlent JVp4000", nullptr, nullptr, nullptr});
    EXPECT_EQ(GetProductFolder("TEMPLATE2A"), Under("Brokmar/Orlent/JVP4000/Report"));
}

TEST_F(ProductSettingsTest, TheFirstWriteCreatesTheSettingsFolder) {
    // Without this precondition the write below would not prove that it creates the folder itself.
    ASSERT_FALSE(std::filesystem::exists(GetSettingsPath().parent_path()));
    ASSERT_TRUE(WriteProductSetting("DGN2XR", "/a/b.dgn"));
    EXPECT_EQ(GetProductFolder("DGN2XR"), "/a");
}

TEST_F(ProductSettingsTest, AnUnwritableFileIsReported) {
    // A regular file stands where the settings folder would have to be, so the write fails
    // whatever rights the test runs with.
    const auto blocker = m_root.Path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    SetSettingsPath(blocker / "KVSettings.ini");
    EXPECT_FALSE(WriteProductSetting("DGN2XR", "/a/b.dgn"));
}

TEST_F(ProductSettingsTest, WithoutARegisteredApplicationThereIsNoProductSection) {
    // The settings path stays set; just the registration is gone, and both reading and writing
    // must throw instead of using a nameless section.
    RegisterApplication({});
    EXPECT_THROW(GetProductFolder("DGN2XR"), std::logic_error);
    EXPECT_THROW((void)WriteProductSetting("DGN2XR", "/a/b.dgn"), std::logic_error);
}

}  // namespace
}  // namespace kv::devframework
