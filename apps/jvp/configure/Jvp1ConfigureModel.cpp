/*
 * Moves the configuration between the bound variables, the page's entries in m_values and the
 * device. LoadDeviceValues fills the entries; Apply checks them and hands over to the shared
 * StoreAndWrite, with StoreVariables putting them into the bound variables and WriteToDevice
 * sending those in a paced sequence. m_beforeStore keeps the bound values from before a store the
 * device has not taken, so that DropUnwrittenStore can put them back. Handlers that show the
 * values again read the view first, so that typed entries are not lost.
 */
#include "configure/Jvp1ConfigureModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <span>

#include "binding/Jvp1Conversions.h"
#include "hart/LooseHartDate.h"
#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "helpers/PaddedText.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/PositionerConfigure.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

// The identity widths, the assembly mask, the time and limit bounds and the flag bits the
// Configure pages share.
namespace pcf = kv::appkit::configure;

namespace jvp1_configure_model {

using kv::appkit::HasBit;
using kv::appkit::OutsideRange;
using kv::appkit::WithBit;
using std::chrono::milliseconds;

// The reads of ReadDeviceValues, in the order the page sends them.
constexpr int kReadConfig = 210;
constexpr int kReadErrorLimits = 212;
constexpr int kReadCustom = 211;

// The device takes each write into its memory before the next request.
struct TimedWrite {
    int command;
    milliseconds pause;
};
// Sent from first to last. The pauses alone add 2000 + 5 x 500 = 4500 ms to a full write. The
// polling address is not in the table because WriteToDevice sends it last, and not on every
// connection.
constexpr TimedWrite kWrites[] = {
    {pcf::kWriteConfig, milliseconds{2000}}, {pcf::kWriteErrorLimits, milliseconds{500}},
    {pcf::kWriteCustom, milliseconds{500}},  {pcf::kWriteTag, milliseconds{500}},
    {pcf::kWriteMessage, milliseconds{500}}, {pcf::kWriteAssembly, milliseconds{500}},
};

// "ConfigFlags1".
constexpr std::uint8_t kAirToCloseBit = 0x02;
constexpr std::uint8_t kDoubleActingBit = 0x04;
constexpr std::uint8_t kReverseBit = 0x08;
constexpr std::uint8_t kFailHighBit = 0x10;
// Read only when kReverseBit is set too; without that bit the direction loads as direct, whatever
// this one holds.
constexpr std::uint8_t kHardwareReverseBit = 0x80;

// In this connection state the polling address is not written, and its entry and the bumpless box
// are disabled.
constexpr std::int32_t kSnapOnState = 1;
constexpr int kEditingLevel = 2;
constexpr int kLinearizationLevel = 3;
// The hundredths of a second travel as a signed 16-bit number.
constexpr float kLongestTime = 327.67F;
// This is -32768 hundredths, the lower end of the times TimeFitsDevice accepts as off.
constexpr float kLongestOffTime = -327.68F;
constexpr std::uint8_t kNoUnit = 255;

std::uint8_t Byte(std::string_view name) {
    return BoundValue<std::uint8_t>(name);
}

// A bound text as the page shows it, blank-padded: a field the device has not sent is no change.
std::string ShownField(std::string_view name, std::size_t width) {
    return kv::appkit::ShownField(BoundBytes(name), width);
}

// A field the device has not sent yet holds zeros: it shows as empty.
std::string BoundText(std::string_view name, std::size_t width) {
    return kv::appkit::FieldText(BoundBytes(name), width);
}

Jvp1ConfigFlags BoundFlags() {
    return {Byte("ConfigFlags1"), Byte("ConfigFlags2"), Byte("ConfigFlags3")};
}

kv::devframework::HartDate BoundDate() {
    const std::uint8_t* date = BoundBytes("Date");
    return {date[0], date[1], date[2]};
}

std::string BoundDateText() {
    const kv::devframework::HartDate date = BoundDate();
    return kv::devframework::FormatHartDate(date.day, date.month, date.year);
}

// The three bytes the date reader leaves for `text`, also for a text it refuses.
kv::devframework::HartDate ParsedDate(const std::string& text, bool& valid) {
    kv::devframework::HartDate date;
    valid = kv::appkit::ParseLooseHartDate(date.day, date.month, date.year, text) != 0;
    return date;
}

std::uint32_t BoundAssembly() {
    // StoreVariables applies the same mask, so a number just stored compares equal here.
    return BoundValue<std::uint32_t>("AssyNumber") & pcf::kAssemblyMask;
}

// The identity texts, the date and the assembly number from the bound values.
void LoadIdentity(Jvp1ConfigureValues& v) {
    // Serves both the full load and the identity refresh, so a field added here takes part in
    // both.
    v.tag = BoundText("Tag", pcf::kTagWidth);
    v.descriptor = BoundText("Descriptor", pcf::kDescriptorWidth);
    v.message = BoundText("Message", pcf::kMessageWidth);
    v.date = BoundDateText();
    v.assembly = BoundAssembly();
}

// The pressure unit of the combo's text; a text that names no unit keeps the device's code
// rather than storing 255 (no unit).
std::uint8_t PressureUnitOf(const std::string& text) {
    const std::uint8_t code = kv::devframework::UnitCodeFromName(text);
    return code == kNoUnit ? Byte("PresUnits") : code;
}

// The language byte of the combo's selection; no selection keeps the device's byte.
std::uint8_t LanguageOf(int selection) {
    return selection < 0 ? Byte("Language") : static_cast<std::uint8_t>(selection);
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Status and response word come from the block, so this must be called before the block is used
// for another send.
std::string WriteFailedText(int command, const CmdCtrlBlock& block) {
    return "The configuration was not written: the positioner did not take command " +
           std::to_string(command) + " (" +
           CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, command) +
           "). The changes are kept; apply them again.";
}

// One rule for the entries: `fails` returns true for values to be refused, and `failure` then
// carries the text to tell.
struct ConfigureCheck {
    Jvp1ConfigureFailure failure;
    bool (*fails)(const Jvp1ConfigureValues&, bool controllerOn);
};

using V = const Jvp1ConfigureValues&;
// Tried from top to bottom, and the first failure is the one told, so the order of the rows
// decides the message. Values with a tick box are checked only while it is ticked. The gap between
// the times is tested as !(a >= b), so that a value that is not a number would fail as well.
constexpr ConfigureCheck kChecks[] = {
    {{nullptr, kBumplessWithControllerText}, [](V v, bool on) { return v.bumpless && on; }},
    {{"sCF2_6"}, [](V v, bool) { return OutsideRange(v.errorBand, 0.5F, 200.0F); }},
    {{"sCF2_3"}, [](V v, bool) { return v.time1Enable && !TimeFitsDevice(v.time1); }},
    {{"sCF2_3"}, [](V v, bool) { return v.time2Enable && !TimeFitsDevice(v.time2); }},
    {{"sCF2_5"},
     [](V v, bool) { return v.time2Enable && !(v.time2 >= v.time1 + pcf::kTime2AboveTime1); }},
    {{"sCF3_9"},
     [](V v, bool) { return v.tightShutoffEnable && OutsideRange(v.tightShutoff, -1.0F, 20.0F); }},
    {{"sCF3_11"},
     [](V v, bool) { return v.lowerLimitEnable && OutsideRange(v.lowerLimit, -10.0F, 50.0F); }},
    {{"sCF3_12"},
     [](V v, bool) { return v.upperLimitEnable && OutsideRange(v.upperLimit, 10.0F, 110.0F); }},
    {{"sCF3_14"}, [](V v, bool) { return v.pollingAddress < 0 || v.pollingAddress > 15; }},
    {{"sCF3_10"}, [](V v, bool) { return OutsideRange(v.nearClosed, 0.0F, 20.0F); }},
    {{"sUTIL5"},
     [](V v, bool) {
         // Only the verdict counts here; StoreVariables parses the text again for its bytes.
         bool valid = false;
         (void)ParsedDate(v.date, valid);
         return !valid;
     }},
    {{"sCF3_20"}, [](V v, bool) { return v.assembly < 0 || v.assembly > pcf::kLargestAssembly; }},
};

// The first difference between the entries and the bound values, in the page's order. A limit
// that is off is compared by its bit only: its hidden value is not what the store writes (0 or
// 100), and comparing it would leave the page changed after every Apply.
bool DiffersFromDevice(const Jvp1ConfigureValues& v) {
    // The times are compared in seconds with the derived values, because that is where
    // StoreVariables puts them.
    const Jvp1Derived& d = Jvp1().derived;
    // Compared without tolerance: an entry is unchanged only if it is exactly the bound float.
    const auto differs = [](float typed, std::string_view name) {
        return typed != BoundValue<float>(name);
    };
    bool dateValid = false;
    // The validity is not used: the bytes the reader leaves are compared, and refusing a bad date
    // is left to the checks.
    const kv::devframework::HartDate date = ParsedDate(v.date, dateValid);
    const kv::appkit::CustomCurve custom = [] {
        kv::appkit::CustomCurve c{};
        std::memcpy(c.data(), BoundBytes("Custom"), c.size());
        return c;
    }();
    // FlagsOf starts from the bound flags, so bits the page does not edit cannot count as a
    // change. Texts are compared as they would be stored, so "abc" typed over a stored "ABC" is no
    // change.
    return FlagsOf(v, BoundFlags()) != BoundFlags() ||
           kv::appkit::PaddedUpper(v.tag, pcf::kTagWidth) != ShownField("Tag", pcf::kTagWidth) ||
           kv::appkit::PaddedUpper(v.descriptor, pcf::kDescriptorWidth) !=
               ShownField("Descriptor", pcf::kDescriptorWidth) ||
           kv::appkit::PaddedUpper(v.message, pcf::kMessageWidth) !=
               ShownField("Message", pcf::kMessageWidth) ||
           v.assembly != BoundAssembly() ||
           static_cast<std::uint8_t>(v.pollingAddress) != Byte("PollingAddress") ||
           differs(v.nearClosed, "NearPosition") || differs(v.errorBand, "PositionErrorBand") ||
           (v.lowerLimitEnable && differs(v.lowerLimit, "LowPositionLimit")) ||
           (v.upperLimitEnable && differs(v.upperLimit, "HighPositionLimit")) ||
           v.time1 != d.g_PositionTime1Sec || v.time2 != d.g_PositionTime2Sec ||
           (v.tightShutoffEnable && differs(v.tightShutoff, "TightShutoff")) ||
           LanguageOf(v.language) != Byte("Language") || date != BoundDate() ||
           PressureUnitOf(v.pressureUnit) != Byte("PresUnits") || v.custom != custom;
}

}  // namespace jvp1_configure_model

