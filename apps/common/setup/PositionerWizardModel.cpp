/*
 * Keeps the state and decisions of the positioner Setup Wizard apart from its widgets.
 * OnInitDialog fills the values from the device and sets which inputs are enabled; the box and
 * radio handlers then derive those flags from the values, so the controls must have been copied
 * into Values() first. OnOK puts its refusals and questions in a fixed order and only answers
 * whether the dialog may close; it runs none of the chosen steps itself.
 */
#include "setup/PositionerWizardModel.h"

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/SetupMeasurements.h"

namespace kv::appkit {

namespace {

std::string WithoutTrailingBlanks(std::string text) {
    // For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, so everything
    // is erased; for "AB  " it gives 1 and the erase starts at 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string WizardText(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

}  // namespace

PositionerWizardModel::PositionerWizardModel(SetupDevice& device, PositionerWizardOptions options)
    : m_device(device), m_options(std::move(options)) {}

int PositionerWizardModel::Say(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, m_options.caption, type);
}

void PositionerWizardModel::OnInitDialog() {
    m_values.tag = WithoutTrailingBlanks(m_device.GetText("Tag"));
    m_values.descriptor = WithoutTrailingBlanks(m_device.GetText("Descriptor"));
    m_values.message = WithoutTrailingBlanks(m_device.GetText("Message"));
    m_enables.texts = false;
    m_enables.radios = false;
    // With its own step the reset goes with the air action; without it, it is a choice.
    m_enables.reset = !m_options.airActionStep;
    // Comes last because the hook gets m_values by reference with the texts already filled in;
    // without a hook the supply pressure stays editable.
    m_enables.supply = m_options.open ? m_options.open(m_device, m_values) : true;
}

void PositionerWizardModel::OnSetTagAndDescriptor() {
    m_enables.texts = m_values.setTag;
}

void PositionerWizardModel::OnSetAirAction() {
    if (!m_options.airActionStep) {
        return;
    }
    m_enables.radios = m_values.setAirAction;
    m_enables.reset = m_values.setAirAction;
}

void PositionerWizardModel::OnAirActionRadio() {
    if (!m_options.radioTicksAirAction) {
        return;
    }
    m_values.setAirAction = true;
    OnSetAirAction();
}

bool PositionerWizardModel::AnyStep() const {
    // Confirmation() picks its second step by the same condition; change both together, or a step
    // could count here without being named in the question.
    const bool secondStep =
        m_options.airActionStep ? m_values.setAirAction : m_values.resetToDefaults;
    return m_values.setTag || secondStep || m_values.calibrateTravel || m_values.autoTune ||
           m_values.reportAndBackup;
}

std::string PositionerWizardModel::Confirmation() const {
    std::string text = WizardText("sWiz3");
    if (m_values.setTag) {
        text += WizardText("sWiz4");
    }
    if (m_options.airActionStep ? m_values.setAirAction : m_values.resetToDefaults) {
        text += WizardText(m_options.airActionStep ? m_options.airActionLine : m_options.resetLine);
    }
    if (m_values.calibrateTravel) {
        text += WizardText("sWiz6");
    }
    if (m_values.autoTune) {
        text += WizardText("sWiz7");
    }
    if (m_values.reportAndBackup) {
        text += kWizardReportLine;
    }
    return text;
}

bool PositionerWizardModel::OnOK() {
    if (m_values.calibrateTravel && m_options.marginalPower && m_options.marginalPower()) {
        Say(kWizardMarginalPower, MB_OK);
        return false;
    }
    if (!AnyStep()) {
        Say(WizardText("sWiz2"), MB_OK);
        return false;
    }
    if (Say(Confirmation(), MB_OKCANCEL) != IDOK) {
        return false;
    }
    // Tag, air action, reset or report alone end here, without the valve question.
    if (!m_values.calibrateTravel && !m_values.autoTune) {
        return true;
    }
    if (m_values.autoTune && m_options.checkAutoTune &&
        !m_options.checkAutoTune(m_device, m_values, m_enables.supply)) {
        return false;
    }
    // The valve moves.
    return Say(WizardText("sCMON1b"), MB_OKCANCEL) == IDOK;
}

}  // namespace kv::appkit
