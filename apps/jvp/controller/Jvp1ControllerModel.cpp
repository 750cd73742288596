/*
 * Keeps the controller page's display record up to date and carries out the operator's changes of
 * output, setpoint, mode and PV simulation. Readings come from the bound variables and shared
 * globals into m_display, and Fill passes the record to the view. A change is put into the bound
 * variables first, sent with command 155 or 178, and put back if the device does not take it.
 * OnInitDialog must run before the page shows anything, since m_initialized gates Fill. m_editing
 * and m_mode decide what the operator may do.
 */
#include "controller/Jvp1ControllerModel.h"

#include <bit>
#include <cfloat>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "binding/Jvp1Conversions.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "hart/CommandCheck.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1MonitorDisplay.h"
#include "server/BoundSnapshot.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/ModeNames.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_controller_model {

using kv::appkit::CheckMenuItem;
using kv::appkit::kCheckMenuSeparator;

constexpr int kCmdSetValveSetpoint = 155;
// Carries CtrlMode together with LocalPV and LocalSP, so changing one of them also sends the other
// two as they are bound at that moment.
constexpr int kCmdWriteLocalRemote = 178;
constexpr int kOpcSnapOn = 1;

// "CtrlMode": bit 0 the PV is simulated, bit 1 the local setpoint (clear: remote).
constexpr std::uint8_t kSimulatedPvBit = 0x01;
constexpr std::uint8_t kLocalSetpointBit = 0x02;
// "CtrlFlags": bit 0 setpoint tracking, bit 2 deviation alarms (clear: absolute).
constexpr std::uint8_t kTrackingBit = 0x01;
constexpr std::uint8_t kDeviationBit = 0x04;
// "ConfigFlags1" bits 1 and 3: when they differ the signal fraction is inverted.
constexpr std::uint8_t kInvertBitA = 0x02;
constexpr std::uint8_t kInvertBitB = 0x08;
// "ConfigFlags4" bit 7: ratio control.
constexpr std::uint8_t kRatioBit = 0x80;
// LocalPV and LocalSP sent with a mode change: the device keeps the values it has.
constexpr std::uint32_t kKeepValuePattern = 0x7F000000;

// The controller output in 16384ths of the calibrated signal span; mA as a fraction of
// 4..20 mA; the manual output (percent) as a signal.
constexpr float kOutputCounts = 16384.0F;
constexpr float kLoopLowMa = 4.0F;
// The signal span is 16 mA: 0.0625 is 1/16 and 0.16 is 16/100. So 25 % is 25 x 0.16 + 4 = 8 mA,
// and back, (8 - 4) x 0.0625 = 0.25.
constexpr float kFractionPerMa = 0.0625F;
constexpr float kMaPerPercent = 0.16F;
constexpr float kPercent = 100.0F;
constexpr int kOutputDecimals = 1;

constexpr char kNotTakenText[] = "The JVP did not take the controller command:";

int AccessLevel() {
    return Jvp1().launch.userLevel;
}

// The raw mode of the device, which can differ from m_mode: ReadModeIndex folds every mode but
// operating into Manual.
std::uint8_t DeviceMode() {
    return BoundValue<std::uint8_t>("Mode");
}

bool HasBit(const char* name, std::uint8_t bit) {
    return (BoundValue<std::uint8_t>(name) & bit) != 0;
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// A float as the page's read-only float edits show it: at most six significant digits.
std::string FloatText(double value) {
    // %g drops trailing zeros and changes to an exponent from a million up: 12.50 gives "12.5" and
    // 1234567 gives "1.23457e+06".
    return kv::hartcmds::StringPrintf("%.*g", FLT_DIG, value);
}

// `x` rounded to `places` decimals for the page's read-outs: RoundToPlaces mirrored for a
// negative value, whose half added and cut toward zero would move it up a step (-5.0 to -4.9,
// and again at each further rounding).
double RoundShown(float x, int places) {
    return x < 0.0F ? -RoundToPlaces(-x, places) : RoundToPlaces(x, places);
}

// The value when it is not below `low` (a value not comparable is), else `low`; then not
// above `high`.
float Limit(float value, float low, float high) {
    // The negated comparison also catches NaN, which comes out as `low`. With limits 0 and 100, -3
    // gives 0 and 120 gives 100.
    if (!(value >= low)) {
        value = low;
    }
    return value > high ? high : value;
}

// Sends `command` with a waiting block; a command the device did not take is named in a box.
bool SendChecked(int command) {
    CmdCtrlBlock block(1, 1);
    kv::appkit::CommandCheck check(kNotTakenText, kProgramTitle);
    const bool taken = check.Send(command, block);
    (void)check.Report();
    // Callers use the result to decide whether to put the bound values back. The message is
    // handled here, so they need not report a refusal again.
    return taken;
}

// The bound variables of `names` as they are now, to be put back after a write not taken.
kv::appkit::BoundSnapshot Before(std::initializer_list<std::string_view> names) {
    // Must be called before the first SetBoundValue of a change, or the snapshot would hold the
    // new values and Restore would undo nothing.
    return {Jvp1().parameters, names};
}

}  // namespace jvp1_controller_model