namespace cfm = jvp1_configure_model;

// Builds on the device's bytes and replaces only the bits the page edits, so all others go back as
// they came. LoadFlags is the counterpart and must be changed together with this.
Jvp1ConfigFlags FlagsOf(const Jvp1ConfigureValues& v, const Jvp1ConfigFlags& device) {
    std::uint8_t f1 = device.flags1;
    f1 = cfm::WithBit(f1, cfm::kAirToCloseBit, v.airAction == 1);
    f1 = cfm::WithBit(f1, cfm::kDoubleActingBit, v.acting == 1);
    f1 = cfm::WithBit(f1, cfm::kReverseBit, v.direction != kDirect);
    // Hardware reverse sets both bits, 0x08 | 0x80 = 0x88. Software reverse sets 0x08 alone, and
    // direct clears both.
    f1 = cfm::WithBit(f1, cfm::kHardwareReverseBit, v.direction == kHardwareReverse);
    f1 = cfm::WithBit(f1, cfm::kFailHighBit, v.failChoice == 1);
    f1 = cfm::WithBit(f1, pcf::kBumplessBit, v.bumpless);
    std::uint8_t f2 = device.flags2;
    f2 = cfm::WithBit(f2, pcf::kLowLimitBit, v.lowerLimitEnable);
    f2 = cfm::WithBit(f2, pcf::kHighLimitBit, v.upperLimitEnable);
    f2 = cfm::WithBit(f2, pcf::kTightShutoffBit, v.tightShutoffEnable);
    // A code the radios do not offer (5 to 7) stays as the device has it.
    if (v.characterization >= 0 && v.characterization <= kCharacterizationCustom) {
        // The old code is cleared before the new one goes in; combining 3 with a remaining 4 would
        // give 7.
        f2 = static_cast<std::uint8_t>((f2 & ~pcf::kCharacterizationMask) |
                                       (v.characterization << pcf::kCharacterizationShift));
    }
    // The choice is masked too, so it cannot reach the other bits of the byte.
    const auto f3 = static_cast<std::uint8_t>((device.flags3 & ~pcf::kButtonLockMask) |
                                              (v.buttonLock & pcf::kButtonLockMask));
    return {f1, f2, f3};
}

