/*
 * Holds the entries of the controller configuration page and moves them between the view, the
 * bound values and the device. LoadDeviceValues fills m_values from the bound values,
 * StoreVariables puts the entries back there, and WriteToDevice sends them with 179 and then 165.
 * A snapshot taken before the first store lives until a write is taken, so DropUnwrittenStore can
 * undo stores the device never accepted. The free functions translate the period text and the flag
 * bytes in both directions, and the comparison with the device uses the same translations as the
 * store.
 */
#include "controller/Jvp1ControllerConfigModel.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "binding/Jvp1Conversions.h"
#include "hart/CommandCheck.h"
#include "hart/TableCommand.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/PositionerConfigure.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_controller_config {

constexpr int kReadControllerConfig = 221;
constexpr int kWriteControllerConfig = 179;
constexpr int kWriteConfig = 165;
// The device takes the configuration into its memory before the next request.
constexpr std::chrono::milliseconds kWritePause{500};

// "ConfigFlags4".
constexpr std::uint8_t kLocalOnlyBit = 0x08;
// The three startup bits form one choice: Flags4Of sets at most one of them, and none means
// remote.
constexpr std::uint8_t kStartLocalBit = 0x10;
constexpr std::uint8_t kLastModeBit = 0x20;
constexpr std::uint8_t kReverseBit = 0x40;
constexpr std::uint8_t kRatioBit = 0x80;
// "ConfigFlags1".
constexpr std::uint8_t kControllerOnBit = 0x20;

constexpr double kStepSeconds = 0.05;
// Added before "%.2f" rounds, so that a count shows its own hundredths.
constexpr double kShownPeriodNudge = 0.004;
// The inverse of kStepSeconds as an integer, so that PeriodCount works without floating point. The
// two must be changed together.
constexpr int kStepsPerSecond = 20;
// 3 to 200 steps of 0.05 s allow periods from 0.15 s to 10 s, both ends included.
constexpr std::int64_t kFewestSteps = 3;
constexpr std::int64_t kMostSteps = 200;
// Enough digits for any period; more would only be cut away again.
constexpr std::size_t kIntegerDigits = 9;
constexpr std::size_t kFractionDigits = 9;
constexpr int kEditingLevel = 2;
constexpr std::uint8_t kNoUnit = 255;

constexpr char kNotTakenText[] =
    "The controller configuration was not written; the JVP did not take:";

// Takes a mask such as 0x20, not a bit position.
bool Bit(std::uint8_t byte, std::uint8_t mask) {
    return (byte & mask) != 0;
}

std::uint8_t Byte(std::string_view name) {
    return BoundValue<std::uint8_t>(name);
}

// A name the lists lack keeps the device's code rather than storing 255 (no unit).
std::uint8_t UnitOf(const std::string& name, std::string_view variable) {
    const std::uint8_t code = kv::devframework::UnitCodeFromName(name);
    return code == kNoUnit ? Byte(variable) : code;
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

void Tell(const char* symbol) {
    (void)kv::platform::GetNotifier().MessageBox(Text(symbol), kProgramTitle,
                                                 MB_OK | MB_ICONWARNING);
}

// The count a store writes: the typed period's, or the device's when the text holds none.
std::int16_t CountOf(const std::string& period) {
    const std::optional<std::int64_t> count = PeriodCount(period);
    // Only guards the narrowing cast. The permitted range of 3 to 200 is enforced by
    // ValidateEntries, so a count outside it but within 16 bits is passed on here.
    if (!count || *count < INT16_MIN || *count > INT16_MAX) {
        return BoundValue<std::int16_t>("PCount");
    }
    return static_cast<std::int16_t>(*count);
}

// Compares what a store would write rather than the raw entries, so a unit name the lists lack is
// no change. The period is the exception: text without digits yields no count and differs from any
// device count, which brings the entry before ValidateEntries instead of letting it pass as
// unchanged.
bool DiffersFromDevice(const Jvp1ControllerConfigValues& v) {
    return Flags1Of(v, Byte("ConfigFlags1")) != Byte("ConfigFlags1") ||
           Flags4Of(v, Byte("ConfigFlags4")) != Byte("ConfigFlags4") ||
           UnitOf(v.pvUnits, "PVUnits") != Byte("PVUnits") ||
           UnitOf(v.spUnits, "SPUnits") != Byte("SPUnits") ||
           PeriodCount(v.period) !=
               std::optional<std::int64_t>(BoundValue<std::int16_t>("PCount")) ||
           v.initialSetpoint != BoundValue<float>("InitialSetpoint");
}

}  // namespace jvp1_controller_config

