/*
 * Creates the program's real pages, wires them to one another and puts each in its tab's place
 * before the sheet takes them over. Pages are held through guarded pointers, as the sheet may
 * delete them first, while the trend link, the file loader and the controller pages' holder belong
 * to this object. The sheet reaches the pages through the hook set, which is assembled on request.
 */
#include "startup/GlmxProgramPages.h"

#include "calibrate/GlmxCalParametersPage.h"
#include "calibrate/GlmxCalToolsPage.h"
#include "calibrate/GlmxCalibrationPage.h"
#include "configure/GlmxConfigPage.h"
#include "configure/GlmxDataBasePage.h"
#include "controller/ControllerPage.h"
#include "controller/CtrlParamPage.h"
#include "controller/GlmxControllerPages.h"
#include "datafile/GlmxDataFile.h"
#include "diagnostics/GlmxDiagnosticsPage.h"
#include "monitor/GlmxMonitorPage.h"
#include "trend/GlmxTrend.h"
#include "trend/GlmxTrendLink.h"
#include "trend/GlmxTrendPage.h"

namespace kv::glmx {

namespace {

// The Transmitter Diagnostics page's way to the Monitor, which the sheet may have freed.
GlmxDiagnosticsLinks MonitorLinks(const QPointer<GlmxMonitorPage>& monitor) {
    // Turns a member function of the Monitor's model into a callback. The inner lambda keeps its
    // own copy of the QPointer, so a call after the Monitor is gone does nothing.
    const auto onMonitor = [monitor](void (GlmxMonitorModel::*run)()) {
        return [monitor, run] {
            if (monitor) {
                (monitor->Model().*run)();
            }
        };
    };
    return {onMonitor(&GlmxMonitorModel::ShowProcedureMode),
            onMonitor(&GlmxMonitorModel::StopPolling), onMonitor(&GlmxMonitorModel::StartPolling)};
}

}  // namespace

// Some initialisers use earlier ones: the trend page needs the link, the calibration page the
// parameters page's model, and the diagnostics page and loader the Monitor. Members are
// initialised in the order the class declares them, not the order written here, so the
// declarations must keep these dependencies.
GlmxProgramPages::GlmxProgramPages()
    : m_trendLink(std::make_unique<GlmxTrendLink>()),
      m_monitor(new GlmxMonitorPage(*this)),
      m_trend(new GlmxTrendPage(*m_trendLink, GlmxTrendSetup())),
      m_calParameters(new GlmxCalParametersPage(*this)),
      m_calibration(new GlmxCalibrationPage(*this, m_calParameters->Model())),
      m_calTools(new GlmxCalToolsPage(*this)),
      m_configuration(new GlmxConfigPage(*this)),
      m_configurationDataBase(new GlmxDataBasePage(*this)),
      m_diagnostics(new GlmxDiagnosticsPage(*this, MonitorLinks(m_monitor))),
      m_loader(std::make_unique<GlmxStartFileLoader>(kv::appkit::QtFileChooser(m_monitor))),
      m_controllerPages(std::make_unique<GlmxControllerPages>(*this, [this] {
          // Posted, as a menu command: the Monitor asks and changes the mode after the
          // Controller page's handler has ended.
          if (m_monitor != nullptr) {
              static_cast<GlmxMonitorView&>(*m_monitor).PostCommand(kCmdSetManualMode);
          }
      })) {
    Place(GlmxPage::Monitor, m_monitor);
    Place(GlmxPage::Trend, m_trend);
    // Link and page refer to each other: the page got the link when constructed, so the link can
    // learn of the page only now.
    m_trendLink->SetPage(m_trend);
    Place(GlmxPage::Calibration, m_calibration);
    Place(GlmxPage::CalibrationParameters, m_calParameters);
    Place(GlmxPage::CalibrationTools, m_calTools);
    Place(GlmxPage::Configuration, m_configuration);
    Place(GlmxPage::ConfigurationDataBase, m_configurationDataBase);
    Place(GlmxPage::Diagnostics, m_diagnostics);
    Place(GlmxPage::Controller, m_controllerPages->Controller());
    Place(GlmxPage::ControllerParameters, m_controllerPages->Parameters());
}

// Defined here, where the types held by the owning pointers are complete, as deleting them
// requires.
GlmxProgramPages::~GlmxProgramPages() = default;

// Null once the page has been deleted; the same guarded pointer stands behind the hooks.
GlmxMonitorPage* GlmxProgramPages::Monitor() const {
    return m_monitor;
}

GlmxTrendPage* GlmxProgramPages::Trend() const {
    return m_trend;
}

GlmxCalibrationPage* GlmxProgramPages::Calibration() const {
    return m_calibration;
}

GlmxCalParametersPage* GlmxProgramPages::CalibrationParameters() const {
    return m_calParameters;
}

GlmxCalToolsPage* GlmxProgramPages::CalibrationTools() const {
    return m_calTools;
}

GlmxDiagnosticsPage* GlmxProgramPages::Diagnostics() const {
    return m_diagnostics;
}

// Filled afresh on each call, so a deleted page held by a guarded pointer shows up as null. A set
// kept from earlier would still carry the old address.
GlmxPageSet GlmxProgramPages::Hooks() {
    GlmxPageSet set;
    set.monitor = m_monitor.data();
    // The trend's hooks are those of the link, not of the page itself.
    set.trend = m_trendLink.get();
    set.calibration = m_calibration.data();
    set.calibrationParameters = m_calParameters.data();
    set.calibrationTools = m_calTools.data();
    set.configuration = m_configuration.data();
    set.configurationDataBase = m_configurationDataBase.data();
    set.diagnostics = m_diagnostics.data();
    set.controller = m_controllerPages->ControllerHooks();
    set.controllerParameters = m_controllerPages->ParametersHooks();
    set.dataFileLoader = m_loader.get();
    return set;
}

}  // namespace kv::glmx
