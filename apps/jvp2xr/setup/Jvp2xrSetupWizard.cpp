/*
 * Carries the wizard from its window to the procedure run in two calls. AskSetupWizard shows the
 * window over a model whose options call back into the functions here, and keeps a copy of the
 * values when Apply ended it; RunSetupWizard turns that copy into a request and spends it. The
 * supply pressure does not travel with the copy: the autotune check stores it in "SupplyPres" and
 * the run reads it back from there.
 */
#include "setup/Jvp2xrSetupWizard.h"

#include "calibrate/Jvp2xrCalibrateCommands.h"
#include "calibrate/Jvp2xrCalibrateWire.h"
#include "calibrate/Jvp2xrSupplyRange.h"
#include "helpers/NumericEntry.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "settings/CKvHelp.h"
#include "setup/BoundProcedureRun.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp2xrSetupDevice.h"
#include "setup/Jvp2xrSetupRun.h"
#include "setup/Jvp2xrSupplyText.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

using kv::appkit::PositionerWizardValues;
using kv::appkit::SetupDevice;

// The step through int keeps the low eight bits of a negative or large value (-1 gives 255), where
// a direct conversion from floating point would be undefined.
std::uint8_t DeviceByte(SetupDevice& device, const char* name) {
    return static_cast<std::uint8_t>(static_cast<int>(device.Get(name)));
}

// "OptionConfig" byte 0 bit 2: the positioner measures its supply pressure.
bool HasSupplySensor(SetupDevice& device) {
    // A missing byte counts as 0, so the device is treated as having no sensor and the user types
    // the pressure.
    const int options = static_cast<int>(device.GetAt("OptionConfig", 0).value_or(0.0));
    return (options & calwire::kSupplySensorBit) != 0;
}

// Compared as the single-precision value "SupplyPres" holds: the limits 1.379 and 137.9 are
// themselves in the range, although their nearest floats lie just below them.
bool InSupplyRange(double value, const SupplyRange& range) {
    const auto single = static_cast<float>(value);
    // Both limits belong to the range. A NaN fails both comparisons and so counts as outside.
    return single >= static_cast<float>(range.low) && single <= static_cast<float>(range.high);
}

void WizardMessage(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
}

// The result says whether the supply pressure is the user's to edit: false when the sensor fills
// it in, true when the preset is only a proposal.
bool OpenJvp2xrWizard(SetupDevice& device, PositionerWizardValues& values) {
    values.airAction = kv::appkit::AirActionRadioOf(device, false);
    const std::uint8_t units = DeviceByte(device, "PresUnits");
    if (HasSupplySensor(device)) {
        // Bar needs the three decimals: with one, a reading of 1.379 would show as 1.4.
        values.supplyPressure =
            kv::hartcmds::StringPrintf(units == kPresUnitBar ? "%.3f" : "%.1f", device.Get("TV"));
        return false;
    }
    // If the user leaves this text alone, the autotune check still parses it, so it must keep the
    // form IsSupplyPressureText accepts: 25.0 passes, 1000.0 with its four digits does not.
    values.supplyPressure = kv::hartcmds::StringPrintf("%.1f", SupplyRangeOf(units).preset);
    return true;
}

