/*
 * Moves the configuration between three places: the device, the bound variables in memory and
 * m_values, the copy the page shows and edits. ReadDeviceValues fills the bound variables from the
 * device and LoadDeviceValues copies them into m_values. On the way back ValidateEdits checks the
 * typed entries, StoreEdits puts them into the bound variables and WriteDeviceValues sends these,
 * so the three must run in that order. A changed polling address is tracked apart from the rest in
 * m_pollingChanged, because it stays pending until the device has accepted it.
 */
#include "configure/Jvp2xrConfigureModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <span>

#include "configure/Jvp2xrConfigureWire.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/PaddedText.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "positioner/ConfigurePageState.h"
#include "positioner/PositionerConfigure.h"
#include "sheet/Jvp2xrSheetRoutines.h"

namespace kv::jvp2xr {

// The identity widths, the assembly mask, the time and limit bounds and the flag bits the
// Configure pages share.
namespace pcf = kv::appkit::configure;

namespace {

namespace w = cfgwire;

constexpr std::int32_t kSnapOnState = 1;
constexpr std::int32_t kMuxState = 2;
constexpr std::int32_t kPlugInState = 4;
constexpr int kLastCharacterization = 5;
constexpr std::uint8_t kLastLanguage = 1;
constexpr std::size_t kLongTagWidth = 32;
constexpr std::array<int, 5> kBurstCommands{1, 2, 3, 9, 33};

// The multiplexers that carry no burst settings and keep their own polling addresses.
bool BurstlessMux() {
    const Jvp2xrGlobals& g = Jvp2xr();
    // MuxType counts only while the connection state says multiplexer; on another connection types
    // 3 and 5 have no effect here.
    return g.frameworkGlobals.ConnectionState == kMuxState &&
           (g.frameworkGlobals.MuxType == 3 || g.frameworkGlobals.MuxType == 5);
}

using kv::appkit::HasBit;
using kv::appkit::PressureUnitCode;
using kv::appkit::PressureUnitName;
using kv::appkit::WithBit;

std::string TrimmedRight(std::string text) {
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased; "AB  " becomes "AB".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Padded(std::string text, std::size_t width) {
    // resize works both ways: "AB" with width 4 gets two blanks, and a text longer than the width
    // is cut to it.
    text.resize(width, ' ');
    return text;
}

std::string BoundText(const char* name) {
    return TrimmedRight(Jvp2xr().parameters.Text(name));
}

void StorePaddedUpper(const char* name, const std::string& text, std::size_t width) {
    // The span covers exactly `width` bytes of the bound variable, so the variable must be at
    // least that long.
    kv::devframework::CopyPaddedText(
        Upper(text), std::span<char>(reinterpret_cast<char*>(BoundBytes(name)), width));
}

std::string BoundDateText() {
    const std::uint8_t* date = BoundBytes("Date");
    return kv::devframework::FormatHartDate(date[0], date[1], date[2]);
}

// The flag bytes as the page's values make them, from the device's bytes.
std::uint8_t Flags1Of(const ConfigureValues& v) {
    std::uint8_t f = BoundByte("ConfigFlags1");
    // Starting from the device's byte keeps the bits this page does not show. LoadDeviceValues
    // uses the same mapping backwards: air action 0 stands for the set air-to-open bit, 1 for the
    // cleared one.
    f = WithBit(f, w::kBumplessBit, v.bumpless);
    return WithBit(f, w::kAirToOpenBit, v.airAction == 0);
}

std::uint8_t Flags2Of(const ConfigureValues& v) {
    std::uint8_t f = BoundByte("ConfigFlags2");
    // The override and rezero bits are stored as "no" bits, hence the negation here and again in
    // LoadDeviceValues; the limit and shutoff bits are stored as ticked.
    f = WithBit(f, w::kNoOverrideBit, !v.allowOverride);
    f = WithBit(f, w::kLowLimitBit, v.lowerLimitEnable);
    f = WithBit(f, w::kHighLimitBit, v.upperLimitEnable);
    f = WithBit(f, w::kTightShutoffBit, v.tightShutoffEnable);
    f = WithBit(f, w::kNoAutoRezeroBit, !v.autoRezero);
    // A device code of 6 or 7 selects no radio button: the code stays as the device has it.
    if (v.characterization >= 0 && v.characterization <= kLastCharacterization) {
        // The old code has to be cleared before the new one is merged in: with old code 4 and new
        // code 1, a plain OR would leave 5.
        f = static_cast<std::uint8_t>((f & ~w::kCharacterizationMask) |
                                      (v.characterization << w::kCharacterizationShift));
    }
    return f;
}

std::uint8_t Flags3Of(const ConfigureValues& v) {
    const std::uint8_t f = BoundByte("ConfigFlags3");
    return static_cast<std::uint8_t>((f & ~w::kButtonLockMask) | (v.buttonLock & w::kButtonLockMask));
}

const char* SwitchName(int which, const char* part) {
    static constexpr const char* kNames[2][3] = {{"Switch1Type", "Switch1Dir", "Switch1Value"},
                                                 {"Switch2Type", "Switch2Dir", "Switch2Value"}};
    // The first letter of `part` picks the column: T for the type, D for the direction, anything
    // else for the value. SwitchName(1, "Dir") gives "Switch2Dir". `which` is not checked and must
    // be 0 or 1.
    const int column = part[0] == 'T' ? 0 : part[0] == 'D' ? 1 : 2;
    return kNames[which][column];
}

constexpr std::array<const char*, 4> kSlotNames{"DVCodeSlot0", "DVCodeSlot1", "DVCodeSlot2",
                                                "DVCodeSlot3"};

// Float entries are checked in single precision, as they are held: -0.99 typed is exactly the
// bound -0.99, not a hair below it.
bool Outside(float value, float lowest, float highest) {
    return kv::appkit::OutsideRange(value, lowest, highest);
}

bool OutsideWhole(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    // Both bounds belong to the range: with 1 to 255, the value 255 passes and 256 fails.
    return value < lowest || value > highest;
}

struct ConfigureCheck {
    ConfigureFailure failure;
    bool (*fails)(const ConfigureValues&, bool wideAddresses);
};

using V = const ConfigureValues&;
// The order of the rows decides which message the user gets, as FirstFailedCheck stops at the
// first failing one. Entries behind a check box are tested only while the box is ticked. A row
// names either a program text symbol or, with a null symbol, its own text.
constexpr ConfigureCheck kChecks[] = {
    {{"sCF3_13"}, [](V v, bool) { return v.bumpless && OutsideWhole(v.transferTime, 1, 255); }},
    {{"sCF2_6"}, [](V v, bool) { return Outside(v.errorBand, 0.5F, 199.0F); }},
    {{"sCF2_3"}, [](V v, bool) { return v.time1Enable && Outside(v.time1, 1.0F, 328.0F); }},
    {{"sCF3_9"},
     [](V v, bool) { return v.tightShutoffEnable && Outside(v.tightShutoff, -0.99F, 19.99F); }},
    {{"sCF3_11"},
     [](V v, bool) { return v.lowerLimitEnable && Outside(v.lowerLimit, -9.99F, 50.0F); }},
    {{"sCF3_12"},
     [](V v, bool) { return v.upperLimitEnable && Outside(v.upperLimit, 10.0F, 110.0F); }},
    {{"sCF3_12a"},
     [](V v, bool) {
         // Needed beside the two range checks above: a lower limit of 50 and an upper limit of 10
         // each pass their own range, yet leave no travel between them. Equal limits pass.
         return v.lowerLimitEnable && v.upperLimitEnable && v.upperLimit < v.lowerLimit;
     }},
    {{nullptr, kWidePollingAddressText},
     [](V v, bool wide) { return wide && OutsideWhole(v.pollingAddress, 0, 63); }},
    {{"sCF3_14"}, [](V v, bool wide) { return !wide && OutsideWhole(v.pollingAddress, 0, 15); }},
    {{"sCF3_10"}, [](V v, bool) { return Outside(v.nearClosed, 0.0F, 20.0F); }},
    {{"sUTIL5"}, [](V v, bool) { return !kv::devframework::ParseHartDate(v.date).has_value(); }},
    {{"sCF3_19"}, [](V v, bool) { return OutsideWhole(v.assembly, 0, pcf::kLargestAssembly); }},
};

}  // namespace

int BurstCommandForIndex(int index) {
    // An index outside the list, negative ones included, falls back to command 1; index 4 gives
    // command 33.
    return index >= 0 && index < static_cast<int>(kBurstCommands.size()) ? kBurstCommands[index]
                                                                         : kBurstCommands[0];
}

int BurstIndexForCommand(int command) {
    const auto found = std::find(kBurstCommands.begin(), kBurstCommands.end(), command);
    // A command that is not in the list maps to index 0. The two functions are therefore inverse
    // only for listed commands: 9 gives index 3 and comes back as 9, whereas 48 gives index 0 and
    // comes back as 1.
    return found == kBurstCommands.end() ? 0 : static_cast<int>(found - kBurstCommands.begin());
}

std::optional<ConfigureFailure> FirstFailedCheck(const ConfigureValues& values, bool wideAddresses) {
    for (const ConfigureCheck& check : kChecks) {
        if (check.fails(values, wideAddresses)) {
            return check.failure;
        }
    }
    // The texts are examined after the table, so a bad number is reported before a refused tag,
    // descriptor or message. A null result means that none of the three was refused.
    if (const char* refused =
            kv::appkit::PackedTextRefusal(values.tag, values.descriptor, values.message)) {
        return ConfigureFailure{refused};
    }
    return std::nullopt;
}

std::string ConfigureFailureText(const ConfigureFailure& failure) {
    // The symbol wins when there is one; otherwise `text` must be set, since a string cannot be
    // built from a null pointer.
    return failure.symbol != nullptr ? std::string(kv::rc::ProgramText(failure.symbol))
                                     : std::string(failure.text);
}

void ApplyUntickedValues(ConfigureValues& values) {
    if (!values.bumpless) {
        values.transferTime = kBumplessOffTransferTime;
    }
    ApplyUntickedLimits(values);
}

void ApplyUntickedLimits(ConfigureValues& values) {
    if (!values.tightShutoffEnable) {
        values.tightShutoff = 0.0F;
    }
    if (!values.lowerLimitEnable) {
        values.lowerLimit = 0.0F;
    }
    if (!values.upperLimitEnable) {
        values.upperLimit = pcf::kUntickedUpperLimit;
    }
}

Jvp2xrConfigureModel::Jvp2xrConfigureModel(Jvp2xrConfigureView* view, ConfigureLinks links)
    : ConfigurePageState(view), m_links(std::move(links)) {}

bool Jvp2xrConfigureModel::WideDevice() {
    // Either condition is enough. The answer decides several things together: the polling address
    // range (0 to 63 instead of 0 to 15), the range command, the warning about blanks after the
    // long tag and the question before the address is changed.
    return BoundByte("DeviceType") == kHart6DeviceType ||
           Jvp2xr().firmwareNumber >= kFirmwareWithHart6Commands;
}

kv::appkit::IOOptionBits Jvp2xrConfigureModel::IOBits() {
    const std::uint8_t* options = BoundBytes("OptionConfig");
    // The retransmit bit sits in the first option byte beside the switch bit.
    return {options[0], options[1], options[0], BoundByte("ConfigFlags1")};
}

bool Jvp2xrConfigureModel::BurstSettingsAvailable() {
    return IsCommandSupported(w::kBurstSupportProbe) != 0;
}

void Jvp2xrConfigureModel::OnInitDialog() {
    if (Jvp2xr().noSheet || m_view == nullptr) {
        return;
    }
    // Set before the calls below because EnableEditing and ShowValues pass nothing to the view
    // while it is false. It also implies a view: the null check above has been passed, so later
    // code tests this flag and not the pointer.
    m_initialised = true;
    EnableEditing(m_editable);
    LoadDeviceValues();
    // Has to follow the load, which would overwrite these replacements with the device's values;
    // the ShowValues at the end brings them to the view.
    ApplyUntickedValues(m_values);
    if (!HasBit(BoundByte("OptionConfig"), w::kSwitchOptionBit)) {
        for (kv::appkit::IOSwitch& s : m_values.io.switches) {
            s.value = 0.0F;
        }
    }
    const bool wide = WideDevice();
    m_view->ApplyLayout({wide, wide && !BurstlessMux()});
    ShowValues();
}

void Jvp2xrConfigureModel::OnSetActive() {
    // An unapplied change of the bumpless check box is dropped; other edits stay.
    m_values.bumpless = HasBit(BoundByte("ConfigFlags1"), w::kBumplessBit);
    ShowValues();
}

bool Jvp2xrConfigureModel::OnKillActive() {
    // A page that cannot be edited may be left at once; otherwise leaving depends on the checks.
    return !m_editable || ValidateEdits();
}

void Jvp2xrConfigureModel::ShowValues() {
    // Makes the call harmless before the page has started, when there may be no view.
    if (m_initialised) {
        m_view->ShowValues(m_values);
    }
}

void Jvp2xrConfigureModel::LoadDeviceValues() {
    Jvp2xrGlobals& g = Jvp2xr();
    ConfigureValues& v = m_values;
    v.tag = BoundText("Tag");
    v.descriptor = BoundText("Descriptor");
    v.message = BoundText("Message");
    v.longTag = BoundText("LongTag");
    v.date = BoundDateText();
    // Masked here, when storing and when comparing, so bits outside the assembly number neither
    // show up nor count as a change.
    v.assembly = g.boundValues.AssyNumber & pcf::kAssemblyMask;
    v.pollingAddress = BoundByte("PollingAddress");
    // A fresh load drops a pending address change: the bound address becomes both the shown one
    // and the one WritePollingAddress restores when the user declines.
    m_pollingChanged = false;
    m_loadedPollingAddress = v.pollingAddress;
    const std::uint8_t f1 = BoundByte("ConfigFlags1");
    const std::uint8_t f2 = BoundByte("ConfigFlags2");
    const int characterization = (f2 & w::kCharacterizationMask) >> w::kCharacterizationShift;
    // Codes 0 to 5 have a radio button. With 6 or 7 none is selected, and Flags2Of then leaves the
    // code in the byte untouched.
    v.characterization = characterization <= kLastCharacterization ? characterization : kNoRadio;
    v.airAction = HasBit(f1, w::kAirToOpenBit) ? 0 : 1;
    v.buttonLock = BoundByte("ConfigFlags3") & w::kButtonLockMask;
    v.bumpless = HasBit(f1, w::kBumplessBit);
    v.transferTime = BoundByte("BumplessSpeed");
    v.errorBand = Bound<float>("PositionErrorBand");
    v.time1Enable = BoundByte("PosErr1Enable") != 0;
    v.time1 = Bound<float>("PositionTime1");
    v.time2Enable = BoundByte("PosErr2Enable") != 0;
    v.time2 = Bound<float>("PositionTime2");
    v.nearClosed = Bound<float>("NearPosition");
    v.tightShutoffEnable = HasBit(f2, w::kTightShutoffBit);
    v.tightShutoff = Bound<float>("TightShutoff");
    v.lowerLimitEnable = HasBit(f2, w::kLowLimitBit);
    v.lowerLimit = Bound<float>("LowPositionLimit");
    v.upperLimitEnable = HasBit(f2, w::kHighLimitBit);
    v.upperLimit = Bound<float>("HighPositionLimit");
    v.allowOverride = !HasBit(f2, w::kNoOverrideBit);
    v.autoRezero = !HasBit(f2, w::kNoAutoRezeroBit);
    v.acting = HasBit(BoundByte("OptionConfig", 1), w::kSingleActingBit) ? 0 : 1;
    v.pressureUnit = PressureUnitName(BoundByte("PresUnits"));
    // Corrects the bound variable itself and not just the shown value, so a code above 1 becomes 0
    // and the comparison in DiffersFromDevice sees no change by the user.
    if (BoundByte("Language") > kLastLanguage) {
        SetBound<std::uint8_t>("Language", 0);
    }
    v.language = BoundByte("Language");
    v.io.lrv = Bound<float>("LRV");
    v.io.urv = Bound<float>("URV");
    v.io.highSignal = Bound<float>("HighSignal");
    v.io.lowSignal = Bound<float>("LowSignal");
    for (int i = 0; i < 2; ++i) {
        v.io.switches[i] = {BoundByte(SwitchName(i, "Type")), Bound<float>(SwitchName(i, "Value")),
                            BoundByte(SwitchName(i, "Dir"))};
    }
    v.io.digitalInput = BoundByte("SwitchInEnable") != 0;
    v.custom = g.boundValues.Custom;
    v.burstIndex = BurstIndexForCommand(BoundByte("BurstCmd"));
    v.burstMode = BoundByte("BurstMode");
    for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
        v.burstSlots[i] = BoundByte(kSlotNames[i]);
    }
    m_unwritten = false;
    // LoadDeviceValues may also run before the page has started; m_values is filled then, and
    // showing it waits for OnInitDialog.
    if (m_initialised) {
        ShowValues();
        SetModified(false);
    }
}

void Jvp2xrConfigureModel::ReadDeviceValues() {
    // Offline there is nothing to ask, so the bound variables keep what they hold.
    if (IsOffline()) {
        return;
    }
    struct Read {
        int command;
        bool postProcess;
    };
    static constexpr Read kReads[] = {
        {w::kReadRawData, false},   {w::kReadConfig, true},        {w::kReadErrorLimits, true},
        {w::kReadSignals, false},   {w::kReadPid, true},           {w::kReadCustom, true},
        {w::kReadSwitches, false},  {w::kReadSwitchStates, false}, {w::kReadOpenStop, false},
        {w::kReadRange, false},     {w::kReadPollingConfig, false}, {w::kReadBurstConfig, false},
    };
    // One block serves the whole sequence. Unsupported commands are skipped, and the replies are
    // not tested here. The page's copy stays as it is until LoadDeviceValues runs.
    CmdCtrlBlock block(1, 1);
    for (const Read& read : kReads) {
        if (IsCommandSupported(read.command) == 0) {
            continue;
        }
        Jvp2xrMonitorModel::Send(read.command, block);
        if (read.postProcess) {
            PostProcessCommandData(static_cast<unsigned>(read.command));
        }
    }
}

bool Jvp2xrConfigureModel::ValidateEdits() {
    // The condition comes first, then the reading of the entries, then the checks on m_values,
    // then the warning. The checks depend on that reading, since they look at m_values and not at
    // the widgets.
    return kv::appkit::EntriesPass(
        m_initialised && m_editable, [this] { return ReadValues(); },
        [this] { return FirstFailedCheck(m_values, WideDevice()); },
        [](const ConfigureFailure& failure) {
            kv::appkit::TellWarning(ConfigureFailureText(failure), kProgramTitle);
        });
}

void Jvp2xrConfigureModel::StoreEdits() {
    (void)ReadValues();
    Jvp2xrGlobals& g = Jvp2xr();
    const ConfigureValues& v = m_values;
    // The flag bytes are built from the bound bytes and written back to them, which keeps the bits
    // the page does not manage. Repeating the store with the same values gives the same bytes.
    SetBound<std::uint8_t>("ConfigFlags1", Flags1Of(v));
    SetBound<std::uint8_t>("ConfigFlags2", Flags2Of(v));
    SetBound<std::uint8_t>("ConfigFlags3", Flags3Of(v));
    // Limits and shutoff that are switched off are stored with the same fixed values that
    // ApplyUntickedLimits shows.
    SetBound<float>("LowPositionLimit", v.lowerLimitEnable ? v.lowerLimit : 0.0F);
    SetBound<float>("HighPositionLimit",
                    v.upperLimitEnable ? v.upperLimit : pcf::kUntickedUpperLimit);
    SetBound<float>("TightShutoff", v.tightShutoffEnable ? v.tightShutoff : 0.0F);
    SetBound<float>("NearPosition", v.nearClosed);
    SetBound<float>("PositionErrorBand", v.errorBand);
    // Guards the two times against values below their floor: a negative first time becomes the
    // default, and a second time under its lowest value is raised to it.
    SetBound<float>("PositionTime1", v.time1 < 0.0F ? kTime1Default : v.time1);
    SetBound<float>("PositionTime2", v.time2 < pcf::kTime2Lowest ? pcf::kTime2Lowest : v.time2);
    SetBound<float>("HighSignal", v.io.highSignal);
    SetBound<float>("LowSignal", v.io.lowSignal);
    SetBound<float>("LRV", v.io.lrv);
    SetBound<float>("URV", v.io.urv);
    SetBound<std::uint8_t>("PosErr1Enable", v.time1Enable ? 1 : 0);
    SetBound<std::uint8_t>("PosErr2Enable", v.time2Enable ? 1 : 0);
    SetBound<std::uint8_t>("BumplessSpeed", static_cast<std::uint8_t>(v.transferTime));
    // Taken from the byte stored above and not from v.characterization, which holds kNoRadio when
    // the device has code 6 or 7. The store of "ConfigFlags2" must therefore come first.
    g.characterizationIndex = static_cast<std::int16_t>(
        (BoundByte("ConfigFlags2") & w::kCharacterizationMask) >> w::kCharacterizationShift);
    // A stored address that differs is pending until the device takes it (command 6); a change
    // stored earlier and not yet written stays pending.
    m_pollingChanged = m_pollingChanged || v.pollingAddress != BoundByte("PollingAddress");
    // Must follow the comparison above: once the new address is stored, the two are equal and the
    // change could no longer be noticed.
    SetBound<std::uint8_t>("PollingAddress", static_cast<std::uint8_t>(v.pollingAddress));
    StoreTexts();
    // Until the page has started, the bound language is kept as it is.
    if (m_initialised) {
        SetBound<std::uint8_t>("Language", static_cast<std::uint8_t>(v.language));
    }
    for (int i = 0; i < 2; ++i) {
        SetBound<std::uint8_t>(SwitchName(i, "Type"), static_cast<std::uint8_t>(v.io.switches[i].function));
        SetBound<std::uint8_t>(SwitchName(i, "Dir"), static_cast<std::uint8_t>(v.io.switches[i].normalState));
        SetBound<float>(SwitchName(i, "Value"), v.io.switches[i].value);
    }
    SetBound<std::uint8_t>("SwitchInEnable", v.io.digitalInput ? 1 : 0);
    SetBound<std::uint8_t>("PresUnits", PressureUnitCode(v.pressureUnit));
    // A date the device cannot hold keeps the device's date (the checks refuse it on a page).
    if (const auto date = kv::devframework::ParseHartDate(v.date)) {
        std::uint8_t* bytes = BoundBytes("Date");
        bytes[0] = date->day;
        bytes[1] = date->month;
        bytes[2] = date->year;
    }
    g.boundValues.AssyNumber = static_cast<std::uint32_t>(v.assembly) & pcf::kAssemblyMask;
    g.boundValues.Custom = m_values.custom;
    // The list index is turned back into a command number, for example index 2 into command 3.
    SetBound<std::uint8_t>("BurstCmd", static_cast<std::uint8_t>(BurstCommandForIndex(m_values.burstIndex)));
    SetBound<std::uint8_t>("BurstMode", static_cast<std::uint8_t>(m_values.burstMode));
    for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
        SetBound<std::uint8_t>(kSlotNames[i], m_values.burstSlots[i]);
    }
    // The other pages show what was stored, the curve and burst settings included.
    if (m_links.refreshAllPages) {
        m_links.refreshAllPages();
    }
}