void LoadFlags(const Jvp1ConfigFlags& flags, Jvp1ConfigureValues& v) {
    const std::uint8_t f1 = flags.flags1;
    const std::uint8_t f2 = flags.flags2;
    v.airAction = cfm::HasBit(f1, cfm::kAirToCloseBit) ? 1 : 0;
    v.acting = cfm::HasBit(f1, cfm::kDoubleActingBit) ? 1 : 0;
    // The reverse bit is asked first: 0x88 loads as hardware reverse, 0x08 as software reverse,
    // and 0x80 alone as direct.
    v.direction = !cfm::HasBit(f1, cfm::kReverseBit)          ? kDirect
                  : cfm::HasBit(f1, cfm::kHardwareReverseBit) ? kHardwareReverse
                                                              : kSoftwareReverse;
    v.failChoice = cfm::HasBit(f1, cfm::kFailHighBit) ? 1 : 0;
    v.bumpless = cfm::HasBit(f1, pcf::kBumplessBit);
    v.lowerLimitEnable = cfm::HasBit(f2, pcf::kLowLimitBit);
    v.upperLimitEnable = cfm::HasBit(f2, pcf::kHighLimitBit);
    v.tightShutoffEnable = cfm::HasBit(f2, pcf::kTightShutoffBit);
    const int code = (f2 & pcf::kCharacterizationMask) >> pcf::kCharacterizationShift;
    // Codes 5 to 7 become kNoChoice, which FlagsOf leaves out, so such a code survives a load and
    // a store.
    v.characterization = code <= kCharacterizationCustom ? code : kNoChoice;
    v.buttonLock = flags.flags3 & pcf::kButtonLockMask;
}