namespace jcm = jvp1_controller_model;

Jvp1ControllerModel::Jvp1ControllerModel(Jvp1ControllerView& view, Jvp1ControllerLinks links)
    : m_view(view), m_links(std::move(links)) {}

void Jvp1ControllerModel::OnInitDialog(bool startAborted) {
    // After an aborted start m_initialized stays false, so later refreshes do not reach the view.
    if (startAborted) {
        return;
    }
    // Set before the calls below, because EnableControls, ReadInfoFields, ShowScaleSettings and
    // Fill do nothing to the display while it is false.
    m_initialized = true;
    EnableControls(m_editing);
    ReadInfoFields();
    ReadModeIndex();
    m_display.simulatedLamp = jcm::HasBit("CtrlMode", jcm::kSimulatedPvBit);
    // Relies on ReadModeIndex having just set m_mode.
    m_display.outputDraggable = m_mode == Jvp1ControllerMode::Manual && jcm::AccessLevel() > 0;
    // Both output indicators start at mid-scale, 50, until a live refresh brings real values.
    m_display.positionAsSignal = m_display.outputPointer = jcm::kPercent / 2;
    ShowScaleSettings();
    m_display.pvMarker = m_display.setpointPointer = 0.0F;
    m_display.simulateVisible = jcm::AccessLevel() == kSimulateAccessLevel &&
                                Jvp1().frameworkGlobals.ConnectionState != jcm::kOpcSnapOn;
    Fill();
}

void Jvp1ControllerModel::OnSetActive() {
    if (!m_initialized) {
        return;
    }
    ReadIdentity();
    ReadModeIndex();
    ReadManualOutput();
    m_display.setpointDraggable = m_mode == Jvp1ControllerMode::Local && jcm::AccessLevel() > 0;
    // Asks the device's own mode, since m_mode also reads Manual for modes that are neither
    // operating nor manual.
    m_display.outputDraggable = jcm::DeviceMode() == kModeManual && jcm::AccessLevel() > 0;
    ShowScaleSettings();
    Fill();
}

void Jvp1ControllerModel::OnDestroy() {
    // Stops later refreshes and edits from reaching a view whose window is gone.
    m_initialized = false;
}

void Jvp1ControllerModel::ReadIdentity() {
    m_display.identity = kv::appkit::ReadControllerIdentity(Jvp1().parameters);
}

void Jvp1ControllerModel::ReadInfoFields() {
    if (!m_initialized) {
        return;
    }
    ReadIdentity();
    Fill();
}

void Jvp1ControllerModel::SetModeIndex(Jvp1ControllerMode mode) {
    m_mode = mode;
    // The texts are indexed two below the enum's value, so the enum's numbers and the order of the
    // text list have to change together.
    m_display.modeText = kv::appkit::ModeNameOf("sCL5_87", static_cast<int>(mode) - 2);
}

void Jvp1ControllerModel::ReadModeIndex() {
    if (jcm::DeviceMode() != kModeOperating) {
        SetModeIndex(Jvp1ControllerMode::Manual);
    } else {
        // The local setpoint bit is looked at only in operating mode; in other modes it does not
        // affect the shown mode.
        SetModeIndex(jcm::HasBit("CtrlMode", jcm::kLocalSetpointBit) ? Jvp1ControllerMode::Local
                                                                     : Jvp1ControllerMode::Remote);
    }
}