void Jvp2xrConfigureModel::StoreTexts() {
    const ConfigureValues& v = m_values;
    const std::string longTag = TrimmedRight(v.longTag);
    // Compares with the untrimmed entry, so the warning appears just when blanks were removed, and
    // only for devices with the wider HART command set.
    if (longTag != v.longTag && WideDevice()) {
        kv::appkit::TellWarning(kTrailingSpaceText, kProgramTitle);
    }
    // Sizes are tested before the texts are stored at their field widths, so the user learns of a
    // cut. Several notices can follow one another. The long tag is measured without its trailing
    // blanks.
    const std::pair<bool, std::string> notices[] = {
        {v.tag.size() > pcf::kTagWidth, std::string(kv::rc::ProgramText("sCF3_16"))},
        {longTag.size() > kLongTagWidth, kLongTagCutText},
        {v.descriptor.size() > pcf::kDescriptorWidth, std::string(kv::rc::ProgramText("sCF3_17"))},
        {v.message.size() > pcf::kMessageWidth, std::string(kv::rc::ProgramText("sCF3_18"))},
    };
    for (const auto& [shown, text] : notices) {
        if (shown) {
            kv::appkit::TellWarning(text, kProgramTitle);
        }
    }
    StorePaddedUpper("Tag", v.tag, pcf::kTagWidth);
    StorePaddedUpper("Descriptor", v.descriptor, pcf::kDescriptorWidth);
    StorePaddedUpper("Message", v.message, pcf::kMessageWidth);
    // The long tag keeps its case and ends with its terminator.
    std::uint8_t* field = BoundBytes("LongTag");
    // Clears 33 bytes, one more than the text can fill, so that a tag of the full 32 characters
    // still ends with a zero; a tag of 40 characters keeps its first 32.
    std::memset(field, 0, kLongTagWidth + 1);
    std::memcpy(field, longTag.data(), std::min(longTag.size(), kLongTagWidth));
}

