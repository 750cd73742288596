#include "setup/Jvp2SetupWizard.h"

#include <cstdlib>

#include "settings/CKvHelp.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp2SetupRun.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

namespace appkit = kv::appkit;

constexpr int kAirToOpenBit = 0x02;  // "ConfigFlags1"
constexpr int kRadioAirToOpen = 0;
constexpr int kRadioAirToClose = 1;
constexpr int kUnitBar = 7;
constexpr int kUnitKpa = 12;

bool OpenJvp2Wizard(appkit::SetupDevice& device, appkit::PositionerWizardValues& values) {
    values.airAction = (static_cast<int>(device.Get("ConfigFlags1")) & kAirToOpenBit) != 0
                           ? kRadioAirToOpen
                           : kRadioAirToClose;
    const int units = static_cast<int>(device.Get("PresUnits"));
    values.supplyPressure = units == kUnitBar ? "2.0" : units == kUnitKpa ? "200.0" : "30.0";
    return true;
}

appkit::BoundStoreLinks ReadOnlyLinks() {
    // The wizard reads the bound variables only: it sends nothing.
    appkit::BoundStoreLinks links;
    links.store = &Jvp2().parameters;
    links.values = &Jvp2().boundValues;
    return links;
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

Jvp2WizardChoices Jvp2WizardChoicesOf(const appkit::PositionerWizardValues& values) {
    Jvp2WizardChoices choices;
    choices.setTag = values.setTag;
    choices.tag = values.tag;
    choices.descriptor = values.descriptor;
    choices.message = values.message;
    choices.setAirAction = values.setAirAction;
    choices.airAction = 1 - values.airAction;
    choices.resetToFactory = values.resetToDefaults;
    choices.calibrateTravel = values.calibrateTravel;
    choices.autotune = values.autoTune;
    choices.supplyPressure = static_cast<float>(std::atof(values.supplyPressure.c_str()));
    choices.reportAndBackup = values.reportAndBackup;
    return choices;
}

appkit::ProcedureRequest Jvp2WizardRequest(const Jvp2WizardChoices& choices) {
    appkit::ProcedureRequest request;
    request.setTag = choices.setTag;
    request.tag = choices.tag;
    request.descriptor = choices.descriptor;
    request.message = choices.message;
    request.airAction = choices.setAirAction;
    request.airToOpen = choices.airAction;
    request.defaults = choices.resetToFactory;
    request.findStops = choices.calibrateTravel;
    request.autoTune = choices.autotune;
    request.supplyPressure = choices.supplyPressure;
    request.reportAndBackup = choices.reportAndBackup;
    return request;
}

appkit::SetupTexts Jvp2WizardRunTexts() {
    return Jvp2RunTexts(kWizardCaption, kWizardProgressTitle, kWizardCompletion);
}

std::optional<Jvp2WizardChoices> RunJvp2SetupWizard(QWidget* parent, const std::string& unitName) {
    appkit::BoundStoreSetupDevice device(ReadOnlyLinks());
    const std::optional<appkit::PositionerWizardValues> values = appkit::RunSetupWizard(
        device, Jvp2WizardOptions(), unitName,
        [](int topic) { CKvHelp::Instance()->ShowHelp(topic); }, true, parent);
    if (!values) {
        return std::nullopt;
    }
    return Jvp2WizardChoicesOf(*values);
}

int RunJvp2WizardProgress(QWidget* parent, const Jvp2ProcedureLinks& links,
                          const Jvp2WizardChoices& choices) {
    return RunJvp2Procedure(parent, links, Jvp2WizardRunTexts(), Jvp2WizardRequest(choices));
}

}  // namespace kv::jvp2
