#include "startup/GlmxProgramPages.h"

#include "calibrate/GlmxCalParametersPage.h"
#include "calibrate/GlmxCalToolsPage.h"
#include "calibrate/GlmxCalibrationPage.h"
#include "monitor/GlmxMonitorPage.h"

namespace kv::glmx {

GlmxProgramPages::GlmxProgramPages()
    : m_monitor(new GlmxMonitorPage(*this)),
      m_calParameters(new GlmxCalParametersPage(*this)),
      m_calibration(new GlmxCalibrationPage(*this, m_calParameters->Model())),
      m_calTools(new GlmxCalToolsPage(*this)) {
    Place(GlmxPage::Monitor, m_monitor);
    Place(GlmxPage::Calibration, m_calibration);
    Place(GlmxPage::CalibrationParameters, m_calParameters);
    Place(GlmxPage::CalibrationTools, m_calTools);
}

GlmxPageSet GlmxProgramPages::Hooks() {
    GlmxPageSet set;
    set.monitor = m_monitor.data();
    set.calibration = m_calibration.data();
    set.calibrationParameters = m_calParameters.data();
    set.calibrationTools = m_calTools.data();
    return set;
}

}  // namespace kv::glmx