bool Jvp2xrConfigureModel::SendChecked(int command, CmdCtrlBlock& block) {
    Jvp2xrMonitorModel::Send(command, block);
    // The answer is read from the block itself, so it must be fetched before the next command
    // reuses the block.
    return block.IsResponseOk();
}

bool Jvp2xrConfigureModel::WriteDeviceValues() {
    // A write the device did not take keeps the page changed, so the entries are not lost and
    // the caller does not leave setup mode as if they were stored.
    return WriteKeepingChanges(
        [&] {
            CmdCtrlBlock block(1, 1);
            bool taken = true;
            const auto send = [&](int command) {
                const bool ok = SendChecked(command, block);
                // Remembers a failure without stopping: the later commands still go out, and one
                // refusal makes the final result false.
                taken = taken && ok;
                return ok;
            };
            const auto sendOptional = [&](int command) {
                // An unsupported command gives false here but leaves `taken` alone, so a device
                // lacking it can still complete the write.
                return IsCommandSupported(command) != 0 && send(command);
            };
            // The program switches its pressure scaling after the device has accepted the
            // configuration; after a refusal the scaling stays with the old unit.
            if (sendOptional(w::kWriteConfig)) {
                const std::uint8_t units = BoundByte("PresUnits");
                SetPressureScaling(units);
                if (m_links.pressureUnitsChanged) {
                    m_links.pressureUnitsChanged(units);
                }
            }
            (void)sendOptional(w::kWriteErrorLimits);
            (void)sendOptional(w::kWriteCustom);
            for (const int command : {w::kWriteTag, w::kWriteMessage, w::kWriteAssembly}) {
                (void)send(command);
            }
            for (const int command : {w::kWriteLongTag, w::kWriteSwitches, w::kWriteSignals}) {
                (void)sendOptional(command);
            }
            // Support is asked for the plain range command in both cases; the wide device is then
            // sent the HART 6 form.
            if (IsCommandSupported(w::kWriteRange) != 0) {
                (void)send(WideDevice() ? w::kWriteRangeHart6 : w::kWriteRange);
            }
            // The call stands left of && on purpose: with `taken` first, an earlier refusal would
            // skip the polling address, and on the next line the burst settings.
            taken = WritePollingAddress(block) && taken;
            taken = WriteBurst(block) && taken;
            return taken;
        });
}