// A refusal shows its message, returns false and leaves "SupplyPres" as it was. The limit stops
// are tested first, so a refusal for them sends no read to the device.
bool CheckJvp2xrAutoTune(SetupDevice& device, PositionerWizardValues& values,
                         bool /*supplyEditable*/) {
    if (SoftwareLimitStopsActive(DeviceByte(device, "ConfigFlags2"))) {
        WizardMessage(kSoftwareLimitsText);
        return false;
    }
    const std::uint8_t units = DeviceByte(device, "PresUnits");
    const SupplyRange& range = SupplyRangeOf(units);
    if (HasSupplySensor(device)) {
        // The read's outcome is not examined: unanswered, "Pres3" keeps what it held, and the
        // range decides between it and the default.
        (void)device.Send(calwire::kReadPressures);
        const double measured = device.Get("Pres3");
        // This branch cannot refuse: a reading outside the range gives way to the preset without a
        // message.
        device.Set("SupplyPres", InSupplyRange(measured, range) ? measured : range.preset);
        return true;
    }
    // The strict form is tested before parsing, so entries such as "1e2", "-5" or "20." become
    // nullopt and end in the same range message as a number that is too high or too low.
    const std::optional<float> typed =
        IsSupplyPressureText(values.supplyPressure)
            ? kv::devframework::ParseNumberEntry(values.supplyPressure)
            : std::nullopt;
    if (!typed || !InSupplyRange(*typed, range)) {
        // The range's message is itself the format: it must take two floating-point values and
        // then a string, in this order.
        WizardMessage(kv::hartcmds::StringPrintf(range.message, range.low, range.high,
                                                 kv::devframework::FormatUnitsCode(units).c_str()));
        return false;
    }
    device.Set("SupplyPres", *typed);
    return true;
}

}  // namespace

kv::appkit::SetupTexts WizardRunTexts() {
    kv::appkit::SetupTexts texts;
    texts.caption = "Setup Wizard";
    texts.done = "Setup Wizard Complete";
    texts.failed = "Setup Wizard Failed or Cancelled";
    texts.title = "Setup Wizard Progress";
    return texts;
}

kv::appkit::PositionerWizardOptions Jvp2xrWizardOptions() {
    kv::appkit::PositionerWizardOptions options;
    options.caption = kProgramTitle;
    options.helpTopic = kSetupWizardHelp;
    options.airActionStep = true;
    options.radioTicksAirAction = false;
    options.airActionLine = "sWiz5";
    options.open = OpenJvp2xrWizard;
    // Read when the wizard asks, not when the options are built, so it follows the Monitor's
    // current state.
    options.marginalPower = [] { return Monitor().marginalPower != 0; };
    options.checkAutoTune = CheckJvp2xrAutoTune;
    return options;
}

kv::appkit::ProcedureRequest WizardProcedureRequest(const PositionerWizardValues& values,
                                                    double supplyPres) {
    return kv::appkit::ProcedureRequestOf(values, supplyPres);
}

bool Jvp2xrSetupWizard::AskSetupWizard(const std::string& unitName) {
    // Dropped before the window opens, so that after a cancelled wizard RunSetupWizard cannot
    // start the choices of an earlier one.
    m_choices.reset();
    Jvp2xrSetupDevice device;
    kv::appkit::PositionerWizardModel model(device, Jvp2xrWizardOptions());
    // Set before the window function is called, because the model's start runs only in there.
    model.Values().unitName = unitName;
    if (!m_ask || !m_ask(model)) {
        return false;
    }
    m_choices = model.Values();
    return true;
}

void Jvp2xrSetupWizard::RunSetupWizard() {
    if (!m_choices || !m_run) {
        return;
    }
    Jvp2xrSetupDevice device;
    const kv::appkit::ProcedureRequest request =
        WizardProcedureRequest(*m_choices, device.Get("SupplyPres"));
    // Cleared before the run begins: a further call, even while the run is open, finds no choices
    // and returns.
    m_choices.reset();
    (void)m_run(request);
}

Jvp2xrSetupWizard::Ask WizardWindow(QWidget* parent) {
    return [parent](kv::appkit::PositionerWizardModel& model) {
        return kv::appkit::ShowSetupWizard(
            model, [](int topic) { CKvHelp::Instance()->ShowHelp(topic); }, true, parent);
    };
}

Jvp2xrSetupWizard::Run WizardRun(QWidget* parent, const ProcedurePageLinks& links) {
    // The links are copied, but `parent` and whatever the link functions refer to must outlive the
    // returned function. Only the dialog's result is passed on; how the run ended is dropped.
    return [parent, links](const kv::appkit::ProcedureRequest& request) {
        return RunJvp2xrProcedure(parent, links, WizardRunTexts(), request).result;
    };
}

}  // namespace kv::jvp2xr
