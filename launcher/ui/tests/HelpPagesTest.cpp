// Every help context the launcher opens has a page in the program's Help folder, so F1 never
// ends in "Could not find the help file".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    const std::string link = "href=\"";
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++pages;
        std::ifstream in(entry.path());
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        for (std::size_t at = text.find(link); at != std::string::npos;
             at = text.find(link, at + 1)) {
            const std::size_t start = at + link.size();
            const std::string target = text.substr(start, text.find('"', start) - start);
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / target)) << target;
        }
    }
    EXPECT_GT(pages, 0) << "no pages in " << folder;
}

}  // namespace
}  // namespace kv::launcher
