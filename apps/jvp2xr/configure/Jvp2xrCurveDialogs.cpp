/*
 * Runs the shared I/O, lever and characterization dialogs with this program's options and turns
 * their results into simple return values. The I/O dialog works on a copy that is taken over on
 * OK, while the two curve dialogs receive the caller's curve itself. Saving in the
 * characterization dialog calls SaveCustomCurve through the afterSave option.
 */
#include "configure/Jvp2xrCurveDialogs.h"

#include "configure/Jvp2xrConfigureWire.h"
#include "dialogs/CCustomCharDlg.h"
#include "dialogs/CIOConfigDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "positioner/PositionerConfigure.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr float kSwitchValueLowest = 0.0F;
constexpr float kSwitchValueHighest = 199.99F;

}  // namespace

kv::appkit::IOConfigOptions Jvp2xrIOOptions() {
    kv::appkit::IOConfigOptions options;
    options.switchValueLowest = kSwitchValueLowest;
    options.switchValueHighest = kSwitchValueHighest;
    options.helpContext = kIOConfigureHelp;
    options.showInputAndRetransmit = true;
    return options;
}

bool RunIOConfigure(kv::appkit::IOConfigValues& values, kv::appkit::IOOptionBits bits,
                    const std::function<void(int topic)>& showHelp, QWidget* parent) {
    kv::appkit::CIOConfigDlg dialog(bits, Jvp2xrIOOptions(), parent);
    // The dialog edits its own copy, so the caller's values change only when OK copies them back
    // below.
    dialog.values = values;
    dialog.SetShowHelp(showHelp);
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    values = dialog.values;
    return true;
}

bool RunLeverCalculator(kv::appkit::CustomCurve& curve,
                        const std::function<void(int topic)>& showHelp, QWidget* parent) {
    kv::appkit::LeverCalcOptions options;
    options.bytes = curveforge::PointBytes::LowBits;
    options.helpContext = kLeverCalculatorHelp;
    options.showHelp = showHelp;
    kv::appkit::CLeverCalcDlg dialog(curve, parent, std::move(options));
    // Every result except IDCANCEL counts as accepted, unlike RunIOConfigure, which insists on
    // IDOK.
    return dialog.DoModal() != IDCANCEL;
}

bool SaveCustomCurve(const kv::appkit::CustomCurve& curve) {
    // Stays empty when the device lacks the command; the shared save then has nothing to send and
    // only the bound value is involved.
    std::function<bool()> write;
    if (IsCommandSupported(cfgwire::kWriteCustom) != 0) {
        write = [] {
            CmdCtrlBlock block(1, 1);
            Jvp2xrMonitorModel::Send(cfgwire::kWriteCustom, block);
            return block.IsResponseOk();
        };
    }
    return kv::appkit::SaveCustomCurve(curve, Jvp2xr().boundValues.Custom, write);
}

int RunCustomCharacterization(kv::appkit::CustomCurve& curve, bool editable, QWidget* parent,
                              const std::function<void(int topic)>& showHelp) {
    kv::appkit::CustomCharOptions options;
    options.fillAfterEndPair = true;
    // A refused 172 has had the server's box; the dialog closes with the new curve as it is.
    options.afterSave = [](const kv::appkit::CustomCurve& saved) { (void)SaveCustomCurve(saved); };
    options.helpContext = kCustomCharacterizationHelp;
    options.showHelp = showHelp;
    kv::appkit::CCustomCharDlg dialog(curve, parent, std::move(options));
    // Must be set before DoModal, since the constructor does not receive it.
    dialog.readOnly = !editable;
    return dialog.DoModal();
}

}  // namespace kv::jvp2xr
