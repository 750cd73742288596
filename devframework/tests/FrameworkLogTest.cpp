/*
 * Tests the free logging functions, which write through whatever log writer is registered with the
 * application. The fixture registers its own writer on a scratch folder, and the tests then judge
 * the outcome by the file app.log: its text or its absence. A message gets through only if a
 * writer is registered and its trace level covers the message's level.
 */
#include "settings/FrameworkLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {
namespace {

class FrameworkLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        m_log.SetFolder(m_folder.Path().string());
        m_log.SetFileName("app.log");
        RegisterApplication({"PALLAS", "Orlent PALLAS", nullptr, nullptr, &m_log});
    }
    // The registry holds a pointer to m_log, which is destroyed right after this.
    void TearDown() override { RegisterApplication({}); }

    std::string LogText() const {
        std::ifstream file(m_folder.Path() / "app.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    test::TempFolder m_folder;
    CKvLogging m_log;
};

TEST_F(FrameworkLogTest, WritesToTheApplicationsWriterWithinItsTraceLevel) {
    m_log.SetTraceLevel(kLogError);
    EXPECT_TRUE(FrameworkLogs(kLogError));
    EXPECT_FALSE(FrameworkLogs(kLogWarn));
    FrameworkLog(kLogError, "Could not open %s (%d)", "page", 7);
    FrameworkLog(kLogWarn, "dropped %d", 1);
    const std::string text = LogText();
    // A search from the end limited to position 0 matches only at the very start, so this checks
    // the beginning of the file without searching the rest.
    EXPECT_EQ(text.rfind("ERROR: Could not open page (7) <", 0), 0u) << text;
    EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
}

TEST_F(FrameworkLogTest, TraceLevelZeroWritesNoFile) {
    // No trace level is set in this test, so the writer still has its initial one.
    EXPECT_FALSE(FrameworkLogs(kLogError));
    FrameworkLog(kLogError, "nothing");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "app.log"));
}

TEST_F(FrameworkLogTest, WithoutARegisteredWriterNothingHappens) {
    // With a level that would let the message through, only the missing registration can be what
    // stops it.
    m_log.SetTraceLevel(kLogError);
    RegisterApplication({});
    EXPECT_FALSE(FrameworkLogs(kLogError));
    FrameworkLog(kLogError, "nowhere");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "app.log"));
}

}  // namespace
}  // namespace kv::devframework