// Accepts two separate ranges, the off times up to kTimeOff and the running times from
// kTimeLowest. A value between the two is refused, and so is 400 s, whose 40000 hundredths exceed
// 32767. A value that is not a number fails every comparison and is refused.
bool TimeFitsDevice(float seconds) {
    return (seconds >= cfm::kLongestOffTime && seconds <= kTimeOff) ||
           (seconds >= pcf::kTimeLowest && seconds <= cfm::kLongestTime);
}

std::optional<Jvp1ConfigureFailure> FirstFailedCheck(const Jvp1ConfigureValues& values,
                                                     bool controllerOn) {
    for (const cfm::ConfigureCheck& check : cfm::kChecks) {
        if (check.fails(values, controllerOn)) {
            return check.failure;
        }
    }
    // The packed texts are tried only after the whole table has passed; the refusal is the symbol
    // of the text to show.
    if (const char* refused =
            kv::appkit::PackedTextRefusal(values.tag, values.descriptor, values.message)) {
        return Jvp1ConfigureFailure{refused};
    }
    return std::nullopt;
}

std::string ConfigureFailureText(const Jvp1ConfigureFailure& failure) {
    // A null symbol marks a failure that carries its own text, as the bumpless check does.
    return failure.symbol != nullptr ? cfm::Text(failure.symbol) : std::string(failure.text);
}

Jvp1ConfigureModel::Jvp1ConfigureModel(Jvp1ConfigureView* view, Jvp1ConfigureLinks links)
    : ConfigurePageState(view), m_links(std::move(links)) {}

void Jvp1ConfigureModel::OnInitDialog() {
    // After an aborted start m_initialised stays false, which keeps ShowValues, StoreVariables and
    // EnableControls away from the view and the bound variables.
    if (Jvp1().startAborted || m_view == nullptr) {
        return;
    }
    // Set before the load, because LoadDeviceValues and EnableControls use the view only once this
    // is true.
    m_initialised = true;
    LoadDeviceValues();
    EnableControls(m_editable);
    m_leavingForManual = false;
}

bool Jvp1ConfigureModel::OnKillActive() {
    // On the way to manual mode the entries are not checked, so an invalid one cannot hold the
    // user on the page.
    return m_leavingForManual || ValidateEntries();
}

EditPageHooks* Jvp1ConfigureModel::ControllerConfig() const {
    return m_links.controllerConfig ? m_links.controllerConfig() : nullptr;
}

bool Jvp1ConfigureModel::ControllerOn() const {
    // Without a link the controller counts as off, and the bumpless check then passes.
    return m_links.processControllerOn && m_links.processControllerOn();
}

