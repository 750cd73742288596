/*
 * Fits the shared check page to this device. The constructor hands the base driver a table of
 * fields, a set of callbacks and the options, and the callbacks give it the bound values, the user
 * level and the commands. At set-up the shared page goes first; the identity texts and the
 * pressure row follow once it reports success. Each activation then refreshes the pressure row
 * again.
 */
#include "check/Jvp2CheckModel.h"

#include <utility>

#include "calibrate/Jvp2CalibrateWire.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/UnitsCode.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace jvp2_check {

using kv::appkit::CheckField;
using kv::appkit::CheckValue;

// Access levels: the I/P needs 4, the page's entry 2 (the shared model's defaults).
kv::appkit::CheckOptions Jvp2CheckOptions() {
    kv::appkit::CheckOptions options;
    options.title = kProgramTitle;
    return options;
}

// The device as the page reaches it: the program's binding and server; a stroke's position is
// read back only after a stroke the device took (a failed one has shown its error already).
kv::appkit::CheckDeviceLinks Jvp2CheckDevice(Jvp2CheckLinks links) {
    kv::appkit::CheckDeviceLinks device;
    device.boundBytes = [](std::string_view name) { return kv::jvp2::BoundBytes(name); };
    device.pressureSensorsFitted = [] { return kv::jvp2::PressureSensorFitted(); };
    device.displayCode = [display = std::move(links.displayState)] {
        // The callback owns the function moved into it; an empty one falls back to the bound byte,
        // read anew on each call.
        return display ? display() : int{Bound<std::uint8_t>("Mode")};
    };
    device.userLevel = [] { return Jvp2().launch.userLevel; };
    device.send = [](int command, CmdCtrlBlock& block) {
        kv::appkit::SendTableCommand(command, block);
    };
    device.fullStroke = [](bool open) {
        if (calwire::SendTaken(open ? calwire::kFullOpen : calwire::kFullClosed)) {
            (void)calwire::SendTaken(calwire::kReadManualPosition);
        }
    };
    return device;
}

}  // namespace jvp2_check

using namespace jvp2_check;

const std::vector<CheckField>& Jvp2CheckFields() {
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const std::vector<CheckField> fields =
        kv::appkit::StopsAndIPCheckFields(CheckValue::Real, 1.0);
    return fields;
}

Jvp2CheckModel::Jvp2CheckModel(Jvp2CheckView& view, Jvp2CheckLinks links)
    : kv::appkit::CheckPageDriver(view, Jvp2CheckFields(), Jvp2CheckDevice(std::move(links)),
                                  Jvp2CheckOptions()),
      m_view(view) {}

void Jvp2CheckModel::OnInitDialog() {
    // A false result ends the set-up here, before identity or pressure are shown.
    if (!m_page.OnInitDialog(kCheckPicture, Jvp2().startAborted)) {
        return;
    }
    ReadInfoFields();
    const bool fitted = PressureFitted();
    m_view.ShowPressure(
        fitted, fitted ? kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits")) : "");
}

void Jvp2CheckModel::OnSetActive() {
    m_page.OnSetActive();
    m_view.ShowPressure(PressureFitted(),
                        kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits")));
}

void Jvp2CheckModel::ReadInfoFields() {
    // This is also a CheckHooks entry, so a call before the page is set up has to do nothing.
    if (m_page.Model().Initialised()) {
        m_view.ShowInfo(BoundIdentityTexts());
    }
}

}  // namespace kv::jvp2
