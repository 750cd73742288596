/*
 * Moves the device's settings between the bound variables, the page's entries and the device.
 * Loading decodes the bound values into m_values and shows them with the switched-off ones
 * replaced by fixed values. On Apply the controls are read back and checked, then turned into a
 * DeviceImage, which serves both the comparison with the bound values and the store into them. The
 * store has to come before the write, because the write commands are sent by number and are given
 * no values. A refused write leaves the page marked as changed.
 */
#include "configure/Jvp2ConfigureModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <span>

#include "console/LibraryText.h"
#include "hart/LooseHartDate.h"
#include "hart/TableCommand.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/PaddedText.h"
#include "helpers/TextTable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/PositionerConfigure.h"
#include "positioner/PositionerMonitor.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// The identity widths, the assembly mask, the time and limit bounds and the flag bits the
// Configure pages share.
namespace pcf = kv::appkit::configure;

namespace jvp2_configure_model {

using kv::appkit::HasBit;
using kv::appkit::OutsideRange;
using kv::appkit::PaddedUpper;
using kv::appkit::WithBit;
using std::chrono::milliseconds;

// The output switches' write; the others are the pages' shared writes.
constexpr int kWriteSwitches = 134;

// "ConfigFlags1".
constexpr std::uint8_t kAirToOpenBit = 0x02;
// Set means single acting, which the page holds as acting 0; the air action bit is inverted in the
// same way.
constexpr std::uint8_t kSingleActingBit = 0x04;
// "ConfigFlags2".
constexpr std::uint8_t kNoAutoRezeroBit = 0x01;
// Switch types: the function in bits 0..6, normally open in bit 7.
constexpr std::uint8_t kSwitchFunctionMask = 0x7F;
constexpr std::uint8_t kNormallyOpenBit = 0x80;
// "OptionConfig": bit 3 the output switch, bit 7 a device without the custom curve and double
// acting (bits 0..1, the pressure sensors: PressureSensorFitted).
constexpr std::uint8_t kSwitchOptionBit = 0x08;
constexpr std::uint8_t kRestrictedModelBit = 0x80;

constexpr std::uint16_t kFirmwarePressureSensor = 10201;
constexpr std::uint16_t kFirmwareDoubleActing = 10202;
constexpr std::int32_t kSnapOnState = 1;
constexpr std::int32_t kPlugInState = 4;
constexpr int kSetupLevel = 2;
constexpr int kLinearizationLevel = 3;
// Codes 0 and 1 are valid; a loaded 2 is replaced by 0.
constexpr std::uint8_t kLastLanguage = 1;

// The device takes each write into its memory before the next request.
constexpr milliseconds kAfterConfig{2000};
constexpr milliseconds kAfterErrorLimits{500};
constexpr milliseconds kAfterTag{1000};
constexpr milliseconds kAfterMessage{500};
constexpr milliseconds kAfterAssembly{500};
constexpr milliseconds kAfterSwitches{1000};

// One write with `block`; true when the device took it.
bool SendTaken(int command, CmdCtrlBlock& block) {
    kv::appkit::SendTableCommand(command, block);
    return block.IsResponseOk();
}

std::uint8_t Byte(std::string_view name) {
    return Bound<std::uint8_t>(name);
}

bool PressureSensor() {
    return kv::jvp2::PressureSensorFitted();
}

bool SwitchInstalled() {
    return HasBit(Byte("OptionConfig"), kSwitchOptionBit);
}

bool RestrictedModel() {
    return HasBit(Byte("OptionConfig"), kRestrictedModelBit);
}

// A field the device has not sent yet holds zeros: it shows as empty, not as characters the
// packed-ASCII check would refuse.
std::string BoundText(std::string_view name, std::size_t width) {
    return kv::appkit::FieldText(BoundBytes(name), width);
}

// The identity texts and the assembly number from the bound values.
void LoadIdentity(Jvp2ConfigureValues& v) {
    v.tag = BoundText("Tag", pcf::kTagWidth);
    v.descriptor = BoundText("Descriptor", pcf::kDescriptorWidth);
    v.message = BoundText("Message", pcf::kMessageWidth);
    const std::uint8_t* date = BoundBytes("Date");
    v.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    // The same mask is applied when the image is made and when it is compared, so bits above the
    // assembly number's width cannot show up as a change.
    v.assembly = Jvp2().boundValues.AssyNumber & pcf::kAssemblyMask;
}

// A bound field as the page shows it and a store would write it back (a field of zeros as
// blanks), so that a field the device has not sent is no change.
std::string ShownField(std::string_view name, std::size_t width) {
    return kv::appkit::ShownField(BoundBytes(name), width);
}

// A code the table has no line for is shown as its own number. LeadingNumber reads that text back
// as the same code, so the switch check works on it too.
std::string SwitchFunctionText(int function) {
    return kv::devframework::TableLine(kv::rc::ProgramText("sHC300"), function)
        .value_or(std::to_string(function));
}

// Kept in the order of the bound date bytes: day at 0, month at 1, year at 2. Loading, comparing
// and storing all rely on that order.
struct HartDateBytes {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
    friend bool operator==(const HartDateBytes&, const HartDateBytes&) = default;
};

std::optional<HartDateBytes> ParseDate(const std::string& text) {
    HartDateBytes date;
    // The parser fills the bytes by reference and reports refusal as 0. Returning no value then
    // keeps partly filled bytes from reaching the comparison or the store.
    if (kv::appkit::ParseLooseHartDate(date.day, date.month, date.year, text) == 0) {
        return std::nullopt;
    }
    return date;
}

// The device values the page's entries make, as the store writes them.
struct DeviceImage {
    std::uint8_t flags1 = 0, flags2 = 0, flags3 = 0;
    float tightShutoff = 0.0F, lowLimit = 0.0F, highLimit = 0.0F;
    float nearPosition = 0.0F, errorBand = 0.0F;
    float time1Sec = 0.0F, time2Sec = 0.0F;
    std::uint8_t bumplessSpeed = 0;
    std::uint32_t assembly = 0;
    std::uint8_t pollingAddress = 0;
    std::string tag, descriptor, message;  // upper-cased and blank-padded
    std::uint8_t language = 0;
    std::array<std::uint8_t, kSwitchCount> switchTypes{};
    std::array<float, kSwitchCount> switchValues{};
    std::uint8_t presUnits = 0;
    // Empty when the typed text is no date. The comparison then counts it as a change, while the
    // store leaves the bound date alone.
    std::optional<HartDateBytes> date;
    kv::appkit::CustomCurve custom{};
};

const std::array<const char*, kSwitchCount> kSwitchTypeNames{"Switch1Type", "Switch2Type"};
const std::array<const char*, kSwitchCount> kSwitchValueNames{"Switch1Value", "Switch2Value"};

// Builds the device's form of the entries without touching the bound values. Each flag byte starts
// from its bound copy, so bits this page does not edit go back unchanged. Comparison and store
// both use this result; a setting added here but left out of one of them would be stored without
// being noticed, or noticed without being stored.
DeviceImage ImageOf(const Jvp2ConfigureValues& v) {
    DeviceImage d;
    std::uint8_t f1 = Byte("ConfigFlags1");
    f1 = WithBit(f1, pcf::kBumplessBit, v.bumpless);
    // The choices are inverted: acting 0 sets 0x04 and airAction 0 sets 0x02, so both at 0 set
    // 0x06, and both at 1 clear these two bits.
    f1 = WithBit(f1, kSingleActingBit, v.acting == 0);
    d.flags1 = WithBit(f1, kAirToOpenBit, v.airAction == 0);
    std::uint8_t f2 = Byte("ConfigFlags2");
    f2 = WithBit(f2, pcf::kLowLimitBit, v.lowerLimitEnable);
    f2 = WithBit(f2, pcf::kHighLimitBit, v.upperLimitEnable);
    f2 = WithBit(f2, pcf::kTightShutoffBit, v.tightShutoffEnable);
    f2 = WithBit(f2, kNoAutoRezeroBit, !v.autoRezero);
    // With no choice made the bound bits stay. Otherwise the old code is cleared first, and the
    // mask after the shift keeps a large index out of the neighbouring bits.
    if (v.characterization != kNoChoice) {
        f2 = static_cast<std::uint8_t>(
            (f2 & ~pcf::kCharacterizationMask) |
            ((v.characterization << pcf::kCharacterizationShift) & pcf::kCharacterizationMask));
    }
    d.flags2 = f2;
    d.flags3 = Byte("ConfigFlags3");
    if (v.buttonLock != kNoChoice) {
        d.flags3 = static_cast<std::uint8_t>((d.flags3 & ~pcf::kButtonLockMask) |
                                             (v.buttonLock & pcf::kButtonLockMask));
    }
    // A switched-off limit is stored as a fixed neutral value and not as what was last typed. The
    // comparison skips such values, so the replacement alone does not count as a change.
    d.lowLimit = v.lowerLimitEnable ? v.lowerLimit : 0.0F;
    d.highLimit = v.upperLimitEnable ? v.upperLimit : pcf::kUntickedUpperLimit;
    d.tightShutoff = v.tightShutoffEnable ? v.tightShutoff : 0.0F;
    d.nearPosition = v.nearClosed;
    d.errorBand = v.errorBand;
    d.time1Sec = v.time1;
    d.time2Sec = v.time2;
    // The narrowing to one byte relies on the entry checks: with bumpless transfer on the time is
    // 1 to 255, and an address is 0 to 15.
    d.bumplessSpeed = static_cast<std::uint8_t>(v.transferTime);
    d.assembly = static_cast<std::uint32_t>(v.assembly) & pcf::kAssemblyMask;
    d.pollingAddress = static_cast<std::uint8_t>(v.pollingAddress);
    // The store copies these strings in full over the bound fields, so their length must not go
    // past the field width.
    d.tag = PaddedUpper(v.tag, pcf::kTagWidth);
    d.descriptor = PaddedUpper(v.descriptor, pcf::kDescriptorWidth);
    d.message = PaddedUpper(v.message, pcf::kMessageWidth);
    d.language = static_cast<std::uint8_t>(v.language);
    for (int i = 0; i < kSwitchCount; ++i) {
        const Jvp2SwitchValues& s = v.switches[static_cast<std::size_t>(i)];
        // Packs function and contact into one byte: function 5 with normally 1 gives 0x85, with
        // normally 0 it gives 0x05.
        d.switchTypes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            (s.function & kSwitchFunctionMask) | (s.normally == 1 ? kNormallyOpenBit : 0));
        d.switchValues[static_cast<std::size_t>(i)] = s.value;
    }
    d.presUnits = kv::appkit::PressureUnitCode(v.pressureUnit);
    d.date = ParseDate(v.date);
    d.custom = v.custom;
    return d;
}

