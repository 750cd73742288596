/*
 * Supplies the shared Check page controller with what is particular to this device: the table of
 * read-outs, the options, and the access to the bound variables and the command sender. Page
 * events are passed on to the controller, which works on the device through the CheckDevice
 * overrides. The identity texts take a separate path: RefreshValues sends them straight to the
 * view, and does nothing until the controller's model is initialised.
 */
#include "check/Jvp1CheckModel.h"

#include <cstdint>
#include <utility>

#include "binding/Jvp1Conversions.h"
#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_check_model {

using kv::appkit::CheckField;
using kv::appkit::CheckValue;

constexpr int kCmdFullOpen = 158;
constexpr int kCmdFullClosed = 157;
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
    // Setting the I/P and editing share kIPLevel, so a change of that constant moves both.
    options.setIPLevel = kIPLevel;
    options.editingLevel = kIPLevel;
    options.reportItems = true;
    options.title = kProgramTitle;
    options.timerId = kCheckTimer;
    options.timerWhileEnabledOnly = true;
    return options;
}

}  // namespace jvp1_check_model

using namespace jvp1_check_model;

const std::vector<CheckField>& Jvp1CheckFields() {
    // Built on the first call and kept for the program's run, so references to it stay valid. The
    // pressure row's 2 decimals are not used, because Decimals takes that row's places from the
    // unit.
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

// The controller receives *this and is declared last, so the view and the links are set before it
// is built.
Jvp1CheckModel::Jvp1CheckModel(Jvp1CheckView& view, Jvp1CheckLinks links)
    : m_view(view),
      m_links(std::move(links)),
      m_page(view, Jvp1CheckFields(), *this, Jvp1CheckOptions()) {}

void Jvp1CheckModel::OnInitDialog(bool startAborted) {
    if (m_page.OnInitDialog(kCheckPicture, startAborted)) {
        RefreshValues();
    }
}

void Jvp1CheckModel::OnSetActive() {
    m_page.OnSetActive();
    RefreshValues();
}

void Jvp1CheckModel::OnKillActive() {
    m_page.OnKillActive();
}

void Jvp1CheckModel::OnTimer(int id) {
    m_page.OnTimer(id);
}

void Jvp1CheckModel::OnManualMode() {
    if (m_links.manualMode) {
        m_links.manualMode();
    }
}

Jvp1CheckInfo BoundInfoTexts() {
    // Three bytes in the order day, month, year.
    const std::uint8_t* date = kv::jvp::BoundBytes("Date");
    Jvp1CheckInfo info;
    info.tag = Jvp1().parameters.Text("Tag");
    info.descriptor = Jvp1().parameters.Text("Descriptor");
    info.message = Jvp1().parameters.Text("Message");
    info.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    info.assembly = std::to_string(BoundValue<std::uint32_t>("AssyNumber"));
    info.pressureUnit = kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>("PresUnits"));
    return info;
}

void Jvp1CheckModel::RefreshValues() {
    if (m_page.Model().Initialised()) {
        m_view.ShowInfo(BoundInfoTexts());
    }
}

std::uint8_t* Jvp1CheckModel::BoundBytes(std::string_view name) const {
    // The qualification is needed: the member hides the free function, and an unqualified call
    // would recurse without end.
    return kv::jvp::BoundBytes(name);
}

double Jvp1CheckModel::Number(const CheckField& field) const {
    const double value = CheckDevice::Number(field);
    // The page shows its reals rounded half up to their decimals.
    return field.value == CheckValue::Real
               ? RoundToPlaces(static_cast<float>(value), Decimals(field))
               : value;
}

int Jvp1CheckModel::Decimals(const CheckField& field) const {
    if (!field.pressure) {
        return field.decimals;
    }
    const std::uint8_t unit = BoundValue<std::uint8_t>("PresUnits");
    // One pressure shows as 20.25 in psi, 1.396 in bar and 140 in kPa, which has neither code and
    // gets no decimals.
    return unit == kUnitPsi ? 2 : unit == kUnitBar ? 3 : 0;
}

int Jvp1CheckModel::DisplayCode() const {
    // The link can return 100, the no-answer code also given in the options; the bound byte serves
    // when there is no link.
    return m_links.displayedMode ? m_links.displayedMode() : BoundValue<std::uint8_t>("Mode");
}

int Jvp1CheckModel::UserLevel() const {
    return Jvp1().launch.userLevel;
}

void Jvp1CheckModel::Send(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
}

void Jvp1CheckModel::FullStroke(bool open) {
    // A block of its own keeps the answer apart from the block the controller hands to Send.
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(open ? kCmdFullOpen : kCmdFullClosed, block);
}

}  // namespace kv::jvp
