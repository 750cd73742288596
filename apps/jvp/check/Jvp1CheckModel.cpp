#include "check/Jvp1CheckModel.h"

#include <cstdint>
#include <utility>

#include "binding/Jvp1Conversions.h"
#include "helpers/HartDate.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/Jvp1Commands.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_check_model {

using kv::appkit::CheckField;
using kv::appkit::CheckValue;

constexpr int kCmdReadRawData = 141;
constexpr int kCmdSetIP = 160;
constexpr int kCmdFullOpen = 158;
constexpr int kCmdFullClosed = 157;
constexpr std::int32_t kCheckAnswered = 1;
constexpr std::int32_t kCheckPending = 0;
constexpr std::int32_t kCheckServerBusy = -2;
constexpr int kCheckNoAnswer = 100;
constexpr int kIPLevel = 4;
constexpr int kIPHighest = 5500;
constexpr int kIPHighestSent = 5499;
constexpr int kIPRelease = 0x8000;
constexpr std::uint8_t kUnitPsi = 6;
constexpr std::uint8_t kUnitBar = 7;

kv::appkit::CheckOptions Jvp1CheckOptions() {
    kv::appkit::CheckOptions options;
    options.noAnswerDisplay = kCheckNoAnswer;
    options.ipLowest = 1;
    options.ipHighest = kIPHighest;
    options.ipHighestSent = kIPHighestSent;
    options.ipRelease = kIPRelease;
    options.rangeSymbol = "sCL5_92";
    options.nonNumberIsZero = true;
    options.setIPLevel = kIPLevel;
    options.editingLevel = kIPLevel;
    options.reportItems = true;
    options.title = kProgramTitle;
    return options;
}

// The raw-data read's block, kept for the program's run: the server finishes a request without
// wait from its own thread, after the page may be gone.
struct RawReadBlock {
    CmdCtrlBlock block{0, 0};
    bool sent = false;
};

RawReadBlock& RawRead() {
    static RawReadBlock read;
    return read;
}

}  // namespace jvp1_check_model

using namespace jvp1_check_model;

const std::vector<CheckField>& Jvp1CheckFields() {
    static const std::vector<CheckField> fields = {
        {1090, "Position (%)", "Pos", CheckValue::Real, 1.0, false, 1},
        {1092, "Raw Position", "RawPosition", CheckValue::Int16},
        {1094, "Current (mA)", "Sig", CheckValue::Real, 1.0, false, 2},
        {1095, "Raw Signal", "RawSignal", CheckValue::Int16},
        {1101, "2nd Current (mA)", "XmtrSignal", CheckValue::Real, 1.0, false, 2},
        {1103, "2nd Raw Signal", "RawXmtrSig", CheckValue::Int16},
        {1018, "Pressure", "Pres", CheckValue::Real, 1.0, true, 2},
        {1093, "Raw Pressure", "RawPressure", CheckValue::Int16},
        {1096, "Board Temp (C)", "Temp", CheckValue::Real, 1.0, false, 1},
        {1099, "I/P", "IPOutput", CheckValue::UInt16},
        {1104, "Controller Output", "CtrlOut", CheckValue::Int16},
    };
    return fields;
}

Jvp1CheckModel::Jvp1CheckModel(Jvp1CheckView& view, Jvp1CheckLinks links)
    : m_view(view),
      m_links(std::move(links)),
      m_model(Jvp1CheckFields(), *this, Jvp1CheckOptions()) {}

void Jvp1CheckModel::OnInitDialog(bool startAborted) {
    m_view.ShowPicture(kCheckPicture);
    if (startAborted) {
        return;
    }
    m_model.OnInitDialog();
    EnableControls(m_enabled);
    m_view.LightIPLamp(false);
    m_view.ShowReadings(m_model.Readings());
    m_view.ClearSetIP();
    RefreshValues();
}

void Jvp1CheckModel::OnSetActive() {
    if (m_enabled) {
        m_view.SetTimer(kCheckTimer, m_model.Options().period);
    }
    RefreshValues();
}

void Jvp1CheckModel::OnKillActive() {
    m_view.KillTimer(kCheckTimer);
}

