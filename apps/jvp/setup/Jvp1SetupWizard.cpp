#include "setup/Jvp1SetupWizard.h"

#include "settings/CKvHelp.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp1SetupRun.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

namespace appkit = kv::appkit;

constexpr int kAirToCloseBit = 0x02;  // "ConfigFlags1"
constexpr int kRadioAirToOpen = 0;
constexpr int kRadioAirToClose = 1;

bool OpenJvp1Wizard(appkit::SetupDevice& device, appkit::PositionerWizardValues& values) {
    values.airAction = (static_cast<int>(device.Get("ConfigFlags1")) & kAirToCloseBit) != 0
                           ? kRadioAirToClose
                           : kRadioAirToOpen;
    return false;  // no supply pressure
}

appkit::BoundStoreLinks ReadOnlyLinks() {
    // The wizard reads the bound variables only: it sends nothing.
    appkit::BoundStoreLinks links;
    links.store = &Jvp1().parameters;
    return links;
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
    appkit::ProcedureRequest request;
    request.setTag = values.setTag;
    request.tag = values.tag;
    request.descriptor = values.descriptor;
    request.message = values.message;
    request.airAction = values.setAirAction;
    request.airToOpen = 1 - values.airAction;
    request.defaults = values.resetToDefaults;
    request.findStops = values.calibrateTravel;
    request.autoTune = values.autoTune;
    request.reportAndBackup = values.reportAndBackup;
    return request;
}

appkit::SetupTexts Jvp1WizardRunTexts() {
    return appkit::ProcedureRunTexts(kWizardCaption, kWizardProgressTitle, kWizardCompletion);
}

std::optional<appkit::ProcedureRequest> RunJvp1SetupWizard(QWidget* parent) {
    appkit::BoundStoreSetupDevice device(ReadOnlyLinks());
    const std::optional<appkit::PositionerWizardValues> values = appkit::RunSetupWizard(
        device, Jvp1WizardOptions(), std::string(),
        [](int topic) { CKvHelp::Instance()->ShowHelp(topic); }, false, parent);
    if (!values) {
        return std::nullopt;
    }
    return Jvp1WizardRequest(*values);
}

}  // namespace kv::jvp
