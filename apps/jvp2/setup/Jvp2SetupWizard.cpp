/*
 * Fits the shared positioner wizard to this program and runs what the user chose. The work has two
 * stages: RunJvp2SetupWizard shows the wizard and returns a request, and the caller passes that
 * request to RunJvp2WizardProgress, which carries it out as a procedure run. Nothing is run
 * between the two.
 */
#include "setup/Jvp2SetupWizard.h"

#include <cstdlib>

#include "monitor/Jvp2MonitorModel.h"
#include "setup/BoundProcedureRun.h"
#include "setup/Jvp2SetupRun.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

namespace appkit = kv::appkit;

constexpr int kUnitBar = 7;
constexpr int kUnitKpa = 12;

bool OpenJvp2Wizard(appkit::SetupDevice& device, appkit::PositionerWizardValues& values) {
    values.airAction = appkit::AirActionRadioOf(device, false);
    const int units = static_cast<int>(device.Get("PresUnits"));
    // The text follows the device's unit code: 7 gives "2.0", 12 gives "200.0", and any other code
    // falls through to "30.0".
    values.supplyPressure = units == kUnitBar ? "2.0" : units == kUnitKpa ? "200.0" : "30.0";
    return true;
}

}  // namespace

appkit::PositionerWizardOptions Jvp2WizardOptions() {
    appkit::PositionerWizardOptions options;
    options.caption = kProgramTitle;
    options.helpTopic = kJvp2WizardHelp;
    options.airActionStep = true;
    options.radioTicksAirAction = false;
    options.airActionLine = "sWiz5";
    options.open = OpenJvp2Wizard;
    return options;
}

appkit::ProcedureRequest Jvp2WizardRequest(const appkit::PositionerWizardValues& values) {
    // atof does not throw and stops at the first character that does not fit, so "2.5x" gives 2.5.
    return appkit::ProcedureRequestOf(values,
                                      static_cast<float>(std::atof(values.supplyPressure.c_str())));
}

appkit::SetupTexts Jvp2WizardRunTexts() {
    return appkit::ProcedureRunTexts(kWizardCaption, kWizardProgressTitle, kWizardCompletion);
}

std::optional<appkit::ProcedureRequest> RunJvp2SetupWizard(QWidget* parent,
                                                           const std::string& unitName) {
    const std::optional<appkit::PositionerWizardValues> values =
        appkit::RunBoundSetupWizard(Jvp2DeviceLinks(), Jvp2WizardOptions(), unitName, true, parent);
    // Cancel ends here without a request, so the caller has nothing to run.
    if (!values) {
        return std::nullopt;
    }
    return Jvp2WizardRequest(*values);
}

int RunJvp2WizardProgress(QWidget* parent, const Jvp2ProcedureLinks& links,
                          const appkit::ProcedureRequest& request) {
    return RunJvp2Procedure(parent, links, Jvp2WizardRunTexts(), request).result;
}

}  // namespace kv::jvp2