bool Jvp1ConfigureModel::OnApply() {
    EditPageHooks* controllerConfig = ControllerConfig();
    // Both pages are asked, so that each updates its Apply button.
    const bool changed = IsModified();
    const bool controllerChanged = controllerConfig != nullptr && controllerConfig->IsModified();
    if (!changed && !controllerChanged) {
        return true;
    }
    // Both pages must pass before anything is stored, so a refusal on one also holds back the
    // other. This page is checked first, and if it fails the other is not asked.
    if (!ValidateEntries() ||
        (controllerConfig != nullptr && !controllerConfig->ValidateEntries())) {
        return false;
    }
    return StoreAndWrite(this, controllerConfig);
}

Jvp1ConfigureShown Jvp1ConfigureModel::Shown() const {
    const Jvp1ConfigureValues& v = m_values;
    Jvp1ConfigureShown s;
    s.time1 = v.time1Enable;
    // Time 2 counts as shown only while Time 1 is on; OnTime2Enable uses the same combination for
    // the state before the click.
    s.time2 = v.time1Enable && v.time2Enable;
    s.tightShutoff = v.tightShutoffEnable;
    s.lowerLimit = v.lowerLimitEnable;
    s.upperLimit = v.upperLimitEnable;
    s.failChoice = v.direction != kDirect;
    return s;
}

void Jvp1ConfigureModel::ShowValues() {
    if (m_initialised) {
        m_view->ShowValues(m_values, Shown());
    }
}

void Jvp1ConfigureModel::LoadDeviceValues() {
    const Jvp1Derived& d = Jvp1().derived;
    Jvp1ConfigureValues& v = m_values;
    cfm::LoadIdentity(v);
    v.pollingAddress = cfm::Byte("PollingAddress");
    v.pressureUnit = kv::devframework::FormatUnitsCode(cfm::Byte("PresUnits"));
    v.language = cfm::Byte("Language");
    v.errorBand = BoundValue<float>("PositionErrorBand");
    v.time1 = d.g_PositionTime1Sec;
    // The times have no flag bit. A time above zero ticks the box; zero or a negative time leaves
    // it clear.
    v.time1Enable = v.time1 > 0.0F;
    v.time2 = d.g_PositionTime2Sec;
    v.time2Enable = v.time2 > 0.0F;
    v.tightShutoff = BoundValue<float>("TightShutoff");
    v.lowerLimit = BoundValue<float>("LowPositionLimit");
    v.upperLimit = BoundValue<float>("HighPositionLimit");
    v.nearClosed = BoundValue<float>("NearPosition");
    LoadFlags(cfm::BoundFlags(), v);
    std::memcpy(v.custom.data(), BoundBytes("Custom"), v.custom.size());
    // The bound values become the page's new starting point, so the snapshot is dropped. To get
    // back the values from before an unwritten store, DropUnwrittenStore must be called ahead of
    // this.
    m_unwritten = false;
    m_beforeStore = {};
    if (m_initialised) {
        // A direct-acting instrument has no fail choice to make.
        if (v.direction == kDirect) {
            v.failChoice = 0;
        }
        ShowValues();
        // Comes after the display, so that a change reported while the fields are filled does not
        // leave the page marked as changed.
        SetModified(false);
    }
}

void Jvp1ConfigureModel::ReadDeviceValues() {
    // One block serves the three reads in turn. The first two are post-processed to bring the
    // derived values in line with what was read; the curve is used as plain bytes. The entries do
    // not change until LoadDeviceValues runs.
    CmdCtrlBlock block(1, 1);
    kv::appkit::SendTableCommand(cfm::kReadConfig, block);
    PostProcessCommandData(cfm::kReadConfig);
    kv::appkit::SendTableCommand(cfm::kReadErrorLimits, block);
    PostProcessCommandData(cfm::kReadErrorLimits);
    kv::appkit::SendTableCommand(cfm::kReadCustom, block);
}

bool Jvp1ConfigureModel::ValidateEntries() {
    // The view is read before the checks because FirstFailedCheck looks at m_values, not at the
    // widgets.
    return kv::appkit::EntriesPass(
        m_initialised && m_editable, [this] { return ReadValues(); },
        [this] { return FirstFailedCheck(m_values, ControllerOn()); },
        [](const Jvp1ConfigureFailure& failure) {
            kv::appkit::TellWarning(ConfigureFailureText(failure), kProgramTitle);
        });
}