bool Jvp2xrConfigureModel::WritePollingAddress(CmdCtrlBlock& block) {
    Jvp2xrGlobals& g = Jvp2xr();
    // True here means that nothing failed, which includes having nothing to send. No address is
    // written on a snap-on connection, even when a change is pending.
    if (g.frameworkGlobals.ConnectionState == kSnapOnState || !m_pollingChanged) {
        return true;
    }
    if (WideDevice() && kv::platform::GetNotifier().MessageBox(
                            kPollingQuestion, kProgramTitle, MB_YESNO | MB_ICONWARNING) != IDYES) {
        // StoreEdits has already put the new address into the bound variable, so declining must
        // restore both that and the page's copy. With a loaded address of 0 and 5 typed, both
        // return to 0 and the change is no longer pending.
        SetBound<std::uint8_t>("PollingAddress", static_cast<std::uint8_t>(m_loadedPollingAddress));
        m_values.pollingAddress = m_loadedPollingAddress;
        m_pollingChanged = false;
        ShowValues();
        return true;
    }
    // The program follows the new address only once the device took it; otherwise it would
    // address a device that is not there, and the change stays to be applied.
    if (!SendChecked(w::kWritePollingAddress, block)) {
        return false;
    }
    const std::uint8_t address = BoundByte("PollingAddress");
    g.launch.pollingAddress = address;
    // Without a server object this step is skipped, and the launch settings alone carry the new
    // address.
    if (const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO(); server) {
        KvThrowIfFailed(server->SetPollingAddress(address), "SetPollingAddress");
    }
    m_pollingChanged = false;
    // The accepted address becomes the one to return to if a later change is declined.
    m_loadedPollingAddress = address;
    return true;
}