// The device has no separate on flag for a time, so the value itself decides. Zero, the off value
// of -1 and a NaN all read as off.
bool TimeOn(float seconds) {
    return seconds > 0.0F;
}

// The first difference between the entries and the bound values. A value the page hides (a
// switched-off limit, time or transfer time) is not compared: only its switch is.
bool DiffersFromDevice(const Jvp2ConfigureValues& v) {
    const Jvp2Globals& g = Jvp2();
    const DeviceImage d = ImageOf(v);
    // Floats are compared exactly, so the smallest difference counts, and a NaN on either side
    // counts as a change.
    const auto differs = [](float a, std::string_view name) { return a != Bound<float>(name); };
    const bool time1On = v.time1Enable;
    // Time 2 counts as on only together with Time 1, on both sides. A device holding 0 and 20
    // seconds therefore matches a page with Time 1 switched off.
    const bool time2On = v.time1Enable && v.time2Enable;
    const bool deviceTime1On = TimeOn(g.positionTime1Sec);
    const bool deviceTime2On = deviceTime1On && TimeOn(g.positionTime2Sec);
    bool switchesDiffer = false;
    for (std::size_t i = 0; i < kSwitchCount; ++i) {
        switchesDiffer = switchesDiffer || d.switchTypes[i] != Byte(kSwitchTypeNames[i]) ||
                         differs(d.switchValues[i], kSwitchValueNames[i]);
    }
    const std::uint8_t* date = BoundBytes("Date");
    // Flags are compared as whole bytes. The texts are compared in their padded, upper-case form,
    // so typing a tag in lower case is no change if the device holds the same letters in upper
    // case.
    return d.flags1 != Byte("ConfigFlags1") || d.flags2 != Byte("ConfigFlags2") ||
           d.flags3 != Byte("ConfigFlags3") ||
           (v.tightShutoffEnable && differs(d.tightShutoff, "TightShutoff")) ||
           (v.lowerLimitEnable && differs(d.lowLimit, "LowPositionLimit")) ||
           (v.upperLimitEnable && differs(d.highLimit, "HighPositionLimit")) ||
           differs(d.nearPosition, "NearPosition") || differs(d.errorBand, "PositionErrorBand") ||
           time1On != deviceTime1On || time2On != deviceTime2On ||
           (time1On && d.time1Sec != g.positionTime1Sec) ||
           (time2On && d.time2Sec != g.positionTime2Sec) ||
           (v.bumpless && d.bumplessSpeed != Byte("BumplessSpeed")) ||
           d.assembly != (g.boundValues.AssyNumber & pcf::kAssemblyMask) ||
           d.pollingAddress != Byte("PollingAddress") ||
           d.tag != ShownField("Tag", pcf::kTagWidth) ||
           d.descriptor != ShownField("Descriptor", pcf::kDescriptorWidth) ||
           d.message != ShownField("Message", pcf::kMessageWidth) ||
           d.language != Byte("Language") || switchesDiffer || d.presUnits != Byte("PresUnits") ||
           d.date != HartDateBytes{date[0], date[1], date[2]} || d.custom != g.boundValues.Custom;
}

