/*
 * Fits the shared wizard to this program and turns its confirmed values into a procedure request.
 * No procedure starts here: the caller keeps the request and runs it later with the texts from
 * Jvp1WizardRunTexts.
 */
#include "setup/Jvp1SetupWizard.h"

#include "setup/BoundProcedureRun.h"
#include "setup/Jvp1SetupRun.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

namespace appkit = kv::appkit;

// Set as options.open, this preselects the radio from the device; its false goes with supplyShown
// being off.
bool OpenJvp1Wizard(appkit::SetupDevice& device, appkit::PositionerWizardValues& values) {
    values.airAction = appkit::AirActionRadioOf(device, true);
    return false;  // no supply pressure
}

}  // namespace

appkit::PositionerWizardOptions Jvp1WizardOptions() {
    appkit::PositionerWizardOptions options;
    options.caption = kProgramTitle;
    options.helpTopic = kJvp1WizardHelp;
    options.airActionStep = true;
    options.radioTicksAirAction = true;
    options.airActionLine = "sWiz5";
    options.supplyShown = false;
    options.open = OpenJvp1Wizard;
    return options;
}

appkit::ProcedureRequest Jvp1WizardRequest(const appkit::PositionerWizardValues& values) {
    // The wizard asks no supply pressure: the JVP's tuning starts with the device's own values.
    return appkit::ProcedureRequestOf(values);
}

appkit::SetupTexts Jvp1WizardRunTexts() {
    return appkit::ProcedureRunTexts(kWizardCaption, kWizardProgressTitle, kWizardCompletion);
}

std::optional<appkit::ProcedureRequest> RunJvp1SetupWizard(QWidget* parent) {
    const std::optional<appkit::PositionerWizardValues> values = appkit::RunBoundSetupWizard(
        Jvp1DeviceLinks(), Jvp1WizardOptions(), std::string(), false, parent);
    // Cancel gives no values, and the empty result lets the caller tell it from a confirmed
    // request, so no run follows.
    if (!values) {
        return std::nullopt;
    }
    return Jvp1WizardRequest(*values);
}

}  // namespace kv::jvp
