// The tabs of a sheet whose Monitor polls on: the order of the tabs after the Monitor with the
// program's tabs between, Update Configured Data of the Tools menu reaching the attached sheet,
// and the pages the sheet never took freed while those it holds stay.

#include "sheet/PollingMonitorPages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <memory>
#include <vector>

#include "sheet/SheetHost.h"
#include "ui/PropertyPage.h"

namespace kv::appkit {
namespace {

class CountingSheet final : public SheetHost {
public:
    void AddRemainingPages() override {}
    void RefreshPages() override {}
    void UpdateConfiguredData() override { ++updates; }
    QLabel* StatusText() const override { return nullptr; }
    kv::ui::IndicatorLamp* Lamp() const override { return nullptr; }

    int updates = 0;
};

// The five tabs and, with `middle`, one tab of the program's own between Calibrate and Status.
class PlainTabs final : public PollingMonitorPages {
public:
    explicit PlainTabs(bool middle) : m_middle(middle) {
        m_monitor = new kv::ui::PropertyPage(QStringLiteral("Monitor"));
        m_configure = new kv::ui::PropertyPage(QStringLiteral("Configure"));
        m_calibrate = new kv::ui::PropertyPage(QStringLiteral("Calibrate"));
        m_extra = new kv::ui::PropertyPage(QStringLiteral("Extra"));
        m_status = new kv::ui::PropertyPage(QStringLiteral("Status"));
        m_check = new kv::ui::PropertyPage(QStringLiteral("Check"));
    }
    ~PlainTabs() override { FreeUnheld(m_extra); }
    PlainTabs(const PlainTabs&) = delete;
    PlainTabs& operator=(const PlainTabs&) = delete;

    void BuildToolsMenu(kv::ui::PropertyPage* /*active*/, QMenu& tools) override {
        AddUpdateConfiguredData(tools);
    }
    int HelpTopic(kv::ui::PropertyPage* /*active*/) override { return 0; }
    void ReadConfiguredData() override {}
    void RefreshPages() override {}

    // Monitor, Configure, Calibrate, Extra, Status, Check.
    std::vector<QPointer<kv::ui::PropertyPage>> Tabs() const {
        return {m_monitor, m_configure, m_calibrate, m_extra, m_status, m_check};
    }

private:
    std::vector<kv::ui::PropertyPage*> MiddleTabs() override {
        if (!m_middle) {
            return {};
        }
        return {m_extra};
    }

    bool m_middle;
    QPointer<kv::ui::PropertyPage> m_extra;
};

TEST(PollingMonitorPagesTest, TheMonitorComesFirstAndTheProgramsTabsSitBetweenCalibrateAndStatus) {
    for (const bool middle : {false, true}) {
        SCOPED_TRACE(middle ? "with a tab between" : "without");
        PlainTabs tabs(middle);
        const std::vector<QPointer<kv::ui::PropertyPage>> t = tabs.Tabs();
        EXPECT_EQ(tabs.OverviewPage(), t[0]);
        std::vector<kv::ui::PropertyPage*> expected{t[1], t[2]};
        if (middle) {
            expected.push_back(t[3]);
        }
        expected.insert(expected.end(), {t[4], t[5]});
        EXPECT_EQ(tabs.RemainingPages(), expected);
    }
}

TEST(PollingMonitorPagesTest, UpdateConfiguredDataReachesTheSheetOnceItIsAttached) {
    PlainTabs tabs(false);
    QMenu tools;
    tabs.BuildToolsMenu(tabs.OverviewPage(), tools);
    ASSERT_EQ(tools.actions().size(), 1);
    QAction* update = tools.actions().front();
    EXPECT_EQ(update->text(), QStringLiteral("Update Configured Data"));
    update->trigger();  // no sheet yet: nothing happens
    CountingSheet sheet;
    tabs.AttachSheet(sheet);
    EXPECT_EQ(tabs.Sheet(), &sheet);
    update->trigger();
    EXPECT_EQ(sheet.updates, 1);
}

TEST(PollingMonitorPagesTest, ThePagesTheSheetNeverTookAreFreedAndTheOnesItHoldsStay) {
    QWidget sheet;
    std::vector<QPointer<kv::ui::PropertyPage>> t;
    {
        PlainTabs tabs(true);
        t = tabs.Tabs();
        t[2]->setParent(&sheet);  // Calibrate: the sheet holds it
        t[4]->setParent(&sheet);  // Status as well
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i] != nullptr, i == 2 || i == 4);
    }
}

}  // namespace
}  // namespace kv::appkit
