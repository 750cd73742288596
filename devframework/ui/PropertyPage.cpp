/*
 * Keeps the page's modified flag and forwards timer calls to a TimerSet, whose ticks come back
 * through the virtual OnTimer.
 */
#include "ui/PropertyPage.h"

#include "ui/PropertySheet.h"
#include "ui/TimerSet.h"

namespace kv::ui {

PropertyPage::PropertyPage(const QString& caption, QWidget* parent)
    : QWidget(parent),
      m_caption(caption),
      m_timers(std::make_unique<TimerSet>(*this, [this](int id) { OnTimer(id); })) {}

// Defined here because unique_ptr needs the complete TimerSet to delete it.
PropertyPage::~PropertyPage() = default;

void PropertyPage::SetModified(bool modified) {
    m_modified = modified;
    // Without a sheet only the flag is kept; AddPage reads it later.
    if (m_sheet != nullptr) {
        m_sheet->UpdateApplyButton();
    }
}

void PropertyPage::SetTimer(int id, std::chrono::milliseconds interval) {
    m_timers->SetTimer(id, interval);
}

void PropertyPage::KillTimer(int id) {
    m_timers->KillTimer(id);
}

bool PropertyPage::IsTimerActive(int id) const {
    return m_timers->IsActive(id);
}

}  // namespace kv::ui