void Jvp1ControllerModel::ReadManualOutput() {
    // Outside manual mode the last manual output is kept. ManualPos is a valve position, while
    // m_manualOutput is a percentage of the 4 to 20 mA signal, hence the conversion, which runs
    // against the direction of SetOutput.
    if (jcm::DeviceMode() == kModeManual) {
        m_manualOutput = PositionToSignalPercent(BoundValue<float>("ManualPos"));
    }
}

void Jvp1ControllerModel::RefreshMode() {
    ReadIdentity();
    ReadModeIndex();
    // The mode index is updated even before the page is initialized; the lamp and the view wait
    // until it is.
    if (m_initialized) {
        m_display.simulatedLamp = jcm::HasBit("CtrlMode", jcm::kSimulatedPvBit);
        Fill();
    }
}

void Jvp1ControllerModel::ShowScaleSettings() {
    // With the controller off, the units, scale and setpointDraggable keep their earlier values.
    // OnSetActive therefore sets setpointDraggable itself before calling this.
    if (!m_initialized || Jvp1().derived.g_ControllerOn == 0) {
        return;
    }
    m_display.spUnits = kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>("SPUnits"));
    m_display.pvUnits = kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>("PVUnits"));
    m_display.scaleLow = BoundValue<float>("LowPV");
    m_display.scaleHigh = BoundValue<float>("HighPV");
    m_display.markerLabels[0] = jcm::Text("sVSCL_1");
    m_display.markerLabels[1] = jcm::Text("sVSCL_2");
    m_display.setpointDraggable = m_mode == Jvp1ControllerMode::Local && jcm::AccessLevel() > 0;
    m_display.ratioShown = jcm::HasBit("ConfigFlags4", jcm::kRatioBit);
    Fill();
}

void Jvp1ControllerModel::EnableControls(bool enable) {
    // Remembered even when the page does not exist yet; OnInitDialog applies it later.
    m_editing = enable;
    if (m_initialized) {
        ShowSimulate();
        Fill();
    }
}

void Jvp1ControllerModel::ShowSimulate() {
    m_display.editing = m_editing;
    m_display.simulateEnabled = m_editing && jcm::AccessLevel() == kSimulateAccessLevel;
}

void Jvp1ControllerModel::RefreshValues() {
    ReadInfoFields();
    // Comes before ShowScaleSettings, which uses m_mode to decide whether the setpoint can be
    // dragged.
    RefreshMode();
    ShowScaleSettings();
}

void Jvp1ControllerModel::RefreshLiveValues() {
    if (!m_initialized) {
        return;
    }
    // SetOutput and SetSetpoint set this count after a taken write. Those refreshes are passed
    // over whole, including setpoint tracking, so that the value just set is not at once replaced
    // by an older reading.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    Jvp1Globals& g = Jvp1();
    const float pv = BoundValue<float>("PV");
    const bool manual = jcm::DeviceMode() == kModeManual;
    if (manual && jcm::HasBit("CtrlFlags", jcm::kTrackingBit)) {
        // The setpoint follows the PV while the controller does not act; the device is not
        // written.
        SetBoundValue("LocalSP", pv);
        g.monitor.remoteSetpoint = pv;
    }
    // Limits the shared setpoint itself and not just the shown copy, so the pointer, the text and
    // the alarm below work with the same value.
    g.monitor.remoteSetpoint = jcm::Limit(g.monitor.remoteSetpoint, BoundValue<float>("LowSPLimit"),
                                          BoundValue<float>("HighSPLimit"));
    m_display.pvMarker = pv;
    m_display.setpointPointer = g.monitor.remoteSetpoint;

    float output = m_manualOutput;
    if (!manual) {
        const float low = BoundValue<float>("LowSignal");
        const float high = BoundValue<float>("HighSignal");
        const float counts = BoundValue<std::int16_t>("CtrlOut");
        // CtrlOut is a share of the calibrated span, while the page shows percent of 4 to 20 mA.
        // With a span of 4 to 12 mA and 8192 counts, the signal is 4 + 0.5 x 8 = 8 mA, shown as 25
        // %. In manual mode the stored m_manualOutput is shown instead.
        output = static_cast<float>(
            jcm::RoundShown(((low + counts / jcm::kOutputCounts * (high - low)) - jcm::kLoopLowMa) *
                                jcm::kFractionPerMa * jcm::kPercent,
                            jcm::kOutputDecimals));
    }
    output = static_cast<float>(jcm::RoundShown(output, jcm::kOutputDecimals));
    m_display.outputText = jcm::FloatText(output);
    const int decimals = g.derived.g_PvDecimals;
    m_display.pvText = jcm::FloatText(jcm::RoundShown(pv, decimals));
    m_display.positionAsSignal = g.monitor.positionAsSignal;
    m_display.outputPointer = output;

    const float lowSp = BoundValue<float>("LowSP");
    // Scales the input signal to setpoint units. With LowSP 0, HighSP 200 and 12 mA this gives
    // 100; a ratio gain of 1.5 and a bias of 10 then make 160. Both results are shown as text only
    // and do not change the setpoint in use.
    const float remote = lowSp + (BoundValue<float>("Sig") - jcm::kLoopLowMa) *
                                     jcm::kFractionPerMa * (BoundValue<float>("HighSP") - lowSp);
    if (jcm::HasBit("ConfigFlags4", jcm::kRatioBit)) {
        const float ratio =
            remote * BoundValue<float>("RatioGain") + BoundValue<float>("RatioBias");
        m_display.ratioSetpointText = jcm::FloatText(jcm::RoundShown(ratio, decimals));
    }
    m_display.remoteSetpointText = jcm::FloatText(jcm::RoundShown(remote, decimals));
    m_display.setpointText = jcm::FloatText(jcm::RoundShown(g.monitor.remoteSetpoint, decimals));
    ShowAlarm(pv, g.monitor.remoteSetpoint);
    Fill();
}

