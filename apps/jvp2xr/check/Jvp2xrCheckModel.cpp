#include "check/Jvp2xrCheckModel.h"

#include <cstdint>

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

constexpr int kWriteIP = 160;
constexpr std::int16_t kServerBusy = -2;
constexpr std::int32_t kBlockPending = 0;
constexpr double kHundredth = 0.01;

kv::appkit::CheckOptions Jvp2xrCheckOptions() {
    kv::appkit::CheckOptions options;
    options.noAnswerDisplay = kDisplayNoComm;
    options.editingLevel = kEditingLevel;
    options.title = kProgramTitle;
    return options;
}

}  // namespace

const std::vector<CheckField>& Jvp2xrCheckFields() {
    static const std::vector<CheckField> fields = {
        {1090, "Position (%)", "Pos"},
        {1091, "Lower Stop", "LowPosStop", CheckValue::Int16},
        {1092, "Raw Position", "RawPosition", CheckValue::Int16},
        {1093, "Upper Stop", "HighPosStop", CheckValue::Int16},
        {1094, "Current (mA)", "Sig"},
        {1095, "Raw Signal", "RawSignal", CheckValue::Int16},
        {1096, "Board Temp (C)", "Temp", CheckValue::Int16, kHundredth},
        {1097, "Min Temp (C)", "LowTemp", CheckValue::Int16, kHundredth},
        {1098, "Max Temp (C)", "HighTemp", CheckValue::Int16, kHundredth},
        {1099, "I/P", "IPOutput", CheckValue::UInt16},
        {1018, "Pressure", "Pres", CheckValue::Real, 1.0, true},
    };
    return fields;
}

Jvp2xrCheckModel::~Jvp2xrCheckModel() {
    if (m_readBlock != nullptr && kv::appkit::StatusOf(*m_readBlock) == kBlockPending) {
        kv::appkit::ParkBlock(std::move(m_readBlock));
    }
}

Jvp2xrCheckModel::Jvp2xrCheckModel(Jvp2xrCheckView& view, CheckLinks links)
    : m_view(view),
      m_links(std::move(links)),
      m_model(Jvp2xrCheckFields(), *this, Jvp2xrCheckOptions()) {}

void Jvp2xrCheckModel::OnInitDialog() {
    Jvp2xrGlobals& g = Jvp2xr();
    m_view.ShowPicture(
        PictureFor(BoundByte("OptionConfig", 0), BoundByte("OptionConfig", 1), g.firmwareNumber));
    if (g.noSheet) {
        return;
    }
    m_model.OnInitDialog();
    m_view.LightIPLamp(false);
    EnableControls(m_model.Editable());
    LoadInfoFields();
    m_view.ShowReadings(m_model.Readings());
    m_view.ClearSetIP();
    const bool fitted = PressureSensorsFitted();
    m_view.ShowPressure(fitted,
                        fitted ? kv::devframework::FormatUnitsCode(BoundByte("PresUnits")) : "");
    m_view.ShowLongTag(BoundByte("DeviceType") == kHart6DeviceType ||
                       g.firmwareNumber >= kFirmwareWithHart6Commands);
}

void Jvp2xrCheckModel::OnSetActive() {
    m_view.SetTimer(kv::appkit::kCheckTimer, m_model.Options().period);
    const bool fitted = PressureSensorsFitted();
    m_view.ShowPressure(fitted, kv::devframework::FormatUnitsCode(BoundByte("PresUnits")));
}

void Jvp2xrCheckModel::OnKillActive() {
    m_view.KillTimer(kv::appkit::kCheckTimer);
}

void Jvp2xrCheckModel::OnTimer(int id) {
    if (id != kv::appkit::kCheckTimer) {
        return;
    }
    const std::optional<kv::appkit::CheckPageModel::Tick> tick = m_model.OnTimer();
    if (!tick) {
        return;
    }
    m_view.SetTimer(kv::appkit::kCheckTimer, tick->period);
    if (tick->readings) {
        m_view.ShowReadings(*tick->readings);
    }
}

void Jvp2xrCheckModel::OnSetIP(const std::string& entry) {
    if (m_model.SetIP(entry)) {
        m_view.LightIPLamp(true);
    }
}

void Jvp2xrCheckModel::OnUnSetIP() {
    m_model.UnSetIP();
    m_view.LightIPLamp(false);
}

void Jvp2xrCheckModel::UnsetIPIfSet() {
    if (m_model.IPSet() && m_model.Initialised()) {
        OnUnSetIP();
    }
}

void Jvp2xrCheckModel::EnableControls(bool enable) {
    m_model.EnableControls(enable);
    if (m_model.Initialised()) {
        m_view.EnableSetIP(m_model.Editable());
    }
}

void Jvp2xrCheckModel::LoadInfoFields() {
    if (m_model.Initialised()) {
        m_view.ShowInfo(BoundIdentity());
    }
}

double Jvp2xrCheckModel::Number(const CheckField& field) const {
    switch (field.value) {
        case CheckValue::Int16:
            return Bound<std::int16_t>(field.source);
        case CheckValue::UInt16:
            return Bound<std::uint16_t>(field.source);
        case CheckValue::Real:
            break;
    }
    return Bound<float>(field.source);
}

void Jvp2xrCheckModel::SetNumber(const CheckField& field, double value) {
    SetBound<float>(field.source, static_cast<float>(value));
}

bool Jvp2xrCheckModel::PressureSensorsFitted() const {
    return (BoundByte("OptionConfig") & calwire::kActuatorSensorBits) != 0;
}

int Jvp2xrCheckModel::DisplayCode() const {
    return BoundByte("Mode");
}

int Jvp2xrCheckModel::UserLevel() const {
    return kv::jvp2xr::UserLevel();
}

bool Jvp2xrCheckModel::ReadRawBusy() {
    if (m_readBlock != nullptr && kv::appkit::StatusOf(*m_readBlock) == kBlockPending) {
        kv::appkit::ParkBlock(std::move(m_readBlock));
    }
    m_readBlock = std::make_unique<CmdCtrlBlock>(0, 0);
    Jvp2xrMonitorModel::Send(calwire::kReadRawData, *m_readBlock);
    return static_cast<std::int16_t>(kv::appkit::StatusOf(*m_readBlock)) == kServerBusy;
}

bool Jvp2xrCheckModel::WriteIP(int value) {
    SetBound<std::uint16_t>("IPOut", static_cast<std::uint16_t>(value));
    // Taken only when the device answered; a refusal or a lost reply leaves the loop in control.
    CmdCtrlBlock block(1, 1);
    Jvp2xrMonitorModel::Send(kWriteIP, block);
    return block.m_Status == 1 && block.IsResponseOk();
}

void Jvp2xrCheckModel::FullStroke(bool open) {
    if (m_links.fullStroke) {
        m_links.fullStroke(open);
    }
}

}  // namespace kv::jvp2xr
