/*
 * Checks the help viewer against a temporary folder of pages and a callback that records the
 * target it is given instead of starting a browser. The fixture tests lay out the folder, build a
 * help object over it and compare three traces of a call: the recorded targets, the message boxes
 * collected by the notifier and the path the object remembers. The last test uses the process-wide
 * instance and looks only at its identity and folders.
 */
#include "settings/CKvHelp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "TempFolder.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {
namespace {

class CKvHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path HelpFolder() would be the relative folder "Help", so a fatal failure
        // here keeps the test body from creating and removing files under the working directory.
        ASSERT_FALSE(m_folder.Path().empty());
        RegisterApplication({"PALLAS", "Orlent PALLAS", nullptr, nullptr, nullptr});
    }
    // The registration outlives the fixture, so an empty one replaces it and the caption name does
    // not reach later tests.
    void TearDown() override { RegisterApplication({}); }

    std::filesystem::path HelpFolder() const { return m_folder.Path() / "Help"; }

    void AddPage(const char* name) {
        std::filesystem::create_directories(HelpFolder());
        std::ofstream(HelpFolder() / name) << "<html></html>";
    }

    CKvHelp MakeHelp() {
        // The callback captures the fixture and reads m_openSucceeds when it is called, so a help
        // object must not outlive its test.
        return CKvHelp(HelpFolder(), [this](const std::string& target) {
            m_opened.push_back(target);
            return m_openSucceeds;
        });
    }

    test::TempFolder m_folder;
    kv::platform::ScriptedNotifier m_notifier;
    std::vector<std::string> m_opened;
    bool m_openSucceeds = true;
};

TEST_F(CKvHelpTest, OpensThePageOfTheContextElseTheIndex) {
    AddPage("index.html");
    AddPage("42.html");
    struct Case {
        int context;
        const char* page;
    };
    const Case cases[] = {{42, "42.html"}, {7, "index.html"}, {0, "index.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        m_opened.clear();
        CKvHelp help = MakeHelp();
        help.ShowHelp(c.context);
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_EQ(m_opened[0], (HelpFolder() / c.page).string());
        EXPECT_EQ(help.HelpPath(), m_opened[0]);
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CKvHelpTest, WithoutPagesTheMessageNamesTheFolderEveryTime) {
    std::filesystem::create_directories(HelpFolder());
    std::filesystem::create_directories(HelpFolder() / "5.html");  // a folder is no page
    CKvHelp help = MakeHelp();
    help.ShowHelp(5);
    help.ShowHelp(5);
    EXPECT_TRUE(m_opened.empty());
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Could not find the help file in " + HelpFolder().string());
        EXPECT_EQ(box.caption, "Orlent PALLAS");
        // The mask leaves the button bits alone, so an icon flag in the type does not matter here.
        EXPECT_EQ(box.type & MB_TYPEMASK, MB_OK);
    }
    EXPECT_TRUE(help.HelpPath().empty());
}

TEST_F(CKvHelpTest, AFailedSearchKeepsTheLastPageFound) {
    AddPage("3.html");
    CKvHelp help = MakeHelp();
    EXPECT_TRUE(help.FindHelpFile(3));
    std::filesystem::remove_all(HelpFolder());
    EXPECT_FALSE(help.FindHelpFile(3));
    EXPECT_EQ(help.HelpPath(), (HelpFolder() / "3.html").string());
    help.ShowHelp(3);
    EXPECT_TRUE(m_opened.empty());
    // One box comes from the failed FindHelpFile and one from ShowHelp, which searches again
    // instead of opening the remembered page.
    EXPECT_EQ(m_notifier.Boxes().size(), 2u);
}

TEST_F(CKvHelpTest, WhenNoBrowserStartsTheBoxNamesThePage) {
    AddPage("index.html");
    m_openSucceeds = false;
    CKvHelp help = MakeHelp();
    help.ShowHelp(1);
    EXPECT_EQ(m_opened.size(), 1u);
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(boxes[0].text.rfind(CKvHelp::kNoBrowserMessage, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find((HelpFolder() / "index.html").string()), std::string::npos);
    EXPECT_EQ(boxes[0].caption, "Orlent PALLAS");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
}

TEST_F(CKvHelpTest, TwoBooksKeepTheirOwnPagesForTheSameNumber) {
    // The launcher's topic 18 and a device program's topic 18 are different pages.
    const std::filesystem::path launcher = HelpFolder() / "orlent";
    const std::filesystem::path level = HelpFolder() / "orlent-38900";
    for (const auto& folder : {launcher, level}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "18.html") << "<html></html>";
    }
    CKvHelp help = MakeHelp();
    // The folder changes on one object between two equal topic numbers, so a lookup that reused
    // the remembered page would open the wrong book.
    help.SetHelpFolder(level);
    help.ShowHelp(18);
    help.SetHelpFolder(launcher);
    help.ShowHelp(18);
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0], (level / "18.html").string());
    EXPECT_EQ(m_opened[1], (launcher / "18.html").string());
    EXPECT_EQ(help.HelpFolder(), launcher);
}

TEST(CKvHelpInstanceTest, OneObjectMadeOnFirstUseInTheProgramsHelpFolder) {
    // This has to run before the first plain Instance() call in the process, because afterwards an
    // object exists and null is no longer returned.
    EXPECT_EQ(CKvHelp::Instance(false), nullptr);
    CKvHelp* help = CKvHelp::Instance();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(CKvHelp::Instance(false), help);
    EXPECT_EQ(CKvHelp::Instance(), help);
    EXPECT_EQ(CKvHelp::DefaultHelpFolder(), kv::platform::ProgramFolder() / "Help" / "orlent");
    EXPECT_EQ(help->HelpFolder(), CKvHelp::DefaultHelpFolder());
    EXPECT_EQ(CKvHelp::ProgramHelpFolder("orlent-pallas"),
              kv::platform::ProgramFolder() / "Help" / "orlent-pallas");
}

}  // namespace
}  // namespace kv::devframework
