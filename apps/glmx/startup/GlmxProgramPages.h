#pragma once
// The pages Orlent GLMX runs its sheet with: the pages built so far (the Monitor, the
// calibration set and the two configuration pages), and the placeholders of the others until
// they are built. UI thread only.

#include <QPointer>

#include "sheet/GlmxSheet.h"

namespace kv::glmx {

class GlmxCalibrationPage;
class GlmxCalParametersPage;
class GlmxCalToolsPage;
class GlmxConfigPage;
class GlmxDataBasePage;
class GlmxMonitorPage;

class GlmxProgramPages final : public GlmxPages {
public:
    GlmxProgramPages();

    GlmxPageSet Hooks() override;
    GlmxMonitorPage* Monitor() const { return m_monitor; }
    GlmxCalibrationPage* Calibration() const { return m_calibration; }
    GlmxCalParametersPage* CalibrationParameters() const { return m_calParameters; }
    GlmxCalToolsPage* CalibrationTools() const { return m_calTools; }

private:
    // The sheet owns a page once it holds it.
    QPointer<GlmxMonitorPage> m_monitor;
    QPointer<GlmxCalParametersPage> m_calParameters;
    QPointer<GlmxCalibrationPage> m_calibration;
    QPointer<GlmxCalToolsPage> m_calTools;
    QPointer<GlmxConfigPage> m_configuration;
    QPointer<GlmxDataBasePage> m_configurationDataBase;
};

}  // namespace kv::glmx