bool Jvp2xrConfigureModel::WriteBurst(CmdCtrlBlock& block) {
    // A device without the slot command, or a multiplexer without burst settings, has nothing to
    // write, which counts as success.
    if (IsCommandSupported(w::kWriteBurstSlots) == 0 || BurstlessMux()) {
        return true;
    }
    // The slot codes go silently: a refusal gets the page's own message, not the server's box.
    block.m_ShowErrors = 0;
    if (!SendChecked(w::kWriteBurstSlots, block)) {
        kv::appkit::TellWarning(kBurstNotCorrectText, kProgramTitle);
    }
    // Error boxes are switched back on before the next two commands, which have no message of
    // their own here.
    block.m_ShowErrors = 1;
    const bool command = SendChecked(w::kWriteBurstCommand, block);
    // Both results are collected before they are combined; joining the two calls with && would
    // leave the mode unsent after a refused command.
    const bool mode = SendChecked(w::kWriteBurstMode, block);
    return command && mode;
}

bool Jvp2xrConfigureModel::DiffersFromDevice(const ConfigureValues& v) const {
    const Jvp2xrGlobals& g = Jvp2xr();
    // An exact comparison is enough because both sides are single precision values, so an unedited
    // entry has not passed through another precision here.
    const auto differs = [](float a, float b) { return a != b; };
    const auto byteDiffers = [](const char* name, int value) { return BoundByte(name) != value; };
    const std::optional<kv::devframework::HartDate> date = kv::devframework::ParseHartDate(v.date);
    const std::uint8_t* bytes = BoundBytes("Date");
    bool switchesDiffer = false;
    for (int i = 0; i < 2; ++i) {
        switchesDiffer = switchesDiffer ||
                         differs(v.io.switches[i].value, Bound<float>(SwitchName(i, "Value"))) ||
                         byteDiffers(SwitchName(i, "Type"), v.io.switches[i].function) ||
                         byteDiffers(SwitchName(i, "Dir"), v.io.switches[i].normalState);
    }
    bool slotsDiffer = false;
    for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
        slotsDiffer = slotsDiffer || byteDiffers(kSlotNames[i], v.burstSlots[i]);
    }
    const auto textDiffers = [&](const char* name, const std::string& typed, std::size_t width) {
        // Case and trailing blanks do not count, as StoreTexts writes these fields padded and in
        // upper case: "pump" typed matches a stored "PUMP" followed by blanks. Characters beyond
        // the width are cut off before the comparison.
        return Upper(Padded(typed, width)) !=
               Upper(Padded(TrimmedRight(Jvp2xr().parameters.Text(name)), width));
    };
    // The flag bytes are rebuilt from the device's bytes, so they differ only where the page's own
    // settings do. Entries with a check box are compared while it is ticked. A date that cannot be
    // parsed counts as a change, and `!date` must stay ahead of the day, month and year tests that
    // use the parsed value. The polling address is left to IsModified.
    return Flags1Of(v) != BoundByte("ConfigFlags1") || Flags2Of(v) != BoundByte("ConfigFlags2") ||
           Flags3Of(v) != BoundByte("ConfigFlags3") ||
           differs(v.nearClosed, Bound<float>("NearPosition")) ||
           differs(v.errorBand, Bound<float>("PositionErrorBand")) ||
           (v.lowerLimitEnable && differs(v.lowerLimit, Bound<float>("LowPositionLimit"))) ||
           (v.upperLimitEnable && differs(v.upperLimit, Bound<float>("HighPositionLimit"))) ||
           differs(v.io.highSignal, Bound<float>("HighSignal")) ||
           differs(v.io.lowSignal, Bound<float>("LowSignal")) ||
           differs(v.io.lrv, Bound<float>("LRV")) || differs(v.io.urv, Bound<float>("URV")) ||
           byteDiffers("PosErr1Enable", v.time1Enable ? 1 : 0) ||
           byteDiffers("PosErr2Enable", v.time2Enable ? 1 : 0) ||
           (v.time1Enable && differs(v.time1, Bound<float>("PositionTime1"))) ||
           (v.time2Enable && differs(v.time2, Bound<float>("PositionTime2"))) || switchesDiffer ||
           (v.tightShutoffEnable && differs(v.tightShutoff, Bound<float>("TightShutoff"))) ||
           (v.bumpless && byteDiffers("BumplessSpeed", v.transferTime)) ||
           v.assembly != (g.boundValues.AssyNumber & pcf::kAssemblyMask) ||
           // Only the device's long tag is upper-cased: typed lower case always counts.
           Padded(v.longTag, kLongTagWidth) != Upper(Padded(BoundText("LongTag"), kLongTagWidth)) ||
           textDiffers("Tag", v.tag, pcf::kTagWidth) ||
           textDiffers("Descriptor", v.descriptor, pcf::kDescriptorWidth) ||
           textDiffers("Message", v.message, pcf::kMessageWidth) ||
           byteDiffers("Language", v.language) ||
           byteDiffers("SwitchInEnable", v.io.digitalInput ? 1 : 0) ||
           byteDiffers("PresUnits", PressureUnitCode(v.pressureUnit)) || !date ||
           date->day != bytes[0] || date->month != bytes[1] || date->year != bytes[2] ||
           v.custom != g.boundValues.Custom ||
           BurstIndexForCommand(BoundByte("BurstCmd")) != v.burstIndex ||
           byteDiffers("BurstMode", v.burstMode) || slotsDiffer;
}