void Jvp1ControllerModel::ClearLiveValues() {
    for (std::string* text : {&m_display.setpointText, &m_display.pvText, &m_display.outputText,
                              &m_display.remoteSetpointText, &m_display.ratioSetpointText,
                              &m_display.statusText}) {
        text->clear();
    }
    m_display.alarmLamp = false;
    // NaN stands for "no value", because 0 would be a real place on the scale. The setpoint and
    // output pointers, units and mode text stay as they were.
    m_display.pvMarker = std::numeric_limits<float>::quiet_NaN();
    m_display.positionAsSignal = std::numeric_limits<float>::quiet_NaN();
    Fill();
}

void Jvp1ControllerModel::ShowAlarm(float pv, float setpoint) {
    const bool deviation = jcm::HasBit("CtrlFlags", jcm::kDeviationBit);
    // For deviation alarms the limits apply to the distance from the setpoint: PV 48 at setpoint
    // 50 gives -2, which is a low alarm when LowAlarm is -1.
    const float value = deviation ? pv - setpoint : pv;
    const std::string word = kv::appkit::ModeNameOf("sCL5_89", deviation ? 1 : 0);
    // Written as a negated comparison so that a NaN reading raises the low alarm instead of
    // passing as normal. A value equal to either limit raises none.
    if (!(value >= BoundValue<float>("LowAlarm"))) {
        m_display.statusText = word + " " + kv::appkit::ModeNameOf("sCL5_88", 0);
    } else if (value > BoundValue<float>("HighAlarm")) {
        m_display.statusText = word + " " + kv::appkit::ModeNameOf("sCL5_88", 1);
    } else {
        m_display.statusText.clear();
    }
    // An alarm text contains at least the joining space, so the lamp follows the branch taken even
    // if a name were empty.
    m_display.alarmLamp = !m_display.statusText.empty();
}

