#include "startup/GlmxProgramPages.h"

#include "monitor/GlmxMonitorPage.h"

namespace kv::glmx {

GlmxProgramPages::GlmxProgramPages() : m_monitor(new GlmxMonitorPage(*this)) {
    Place(GlmxPage::Monitor, m_monitor);
}

GlmxPageSet GlmxProgramPages::Hooks() {
    GlmxPageSet set;
    set.monitor = m_monitor.data();
    return set;
}

}  // namespace kv::glmx