bool Jvp1ConfigureModel::IsModified() const {
    return EntriesChanged(cfm::DiffersFromDevice);
}

void Jvp1ConfigureModel::StoreVariables() {
    if (!m_initialised) {
        return;
    }
    // Only the first store after a load or a completed write takes the snapshot. When a write is
    // refused and Apply is pressed again, the bound variables already hold the new entries, and a
    // second snapshot would lose the device's own values.
    if (m_beforeStore.Empty()) {
        // Also the times the write converts into hundredths.
        m_beforeStore = kv::appkit::BoundSnapshot(
            Jvp1().parameters,
            {"ConfigFlags1",      "ConfigFlags2",  "ConfigFlags3", "LowPositionLimit",
             "HighPositionLimit", "TightShutoff",  "NearPosition", "PositionErrorBand",
             "PositionTime1",     "PositionTime2", "PressureTime", "AssyNumber",
             "PollingAddress",    "Tag",           "Descriptor",   "Message",
             "Language",          "Date",          "PresUnits",    "Custom"});
    }
    (void)ReadValues();
    Jvp1Derived& d = Jvp1().derived;
    const Jvp1ConfigureValues& v = m_values;
    // Worked out before any flag byte is stored, since the result depends on the bound flags.
    const Jvp1ConfigFlags flags = FlagsOf(v, cfm::BoundFlags());
    SetBoundValue("ConfigFlags1", flags.flags1);
    SetBoundValue("ConfigFlags2", flags.flags2);
    SetBoundValue("ConfigFlags3", flags.flags3);
    // With the box clear a neutral value is stored in place of the hidden entry: an unticked lower
    // limit of 12.5 is stored as 0.0.
    SetBoundValue("LowPositionLimit", v.lowerLimitEnable ? v.lowerLimit : 0.0F);
    SetBoundValue("HighPositionLimit",
                  v.upperLimitEnable ? v.upperLimit : pcf::kUntickedUpperLimit);
    SetBoundValue("TightShutoff", v.tightShutoffEnable ? v.tightShutoff : 0.0F);
    SetBoundValue("NearPosition", v.nearClosed);
    SetBoundValue("PositionErrorBand", v.errorBand);
    // Stored in seconds here; the post-processing at the start of WriteToDevice converts them, so
    // 12.5 s becomes 1250 hundredths.
    d.g_PositionTime1Sec = v.time1;
    d.g_PositionTime2Sec = v.time2;
    // Taken from the finished flags and not from the choice, which is kNoChoice for a code the
    // page does not offer.
    d.g_CharacterizationCode = static_cast<std::uint8_t>(
        (flags.flags2 & pcf::kCharacterizationMask) >> pcf::kCharacterizationShift);
    SetBoundValue("AssyNumber", static_cast<std::uint32_t>(v.assembly) & pcf::kAssemblyMask);
    SetBoundValue("PollingAddress", static_cast<std::uint8_t>(v.pollingAddress));
    StoreTexts();
    SetBoundValue("Language", cfm::LanguageOf(v.language));
    // A date the reader refuses keeps the device's date (the checks refuse it before a store).
    bool dateValid = false;
    const kv::devframework::HartDate date = cfm::ParsedDate(v.date, dateValid);
    if (dateValid) {
        std::uint8_t* bytes = BoundBytes("Date");
        bytes[0] = date.day;
        bytes[1] = date.month;
        bytes[2] = date.year;
    }
    // The identity must already be stored at this point: a refresh that reaches RefreshValues of
    // this page loads the texts, the date and the assembly number from the bound variables.
    if (m_links.refreshAllPages) {
        m_links.refreshAllPages();
    }
    SetBoundValue("PresUnits", cfm::PressureUnitOf(v.pressureUnit));
    std::memcpy(BoundBytes("Custom"), v.custom.data(), v.custom.size());
}