bool Jvp2xrConfigureModel::IsModified() const {
    // Entries stored for a write the device did not take match the bound values, but the device
    // still holds its own: they count as a change.
    return TypedEntriesDiffer([this](const ConfigureValues& typed) {
        // The address needs its own test because DiffersFromDevice does not look at it.
        return typed.pollingAddress != BoundByte("PollingAddress") || DiffersFromDevice(typed);
    });
}

void Jvp2xrConfigureModel::UpdateApplyButton() {
    SetModified(IsModified());
}

ConfigureEnabling Jvp2xrConfigureModel::Enabling() const {
    const std::int32_t state = Jvp2xr().frameworkGlobals.ConnectionState;
    ConfigureEnabling e;
    e.edits = m_editable;
    // Each further control starts from m_editable and adds its own condition. Snap-on rules out
    // both bumpless transfer and the polling address; plug-in rules out the address alone.
    e.bumpless = m_editable && state != kSnapOnState;
    e.pollingAddress =
        m_editable && state != kSnapOnState && state != kPlugInState && !BurstlessMux();
    e.apply = m_editable && m_modified;
    return e;
}

void Jvp2xrConfigureModel::EnableEditing(bool enable) {
    // The request is granted only to a user of sufficient level, so callers may pass true without
    // checking the level first. The result is remembered even before the page has started, though
    // OnInitDialog applies it to the controls.
    m_editable = enable && UserLevel() >= kEditingLevel;
    if (m_initialised) {
        m_view->EnableControls(Enabling());
    }
}

