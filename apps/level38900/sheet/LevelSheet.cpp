#include "sheet/LevelSheet.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/PropertyPage.h"

namespace kv::level38900 {

namespace {

// A page whose work comes later: its caption and a line that says so.
std::unique_ptr<kv::ui::PropertyPage> MakeLevelPlaceholder(LevelPage page) {
    const QString caption = QString::fromUtf8(LevelPageCaption(page).data(),
                                              static_cast<qsizetype>(LevelPageCaption(page).size()));
    auto widget = std::make_unique<kv::ui::PropertyPage>(caption);
    auto* layout = new QVBoxLayout(widget.get());
    layout->addWidget(new QLabel(QStringLiteral("This page is not available yet."), widget.get()));
    layout->addStretch();
    return widget;
}

}  // namespace

LevelSheet::LevelSheet(const QString& title, QWidget* parent) : PropertySheet(title, parent) {
    for (const LevelPage page :
         {LevelPage::Monitor, LevelPage::Trend, LevelPage::ControllerMonitor,
          LevelPage::ControllerSetup, LevelPage::BasicSetup, LevelPage::AdvancedSetup,
          LevelPage::Diagnostics, LevelPage::Status, LevelPage::Check}) {
        m_pages[page] = MakeLevelPlaceholder(page);
    }
    RebuildPages();
}

LevelSheet::~LevelSheet() {
    // The pages go before the sheet's own children, so the sheet never deletes them.
    for (const LevelPage page : m_shown) {
        RemovePage(Page(page));
    }
}

kv::ui::PropertyPage* LevelSheet::Page(LevelPage page) const {
    const auto found = m_pages.find(page);
    return found != m_pages.end() ? found->second.get() : nullptr;
}

void LevelSheet::OnInitDialog() {
    PropertySheet::OnInitDialog();
}

void LevelSheet::RebuildPages() {
    kv::ui::PropertyPage* const active = GetActivePage();
    const std::vector<LevelPage> wanted = LevelPageSet(m_controllerFlag, false);
    for (const LevelPage page : m_shown) {
        RemovePage(Page(page));
    }
    for (const LevelPage page : wanted) {
        AddPage(Page(page));
    }
    m_shown = wanted;
    const bool keep = !m_resetToFirstPage && active != nullptr &&
                      std::any_of(wanted.begin(), wanted.end(),
                                  [&](LevelPage page) { return Page(page) == active; });
    m_resetToFirstPage = false;
    if (keep) {
        SetActivePage(active);
    } else {
        SetActivePage(0);
    }
}

}  // namespace kv::level38900