namespace ccm = jvp1_controller_config;

// PeriodCount must read this text back to the same count, or an untouched page would seem changed.
// Count 7 gives 0.354, shown as "0.35", and 35 * 20 / 100 is 7 again.
std::string PeriodText(std::int16_t count) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f",
                  count * ccm::kStepSeconds + ccm::kShownPeriodNudge);
    return text.data();
}

// Reads leading spaces, an optional minus and a decimal number, and stops at the first character
// that does not fit, so "1.5 s" gives 20 + 10 = 30 steps and "1.2.3" reads as 1.2. Text without a
// digit, such as "", "-" or ".", gives nothing, and so does a leading plus sign.
std::optional<std::int64_t> PeriodCount(std::string_view text) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return std::nullopt;
    }
    const bool negative = text[pos] == '-';
    pos += negative ? 1 : 0;
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    std::int64_t scale = 1;
    bool digits = false;
    bool inFraction = false;
    for (; pos < text.size(); ++pos) {
        const char ch = text[pos];
        if (ch == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (ch < '0' || ch > '9') {
            break;
        }
        digits = true;
        const int digit = ch - '0';
        if (!inFraction) {
            // A period this long is refused anyway; its count only has to stay out of range.
            if (whole < 1'000'000'000) {
                whole = whole * 10 + digit;
            }
        } else if (scale < 1'000'000'000) {
            // Fraction digits after the ninth are ignored, which keeps scale at 1,000,000,000 or
            // less and the product below well inside 64 bits.
            fraction = fraction * 10 + digit;
            scale *= 10;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    // Multiplying before dividing keeps the part of a second; what is left of a step is cut off,
    // so "0.37" gives 37 * 20 / 100 = 7. The sign is applied last, so negative periods are cut
    // towards zero too.
    const std::int64_t steps =
        whole * ccm::kStepsPerSecond + fraction * ccm::kStepsPerSecond / scale;
    return negative ? -steps : steps;
}

std::uint8_t Flags4Of(const Jvp1ControllerConfigValues& v, std::uint8_t device) {
    // Starting from the device's byte keeps bits 0 to 2, which this page does not edit. With 0x07
    // from the device, reverse action, local start and no ratio, the result is 0x57.
    std::uint8_t f = device;
    f = kv::appkit::WithBit(f, ccm::kReverseBit, v.action == 1);
    f = kv::appkit::WithBit(f, ccm::kStartLocalBit, v.startup == kStartLocal);
    f = kv::appkit::WithBit(f, ccm::kLastModeBit, v.startup == kStartLastMode);
    f = kv::appkit::WithBit(f, ccm::kLocalOnlyBit, v.startup == kStartLocalOnly);
    return kv::appkit::WithBit(f, ccm::kRatioBit, v.ratio);
}

std::uint8_t Flags1Of(const Jvp1ControllerConfigValues& v, std::uint8_t device) {
    return kv::appkit::WithBit(device, ccm::kControllerOnBit, v.controllerOn);
}

void LoadFlags4(std::uint8_t f, Jvp1ControllerConfigValues& v) {
    v.action = ccm::Bit(f, ccm::kReverseBit) ? 1 : 0;
    v.ratio = ccm::Bit(f, ccm::kRatioBit);
    // When several startup bits are set, local only wins over last mode, and last mode over local.
    // A byte of 0x18 loads as local only, and Flags4Of turns that into 0x08, so such a device
    // shows as changed straight after loading.
    v.startup = ccm::Bit(f, ccm::kLocalOnlyBit)    ? kStartLocalOnly
                : ccm::Bit(f, ccm::kLastModeBit)   ? kStartLastMode
                : ccm::Bit(f, ccm::kStartLocalBit) ? kStartLocal
                                                   : kStartRemote;
}

Jvp1ControllerConfigModel::Jvp1ControllerConfigModel(Jvp1ControllerConfigView* view,
                                                     Jvp1ControllerConfigLinks links)
    : ConfigurePageState(view), m_links(std::move(links)) {}

void Jvp1ControllerConfigModel::OnInitDialog() {
    if (Jvp1().startAborted || m_view == nullptr) {
        return;
    }
    // Has to be set before the calls below, since ShowValues and EnableControls leave the view
    // alone until it is. It also vouches for m_view, which was tested for null just above.
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editable);
    ReadInfoFields();
    ShowValues();
}

void Jvp1ControllerConfigModel::OnSetActive() {
    m_leavingForManual = false;
    if (!m_initialised) {
        return;
    }
    (void)ReadValues();
    // The typed entries were taken into m_values first; otherwise ShowValues would overwrite them
    // with older values when the page comes back to the front.
    ReadInfoFields();
    ShowValues();
}

void Jvp1ControllerConfigModel::OnManualMode() {
    if (m_links.manualMode) {
        m_links.manualMode();
    }
    m_leavingForManual = true;
}

void Jvp1ControllerConfigModel::ShowValues() {
    if (m_initialised) {
        m_view->ShowValues(m_values);
    }
}

void Jvp1ControllerConfigModel::ReadInfoFields() {
    m_values.identity = kv::appkit::ReadControllerIdentity(Jvp1().parameters);
}

EditPageHooks* Jvp1ControllerConfigModel::Configure() const {
    return m_links.configure ? m_links.configure() : nullptr;
}

bool Jvp1ControllerConfigModel::ProcessControllerOn() const {
    if (m_initialised) {
        // Looks at the typed state without taking it into m_values, so asking has no effect on the
        // page. Without a view or a readable entry the last known state answers.
        if (const auto typed = m_view->PeekValues(m_values)) {
            return typed->controllerOn;
        }
    }
    return m_values.controllerOn;
}

void Jvp1ControllerConfigModel::LoadDeviceValues() {
    Jvp1ControllerConfigValues& v = m_values;
    v.period = PeriodText(BoundValue<std::int16_t>("PCount"));
    LoadFlags4(ccm::Byte("ConfigFlags4"), v);
    v.initialSetpoint = BoundValue<float>("InitialSetpoint");
    v.pvUnits = kv::devframework::FormatUnitsCode(ccm::Byte("PVUnits"));
    v.spUnits = kv::devframework::FormatUnitsCode(ccm::Byte("SPUnits"));
    v.controllerOn = Jvp1().derived.g_ControllerOn != 0;
    m_unwritten = false;
    // Dropping the snapshot makes the present bound values the new starting point:
    // DropUnwrittenStore has nothing to restore after this.
    m_beforeStore = {};
    ShowValues();
    SetModified(false);
}

// Refreshes the bound values only; m_values and the controls follow when LoadDeviceValues runs.
void Jvp1ControllerConfigModel::ReadDeviceValues() {
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(ccm::kReadControllerConfig, block);
    kv::appkit::SendTableCommand(kCmdReadLoopParam, block);
    // A read the device did not answer leaves the values as they were.
    if (block.IsResponseOk()) {
        PostProcessCommandData(kCmdReadLoopParam);
    }
}

// A page that is not set up or not editable passes, as it has no entries of the user to check.
// Different units need the ratio, and the period must be in range; a setpoint outside the limits
// is only questioned, and OK lets the checks go on.
bool Jvp1ControllerConfigModel::ValidateEntries() {
    if (!m_initialised || !m_editable) {
        return true;
    }
    if (!ReadValues()) {
        return false;
    }
    const Jvp1ControllerConfigValues& v = m_values;
    if (v.pvUnits != v.spUnits && !v.ratio) {
        ccm::Tell("sCF4_1");
        return false;
    }
    // Not a number counts as below the low limit.
    if (v.initialSetpoint > BoundValue<float>("HighSPLimit") ||
        !(v.initialSetpoint >= BoundValue<float>("LowSPLimit"))) {
        if (kv::platform::GetNotifier().MessageBox(ccm::Text("sCF4_2"), kProgramTitle,
                                                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            return false;
        }
    }
    const std::optional<std::int64_t> count = PeriodCount(v.period);
    // "0.1" is 2 steps and refused, "10" is 200 and accepted; "10.04" is also cut to 200 and
    // passes, while "10.05" is 201 and does not.
    if (!count || *count < ccm::kFewestSteps || *count > ccm::kMostSteps) {
        ccm::Tell("sCF4_3");
        return false;
    }
    return true;
}

bool Jvp1ControllerConfigModel::IsModified() const {
    return EntriesChanged(ccm::DiffersFromDevice);
}

void Jvp1ControllerConfigModel::StoreVariables() {
    // Only the first store since the last taken write makes a snapshot. A repeated store after a
    // failed write must not replace it, or the refused values would be kept as the ones to go back
    // to.
    if (m_beforeStore.Empty()) {
        m_beforeStore = kv::appkit::BoundSnapshot(
            Jvp1().parameters,
            {"PVUnits", "SPUnits", "PCount", "InitialSetpoint", "ConfigFlags4", "ConfigFlags1"});
    }
    (void)ReadValues();
    const Jvp1ControllerConfigValues& v = m_values;
    SetBoundValue("PVUnits", ccm::UnitOf(v.pvUnits, "PVUnits"));
    SetBoundValue("SPUnits", ccm::UnitOf(v.spUnits, "SPUnits"));
    SetBoundValue("PCount", ccm::CountOf(v.period));
    SetBoundValue("InitialSetpoint", v.initialSetpoint);
    SetBoundValue("ConfigFlags4", Flags4Of(v, ccm::Byte("ConfigFlags4")));
    // The derived state and bit 5 of "ConfigFlags1" are set together, because the reply texts and
    // LoadDeviceValues read the former and the device gets the latter.
    Jvp1().derived.g_ControllerOn = v.controllerOn ? 1 : 0;
    SetBoundValue("ConfigFlags1", Flags1Of(v, ccm::Byte("ConfigFlags1")));
}

bool Jvp1ControllerConfigModel::WriteToDevice() {
    kv::appkit::CommandCheck check(ccm::kNotTakenText, kProgramTitle);
    const bool written = WriteKeepingChanges([&check] {
        CmdCtrlBlock block(1, 1);
        // The second write is not tried after a refused first: the line or the device would
        // refuse it as well, and each try blocks the program for its time-out.
        if (!check.Send(ccm::kWriteControllerConfig, block) ||
            !check.Send(ccm::kWriteConfig, block)) {
            return false;
        }
        kv::platform::Sleep(ccm::kWritePause);
        return true;
    });
    // After a failure the snapshot stays, so the user can try again or the store can still be
    // undone; the report comes only once the write has ended.
    if (written) {
        m_beforeStore = {};
    } else {
        (void)check.Report();
    }
    return written;
}

bool Jvp1ControllerConfigModel::DropUnwrittenStore() {
    if (m_beforeStore.Empty()) {
        return false;
    }
    // Restoring has to come before the snapshot is emptied, and the post-processing after both,
    // since it works on the restored bytes.
    m_beforeStore.Restore();
    m_beforeStore = {};
    // g_ControllerOn follows ConfigFlags1 as after a read of 210.
    PostProcessCommandData(kCmdReadConfigData);
    return true;
}

bool Jvp1ControllerConfigModel::OnApply() {
    EditPageHooks* configure = Configure();
    // Both pages are asked, so that each updates its Apply button.
    const bool configureChanged = configure != nullptr && configure->IsModified();
    const bool changed = IsModified();
    if (!configureChanged && !changed) {
        return true;
    }
    // Both pages are checked before either stores, so a refused entry on one leaves the bound
    // values of both untouched.
    if (!ValidateEntries() || (configure != nullptr && !configure->ValidateEntries())) {
        return false;
    }
    // Stored and written as the Configure page's Apply does: this page's write only after a
    // taken Configure write.
    return StoreAndWrite(configure, this);
}

void Jvp1ControllerConfigModel::EnableControls(bool enable) {
    // Below level 2 the page stays read-only whatever the caller asks for. The Apply button needs
    // an edit as well, hence the second argument to the view.
    m_editable = enable && Jvp1().launch.userLevel >= ccm::kEditingLevel;
    if (m_initialised) {
        m_view->EnableControls(m_editable, m_editable && m_modified);
    }
}

void Jvp1ControllerConfigModel::RefreshValues() {
    if (!m_initialised) {
        ReadInfoFields();
        return;
    }
    (void)ReadValues();
    ReadInfoFields();
    ShowValues();
}

}  // namespace kv::jvp