void Jvp2xrConfigureModel::RefreshIdentity() {
    if (!m_initialised) {
        return;
    }
    (void)ReadValues();
    // The typed entries were read first so that ShowValues, which redraws the whole page, does not
    // lose edits in other fields. Just the identity fields are then replaced by the bound values.
    ConfigureValues& v = m_values;
    v.date = BoundDateText();
    v.tag = BoundText("Tag");
    v.longTag = BoundText("LongTag");
    v.descriptor = BoundText("Descriptor");
    v.message = BoundText("Message");
    v.assembly = Jvp2xr().boundValues.AssyNumber & pcf::kAssemblyMask;
    ShowValues();
}

void Jvp2xrConfigureModel::OnBumplessTransferEnable() {
    (void)ReadValues();
    // Unticking puts the fixed transfer time back; ticking keeps the present one, which the checks
    // accept from 1 to 255.
    if (!m_values.bumpless) {
        m_values.transferTime = kBumplessOffTransferTime;
    }
    ShowValues();
    UpdateApplyButton();
}

void Jvp2xrConfigureModel::OnEnablePositionTime1() {
    // A bad entry elsewhere leaves the check box as the values have it.
    if (ReadValues()) {
        if (!m_values.time1Enable) {
            // The second time depends on the first, so switching the first off takes the second
            // with it.
            m_values.time2Enable = false;
        } else if (m_values.time1 < 1.0F) {
            // A time under 1 would be refused by the checks as soon as the box is ticked, so the
            // default replaces it: 0 does not stay, 1 does.
            m_values.time1 = kTime1Default;
        }
    }
    ShowValues();
    UpdateApplyButton();
}

