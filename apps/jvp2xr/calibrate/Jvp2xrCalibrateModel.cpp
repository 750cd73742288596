/*
 * Moves the tuning values between the bound variables, the page and the device. LoadTuningValues
 * fills m_values and m_entries from the bound variables. ReadEntries brings typed gains back into
 * m_values, StoreTuningValues copies them to the bound variables, and WriteTuning sends them.
 * Check, store and write belong in that order, because the bound variables change before the
 * device has accepted anything. After a failed write m_unwritten keeps the page counted as
 * changed, although page and bound values already agree. Access level, write protection, option
 * bits and display mode decide which controls and menu entries can be used.
 */
#include "calibrate/Jvp2xrCalibrateModel.h"

#include <algorithm>
#include <cmath>

#include "calibrate/Jvp2xrCalibrateWire.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "monitor/MonitorDisplay.h"
#include "positioner/AdvancedTuningModel.h"
#include "positioner/LiveTuningModel.h"
#include "sheet/Jvp2xrSheet.h"

namespace kv::jvp2xr {

namespace {

// Bits 5..7 of "OptionConfig" byte 0 equal to 1: no hot swap.
constexpr std::uint8_t kHotSwapRefusedLevel = 1;
constexpr int kExpertLevel = 4;
constexpr std::uint8_t kWithLongTagType = kHart6DeviceType;

// StoreTuningValues writes this word as unsigned 16 bits and it is read here as signed, so a
// stored 0xFFFF comes back as -1.
std::int16_t BoundDamping() {
    return static_cast<std::int16_t>(Jvp2xr().boundValues.Damping);
}

int BoundGain(const char* name) {
    return Bound<std::int16_t>(name);
}

// The page's values as the bound variables hold them now.
kv::appkit::TuningValues BoundTuning() {
    // lastStoredDirection is not filled here; a caller that keeps the result must set it, as
    // LoadTuningValues does.
    kv::appkit::TuningValues v;
    v.deadZone = Jvp2xr().frameworkGlobals.DeadZonePercent;
    v.beta = BoundGain("Beta");
    v.d = BoundGain("D");
    v.i = BoundGain("I");
    v.p = BoundGain("P");
    v.padj = BoundGain("PAdj");
    v.boost = BoundGain("NonLin1");
    v.positionCompensation = BoundGain("PosComp");
    const kv::appkit::DirectedDamping stroke = kv::appkit::DecodeDamping(BoundDamping());
    v.strokeTime = stroke.magnitude;
    v.direction = stroke.direction;
    return v;
}

CalibrateEntries EntriesOf(const kv::appkit::TuningValues& v, std::string openStop) {
    return {v.p, v.i, v.d, v.padj, std::move(openStop)};
}

// The open stop text is left out, so a change to it alone never makes the tuning count as changed.
void TakeGains(kv::appkit::TuningValues& v, const CalibrateEntries& e) {
    v.p = e.p;
    v.i = e.i;
    v.d = e.d;
    v.padj = e.padj;
}

// Rounds to one decimal: 2.46 is shown as "2.5".
std::string OpenStopText() {
    return kv::hartcmds::StringPrintf("%0.1f", Bound<float>("OpenStopPercentage"));
}

}  // namespace

// A null symbol selects fixedText, which must then not be null.
std::string TuningFailureText(const char* symbol, const char* fixedText) {
    return symbol != nullptr ? std::string(kv::rc::ProgramText(symbol)) : std::string(fixedText);
}

Jvp2xrCalibrateModel::Jvp2xrCalibrateModel(Jvp2xrCalibrateView& view) : m_view(view) {}

void Jvp2xrCalibrateModel::OnInitDialog() {
    if (Jvp2xr().noSheet) {
        return;
    }
    // Must be set before the loading below, because ShowEntries, LoadInfoFields and EnableControls
    // leave the view alone while it is false.
    m_initialised = true;
    LoadTuningValues();
    // Applies an editable flag that was set before the window existed; EnableControls had only
    // remembered it until now.
    EnableControls(m_editable);
    m_view.ShowReadings(kv::hartcmds::StringPrintf("%6.2f", Bound<float>("Sig")), {});
    const bool fitted = PressureSensorsFitted();
    m_view.ShowPressureControls(fitted);
    if (fitted) {
        m_view.SetUnitLabel(kv::devframework::FormatUnitsCode(BoundByte("PresUnits")));
    }
    m_view.ShowLongTag(BoundByte("DeviceType") == kWithLongTagType ||
                       Jvp2xr().firmwareNumber >= kFirmwareWithHart6Commands);
    // At the start a pressure zero is offered only in setup mode without a sub-mode.
    CalibrateEnabling enabling = Enabling();
    // This narrowing holds only until the next EnableControls call, which passes Enabling()
    // unchanged.
    enabling.calibPressure =
        enabling.calibPressure && BoundByte("Mode") == 0 && BoundByte("SubMode") == 0;
    m_view.EnableControls(enabling);
}

// Offline counts as success without sending. Online, a failed command does not stop the later
// ones, so as many values as possible are fresh even when the result is false.
bool Jvp2xrCalibrateModel::ReadDeviceTuning() {
    if (IsOffline()) {
        return true;
    }
    bool read = true;
    for (const int command : {calwire::kReadPid, calwire::kReadOpenStop, calwire::kReadConfig}) {
        if (calwire::SendTaken(command)) {
            PostProcessCommandData(static_cast<unsigned>(command));
        } else {
            read = false;
        }
    }
    return read;
}

// The entries are read before they are shown, so text typed earlier is not replaced by older
// values. If the text does not convert, ShowEntries puts the last good entries back.
void Jvp2xrCalibrateModel::OnSetActive() {
    m_view.SetTimer(kCalibrateTimer, kCalibrateTimerPeriod);
    (void)ReadEntries();
    m_view.SetUnitLabel(kv::devframework::FormatUnitsCode(BoundByte("PresUnits")));
    ShowEntries();
    ShowLiveTuningButton();
}

// A page that is not editable can always be left, whatever its fields hold.
bool Jvp2xrCalibrateModel::OnKillActive() {
    m_view.KillTimer(kCalibrateTimer);
    return !m_editable || ValidateTuning();
}

void Jvp2xrCalibrateModel::OnTimer(int id) {
    if (id == kCalibrateTimer) {
        m_view.ShowReadings(kv::hartcmds::StringPrintf("%6.2f", Bound<float>("Sig")),
                            kv::hartcmds::StringPrintf("%.2f", Bound<float>("Pres")));
    }
}

void Jvp2xrCalibrateModel::OnDestroy() {
    m_view.KillTimer(kCalibrateTimer);
}

// Without a window this succeeds and leaves m_values as the caller set them, which lets
// StoreTuningValues work over a windowless view. After a conversion error both m_entries and
// m_values keep their last good contents.
bool Jvp2xrCalibrateModel::ReadEntries() {
    if (!m_initialised) {
        return true;
    }
    std::optional<CalibrateEntries> entries = m_view.ReadEntries();
    if (!entries) {
        return false;
    }
    m_entries = std::move(*entries);
    TakeGains(m_values, m_entries);
    return true;
}

void Jvp2xrCalibrateModel::ShowEntries() {
    if (m_initialised) {
        m_view.ShowEntries(m_entries);
    }
}

// Updates m_entries, m_values and the view together. The Apply state is not re-evaluated here;
// that takes UpdateApplyButton or SetChanged.
void Jvp2xrCalibrateModel::TakeEntries(const CalibrateEntries& entries) {
    m_entries = entries;
    TakeGains(m_values, entries);
    ShowEntries();
}

bool Jvp2xrCalibrateModel::ValidateTuning() {
    if (!m_editable || !m_initialised) {
        return true;
    }
    // Reading first makes ValidateGains judge what is typed now, not the values from the last
    // read.
    if (!ReadEntries()) {
        return false;
    }
    if (const auto failure = kv::appkit::ValidateGains(m_values)) {
        (void)kv::platform::GetNotifier().MessageBox(
            TuningFailureText(failure->symbol, failure->fixedText), kProgramTitle,
            MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool Jvp2xrCalibrateModel::IsTuningChanged() const {
    if (!m_editable || !m_initialised) {
        return false;
    }
    // The bound values took the entries before a write the device did not take: they match
    // the page, but the device still holds its own.
    if (m_unwritten) {
        return true;
    }
    // Works on a copy, so peeking at half-typed text never alters m_values. When the peek gives
    // nothing, the last good gains are compared.
    kv::appkit::TuningValues page = m_values;
    if (const std::optional<CalibrateEntries> entries = m_view.PeekEntries()) {
        TakeGains(page, *entries);
    }
    const kv::appkit::TuningValues bound = BoundTuning();
    // The dead zone is bound as a float, so 0.3 is held as about 0.300000012; the 1e-6 tolerance
    // treats the two as equal. The direction is also checked against the last stored one, so a new
    // direction counts even if the packed damping word comes out the same.
    return std::abs(page.deadZone - bound.deadZone) > 1e-6 || page.beta != bound.beta ||
           page.d != bound.d ||
           kv::appkit::EncodeDamping(page.strokeTime, page.direction) != BoundDamping() ||
           page.direction != page.lastStoredDirection || page.i != bound.i || page.p != bound.p ||
           page.boost != bound.boost || page.padj != bound.padj ||
           page.positionCompensation != bound.positionCompensation;
}

// Changes only the bound variables. The casts keep 16 bits, so 70000 would turn into 4464; values
// have to be in range before they get here.
void Jvp2xrCalibrateModel::StoreTuningValues() {
    (void)ReadEntries();
    Jvp2xrGlobals& g = Jvp2xr();
    const kv::appkit::TuningValues& v = m_values;
    g.frameworkGlobals.DeadZonePercent = static_cast<float>(v.deadZone);
    SetBound<std::int16_t>("Beta", static_cast<std::int16_t>(v.beta));
    SetBound<std::int16_t>("D", static_cast<std::int16_t>(v.d));
    SetBound<std::int16_t>("I", static_cast<std::int16_t>(v.i));
    SetBound<std::int16_t>("P", static_cast<std::int16_t>(v.p));
    SetBound<std::int16_t>("PAdj", static_cast<std::int16_t>(v.padj));
    SetBound<std::int16_t>("NonLin1", static_cast<std::int16_t>(v.boost));
    SetBound<std::int16_t>("PosComp", static_cast<std::int16_t>(v.positionCompensation));
    // A stroke time of zero has no direction to limit. The reset goes into m_values itself, so the
    // page and the packed word agree afterwards.
    if (v.strokeTime == 0) {
        m_values.direction = kStrokeBoth;
    }
    g.boundValues.Damping =
        static_cast<std::uint16_t>(kv::appkit::EncodeDamping(m_values.strokeTime, m_values.direction));
}

bool Jvp2xrCalibrateModel::WriteTuning() {
    // For this write the step runs before the send, whereas ReadDeviceTuning runs it after the
    // answer; keep that order.
    PostProcessCommandData(calwire::kWritePid);
    CmdCtrlBlock block(1, 1);
    try {
        Jvp2xrMonitorModel::Send(calwire::kWritePid, block);
    } catch (...) {
        // A thrown failure leaves the same state as a refused write, and the exception still
        // reaches the caller.
        m_unwritten = true;
        SetChanged(true);
        throw;
    }
    // Blocks the UI thread for 500 ms whether the device accepted or refused the write; only a
    // thrown failure skips the pause.
    kv::platform::Sleep(kTuningWriteSettle);
    // A write the device did not take keeps the page changed, so the values are not lost
    // and the caller does not leave setup mode as if they were stored.
    if (!block.IsResponseOk()) {
        m_unwritten = true;
        SetChanged(true);
        return false;
    }
    m_unwritten = false;
    // Moves on only after an accepted write, so a direction the device did not take still differs
    // in IsTuningChanged.
    m_values.lastStoredDirection = m_values.direction;
    SetChanged(false);
    return true;
}

// Replaces unsaved page values with the bound ones. m_unwritten stays as it is, since only an
// accepted write clears it.
void Jvp2xrCalibrateModel::LoadTuningValues() {
    LoadInfoFields();
    m_values = BoundTuning();
    m_values.lastStoredDirection = m_values.direction;
    m_entries = EntriesOf(m_values, OpenStopText());
    ShowEntries();
    SetChanged(false);
}

void Jvp2xrCalibrateModel::SetChanged(bool changed) {
    m_changed = changed;
    if (m_initialised) {
        m_view.EnableApply(changed && m_editable);
    }
}

void Jvp2xrCalibrateModel::EnableControls(bool enable) {
    // The user level is combined in at the time of the call, so a later change of level takes
    // effect only at the next call.
    m_editable = enable && UserLevel() >= kEditingLevel;
    if (m_initialised) {
        m_view.EnableControls(Enabling());
    }
}

CalibrateEnabling Jvp2xrCalibrateModel::Enabling() const {
    return {m_editable, m_editable && PressureSensorsFitted(), m_changed && m_editable};
}

void Jvp2xrCalibrateModel::LoadInfoFields() {
    if (!m_initialised) {
        return;
    }
    m_view.ShowInfo(BoundIdentity());
}

CalibrateInfo BoundIdentity() {
    // Needs at least three bytes bound as "Date".
    const std::uint8_t* date = BoundBytes("Date");
    Jvp2xrGlobals& g = Jvp2xr();
    CalibrateInfo info;
    info.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    info.tag = g.parameters.Text("Tag");
    info.longTag = g.parameters.Text("LongTag");
    info.descriptor = g.parameters.Text("Descriptor");
    info.message = g.parameters.Text("Message");
    info.assembly = std::to_string(g.boundValues.AssyNumber);
    return info;
}

void Jvp2xrCalibrateModel::SetModeState(int displayCode) {
    // Kept even before the window exists; OnSetActive shows the button from it later.
    m_modeState = displayCode;
    if (m_initialised) {
        ShowLiveTuningButton();
    }
}

void Jvp2xrCalibrateModel::ShowLiveTuningButton() {
    // The button appears only when live tuning is switched on for the application and the display
    // mode is normal. With write protection on it stays visible but greyed.
    m_view.ShowLiveTuning(kv::appkit::ApplicationLiveTuning().enabled &&
                              m_modeState == kDisplayNormal,
                          BoundByte("WriteProtect") == 0);
}

void Jvp2xrCalibrateModel::UpdateApplyButton() {
    SetChanged(IsTuningChanged());
}

void Jvp2xrCalibrateModel::OnPadjChanged(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return;
    }
    // Trims both ends: for " -5 " first is 1 and the last non-blank is 2, which gives the two
    // characters "-5". A lone "-" is the start of a negative number and leaves Apply alone.
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (trimmed != "-") {
        UpdateApplyButton();
    }
}

bool Jvp2xrCalibrateModel::PressureSensorsFitted() const {
    return (BoundByte("OptionConfig") & calwire::kActuatorSensorBits) != 0;
}

bool Jvp2xrCalibrateModel::IsCommandEnabled(int id, bool toolsMenu, bool trendDetachable) const {
    const int level = UserLevel();
    // These entries are decided without the general editable check that follows, so help and trend
    // detaching work on a read-only page.
    switch (id) {
        case kCmdLiveTuningSetup:
            return level >= kTechnicianLevel;
        case kCmdDetachTrend:
            return trendDetachable;
        case kCmdHelp:
            return true;
        case kCmdUpdateConfiguredData:
            return m_editable || !toolsMenu || BoundByte("Mode") != 0;
        default:
            break;
    }
    if (!m_editable) {
        return false;
    }
    switch (id) {
        case kCmdRunFindStops:
        case kCmdOpenStopAdjustment:
        case kCmdRunAutoTune:
            return level >= kExpertLevel;
        case kCmdFullOpen:
        case kCmdFullClosed:
        case kCmdSetMidScale:
            return level > 0;
        case kCmdManualFindStops:
        case kCmdResetToFactory:
            return level >= kTechnicianLevel;
        case kCmdHotSwap:
            // The shift leaves the top three bits: 0x3F gives 1 and refuses hot swap, 0x40 gives 2
            // and allows it.
            return level >= kTechnicianLevel &&
                   (BoundByte("OptionConfig") >> kDiagLevelShift) != kHotSwapRefusedLevel;
        default:
            return true;
    }
}

}  // namespace kv::jvp2xr
