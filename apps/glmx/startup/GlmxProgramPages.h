#pragma once
// The pages Orlent GLMX runs its sheet with: the pages built so far (the Monitor and the
// calibration set), and the placeholders of the others until they are built. UI thread only.

#include <QPointer>

#include "sheet/GlmxSheet.h"

namespace kv::glmx {

class GlmxCalibrationPage;
class GlmxCalParametersPage;
class GlmxCalToolsPage;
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
};

}  // namespace kv::glmx