void Jvp2xrConfigureModel::OnLimitCheck() {
    // The replacements are made only after a successful reading; after a bad entry the page shows
    // m_values again as they are.
    if (ReadValues()) {
        ApplyUntickedLimits(m_values);
    }
    ShowValues();
    UpdateApplyButton();
}

bool Jvp2xrConfigureModel::AfterDialog() {
    // Refreshes m_modified first, so the caller learns whether the page differs after the dialog
    // and not before it.
    UpdateApplyButton();
    return m_modified;
}

void Jvp2xrConfigureModel::ChooseCustomCharacterization() {
    (void)ReadValues();
    // Set after the reading, which would otherwise put the radio button's old choice back.
    m_values.characterization = kCharacterizationCustom;
    ShowValues();
    UpdateApplyButton();
}

bool Jvp2xrConfigureModel::IsCommandEnabled(int id, bool toolsMenu, bool trendDetached) const {
    switch (id) {
        case kCmdConfigureDetachTrend:
            return !trendDetached;
        case kCmdCustomLinearization:
            return m_editable && UserLevel() >= kTechnicianLevel;
        case kCmdConfigureUpdateData:
            // The entry is greyed in one case: in the Tools menu, while the page cannot be edited
            // and the device is in setup mode. In the pop-up menu it stays available.
            return !toolsMenu || m_editable || BoundByte("Mode") != kSetupMode;
        default:
            return true;
    }
}

}  // namespace kv::jvp2xr