// Over-long texts are told and still stored, cut to their fields.
void Jvp1ConfigureModel::StoreTexts() {
    const Jvp1ConfigureValues& v = m_values;
    struct Field {
        const std::string& text;
        const char* name;
        std::size_t width;
        const char* cutSymbol;
    };
    const Field fields[] = {{v.tag, "Tag", pcf::kTagWidth, "sCF3_16"},
                            {v.descriptor, "Descriptor", pcf::kDescriptorWidth, "sCF3_17"},
                            {v.message, "Message", pcf::kMessageWidth, "sCF3_18"}};
    // A separate pass, so that all warnings are given before the first field is overwritten.
    for (const Field& field : fields) {
        if (field.text.size() > field.width) {
            kv::appkit::TellWarning(kv::rc::ProgramText(field.cutSymbol), kProgramTitle);
        }
    }
    for (const Field& field : fields) {
        // The span has the width of the field, not of the text, so the padding wipes out the tail
        // of a longer earlier text.
        kv::devframework::CopyUpperPadded(
            field.text,
            std::span<char>(reinterpret_cast<char*>(BoundBytes(field.name)), field.width));
    }
}

bool Jvp1ConfigureModel::WriteToDevice() {
    // A write the device did not take keeps the page changed, so the entries are not lost and
    // the sheet does not leave Configure mode as if they were stored.
    const bool written = WriteKeepingChanges([] {
        CmdCtrlBlock block(1, 1);
        const auto taken = [&block](int command) {
            kv::appkit::SendTableCommand(command, block);
            if (block.IsResponseOk()) {
                return true;
            }
            kv::appkit::TellWarning(cfm::WriteFailedText(command, block), kProgramTitle);
            return false;
        };
        // Must precede the sends: it turns the seconds left by StoreVariables into the bound
        // hundredths, and without it the device would get the earlier times.
        PostProcessCommandData(kCmdWriteErrorLimits);
        // The sequence ends at the first write the device does not take: the line or the device
        // refuses the rest as well, and each try would block the program for its time-out.
        for (const cfm::TimedWrite& write : cfm::kWrites) {
            if (!taken(write.command)) {
                return false;
            }
            kv::platform::Sleep(write.pause);
        }
        // On a snap-on connection the write is complete here. Otherwise the polling address goes
        // last, and its answer decides the result.
        return Jvp1().frameworkGlobals.ConnectionState == cfm::kSnapOnState ||
               taken(pcf::kWritePollingAddress);
    });
    // The device now holds the stored values, so there is nothing to go back to. After a refused
    // write the snapshot stays for DropUnwrittenStore.
    if (written) {
        m_beforeStore = {};
    }
    return written;
}

bool Jvp1ConfigureModel::DropUnwrittenStore() {
    // An empty snapshot means that no store is waiting for the device; false tells the caller that
    // nothing was put back.
    if (m_beforeStore.Empty()) {
        return false;
    }
    m_beforeStore.Restore();
    m_beforeStore = {};
    // The snapshot covers bound variables only. The store also changed derived values, such as the
    // times in seconds, so these are worked out again as after a read. The entries on the page
    // stay as they are until LoadDeviceValues.
    PostProcessCommandData(kCmdReadConfigData);
    PostProcessCommandData(kCmdReadErrorLimits);
    return true;
}

Jvp1ConfigureEnabling Jvp1ConfigureModel::Enabling() const {
    const bool snapOn = Jvp1().frameworkGlobals.ConnectionState == cfm::kSnapOnState;
    Jvp1ConfigureEnabling e;
    e.edits = m_editable;
    e.bumpless = m_editable && !snapOn;
    // WriteToDevice does not send the address on a snap-on connection, so it cannot be edited
    // there.
    e.pollingAddress = m_editable && !snapOn;
    e.apply = m_editable && m_modified;
    return e;
}

void Jvp1ConfigureModel::EnableControls(bool enable) {
    // The sheet's permission is not enough by itself: at user level 1 the page stays read-only
    // even with `enable` true. The result is kept before initialisation too, and OnInitDialog then
    // applies it to the view.
    m_editable = enable && Jvp1().launch.userLevel >= cfm::kEditingLevel;
    if (m_initialised) {
        m_view->EnableControls(Enabling());
    }
}

void Jvp1ConfigureModel::RefreshValues() {
    // Only LoadIdentity is handed over, so limits, times and flags are not taken from the bound
    // variables here; that needs LoadDeviceValues.
    RefreshIdentity(&cfm::LoadIdentity, [this] { ShowValues(); });
}