// One row of the check table. The test is a plain function pointer, so the lambdas in the table
// cannot capture anything and work on the passed values alone.
struct ConfigureCheck {
    Jvp2ConfigureFailure failure;
    bool (*fails)(const Jvp2ConfigureValues&);
};

bool SwitchValueFails(const Jvp2SwitchValues& s) {
    // The function is taken from the number at the start of the shown text, not from the function
    // field. Other functions than the two limits do not use the value, so it is not checked for
    // them.
    const int function = LeadingNumber(s.functionText);
    return (function == kSwitchLowLimit || function == kSwitchHighLimit) &&
           OutsideRange(s.value, 0.0F, 200.0F);
}

// A time that is on and not the "off" value of -1 must lie in its range.
bool TimeFails(bool enabled, float seconds, float lowest) {
    // An enabled time of -1 or lower passes as off, while -0.5 goes on to the range test. Written
    // as a negated comparison, the condition also sends a NaN to the range test, which a plain
    // greater-than would let through.
    return enabled && !(seconds <= kTimeOff) && OutsideRange(seconds, lowest, 328.0F);
}

using V = const Jvp2ConfigureValues&;
// The order of the rows decides which message the user gets, as the search stops at the first
// failure. The test for crossed limits comes after each limit's own range, so it is reached with
// both limits already in range.
constexpr ConfigureCheck kChecks[] = {
    {{"sCF3_13"}, [](V v) { return v.bumpless && (v.transferTime < 1 || v.transferTime > 255); }},
    {{"sCF2_6"}, [](V v) { return OutsideRange(v.errorBand, 0.5F, 199.0F); }},
    {{"sCF2_3"}, [](V v) { return TimeFails(v.time1Enable, v.time1, pcf::kTimeLowest); }},
    // Time 2 too close to Time 1 is told before Time 2's own range (5 s and 6 s: sCF2_5).
    {{"sCF2_5"}, [](V v) { return v.time2Enable && v.time1 + pcf::kTime2AboveTime1 > v.time2; }},
    {{"sCF2_3a"}, [](V v) { return TimeFails(v.time2Enable, v.time2, pcf::kTime2Lowest); }},
    {{"sCF3_9"},
     [](V v) { return v.tightShutoffEnable && OutsideRange(v.tightShutoff, -1.0F, 20.0F); }},
    {{"sCF3_11"},
     [](V v) { return v.lowerLimitEnable && OutsideRange(v.lowerLimit, -10.0F, 50.0F); }},
    {{"sCF3_12"},
     [](V v) { return v.upperLimitEnable && OutsideRange(v.upperLimit, 10.0F, 110.0F); }},
    {{"sCF3_12a"},
     [](V v) { return v.lowerLimitEnable && v.upperLimitEnable && v.upperLimit < v.lowerLimit; }},
    {{"sCF3_14"}, [](V v) { return v.pollingAddress < 0 || v.pollingAddress > 15; }},
    {{"sCF3_10"}, [](V v) { return OutsideRange(v.nearClosed, 0.0F, 20.0F); }},
    {{"sCF3_15", 1}, [](V v) { return SwitchValueFails(v.switches[0]); }},
    {{"sCF3_15", 2}, [](V v) { return SwitchValueFails(v.switches[1]); }},
    {{"sUTIL5"}, [](V v) { return !ParseDate(v.date).has_value(); }},
    {{"sCF3_19"}, [](V v) { return v.assembly < 0 || v.assembly > pcf::kLargestAssembly; }},
};

}  // namespace jvp2_configure_model

