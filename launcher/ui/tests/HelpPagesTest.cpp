// Every help context the launcher opens has a page in the program's Help folder, so F1 never
// ends in "Could not find the help file".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "ui/CLogin.h"
#include "ui/CMainSheet.h"
#include "ui/CMuxSetup.h"
#include "ui/COptions.h"

namespace kv::launcher {
namespace {

TEST(HelpPagesTest, EveryContextOfTheLauncherOpensItsOwnPage) {
    const struct {
        const char* name;
        int context;
    } contexts[] = {
        {"login page", CLogin::kHelpBeforeLogin},
        {"login page after login", CLogin::kHelpAfterLogin},
        {"sheet on the login page", CMainSheet::kLoginHelpTopic},
        {"device list", CMainSheet::kDevListHelpTopic},
        {"help topics", CMainSheet::kHelpTopicsTopic},
        {"options", COptions::kHelpTopic},
        {"multiplexer set-up", CMuxSetup::kHelpContext},
    };
    kv::platform::ScriptedNotifier notifier;
    std::vector<std::string> opened;
    CKvHelp help(CKvHelp::DefaultHelpFolder(), [&opened](const std::string& page) {
        opened.push_back(page);
        return true;
    });
    for (const auto& c : contexts) {
        SCOPED_TRACE(c.name);
        opened.clear();
        help.ShowHelp(c.context);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(std::filesystem::path(opened[0]),
                  CKvHelp::DefaultHelpFolder() / (std::to_string(c.context) + ".html"));
    }
    EXPECT_TRUE(notifier.Boxes().empty());
}

TEST(HelpPagesTest, EveryLinkOfThePagesLeadsToAPage) {
    const std::filesystem::path folder = CKvHelp::DefaultHelpFolder();
    const std::regex link(R"re(href="([^"]+)")re");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++pages;
        std::ifstream in(entry.path());
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / (*it)[1].str())) << (*it)[1];
        }
    }
    EXPECT_GT(pages, 0) << "no pages in " << folder;
}

}  // namespace
}  // namespace kv::launcher
