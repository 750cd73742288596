#pragma once
// The pages Orlent GLMX runs its sheet with: the pages built so far (the Monitor), and the
// placeholders of the others until they are built. UI thread only.

#include <QPointer>

#include "sheet/GlmxSheet.h"

namespace kv::glmx {

class GlmxMonitorPage;

class GlmxProgramPages final : public GlmxPages {
public:
    GlmxProgramPages();

    GlmxPageSet Hooks() override;
    GlmxMonitorPage* Monitor() const { return m_monitor; }

private:
    // The sheet owns the page once it holds it.
    QPointer<GlmxMonitorPage> m_monitor;
};

}  // namespace kv::glmx
