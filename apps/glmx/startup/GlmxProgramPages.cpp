#include "startup/GlmxProgramPages.h"

#include "calibrate/GlmxCalParametersPage.h"
#include "calibrate/GlmxCalToolsPage.h"
#include "calibrate/GlmxCalibrationPage.h"
#include "configure/GlmxConfigPage.h"
#include "configure/GlmxDataBasePage.h"
#include "monitor/GlmxMonitorPage.h"

namespace kv::glmx {

GlmxProgramPages::GlmxProgramPages()
    : m_monitor(new GlmxMonitorPage(*this)),
      m_calParameters(new GlmxCalParametersPage(*this)),
      m_calibration(new GlmxCalibrationPage(*this, m_calParameters->Model())),
      m_calTools(new GlmxCalToolsPage(*this)),
      m_configuration(new GlmxConfigPage(*this)),
      m_configurationDataBase(new GlmxDataBasePage(*this)) {
    Place(GlmxPage::Monitor, m_monitor);
    Place(GlmxPage::Calibration, m_calibration);
    Place(GlmxPage::CalibrationParameters, m_calParameters);
    Place(GlmxPage::CalibrationTools, m_calTools);
    Place(GlmxPage::Configuration, m_configuration);
    Place(GlmxPage::ConfigurationDataBase, m_configurationDataBase);
}

GlmxPageSet GlmxProgramPages::Hooks() {
    GlmxPageSet set;
    set.monitor = m_monitor.data();
    set.calibration = m_calibration.data();
    set.calibrationParameters = m_calParameters.data();
    set.calibrationTools = m_calTools.data();
    set.configuration = m_configuration.data();
    set.configurationDataBase = m_configurationDataBase.data();
    return set;
}

}  // namespace kv::glmx