namespace cm = jvp2_configure_model;

// Leading blanks are skipped and reading stops at the first character that is no digit: "12 abc"
// gives 12. Text without a number at its start gives 0.
int LeadingNumber(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Runs the table from the top and returns the first failure; no value means that everything
// passed. The three texts come last and outside the table, because the helper itself picks the
// message symbol.
std::optional<Jvp2ConfigureFailure> FirstFailedCheck(const Jvp2ConfigureValues& values) {
    for (const cm::ConfigureCheck& check : cm::kChecks) {
        if (check.fails(values)) {
            return check.failure;
        }
    }
    if (const char* refused =
            kv::appkit::PackedTextRefusal(values.tag, values.descriptor, values.message)) {
        return Jvp2ConfigureFailure{refused};
    }
    return std::nullopt;
}

std::string ConfigureFailureText(const Jvp2ConfigureFailure& failure) {
    // A non-zero number marks a message with a place to fill: the row for the second switch puts 2
    // into the same text that the first switch fills with 1.
    if (failure.switchNumber != 0) {
        return kv::appkit::FillLibraryText(kv::rc::ProgramText(failure.symbol),
                                           {failure.switchNumber});
    }
    return std::string(kv::rc::ProgramText(failure.symbol));
}

Jvp2ConfigureModel::Jvp2ConfigureModel(Jvp2ConfigureView* view, Jvp2ConfigureLinks links)
    : ConfigurePageState(view), m_links(std::move(links)) {}

void Jvp2ConfigureModel::OnInitDialog() {
    if (Jvp2().startAborted || m_view == nullptr) {
        return;
    }
    // Set before the two calls below, since both skip the view until it is true. After an aborted
    // start or without a view it stays false, and that same test keeps the null view from being
    // used.
    m_initialised = true;
    EnableControls(m_editable);
    LoadDeviceValues();
}

bool Jvp2ConfigureModel::OnKillActive() {
    // A page that cannot be edited can be left at once; otherwise a failed check keeps the user on
    // it.
    return !m_editable || ValidateEntries();
}

void Jvp2ConfigureModel::OnApply() {
    if (!ValidateEntries()) {
        return;
    }
    // The changed mark is taken off first and the entries are then compared by value. If an edit
    // was typed and undone again, Apply ends here and sends nothing to the device.
    SetModified(false);
    if (!IsModified()) {
        return;
    }
    // The store must stay ahead of the write: WriteToDevice sends what the bound variables hold
    // and does not look at m_values.
    StoreVariables();
    (void)WriteToDevice();
}

Jvp2ConfigureShown Jvp2ConfigureModel::Shown() const {
    const Jvp2ConfigureValues& v = m_values;
    Jvp2ConfigureShown s;
    s.transferTime = v.bumpless;
    s.time1 = v.time1Enable;
    s.time2 = v.time1Enable && v.time2Enable;
    s.tightShutoff = v.tightShutoffEnable;
    s.lowerLimit = v.lowerLimitEnable;
    s.upperLimit = v.upperLimitEnable;
    s.switch1 = cm::SwitchInstalled();
    const int function = v.switches[0].function;
    // The value field depends on both the fitted option and the function chosen, since just the
    // two limit functions use a value. This is why a change of function has to redraw the page.
    s.switch1Value = s.switch1 && (function == kSwitchLowLimit || function == kSwitchHighLimit);
    s.pressureUnits = cm::PressureSensor();
    return s;
}

void Jvp2ConfigureModel::ShowValues() {
    if (m_initialised) {
        m_view->ShowValues(m_values, Shown());
    }
}

// What the hidden controls hold: a switched-off time -1, the transfer time without bumpless
// transfer 200, a switched-off tight shutoff or lower limit 0, upper limit 100; no switch
// installed, no switch values; single acting before the firmware that knows double acting.
void Jvp2ConfigureModel::ApplyHiddenValues() {
    Jvp2ConfigureValues& v = m_values;
    if (!v.time1Enable) {
        v.time1 = kTimeOff;
        // Clearing the second switch here makes the next test set Time 2 to off as well, so the
        // order of these two tests matters.
        v.time2Enable = false;
    }
    if (!v.time2Enable) {
        v.time2 = kTimeOff;
    }
    if (!v.bumpless) {
        v.transferTime = kBumplessOffTransferTime;
    }
    if (!v.tightShutoffEnable) {
        v.tightShutoff = 0.0F;
    }
    if (!v.upperLimitEnable) {
        v.upperLimit = pcf::kUntickedUpperLimit;
    }
    if (!v.lowerLimitEnable) {
        v.lowerLimit = 0.0F;
    }
    if (!cm::SwitchInstalled()) {
        for (Jvp2SwitchValues& s : v.switches) {
            s.value = 0.0F;
        }
    }
    // Firmware 10201 is forced to single acting, while 10202 keeps the choice.
    if (Jvp2().firmwareNumber < cm::kFirmwareDoubleActing) {
        v.acting = 0;
    }
}

// Decodes what ImageOf encodes, so a change to a bit or an inverted choice has to be made in both.
// Values are loaded even before the page is set up, but then neither replaced nor shown.
void Jvp2ConfigureModel::LoadDeviceValues() {
    const Jvp2Globals& g = Jvp2();
    Jvp2ConfigureValues& v = m_values;
    cm::LoadIdentity(v);
    v.pollingAddress = cm::Byte("PollingAddress");
    const std::uint8_t f1 = cm::Byte("ConfigFlags1");
    const std::uint8_t f2 = cm::Byte("ConfigFlags2");
    v.characterization = (f2 & pcf::kCharacterizationMask) >> pcf::kCharacterizationShift;
    v.airAction = cm::HasBit(f1, cm::kAirToOpenBit) ? 0 : 1;
    v.acting = cm::HasBit(f1, cm::kSingleActingBit) ? 0 : 1;
    v.buttonLock = cm::Byte("ConfigFlags3") & pcf::kButtonLockMask;
    v.bumpless = cm::HasBit(f1, pcf::kBumplessBit);
    v.transferTime = cm::Byte("BumplessSpeed");
    v.autoRezero = !cm::HasBit(f2, cm::kNoAutoRezeroBit);
    v.errorBand = Bound<float>("PositionErrorBand");
    v.time1 = g.positionTime1Sec;
    // The check box is derived from the time: 0 seconds loads as switched off, and
    // ApplyHiddenValues then turns the 0 into -1.
    v.time1Enable = cm::TimeOn(v.time1);
    v.time2 = g.positionTime2Sec;
    v.time2Enable = cm::TimeOn(v.time2);
    v.tightShutoffEnable = cm::HasBit(f2, pcf::kTightShutoffBit);
    v.tightShutoff = Bound<float>("TightShutoff");
    v.lowerLimitEnable = cm::HasBit(f2, pcf::kLowLimitBit);
    v.lowerLimit = Bound<float>("LowPositionLimit");
    v.upperLimitEnable = cm::HasBit(f2, pcf::kHighLimitBit);
    v.upperLimit = Bound<float>("HighPositionLimit");
    v.nearClosed = Bound<float>("NearPosition");
    // The list has two languages: another code reads as the first, in the device values too.
    if (cm::Byte("Language") > cm::kLastLanguage) {
        SetBound<std::uint8_t>("Language", 0);
    }
    v.language = cm::Byte("Language");
    if (cm::PressureSensor()) {
        v.pressureUnit = kv::appkit::PressureUnitName(cm::Byte("PresUnits"));
    }
    // This has to follow the decoding above, because it overrides two choices just read. A custom
    // curve choice falls back to characterization 0.
    if (cm::RestrictedModel()) {
        v.acting = 0;
        if (v.characterization == kCustomCharacterization) {
            v.characterization = 0;
        }
    }
    for (std::size_t i = 0; i < kSwitchCount; ++i) {
        const std::uint8_t type = cm::Byte(cm::kSwitchTypeNames[i]);
        Jvp2SwitchValues& s = v.switches[i];
        s.function = type & cm::kSwitchFunctionMask;
        s.functionText = cm::SwitchFunctionText(s.function);
        s.normally = cm::HasBit(type, cm::kNormallyOpenBit) ? 1 : 0;
        s.value = Bound<float>(cm::kSwitchValueNames[i]);
    }
    v.custom = g.boundValues.Custom;
    // The entries now come from the bound values again, so no earlier refused write is pending any
    // more.
    m_unwritten = false;
    if (m_initialised) {
        ApplyHiddenValues();
        ShowValues();
        // Cleared last, so that a change reported while the controls are being filled does not
        // leave the page marked.
        SetModified(false);
    }
}

bool Jvp2ConfigureModel::ValidateEntries() {
    // The controls must be read before the checks run, because FirstFailedCheck looks at m_values
    // and not at the widgets.
    return kv::appkit::EntriesPass(
        m_initialised && m_editable, [this] { return ReadValues(); },
        [this] { return FirstFailedCheck(m_values); },
        [](const Jvp2ConfigureFailure& failure) {
            kv::appkit::TellWarning(ConfigureFailureText(failure), kProgramTitle);
        });
}

bool Jvp2ConfigureModel::IsModified() const {
    // Entries stored for a write the device did not take match the bound values, but the device
    // still holds its own: they count as a change.
    return TypedEntriesDiffer(cm::DiffersFromDevice);
}

void Jvp2ConfigureModel::StoreVariables() {
    // The result is ignored: if the controls cannot be read, the store goes on with m_values as
    // they are. Before set-up there are no controls to read, and the loaded values are used.
    if (m_initialised) {
        (void)ReadValues();
    }
    Jvp2Globals& g = Jvp2();
    const Jvp2ConfigureValues& v = m_values;
    // Taken once, before the first bound value changes, because it is built from the bound flag
    // bytes.
    const cm::DeviceImage d = cm::ImageOf(v);
    SetBound("ConfigFlags1", d.flags1);
    SetBound("ConfigFlags2", d.flags2);
    SetBound("LowPositionLimit", d.lowLimit);
    SetBound("HighPositionLimit", d.highLimit);
    SetBound("TightShutoff", d.tightShutoff);
    // The characterization is also kept as a separate number, decoded from the new flags so that
    // the two agree.
    g.characterizationCode = static_cast<std::int16_t>((d.flags2 & pcf::kCharacterizationMask) >>
                                                       pcf::kCharacterizationShift);
    SetBound("NearPosition", d.nearPosition);
    SetBound("PositionErrorBand", d.errorBand);
    g.positionTime1Sec = d.time1Sec;
    g.positionTime2Sec = d.time2Sec;
    SetBound("BumplessSpeed", d.bumplessSpeed);
    SetBound("ConfigFlags3", d.flags3);
    SetBound("PollingAddress", d.pollingAddress);
    // Each text that is too long gets its own warning, and the store goes on afterwards.
    const std::pair<bool, const char*> cut[] = {
        {v.tag.size() > pcf::kTagWidth, "sCF3_16"},
        {v.descriptor.size() > pcf::kDescriptorWidth, "sCF3_17"},
        {v.message.size() > pcf::kMessageWidth, "sCF3_18"}};
    for (const auto& [shown, symbol] : cut) {
        if (shown) {
            kv::appkit::TellWarning(kv::rc::ProgramText(symbol), kProgramTitle);
        }
    }
    // The copy adds no terminating zero; the bound fields are fixed-width and filled with blanks.
    std::copy(d.tag.begin(), d.tag.end(), reinterpret_cast<char*>(BoundBytes("Tag")));
    std::copy(d.descriptor.begin(), d.descriptor.end(),
              reinterpret_cast<char*>(BoundBytes("Descriptor")));
    std::copy(d.message.begin(), d.message.end(), reinterpret_cast<char*>(BoundBytes("Message")));
    SetBound("Language", d.language);
    for (std::size_t i = 0; i < kSwitchCount; ++i) {
        SetBound(cm::kSwitchTypeNames[i], d.switchTypes[i]);
        SetBound(cm::kSwitchValueNames[i], d.switchValues[i]);
    }
    SetBound("PresUnits", d.presUnits);
    // A date the device cannot hold keeps the device's date (the checks refuse it on a page).
    if (d.date) {
        std::uint8_t* date = BoundBytes("Date");
        date[0] = d.date->day;
        date[1] = d.date->month;
        date[2] = d.date->year;
    }
    g.boundValues.AssyNumber = d.assembly;
    if (m_links.refreshAllPages) {
        m_links.refreshAllPages();
    }
    // The image was made before the refresh call, so this is the curve of the page's entries even
    // if the refresh has reloaded m_values.
    g.boundValues.Custom = d.custom;
}

bool Jvp2ConfigureModel::SaveCustomCurve(const kv::appkit::CustomCurve& curve) {
    std::function<bool()> write;
    // A restricted device with firmware 10201 or later gets no curve write, and the empty function
    // is passed on in its place. A restricted device with 10200 is still written, as is an
    // unrestricted one with any firmware. WriteToDevice repeats this condition and must agree with
    // it.
    if (!(Jvp2().firmwareNumber >= cm::kFirmwarePressureSensor && cm::RestrictedModel())) {
        write = [] {
            CmdCtrlBlock block(1, 1);
            return cm::SendTaken(pcf::kWriteCustom, block);
        };
    }
    return kv::appkit::SaveCustomCurve(curve, Jvp2().boundValues.Custom, write);
}

bool Jvp2ConfigureModel::WriteToDevice() {
    // A write the device did not take keeps the page changed, so the entries are not lost and
    // the sheet does not leave setup mode as if they were stored.
    return WriteKeepingChanges([] {
        Jvp2Globals& g = Jvp2();
        CmdCtrlBlock block(1, 1);
        bool taken = true;
        // Sends on the shared block and pauses whatever the answer. One refusal makes the whole
        // result false, but the remaining writes still go out. The fixed pauses of this method add
        // up to 5500 ms, with the curve's own pause on top.
        const auto write = [&](int command, std::chrono::milliseconds pause) {
            const bool ok = cm::SendTaken(command, block);
            taken = taken && ok;
            kv::platform::Sleep(pause);
            return ok;
        };
        PostProcessCommandData(pcf::kWriteErrorLimits);
        PostProcessCommandData(cm::kWriteSwitches);
        // Sent without the helper because acceptance has a follow-up: the scale is reset only if
        // the device really took the new unit. After a refusal the old slope and offset still fit
        // the device.
        if (cm::SendTaken(pcf::kWriteConfig, block)) {
            // The new unit's nominal scale until the device's own calibration is read.
            SetBound("PresSlope", kv::appkit::NominalPressureSlope(cm::Byte("PresUnits")));
            SetBound("PresOffset", 0.0F);
        } else {
            taken = false;
        }
        kv::platform::Sleep(cm::kAfterConfig);
        (void)write(pcf::kWriteErrorLimits, cm::kAfterErrorLimits);
        if (!(g.firmwareNumber >= cm::kFirmwarePressureSensor && cm::RestrictedModel())) {
            (void)write(pcf::kWriteCustom, kv::appkit::kCustomCurveSettle);
        }
        (void)write(pcf::kWriteTag, cm::kAfterTag);
        (void)write(pcf::kWriteMessage, cm::kAfterMessage);
        (void)write(pcf::kWriteAssembly, cm::kAfterAssembly);
        (void)write(cm::kWriteSwitches, cm::kAfterSwitches);
        // The program follows a new address only once the device took it; otherwise it would
        // address a device that is not there.
        if (g.frameworkGlobals.ConnectionState != cm::kSnapOnState) {
            if (cm::SendTaken(pcf::kWritePollingAddress, block)) {
                g.launch.pollingAddress = cm::Byte("PollingAddress");
                // A failed server call throws here, unlike a refusal by the device, which only
                // makes the result false.
                KvThrowIfFailed(
                    kv::appkit::RequireServer().SetPollingAddress(g.launch.pollingAddress),
                    "SetPollingAddress");
            } else {
                taken = false;
            }
        }
        return taken;
    });
}

Jvp2ConfigureEnabling Jvp2ConfigureModel::Enabling() const {
    const std::int32_t state = Jvp2().frameworkGlobals.ConnectionState;
    Jvp2ConfigureEnabling e;
    e.edits = m_editable;
    e.customRadio = m_editable && !cm::RestrictedModel();
    // Needs firmware 10202 or later and an unrestricted device, matching the cases in which
    // loading leaves the acting choice alone.
    e.doubleActing =
        m_editable && Jvp2().firmwareNumber >= cm::kFirmwareDoubleActing && !cm::RestrictedModel();
    e.bumpless = m_editable && state != cm::kSnapOnState;
    // State 1 locks both this field and bumpless transfer; state 4 locks only the address.
    e.pollingAddress = m_editable && state != cm::kSnapOnState && state != cm::kPlugInState;
    e.apply = m_editable && m_modified;
    return e;
}

void Jvp2ConfigureModel::EnableControls(bool enable) {
    // The result is kept even before set-up, and OnInitDialog passes it back in, so an early call
    // still counts. A user below level 2 cannot edit, whatever is asked for.
    m_editable = enable && Jvp2().launch.userLevel >= cm::kSetupLevel;
    if (m_initialised) {
        m_view->EnableControls(Enabling());
    }
}

void Jvp2ConfigureModel::ReadInfoFields() {
    // LoadIdentity replaces just the texts, the date and the assembly number, so the other entries
    // are not reloaded from the device.
    RefreshIdentity(&cm::LoadIdentity, [this] { ShowValues(); });
}

bool Jvp2ConfigureModel::ReadOrRestore(bool Jvp2ConfigureValues::*check, bool restored) {
    // The redraw and the changed mark are passed in as a callback, and callers that get false
    // return without doing either themselves.
    return ConfigurePageState::ReadOrRestore(check, restored, [this] {
        ShowValues();
        SetModified(true);
    });
}

void Jvp2ConfigureModel::OnBumplessTransferEnable() {
    // The old state is passed by value before the controls are read, so it is still known if the
    // reading changes m_values.
    if (ReadOrRestore(&Jvp2ConfigureValues::bumpless, m_values.bumpless)) {
        if (!m_values.bumpless) {
            m_values.transferTime = kBumplessOffTransferTime;
        }
        ShowValues();
        SetModified(true);
    }
}

void Jvp2ConfigureModel::OnTime1Enable() {
    if (!ReadOrRestore(&Jvp2ConfigureValues::time1Enable, m_values.time1Enable)) {
        return;
    }
    Jvp2ConfigureValues& v = m_values;
    if (v.time1Enable) {
        // A time that was off holds -1: it becomes 1 and is then raised to the lowest allowed time
        // if that is higher. A valid time already there is kept.
        v.time1 = std::max(std::fabs(v.time1), pcf::kTimeLowest);
    }
    ApplyHiddenValues();
    ShowValues();
    SetModified(true);
}

void Jvp2ConfigureModel::OnTime2Enable() {
    // The state to go back to is on only if both times were on, as Time 2 cannot be on alone.
    const bool both = m_values.time1Enable && m_values.time2Enable;
    if (!ReadOrRestore(&Jvp2ConfigureValues::time2Enable, both)) {
        return;
    }
    Jvp2ConfigureValues& v = m_values;
    v.time2Enable = v.time2Enable && v.time1Enable;
    if (v.time2Enable) {
        // Takes the largest of the old time without its sign, Time 1 plus the required gap, and
        // Time 2's own minimum. With Time 1 at 10 and Time 2 off, the candidates are 1, 10 plus
        // the gap, and the minimum. The result meets the gap check, which accepts a gap of exactly
        // the required size.
        v.time2 =
            std::max({std::fabs(v.time2), v.time1 + pcf::kTime2AboveTime1, pcf::kTime2Lowest});
    }
    ApplyHiddenValues();
    ShowValues();
    SetModified(true);
}

void Jvp2ConfigureModel::OnLimitCheck() {
    if (ReadValues()) {
        ApplyHiddenValues();
    }
    // On a bad entry elsewhere the check boxes show the page's states again.
    ShowValues();
    SetModified(true);
}

void Jvp2ConfigureModel::OnSwitchFunctionChanged() {
    (void)ReadValues();
    // Redrawn because the new function decides whether the value field is shown.
    ShowValues();
    SetModified(true);
}

void Jvp2ConfigureModel::OnFieldChanged() {
    // Marks the page without reading the controls, so half-typed entries raise no complaint; the
    // comparison by value waits for Apply.
    SetModified(true);
}

void Jvp2ConfigureModel::ChooseCustomCharacterization() {
    (void)ReadValues();
    // Set after the reading, which would otherwise put the radio button's old choice back.
    m_values.characterization = kCustomCharacterization;
    ShowValues();
    SetModified(true);
}

bool Jvp2ConfigureModel::CustomCurveAllowed() {
    return !cm::RestrictedModel();
}

bool Jvp2ConfigureModel::IsCommandEnabled(int id, bool trendDetached) const {
    switch (id) {
        case kCmdConfigureDetachTrend:
            return !trendDetached;
        case kCmdCustomLinearization:
            // Needs level 3, one above the level that makes the page editable, so a level 2 user
            // can edit the page but not open this command.
            return m_editable && Jvp2().launch.userLevel >= cm::kLinearizationLevel &&
                   !cm::RestrictedModel();
        default:
            return true;
    }
}

}  // namespace kv::jvp2