bool Jvp1ControllerModel::SetOutput(float percent) {
    // False means that editing is off and nothing was tried. A command the device refused still
    // returns true, as the operator has been told by then.
    if (!m_editing) {
        return false;
    }
    const float output = jcm::Limit(percent, kLowestOutput, kHighestOutput);
    const float signal = output * jcm::kMaPerPercent + jcm::kLoopLowMa;
    const float low = BoundValue<float>("LowSignal");
    // Rescales from the full 4 to 20 mA to the calibrated span. An output of 25 % is 8 mA; with a
    // span of 4 to 20 mA the fraction is 0.25, and with 4 to 12 mA it is 0.5.
    float fraction = (signal - low) / (BoundValue<float>("HighSignal") - low);
    if (jcm::HasBit("ConfigFlags1", jcm::kInvertBitA) !=
        jcm::HasBit("ConfigFlags1", jcm::kInvertBitB)) {
        // Inversion comes before the characterization, which is applied to the already inverted
        // fraction: 0.25 becomes 0.75.
        fraction = 1.0F - fraction;
    }
    const float position =
        ApplyCharacterization(fraction,
                              static_cast<std::int8_t>(Jvp1().derived.g_CharacterizationCode)) *
        jcm::kPercent;
    const auto undo = jcm::Before({"ManualSig", "ManualPos"});
    SetBoundValue("ManualSig", signal);
    SetBoundValue("ManualPos", position);
    if (!jcm::SendChecked(jcm::kCmdSetValveSetpoint)) {
        undo.Restore();
        return true;
    }
    // Stored only after the device took the command, so a refused output does not appear at the
    // next manual refresh.
    m_manualOutput = output;
    Jvp1().monitor.positionAsSignal = position;
    m_skip = kRefreshesSkippedAfterWrite;
    return true;
}

bool Jvp1ControllerModel::SetSetpoint(float value) {
    if (!m_editing) {
        return false;
    }
    const float high = BoundValue<float>("HighSPLimit");
    const float low = BoundValue<float>("LowSPLimit");
    // Starting from the low limit means that a value below it, or NaN, which fails both
    // comparisons, ends there. With limits 10 and 90, 95 gives 90 and 5 gives 10.
    float setpoint = low;
    if (value > high) {
        setpoint = high;
    } else if (value >= low) {
        setpoint = value;
    }
    const auto undo = jcm::Before({"LocalSP"});
    SetBoundValue("LocalSP", setpoint);
    if (!WriteLocalRemote()) {
        undo.Restore();
        return true;
    }
    Jvp1().monitor.remoteSetpoint = setpoint;
    // The new setpoint is shown at once, because the refreshes skipped below would otherwise delay
    // it.
    m_display.setpointPointer = setpoint;
    m_display.setpointText = jcm::FloatText(jcm::RoundShown(setpoint, Jvp1().derived.g_PvDecimals));
    Fill();
    m_skip = kRefreshesSkippedAfterWrite;
    return true;
}

bool Jvp1ControllerModel::WriteLocalRemote() {
    return jcm::SendChecked(jcm::kCmdWriteLocalRemote);
}

void Jvp1ControllerModel::SetLocalRemote(Jvp1ControllerMode mode) {
    const bool local = mode == Jvp1ControllerMode::Local;
    const Jvp1ControllerMode before = m_mode;
    // Shown before the command is sent, so the page already names the requested mode during the
    // wait; `before` brings the old one back on refusal.
    SetModeIndex(mode);
    Fill();
    const auto undo = jcm::Before({"CtrlMode", "LocalPV", "LocalSP"});
    auto ctrlMode = BoundValue<std::uint8_t>("CtrlMode");
    // Touches only the local bit, so PV simulation survives the change: 0x01 becomes 0x03 for
    // local, and 0x03 becomes 0x01 for remote.
    ctrlMode = local ? ctrlMode | jcm::kLocalSetpointBit : ctrlMode & ~jcm::kLocalSetpointBit;
    SetBoundValue("CtrlMode", ctrlMode);
    // The bits themselves are the message, so they are reinterpreted. An ordinary conversion to
    // float would send the number 2130706432 instead.
    const float keep = std::bit_cast<float>(jcm::kKeepValuePattern);
    SetBoundValue("LocalPV", keep);
    SetBoundValue("LocalSP", keep);
    if (!WriteLocalRemote()) {
        // The controller stays as it was: no normal mode for a mode the device did not take.
        undo.Restore();
        SetModeIndex(before);
        Fill();
        return;
    }
    // The keep pattern told the JVP to keep its own LocalPV and LocalSP: the bound values are
    // those again, so that a data file or a later 178 never carries the pattern.
    undo.Restore("LocalPV");
    undo.Restore("LocalSP");
    // Reached only after the device took the local or remote choice. CtrlMode keeps its new value,
    // unlike the two variables restored above.
    if (m_links.postNormalMode) {
        m_links.postNormalMode();
    }
    m_display.setpointDraggable = local;
    // In local and remote mode the controller moves the output, so it cannot be dragged by hand.
    m_display.outputDraggable = false;
    Fill();
}

