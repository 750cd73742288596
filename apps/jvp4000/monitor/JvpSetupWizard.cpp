/*
 * Supplies the shared positioner wizard with this device's behaviour and turns its results into a
 * run request. JvpWizardOptions plugs in OpenJvpWizard, which fills the starting values, and
 * CheckJvpAutoTune, which refuses an autotune the device is not ready for. JvpSetupWizard::Ask
 * shows the dialog and converts its values to a WizardRequest, and Run passes such a request to
 * the runner hooks, so asking and running stay separate steps. WizardSetupRequest translates the
 * same request into the form the set-up runner takes.
 */
#include "monitor/JvpSetupWizard.h"

#include <cstdlib>

#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "maintenance/PositionerProcedures.h"
#include "settings/CKvHelp.h"
#include "setup/BoundProcedureRun.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/DeviceObjectSetup.h"
#include "startup/JvpStartup.h"

namespace kv::jvp4000 {

namespace {

using kv::appkit::PositionerWizardValues;
using kv::appkit::SetupDevice;
using kv::pallas::PositionerProcedures;

constexpr int kWizardReadSettings = 170;
constexpr int kWizardSupplySub = 189;
constexpr int kWizardLimitsProtected = 1;

bool OpenJvpWizard(SetupDevice& device, PositionerWizardValues& values) {
    // The radios only show the device's air action: 1 air to open, 0 air to close.
    const int airAction = static_cast<int>(device.Get("Air Action"));
    // The device's code and the wizard's index run in opposite directions: 1 becomes 0 and 0
    // becomes 1. Any other reading gives -1, which matches neither choice.
    values.airAction = airAction == 0 || airAction == 1 ? 1 - airAction : -1;
    const bool supplyEditable = (ReadAutoTuneFlag() & kDefaultSupplyBit) == 0;
    // Unanswered, the text shows the value last read.
    device.SendQuiet(kWizardReadSettings, kWizardSupplySub);
    // Read after the send, since the answer is what refreshes this variable. One decimal is kept,
    // so 20.26 appears as 20.3.
    values.supplyPressure =
        kv::hartcmds::StringPrintf("%.1f", device.Get("Default Supply Pressure"));
    return supplyEditable;
}

void WizardMessage(const char* text) {
    kv::platform::GetNotifier().MessageBox(text, kJvpTitle, MB_OK);
}

// Returns true when autotune may start; each refusal shows its message first. The device's
// conditions are tested before the typed entry, and the first failure ends the check, so the user
// sees one reason at a time.
bool CheckJvpAutoTune(SetupDevice& device, PositionerWizardValues& values, bool supplyEditable) {
    // Taken as the variables hold them: the wizard refreshes neither.
    if (device.Get("PIDData Selector") != 0) {
        WizardMessage(kWizardPidSlot);
        return false;
    }
    if (device.Get("Position Limits Protected") == kWizardLimitsProtected) {
        WizardMessage(kWizardLimitStops);
        return false;
    }
    // A pressure that cannot be edited was not typed by the user, so there is no entry to check.
    if (!supplyEditable) {
        return true;
    }
    // The run tunes with this entry: a typing error must not reach the device as 0.
    const int units = static_cast<int>(device.Get("Pressure Units"));
    const std::optional<float> supply = kv::devframework::ParseNumberEntry(values.supplyPressure);
    std::optional<std::string> refusal;
    // A number is judged by SupplyPressureRefusal, while an entry that is no number is answered
    // with the allowed range for the unit. An empty `refusal` after this means the entry is
    // accepted.
    if (supply) {
        refusal = PositionerProcedures::SupplyPressureRefusal(*supply, units, values.unitName);
    } else {
        const PositionerProcedures::PressureRange range =
            PositionerProcedures::SupplyPressureRange(units);
        refusal = kv::hartcmds::StringPrintf(range.format, range.low, range.high,
                                             values.unitName.c_str());
    }
    if (refusal) {
        kv::platform::GetNotifier().MessageBox(*refusal, kJvpTitle, MB_OK);
        return false;
    }
    return true;
}

}  // namespace

kv::appkit::PositionerWizardOptions JvpWizardOptions(std::function<bool()> marginalPower) {
    kv::appkit::PositionerWizardOptions options;
    options.caption = kJvpTitle;
    options.helpTopic = kSetupWizardHelp;
    options.airActionStep = false;
    options.resetLine = "sWiz51";
    options.open = OpenJvpWizard;
    options.marginalPower = std::move(marginalPower);
    options.checkAutoTune = CheckJvpAutoTune;
    return options;
}

// atof reports no errors: text without a leading number becomes 0. CheckJvpAutoTune is what stops
// such an entry before a tune, as nothing is checked here.
WizardRequest WizardRunRequest(const PositionerWizardValues& values) {
    return kv::appkit::ProcedureRequestOf(values, std::atof(values.supplyPressure.c_str()));
}

JvpSetupRequest WizardSetupRequest(const WizardRequest& wizard) {
    JvpSetupRequest request;
    request.title = "Setup Wizard";
    request.heading = "Setup Wizard Progress";
    request.done = "Setup Wizard Complete";
    request.failed = "Setup Wizard Failed or Cancelled";
    request.setTag = wizard.setTag;
    request.tag = wizard.tag;
    request.descriptor = wizard.descriptor;
    request.message = wizard.message;
    // Both flags follow the wizard's single `defaults` choice, so neither is ever set without the
    // other.
    request.reset = wizard.defaults;
    request.resetToDefaults = wizard.defaults;
    request.findStops = wizard.findStops;
    request.autoTune = wizard.autoTune;
    request.reportAndBackup = wizard.reportAndBackup;
    request.supplyPressure = wizard.supplyPressure;
    return request;
}

// The parent is kept as a plain pointer and not deleted here, so it must still exist whenever Ask
// is called.
JvpSetupWizard::JvpSetupWizard(QWidget* parent, std::function<bool()> marginalPower,
                               WizardRunnerHooks runner)
    : m_parent(parent), m_marginalPower(std::move(marginalPower)), m_runner(std::move(runner)) {}

// The device object lives only as long as this call. The marginal power callback is copied into
// the options, not moved, so the wizard can be asked again. No values from the dialog means no
// request.
std::optional<WizardRequest> JvpSetupWizard::Ask(const std::string& pressureUnit) {
    kv::appkit::DeviceObjectSetup device;
    const std::optional<PositionerWizardValues> values = kv::appkit::RunSetupWizard(
        device, JvpWizardOptions(m_marginalPower), pressureUnit,
        [](int topic) { CKvHelp::Instance()->ShowHelp(topic); }, false, m_parent);
    if (!values) {
        return std::nullopt;
    }
    return WizardRunRequest(*values);
}

// Without a hook the request is dropped silently. RunnerOpen likewise answers false and CancelAll
// does nothing, so empty hooks are allowed.
void JvpSetupWizard::Run(const WizardRequest& request) {
    if (m_runner.run) {
        m_runner.run(request);
    }
}

bool JvpSetupWizard::RunnerOpen() {
    return m_runner.open && m_runner.open();
}

void JvpSetupWizard::CancelAll() {
    if (m_runner.cancelAll) {
        m_runner.cancelAll();
    }
}

}  // namespace kv::jvp4000