void Jvp1ConfigureModel::OnTime1Enable() {
    // Gets the tick state from before the click, so that it can be put back when the entries
    // cannot be read; the page is then not marked as changed.
    if (!ReadOrRestore(&Jvp1ConfigureValues::time1Enable, m_values.time1Enable,
                       [this] { ShowValues(); })) {
        return;
    }
    Jvp1ConfigureValues& v = m_values;
    if (v.time1Enable) {
        // A time that is off may be held as a negative number. Its size is used again, but not
        // less than kTimeLowest, so -10 s comes back as 10 s if that minimum allows it.
        v.time1 = std::max(std::fabs(v.time1), pcf::kTimeLowest);
    } else {
        // Time 2 cannot run without Time 1, so both are switched off and get the off value, which
        // loads as unticked again.
        v.time2Enable = false;
        v.time1 = kTimeOff;
        v.time2 = kTimeOff;
    }
    ShowValues();
    SetModified(true);
}

void Jvp1ConfigureModel::OnTime2Enable() {
    const bool shown = m_values.time1Enable && m_values.time2Enable;
    if (!ReadOrRestore(&Jvp1ConfigureValues::time2Enable, shown, [this] { ShowValues(); })) {
        return;
    }
    Jvp1ConfigureValues& v = m_values;
    if (!v.time1Enable) {
        // Time 2 is an escalation of Time 1: without Time 1 the box does not stay ticked.
        v.time2Enable = false;
        ShowValues();
        return;
    }
    if (v.time2Enable) {
        // Lifts Time 2 to the smallest value the check accepts if it is too low: with Time 1 at 20
        // s and an earlier Time 2 of 5 s, it becomes 20 s plus kTime2AboveTime1.
        v.time2 = std::max(std::fabs(v.time2), v.time1 + pcf::kTime2AboveTime1);
    } else {
        v.time2 = kTimeOff;
    }
    ShowValues();
    SetModified(true);
}

void Jvp1ConfigureModel::OnLimitCheck() {
    (void)ReadValues();
    // The read has put the new ticks into m_values; showing them again brings the fields beside
    // the boxes in line through Shown.
    ShowValues();
    SetModified(true);
}

void Jvp1ConfigureModel::OnDirect() {
    (void)ReadValues();
    // Set after the read, which would otherwise overwrite it. The fail choice is not shown for
    // direct action, so it is cleared, and FlagsOf will not store a fail-high bit from a hidden
    // choice.
    m_values.direction = kDirect;
    m_values.failChoice = 0;
    ShowValues();
    SetModified(true);
}

void Jvp1ConfigureModel::OnReverse(Jvp1Direction direction) {
    // Taken before the read, which brings in the newly clicked direction.
    const int before = m_values.direction;
    (void)ReadValues();
    const bool confirmed =
        kv::platform::GetNotifier().MessageBox(cfm::Text("sCF2_2"), kProgramTitle,
                                               MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    if (!confirmed) {
        // The action the page had before the click, not always Direct: a reverse-acting
        // instrument shown as direct would be written as direct by the next store.
        m_values.direction = before;
        ShowValues();
        return;
    }
    m_values.direction = direction;
    ShowValues();
    SetModified(true);
}

void Jvp1ConfigureModel::OnFieldChanged() {
    SetModified(true);
}

void Jvp1ConfigureModel::OnPressureUnitChanged() {
    SetModified(true);
    (void)kv::platform::GetNotifier().MessageBox(cfm::Text("sCF3_21"), kProgramTitle,
                                                 MB_OK | MB_ICONINFORMATION);
}

void Jvp1ConfigureModel::AfterCustomCurve() {
    SetModified(true);
}

void Jvp1ConfigureModel::ChooseCustomCharacterization() {
    (void)ReadValues();
    // Overrules the choice just read, while the other entries keep what was typed.
    m_values.characterization = kCharacterizationCustom;
    ShowValues();
    SetModified(true);
}

bool Jvp1ConfigureModel::IsCommandEnabled(int id, bool trendDetached) const {
    switch (id) {
        case kCmdCustomLinearization:
            // Asks for level 3, one above the level that makes the page editable.
            return m_editable && Jvp1().launch.userLevel >= cfm::kLinearizationLevel;
        case kCmdConfigureDetachTrend:
            return !trendDetached;
        // Ids without a case are enabled, so a command that depends on a condition needs its own
        // case above.
        default:
            return true;
    }
}

}  // namespace kv::jvp
