#pragma once
// For the programs' help tests: the process's help object pointed at one program's book (as the
// program's main() does) with an opener that records the pages asked for instead of starting a
// browser. The destructor puts back the folder and the desktop opener. UI thread only.

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "settings/CKvHelp.h"
#include "settings/DesktopOpen.h"
#include "ui/PropertyPage.h"
#include "ui/PropertySheet.h"

namespace kv::appkit::test {

class HelpOpenerStandIn {
public:
    explicit HelpOpenerStandIn(std::string_view book)
        : m_book(CKvHelp::ProgramHelpFolder(book)), m_before(CKvHelp::Instance()->HelpFolder()) {
        CKvHelp::Instance()->SetHelpFolder(m_book);
        CKvHelp::Instance()->SetOpenFunction([this](const std::string& page) {
            m_opened.push_back(page);
            return true;
        });
    }
    ~HelpOpenerStandIn() {
        CKvHelp::Instance()->SetHelpFolder(m_before);
        CKvHelp::Instance()->SetOpenFunction(kv::devframework::OpenWithDesktop);
    }
    HelpOpenerStandIn(const HelpOpenerStandIn&) = delete;
    HelpOpenerStandIn& operator=(const HelpOpenerStandIn&) = delete;

    // The pages asked for, oldest first.
    const std::vector<std::string>& Opened() const { return m_opened; }
    void Clear() { m_opened.clear(); }
    // The book's page of a help context, as the opener should be asked for it.
    std::filesystem::path PageOf(int context) const {
        return m_book / (std::to_string(context) + ".html");
    }

private:
    std::filesystem::path m_book;
    std::filesystem::path m_before;
    std::vector<std::string> m_opened;
};

// F1 on each page of `sheet` in turn, its tab made active first: each asks the opener for the
// page of `topics` (one a tab, in tab order) in the book, and that page exists.
inline void ExpectF1OnEveryTabOpensItsPage(kv::ui::PropertySheet& sheet, HelpOpenerStandIn& help,
                                           const std::vector<int>& topics) {
    ASSERT_EQ(sheet.GetPageCount(), static_cast<int>(topics.size()));
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(sheet.SetActivePage(i));
        help.Clear();
        QTest::keyClick(sheet.GetPage(i), Qt::Key_F1);
        const std::filesystem::path page = help.PageOf(topics[static_cast<std::size_t>(i)]);
        ASSERT_EQ(help.Opened().size(), 1u);
        EXPECT_EQ(help.Opened()[0], page.string());
        EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    }
}

}  // namespace kv::appkit::test
