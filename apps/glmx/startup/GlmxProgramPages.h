#pragma once
// The pages Orlent GLMX runs its sheet with: the pages built so far (the Monitor, the Trend
// page, the calibration set, the two configuration pages, Transmitter Diagnostics and the two
// controller pages), the placeholders of the others until they are built, and the offline
// start's data-file loader with its dialog over the Monitor. UI thread only.

#include <QPointer>
#include <memory>

#include "sheet/GlmxSheet.h"

namespace kv::glmx {

class GlmxCalibrationPage;
class GlmxCalParametersPage;
class GlmxCalToolsPage;
class GlmxConfigPage;
class GlmxControllerPages;
class GlmxDataBasePage;
class GlmxDiagnosticsPage;
class GlmxMonitorPage;
class GlmxStartFileLoader;
class GlmxTrendLink;
class GlmxTrendPage;

class GlmxProgramPages final : public GlmxPages {
public:
    GlmxProgramPages();
    ~GlmxProgramPages() override;

    GlmxPageSet Hooks() override;
    // Out of line: the pages' classes are only declared here.
    GlmxMonitorPage* Monitor() const;
    GlmxCalibrationPage* Calibration() const;
    GlmxCalParametersPage* CalibrationParameters() const;
    GlmxCalToolsPage* CalibrationTools() const;
    GlmxDiagnosticsPage* Diagnostics() const;
    GlmxTrendPage* Trend() const;
    GlmxControllerPages& ControllerPages() const { return *m_controllerPages; }

private:
    // The trend page's host; it outlives the page.
    std::unique_ptr<GlmxTrendLink> m_trendLink;
    // The sheet owns a page once it holds it.
    QPointer<GlmxMonitorPage> m_monitor;
    QPointer<GlmxTrendPage> m_trend;
    QPointer<GlmxCalParametersPage> m_calParameters;
    QPointer<GlmxCalibrationPage> m_calibration;
    QPointer<GlmxCalToolsPage> m_calTools;
    QPointer<GlmxConfigPage> m_configuration;
    QPointer<GlmxDataBasePage> m_configurationDataBase;
    QPointer<GlmxDiagnosticsPage> m_diagnostics;
    std::unique_ptr<GlmxStartFileLoader> m_loader;
    std::unique_ptr<GlmxControllerPages> m_controllerPages;
};

}  // namespace kv::glmx