void Jvp1CheckModel::OnTimer(int id) {
    if (id != kCheckTimer) {
        return;
    }
    const std::optional<kv::appkit::CheckPageModel::Tick> tick = m_model.OnTimer();
    if (!tick) {
        return;
    }
    m_view.SetTimer(kCheckTimer, tick->period);
    if (tick->readings) {
        m_view.ShowReadings(*tick->readings);
    }
}

void Jvp1CheckModel::OnSetIP(const std::string& entry) {
    if (m_model.SetIP(entry)) {
        m_view.LightIPLamp(true);
    }
}

void Jvp1CheckModel::OnUnSetIP() {
    m_model.UnSetIP();
    // A release the device refused leaves the I/P held, and the lamp says so.
    m_view.LightIPLamp(m_model.IPSet());
}

void Jvp1CheckModel::OnFullOpen() {
    m_model.FullOpen();
}

void Jvp1CheckModel::OnFullClosed() {
    m_model.FullClosed();
}

void Jvp1CheckModel::OnManualMode() {
    if (m_links.manualMode) {
        m_links.manualMode();
    }
}

std::vector<kv::appkit::CheckMenuItem> Jvp1CheckModel::MenuItems(bool trendDetached) const {
    return m_model.MenuItems(!trendDetached);
}

void Jvp1CheckModel::EnableControls(bool enable) {
    m_enabled = enable;
    m_model.EnableControls(enable);
    if (m_model.Initialised()) {
        m_view.EnableSetIP(m_model.Editable());
    }
}

void Jvp1CheckModel::RefreshValues() {
    if (!m_model.Initialised()) {
        return;
    }
    const std::uint8_t* date = BoundBytes("Date");
    Jvp1CheckInfo info;
    info.tag = Jvp1().parameters.Text("Tag");
    info.descriptor = Jvp1().parameters.Text("Descriptor");
    info.message = Jvp1().parameters.Text("Message");
    info.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    info.assembly = std::to_string(BoundValue<std::uint32_t>("AssyNumber"));
    info.pressureUnit = kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>("PresUnits"));
    m_view.ShowInfo(info);
}

double Jvp1CheckModel::Number(const CheckField& field) const {
    switch (field.value) {
        case CheckValue::Int16:
            return BoundValue<std::int16_t>(field.source);
        case CheckValue::UInt16:
            return BoundValue<std::uint16_t>(field.source);
        case CheckValue::Real:
            break;
    }
    return RoundToPlaces(BoundValue<float>(field.source), Decimals(field));
}

void Jvp1CheckModel::SetNumber(const CheckField& field, double value) {
    SetBoundValue<float>(field.source, static_cast<float>(value));
}

int Jvp1CheckModel::Decimals(const CheckField& field) const {
    if (!field.pressure) {
        return field.decimals;
    }
    const std::uint8_t unit = BoundValue<std::uint8_t>("PresUnits");
    return unit == kUnitPsi ? 2 : unit == kUnitBar ? 3 : 0;
}

int Jvp1CheckModel::DisplayCode() const {
    return m_links.displayedMode ? m_links.displayedMode() : BoundValue<std::uint8_t>("Mode");
}

int Jvp1CheckModel::UserLevel() const {
    return Jvp1().launch.userLevel;
}

bool Jvp1CheckModel::ReadRawBusy() {
    RawReadBlock& read = RawRead();
    // The last tick's read still under way: sending on its block again would race the server's
    // own thread, so this tick counts as a busy server.
    if (read.sent && PublishedStatus(read.block) == kCheckPending) {
        return true;
    }
    read.sent = true;
    SendJvpCommand(kCmdReadRawData, read.block);
    return PublishedStatus(read.block) == kCheckServerBusy;
}

bool Jvp1CheckModel::WriteIP(int value) {
    SetBoundValue<std::uint16_t>("IPOut", static_cast<std::uint16_t>(value));
    // Held only when the device answered: a refusal or a lost reply leaves the loop in control.
    CmdCtrlBlock block(1, 1);
    SendJvpCommand(kCmdSetIP, block);
    return block.m_Status == kCheckAnswered && block.IsResponseOk();
}

void Jvp1CheckModel::FullStroke(bool open) {
    CmdCtrlBlock block(1, 1);
    SendJvpCommand(open ? kCmdFullOpen : kCmdFullClosed, block);
}

}  // namespace kv::jvp
