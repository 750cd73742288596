/*
 * Runs the I/O dialog on a converted copy of the fields and converts the result back.
 * ConnectIOConfigure installs the hook; when it is called, the copies become dialog values, and
 * only an OK turns them into copies again for the caller to take over.
 */
#include "configure/PallasIOConfigure.h"

#include <QPointer>

#include "dialogs/CIOConfigDlg.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"

namespace kv::pallas {

kv::appkit::IOOptionBits PallasIOOptionBits() {
    kv::appkit::IOOptionBits bits;
    bits.options0 = PageByteAt("OptionConfig", 0);
    bits.options1 = PageByteAt("OptionConfig", 1);
    bits.retransmit = Shell().parameters.Value<std::uint8_t>("OptionConfig");
    bits.configFlags1 = Shell().parameters.Value<std::uint8_t>("ConfigFlags1");
    return bits;
}

kv::appkit::IOConfigValues ToIOConfigValues(const LegacyIOCopies& copies) {
    kv::appkit::IOConfigValues v;
    v.editing = copies.setupEnabled;
    // This loop runs over the dialog's switches and the one in FromIOConfigValues over the
    // outputs, each indexing the other's array, so both arrays need the same length.
    for (std::size_t s = 0; s < v.switches.size(); ++s) {
        const LegacyOutput& o = copies.outputs[s];
        v.switches[s] = {o.function, o.value, o.normalState};
    }
    v.lowSignal = copies.lowSignal;
    v.highSignal = copies.highSignal;
    v.lrv = copies.rangeLow;
    v.urv = copies.rangeHigh;
    v.digitalInput = copies.inputSwitchFlag != 0;
    return v;
}

LegacyIOCopies FromIOConfigValues(const kv::appkit::IOConfigValues& values,
                                  const LegacyIOCopies& opened) {
    // Starting from the opened copies keeps setupEnabled, which is not taken from the dialog.
    LegacyIOCopies back = opened;
    for (std::size_t s = 0; s < back.outputs.size(); ++s) {
        const kv::appkit::IOSwitch& sw = values.switches[s];
        back.outputs[s] = {sw.function, sw.value, sw.normalState};
    }
    back.lowSignal = values.lowSignal;
    back.highSignal = values.highSignal;
    back.rangeLow = values.lrv;
    back.rangeHigh = values.urv;
    // An opened flag of 2 left on stays 2; switched off it becomes 0, and 0 switched on becomes 1.
    if (values.digitalInput != (opened.inputSwitchFlag != 0)) {
        back.inputSwitchFlag = values.digitalInput ? 1 : 0;
    }
    return back;
}

std::optional<LegacyIOCopies> OpenPallasIOConfigure(const LegacyIOCopies& copies, QWidget* parent) {
    // The adapter's positioner takes switch limits from -100 to 199.999 %; F1 opens nothing.
    kv::appkit::CIOConfigDlg dialog(PallasIOOptionBits(), kv::appkit::IOConfigOptions{}, parent);
    dialog.values = ToIOConfigValues(copies);
    if (dialog.DoModal() != IDOK) {
        return std::nullopt;
    }
    return FromIOConfigValues(dialog.values, copies);
}

void ConnectIOConfigure(LegacyFields& fields, QWidget* parent) {
    // QPointer turns null when the widget is destroyed, so a later call passes a null parent
    // instead of a dangling one.
    fields.openIOConfigure = [window = QPointer<QWidget>(parent)](const LegacyIOCopies& copies) {
        return OpenPallasIOConfigure(copies, window.data());
    };
}

}  // namespace kv::pallas
