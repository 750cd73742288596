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

}  // namespace jvp2_check

using namespace jvp2_check;

const std::vector<CheckField>& Jvp2CheckFields() {
    static const std::vector<CheckField> fields = {
        {1090, "Position (%)", "Pos"},
        {1091, "Lower Stop", "LowPosStop", CheckValue::Int16},
        {1092, "Raw Position", "RawPosition", CheckValue::Int16},
        {1093, "Upper Stop", "HighPosStop", CheckValue::Int16},
        {1094, "Current (mA)", "Sig"},
        {1095, "Raw Signal", "RawSignal", CheckValue::Int16},
        {1096, "Board Temp (C)", "Temp"},
        {1097, "Min Temp (C)", "LowTemp"},
        {1098, "Max Temp (C)", "HighTemp"},
        {1099, "I/P", "IPOutput", CheckValue::UInt16},
        {1018, "Pressure", "Pres", CheckValue::Real, 1.0, true},
    };
    return fields;
}

Jvp2CheckModel::Jvp2CheckModel(Jvp2CheckView& view, Jvp2CheckLinks links)
    : m_view(view),
      m_links(std::move(links)),
      m_page(view, Jvp2CheckFields(), *this, Jvp2CheckOptions()) {}

void Jvp2CheckModel::OnInitDialog() {
    if (!m_page.OnInitDialog(kCheckPicture, Jvp2().startAborted)) {
        return;
    }
    ReadInfoFields();
    const bool fitted = PressureSensorsFitted();
    m_view.ShowPressure(
        fitted, fitted ? kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits")) : "");
}

void Jvp2CheckModel::OnSetActive() {
    m_page.OnSetActive();
    m_view.ShowPressure(PressureSensorsFitted(),
                        kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits")));
}

void Jvp2CheckModel::ReadInfoFields() {
    if (m_page.Model().Initialised()) {
        m_view.ShowInfo(BoundIdentityTexts());
    }
}

std::uint8_t* Jvp2CheckModel::BoundBytes(std::string_view name) const {
    return kv::jvp2::BoundBytes(name);
}

bool Jvp2CheckModel::PressureSensorsFitted() const {
    return kv::jvp2::PressureSensorFitted();
}

int Jvp2CheckModel::DisplayCode() const {
    return m_links.displayState ? m_links.displayState() : Bound<std::uint8_t>("Mode");
}

int Jvp2CheckModel::UserLevel() const {
    return Jvp2().launch.userLevel;
}

void Jvp2CheckModel::Send(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
}

void Jvp2CheckModel::FullStroke(bool open) {
    // The position is read back only after a stroke the device took: a failed one has shown
    // its error already.
    if (calwire::SendTaken(open ? calwire::kFullOpen : calwire::kFullClosed)) {
        (void)calwire::SendTaken(calwire::kReadManualPosition);
    }
}

}  // namespace kv::jvp2
