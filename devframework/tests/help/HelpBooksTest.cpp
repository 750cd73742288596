// Every program's help book answers every help context its code asks for: the contexts are read
// from the program's sources (each named constant, member default or table whose name speaks of
// help), the pages from the built book in bin/Help. A new context without a page, a page that
// links nowhere or a book without its way back to the index fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "settings/CKvHelp.h"

namespace kv::devframework {
namespace {

struct Book {
    const char* book;     // folder in bin/Help, the program's executable name
    const char* sources;  // the program's source folder, below the project's
};

constexpr Book kBooks[] = {
    {"orlent", "launcher"},
    {"orlent-pallas", "apps/pallas"},
    {"orlent-jvp4000", "apps/jvp4000"},
    {"orlent-38900", "apps/level38900"},
    {"orlent-jvp2xr", "apps/jvp2xr"},
    {"orlent-jvp2", "apps/jvp2"},
    {"orlent-jvp", "apps/jvp"},
    {"orlent-glmx", "apps/glmx"},
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool InTests(const std::filesystem::path& path) {
    for (const auto& part : path) {
        if (part == "tests") {
            return true;
        }
    }
    return false;
}

// The help contexts a source line gives a name that speaks of help or a topic: "kStatusHelp =
// 24", "int helpTopic = 162", "kConfigureTabHelp[kTabs] = {12, 17}", "kStatusTabTopics = {2, 60}".
// Command and control ids (kCmdHelp, kIdHelp, helpCommand) and 0 (no help) are not contexts, nor
// are the menu command numbers from 32768.
void AddContexts(const std::string& line, std::set<int>& contexts) {
    static const std::regex named(
        R"((\w*(?:[Hh]elp|Topic)\w*)\s*(\[[^\]]*\])?\s*=\s*(\{[^}]*\}|[0-9]+))");
    static const std::regex notContext(R"(Cmd|Command|^kId|^id|Id[A-Z_])");
    static const std::regex number(R"([0-9]+)");
    for (std::sregex_iterator it(line.begin(), line.end(), named), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (std::regex_search(name, notContext)) {
            continue;
        }
        const std::string values = (*it)[3];
        for (std::sregex_iterator n(values.begin(), values.end(), number); n != end; ++n) {
            const int value = std::stoi(n->str());
            if (value > 0 && value < 32768) {
                contexts.insert(value);
            }
        }
    }
}

std::set<int> ContextsInSources(const std::filesystem::path& folder) {
    std::set<int> contexts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto& path = entry.path();
        const auto ext = path.extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp") ||
            InTests(path.lexically_relative(folder))) {
            continue;
        }
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // Only a line that names help or a topic and assigns can give one (the regular
            // expressions are slow on the rest).
            if (line.find('=') != std::string::npos && (line.find("elp") != std::string::npos ||
                                                        line.find("Topic") != std::string::npos)) {
                AddContexts(line, contexts);
            }
        }
    }
    return contexts;
}

TEST(HelpBooksTest, TheScanFindsTheNamedContextsAndLeavesCommandsOut) {
    const struct {
        const char* line;
        std::set<int> contexts;
    } cases[] = {
        {"inline constexpr int kStatusHelp = 24;", {24}},
        {"    int helpTopic = 162;  // F1", {162}},
        {"inline constexpr int kConfigureTabHelp[kConfigureTabs] = {12, 17, 16};", {12, 16, 17}},
        {"constexpr std::array<int, 3> kStatusTabTopics = {2, 60, 7};", {2, 7, 60}},
        {"    {GlmxPage::Trend, \"Trend\", \"trendPage\", kTrendPageHelp},", {}},
        {"    int helpContext = 0;", {}},
        {"    static constexpr int kIdHelp = 1358;", {}},
        {"inline constexpr int kCmdHelp = 32783;", {}},
        {"    int helpCommand = 32837;", {}},
        {"    kCalHelp = 32812,", {}},
        {"    if (m_helpTopic == 3) {", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::set<int> found;
        AddContexts(c.line, found);
        EXPECT_EQ(found, c.contexts);
    }
}

TEST(HelpBooksTest, EveryContextAProgramUsesHasAPageInItsOwnBook) {
    for (const Book& b : kBooks) {
        SCOPED_TRACE(b.book);
        const std::set<int> contexts =
            ContextsInSources(std::filesystem::path(KV_SOURCE_DIR) / b.sources);
        EXPECT_FALSE(contexts.empty()) << "no help contexts found in " << b.sources;
        const std::filesystem::path folder = CKvHelp::ProgramHelpFolder(b.book);
        for (const int context : contexts) {
            EXPECT_TRUE(
                std::filesystem::is_regular_file(folder / (std::to_string(context) + ".html")))
                << "no page for help context " << context << " in " << folder;
        }
    }
}

TEST(HelpBooksTest, EveryPageLinksWithinItsBookAndBackToTheIndex) {
    const std::string link = "href=\"";
    for (const Book& b : kBooks) {
        SCOPED_TRACE(b.book);
        const std::filesystem::path folder = CKvHelp::ProgramHelpFolder(b.book);
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / CKvHelp::kIndexPage)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().filename().string());
            const std::string text = ReadFile(entry.path());
            EXPECT_NE(text.find("<title>"), std::string::npos);
            bool toIndex = false;
            for (std::size_t at = text.find(link); at != std::string::npos;
                 at = text.find(link, at + 1)) {
                const std::size_t start = at + link.size();
                const std::string target = text.substr(start, text.find('"', start) - start);
                EXPECT_TRUE(std::filesystem::is_regular_file(folder / target)) << target;
                toIndex = toIndex || target == CKvHelp::kIndexPage;
            }
            EXPECT_TRUE(toIndex || entry.path().filename() == CKvHelp::kIndexPage)
                << "no link back to the index";
        }
    }
}

TEST(HelpBooksTest, EveryBookInTheHelpFolderBelongsToAProgramAbove) {
    const std::filesystem::path help = CKvHelp::DefaultHelpFolder().parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(help)) {
        if (!entry.is_directory()) {
            continue;  // pages of an older build that kept them all in one folder
        }
        const std::string name = entry.path().filename().string();
        bool known = false;
        for (const Book& b : kBooks) {
            known = known || name == b.book;
        }
        EXPECT_TRUE(known) << name << " in " << help << " is not checked by this test";
    }
}

}  // namespace
}  // namespace kv::devframework
