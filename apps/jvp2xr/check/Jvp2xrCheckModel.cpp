/*
 * Connects the shared Check page driver to this program's bound variables, user level and Monitor.
 * The constructor hands the driver a field table, a set of device callbacks and the options, and
 * the driver's m_page then does the common work. What remains here is the part the shared page
 * does not cover: the identity texts, the pressure row and the long tag row, shown through m_view
 * once m_page has started.
 */
#include "check/Jvp2xrCheckModel.h"

#include <cstdint>
#include <utility>

#include "calibrate/Jvp2xrCalibrateWire.h"
#include "dialogs/CDevicePictureDlg.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/UnitsCode.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "monitor/MonitorDisplay.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

using kv::appkit::CheckField;
using kv::appkit::CheckValue;

constexpr double kHundredth = 0.01;

kv::appkit::CheckOptions Jvp2xrCheckOptions() {
    kv::appkit::CheckOptions options;
    options.noAnswerDisplay = kDisplayNoComm;
    options.editingLevel = kEditingLevel;
    options.title = kProgramTitle;
    return options;
}

// The device as the page reaches it: the program's binding, the Monitor's server and strokes.
kv::appkit::CheckDeviceLinks Jvp2xrCheckDevice(CheckLinks links) {
    kv::appkit::CheckDeviceLinks device;
    // The callbacks read the bound variables when they are called, so they follow later changes
    // instead of keeping the values from construction.
    device.boundBytes = [](std::string_view name) { return kv::jvp2xr::BoundBytes(name); };
    device.pressureSensorsFitted = [] {
        // The supply sensor does not count: an option byte of 0x04 gives false, while 0x01, 0x02
        // or 0x03 gives true.
        return (BoundByte("OptionConfig") & calwire::kActuatorSensorBits) != 0;
    };
    device.displayCode = [] { return int{BoundByte("Mode")}; };
    device.userLevel = [] { return kv::jvp2xr::UserLevel(); };
    device.send = [](int command, CmdCtrlBlock& block) {
        Jvp2xrMonitorModel::Send(command, block);
    };
    // The stroke function is moved into the callback, which owns it from then on; an empty one
    // makes the request do nothing.
    device.fullStroke = [stroke = std::move(links.fullStroke)](bool open) {
        if (stroke) {
            stroke(open);
        }
    };
    return device;
}

}  // namespace

const std::vector<CheckField>& Jvp2xrCheckFields() {
    // Built on the first call and kept, so the page and the model can both hold on to the same
    // table.
    static const std::vector<CheckField> fields =
        kv::appkit::StopsAndIPCheckFields(CheckValue::Int16, kHundredth);
    return fields;
}

Jvp2xrCheckModel::Jvp2xrCheckModel(Jvp2xrCheckView& view, CheckLinks links)
    : kv::appkit::CheckPageDriver(view, Jvp2xrCheckFields(), Jvp2xrCheckDevice(std::move(links)),
                                  Jvp2xrCheckOptions()),
      m_view(view) {}

void Jvp2xrCheckModel::OnInitDialog() {
    Jvp2xrGlobals& g = Jvp2xr();
    const int picture =
        PictureFor(BoundByte("OptionConfig", 0), BoundByte("OptionConfig", 1), g.firmwareNumber);
    // A false result means the shared page did not start, so the rows below are left alone.
    if (!m_page.OnInitDialog(picture, g.noSheet)) {
        return;
    }
    LoadInfoFields();
    const bool fitted = PressureFitted();
    m_view.ShowPressure(fitted,
                        fitted ? kv::devframework::FormatUnitsCode(BoundByte("PresUnits")) : "");
    m_view.ShowLongTag(BoundByte("DeviceType") == kHart6DeviceType ||
                       g.firmwareNumber >= kFirmwareWithHart6Commands);
}

void Jvp2xrCheckModel::OnSetActive() {
    m_page.OnSetActive();
    // Read again on each activation, because the Configure page can store another pressure unit in
    // the meantime.
    const bool fitted = PressureFitted();
    m_view.ShowPressure(fitted, kv::devframework::FormatUnitsCode(BoundByte("PresUnits")));
}

void Jvp2xrCheckModel::LoadInfoFields() {
    // The hook can be called from outside before the page has started; the request is then
    // dropped.
    if (m_page.Model().Initialised()) {
        m_view.ShowInfo(BoundIdentity());
    }
}

}  // namespace kv::jvp2xr