void Jvp1ControllerModel::OnSetManual() {
    // Without a link, or when it returns 0, the mode and the display stay as they are.
    if (!m_links.setManualMode || m_links.setManualMode() == 0) {
        return;
    }
    SetModeIndex(Jvp1ControllerMode::Manual);
    m_display.setpointDraggable = false;
    m_display.outputDraggable = jcm::AccessLevel() > 0;
    ReadManualOutput();
    Fill();
}

void Jvp1ControllerModel::OnSetOutput() {
    // No value from the view leaves the output alone. SetOutput limits the number and reports a
    // refusal itself, so its result is not needed here.
    if (const std::optional<float> value = m_view.AskOutput(jcm::Text("sCL5_86"))) {
        (void)SetOutput(*value);
    }
}

void Jvp1ControllerModel::OnSimulate() {
    const auto ctrlMode = BoundValue<std::uint8_t>("CtrlMode");
    const bool on = (ctrlMode & jcm::kSimulatedPvBit) != 0;
    // Confirmation is asked only when simulation is switched on; switching it off goes ahead
    // directly.
    if (!on && kv::platform::GetNotifier().MessageBox(jcm::Text("sCL6_1"), kProgramTitle,
                                                      MB_OKCANCEL) != IDOK) {
        return;
    }
    SetBoundValue("CtrlMode", static_cast<std::uint8_t>(ctrlMode ^ jcm::kSimulatedPvBit));
    if (!WriteLocalRemote()) {
        SetBoundValue("CtrlMode", ctrlMode);
    }
    // Read back from the bound variable, so after a refusal the lamp shows the old state. For
    // example, 0x02 is sent as 0x03 and returns to 0x02 when not taken.
    m_display.simulatedLamp = jcm::HasBit("CtrlMode", jcm::kSimulatedPvBit);
    Fill();
}

std::vector<jcm::CheckMenuItem> Jvp1ControllerModel::MenuItems(bool trendDetached) const {
    // The third value of an item bars it when true. The mode commands and Set Output need editing
    // and an access level above 0; the current mode cannot be chosen again, and Set Output is open
    // in Manual mode alone. The report items carry no such condition.
    const bool allowed = jcm::AccessLevel() > 0 && m_editing;
    const bool manual = m_mode == Jvp1ControllerMode::Manual;
    return {{kCtrlCmdSetLocal, "sCL5_82", !allowed || m_mode == Jvp1ControllerMode::Local},
            {kCtrlCmdSetRemote, "sCL5_83", !allowed || m_mode == Jvp1ControllerMode::Remote},
            {kCtrlCmdSetManual, "sCL5_84", !allowed || manual},
            {jcm::kCheckMenuSeparator, ""},
            {kCtrlCmdSetOutput, "sCL5_86", !allowed || !manual},
            {jcm::kCheckMenuSeparator, ""},
            {kSheetCommandReportSetup, "sCL5_34"},
            {kSheetCommandReport, "sCL5_35"},
            {jcm::kCheckMenuSeparator, ""},
            {kSheetCommandDetachTrend, "sCL5_28", trendDetached},
            {kCtrlCmdHelp, "sCL5_23"}};
}

void Jvp1ControllerModel::RunCommand(int command) {
    switch (command) {
        case kCtrlCmdSetLocal:
            OnSetLocal();
            return;
        case kCtrlCmdSetRemote:
            OnSetRemote();
            return;
        case kCtrlCmdSetManual:
            OnSetManual();
            return;
        case kCtrlCmdSetOutput:
            OnSetOutput();
            return;
        default:
            // Commands that are not the controller's own, such as the report and trend items, are
            // passed on to the sheet if it has given a handler.
            if (m_links.sheetCommand) {
                m_links.sheetCommand(command);
            }
            return;
    }
}

void Jvp1ControllerModel::Fill() {
    if (m_initialized) {
        // Runs before Show so that the editing flags in the record match m_editing and the access
        // level at that moment. Methods that change m_display call Fill to bring the change to the
        // view.
        ShowSimulate();
        m_view.Show(m_display);
    }
}

}  // namespace kv::jvp
