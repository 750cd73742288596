/*
 * Keeps a page of positioner settings in m_values and takes them through checking, comparing,
 * storing and sending. The `exchange` callback is run before the values are used, and `show` after
 * the code itself has replaced some. OnApply gives the order: ValidateEntries, IsModified,
 * StoreVariables, WriteToDevice; the last sends from the device variables, so it needs the store
 * before it. m_modified says that the fields differ from the variables, m_pending that a write was
 * not fully taken. Checks and comparisons apply only while the page is shown, initialised and
 * enabled for setup.
 */
#include "configure/LegacyFields.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "configure/ConfigureValues.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "helpers/HartDate.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "status/BatteryModel.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr int kMinUserLevel = 2;
constexpr int kSnapOnState = 1;
constexpr int kPrmState = 4;
constexpr long long kLargestAssembly = 0xFFFFFF;
// Differences below this count as equal, so rounding between text, float and variable is no
// change: 10.005 against 10.0 is unchanged, 10.02 is a change.
constexpr double kFloatTolerance = 0.01;
constexpr auto kAfter175 = std::chrono::milliseconds{500};
// Controls that stay disabled whatever the mode (the time-2 edit and its box).
constexpr int kTime2Edit = 1066;
constexpr int kTime2Box = 1067;
constexpr int kLegacyApply = 1160;
constexpr int kBumplessBox = 1056;
constexpr int kBumplessSpeed = 1057;
constexpr int kPollingEdit = 1080;
constexpr int kDo1Value = 1346;
constexpr int kDo2Value = 1347;
constexpr int kLockLocalUi = 1352;
constexpr int kTightShutoffBox = 1068;
constexpr int kTightShutoffEdit = 1069;
constexpr int kLowerLimitBox = 1070;
constexpr int kLowerLimitEdit = 1071;
constexpr int kUpperLimitBox = 1072;
constexpr int kUpperLimitEdit = 1073;
constexpr int kRateUpBox = 1081;
constexpr int kRateDownBox = 1082;
constexpr int kRateEdit = 1083;
constexpr int kTime1Edit = 1065;
constexpr int kDefaultTransferTime = 200;
constexpr float kDefaultRate = 0.8F;

// Both bounds are themselves allowed: 200.0 passes a range that ends at 200.
bool Outside(float value, float low, float high) {
    return value < low || value > high;
}

// Callers pass upper-cased text, so these five are the printable ASCII characters left above 0x5F.
// HART's packed ASCII has six bits a character and covers only 0x20 to 0x5F.
bool HoldsForbidden(const std::string& text) {
    return text.find_first_of("`{|}~") != std::string::npos;
}

// Brings both sides of a text comparison to one form, so that case, trailing blanks and anything
// past the width do not count as a change: "ab" with width 4 becomes "AB" and two blanks.
std::string Padded(const std::string& text, std::size_t width) {
    std::string padded = Upper(text).substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

// The value matters only to the two limit functions; with any other function whatever it holds
// passes.
bool OutputValueFails(const LegacyOutput& o) {
    return (o.function == kLegacyFunctionLowLimit || o.function == kLegacyFunctionHighLimit) &&
           Outside(o.value, -100.0F, 200.0F);
}

void Store(const char* name, double value) {
    SetConfigNumber(name, value);
}

void StoreFlag(const char* name, bool flag) {
    SetConfigNumber(name, flag ? 1 : 0);
}

// A choice the user has not made leaves its variable as it is.
void StoreChoice(const char* name, int choice) {
    if (choice >= 0) {
        SetConfigNumber(name, choice);
    }
}

bool FloatDiffers(float value, const char* name) {
    return std::fabs(static_cast<double>(value) - ConfigNumber(name)) >= kFloatTolerance;
}

// With `all` a value is compared even while its switch is off; without it, a switched-off value is
// ignored.
bool EnabledFloatDiffers(bool enabled, float value, const char* name, bool all) {
    return (all || enabled) && FloatDiffers(value, name);
}

bool FlagDiffers(bool flag, const char* name) {
    return (flag ? 1U : 0U) != ConfigInteger(name);
}

// A negative choice is never a change, which matches StoreChoice leaving the variable alone for
// it.
bool ChoiceDiffers(int choice, const char* name) {
    return choice >= 0 && static_cast<std::uint32_t>(choice) != ConfigInteger(name);
}

// `output` must be 0 or 1, as it indexes the table unchecked. Any part other than "function" and
// "value" gives the normal state's name.
const char* OutputName(std::size_t output, const char* part) {
    static const std::array<std::array<const char*, 3>, 2> kNames{
        {{"DO1 Function", "DO1 Value", "DO1 Normal State"},
         {"DO2 Function", "DO2 Value", "DO2 Normal State"}}};
    const std::string_view which(part);
    const std::size_t index = which == "function" ? 0 : which == "value" ? 1 : 2;
    return kNames[output][index];
}

}  // namespace

// Any text other than "bar" and "kPa" gives the psi code, so there is always a code to store.
int LegacyPressureCode(const std::string& units) {
    constexpr int kBar = 7;
    constexpr int kKiloPascal = 12;
    constexpr int kPsi = 6;
    return units == "bar" ? kBar : units == "kPa" ? kKiloPascal : kPsi;
}

double LegacyPressureScale(int code) {
    return code == 7 ? 0.0002758 : code == 12 ? 0.02758 : 0.004;
}

bool IsLegacyDate(const std::string& text) {
    // The same two forms (and lengths) as the Battery page's date.
    return BatteryDateFormatMatches(text) && kv::devframework::ParseHartDate(text).has_value();
}

LegacyFields::LegacyFields(bool shown, LegacyRules rules) : m_shown(shown), m_rules(rules) {}

LegacyFields::~LegacyFields() = default;

// Stores the wish already combined with the user level, so a level below 2 keeps setup off
// whatever the caller asks. The checks, the comparison and ControlEnabled all rely on this one
// flag.
void LegacyFields::EnableControls(bool enable) {
    m_setupEnabled = enable && Shell().launch.userLevel >= kMinUserLevel;
}

// The order of the tests matters. Apply is answered before the setup flag is looked at and depends
// on Modified alone; the connection state then overrules an enabled setup; only after these do the
// rules of single controls count.
bool LegacyFields::ControlEnabled(int id) const {
    if (id == kTime2Edit || id == kTime2Box) {
        return false;
    }
    if (id == kLegacyApply) {
        return Modified();
    }
    const int state = Shell().launch.connectionState;
    // In the snap-on state the polling address cannot be edited, in line with SendsPollingAddress,
    // which keeps command 6 from being sent there.
    if ((state == kSnapOnState && (id == kBumplessBox || id == kBumplessSpeed || id == kPollingEdit)) ||
        (state == kPrmState && id == kPollingEdit)) {
        return false;
    }
    if (!m_setupEnabled) {
        return false;
    }
    // The value can be edited only for the two limit functions, the same ones for which
    // OutputValueFails checks it.
    if (id == kDo1Value || id == kDo2Value) {
        const int f = m_values.outputs[id == kDo1Value ? 0 : 1].function;
        return f == kLegacyFunctionLowLimit || f == kLegacyFunctionHighLimit;
    }
    if (id == kLockLocalUi) {
        const std::uint32_t mode = ConfigInteger("wireless_mode");
        return mode == 0 || mode == 8;
    }
    return true;
}

// Each entry pairs a message with a test that is true when the values are bad. ValidateEntries
// stops at the first failure, so the order here decides which message the user sees.
std::vector<LegacyCheck> LegacyFields::Checks() const {
    using V = const LegacyValues&;
    // Most values with a switch are tested only while it is on. The two limits must leave a gap:
    // lower 20 with upper 20 fails. The signals must span at least 5: 4.0 to 8.5 fails, 4.0 to 9.0
    // passes. The trailing 1 or 2 is the output's number, put into the text that both outputs
    // share.
    return {
        {"sCF3_13", [](V v) { return v.bumpless && (v.bumplessSpeed < 1 || v.bumplessSpeed > 255); }},
        {"sCF2_6", [](V v) { return Outside(v.errorBand, 0.5F, 200.0F); }},
        {"sCF2_3",
         [shortest = m_rules.shortestTime1](V v) {
             // The lower bound comes from the rules given to the constructor, and StoredTime1 uses
             // the same one when the time is stored.
             return v.error1Enable && Outside(v.time1, shortest, 327.0F);
         }},
        {"sCF3_9", [](V v) { return v.tightShutoff && Outside(v.tightShutoffValue, -0.99F, 19.99F); }},
        {"sCF3_11", [](V v) { return v.lowerLimit && Outside(v.lowerLimitValue, -10.0F, 50.0F); }},
        {"sCF3_12", [](V v) { return v.upperLimit && Outside(v.upperLimitValue, 10.0F, 110.0F); }},
        {"sCF3_12a",
         [](V v) { return v.lowerLimit && v.upperLimit && v.upperLimitValue <= v.lowerLimitValue; }},
        {"sCF3_12b", [](V v) { return (v.rateUp || v.rateDown) && Outside(v.rate, 0.8F, 100.1F); }},
        {"sCF3_14", [](V v) { return v.pollingAddress < 0 || v.pollingAddress > 15; }},
        {"sCF3_10", [](V v) { return Outside(v.nearPosition, 0.0F, 20.0F); }},
        {"sCF3_16a", [](V v) { return HoldsForbidden(Upper(v.tag)); }},
        {"sCF3_17a", [](V v) { return HoldsForbidden(Upper(v.descriptor)); }},
        {"sCF3_18a", [](V v) { return HoldsForbidden(Upper(v.message)); }},
        {"sUTIL5", [](V v) { return !IsLegacyDate(v.date); }},
        {"sCF3_19", [](V v) { return v.assemblyNumber < 0 || v.assemblyNumber > kLargestAssembly; }},
        {"sCF3_15", [](V v) { return OutputValueFails(v.outputs[0]); }, 1},
        {"sCF3_15", [](V v) { return OutputValueFails(v.outputs[1]); }, 2},
        {"sCL1_5", [](V v) { return v.highSignal - v.lowSignal < 5.0F; }},
        {"sCL1_6", [](V v) { return Outside(v.lowSignal, 3.8F, 14.0F); }},
        {"sCL1_7", [](V v) { return Outside(v.highSignal, 8.0F, 20.2F); }},
    };
}

// Without an `exchange` callback m_values is taken as current. False means the controls could not
// be taken over, and callers must not store then.
bool LegacyFields::ReadControls() {
    return !exchange || exchange();
}

bool LegacyFields::ValidateEntries() {
    // A page that is not in use has nothing to refuse. OnApply then stops at IsModified, which
    // answers false under the same condition, so nothing is stored.
    if (!m_shown || !m_initialised || !m_setupEnabled) {
        return true;
    }
    if (!ReadControls()) {
        return false;
    }
    // The texts are checked as they will be stored.
    m_values.tag = Upper(m_values.tag);
    m_values.descriptor = Upper(m_values.descriptor);
    m_values.message = Upper(m_values.message);
    for (const LegacyCheck& check : Checks()) {
        if (check.fails(m_values)) {
            // Only an entry with a format number goes through the formatter; other texts are shown
            // as they are, so a percent sign in them stays literal.
            const std::string text(kv::rc::ProgramText(check.symbol));
            ShowPageMessage(check.format > 0
                                ? kv::hartcmds::StringPrintf(text.c_str(), check.format)
                                : text);
            return false;
        }
    }
    return true;
}

// The limits and rate: only those switched on when `all` is false.
bool LegacyFields::LimitsDiffer(bool all) const {
    // The switches are always compared, the values by the rule of EnabledFloatDiffers. With the
    // lower limit off, 5 in the field and 0 in the variable, this differs only when `all` is true.
    const LegacyValues& v = m_values;
    return FlagDiffers(v.lowerLimit, "Position Limits Enabled Lower") ||
           EnabledFloatDiffers(v.lowerLimit, v.lowerLimitValue, "Position Limits Lower", all) ||
           FlagDiffers(v.upperLimit, "Position Limits Enabled Upper") ||
           EnabledFloatDiffers(v.upperLimit, v.upperLimitValue, "Position Limits Upper", all) ||
           FlagDiffers(v.rateDown, "Position Rate Limits Enabled Lower") ||
           FlagDiffers(v.rateUp, "Position Rate Limits Enabled Upper") ||
           EnabledFloatDiffers(v.rateUp || v.rateDown, v.rate, "Position Rate Limits", all);
}

bool LegacyFields::OtherValuesDiffer(bool all) const {
    const LegacyValues& v = m_values;
    // The second error time is the exception to `all`: it is compared only when `all` is false and
    // its switch is on. The output values are compared whatever function is chosen.
    const bool numbers =
        FloatDiffers(v.highSignal, "High Signal") || FloatDiffers(v.lowSignal, "Low Signal") ||
        FloatDiffers(v.rangeLow, "PV_LRV") || FloatDiffers(v.rangeHigh, "PV_URV") ||
        FlagDiffers(v.error1Enable, "Position Error 1 enable") ||
        FlagDiffers(v.error2Enable, "Position Error 2 enable") ||
        EnabledFloatDiffers(v.error1Enable, v.time1, "Position Error 1 time", all) ||
        (!all && v.error2Enable && FloatDiffers(v.time2, "Position Error 2 time")) ||
        FloatDiffers(v.outputs[0].value, "DO1 Value") ||
        FloatDiffers(v.outputs[1].value, "DO2 Value") ||
        FlagDiffers(v.tightShutoff, "Tight Shutoff Enabled") ||
        EnabledFloatDiffers(v.tightShutoff, v.tightShutoffValue, "Tight Shut Off", all) ||
        FlagDiffers(v.bumpless, "Bumpless Required");
    // The transfer time travels in one byte.
    const bool speed = all ? ChoiceDiffers(v.bumplessSpeed, "Bumpless Speed")
                           : v.bumpless && static_cast<std::uint8_t>(v.bumplessSpeed) !=
                                               ConfigInteger("Bumpless Speed");
    const bool choices =
        ChoiceDiffers(v.characterization, "SP Characterization") ||
        static_cast<long long>(ConfigInteger("AssyNumber")) != v.assemblyNumber ||
        v.pollingAddress != ComparedPollingAddress();
    // The variable's text is padded as well, since it may come with or without trailing blanks.
    const bool texts = Padded(v.tag, kTagWidth) != Padded(ConfigText("Tag"), kTagWidth) ||
                       Padded(v.descriptor, kDescriptorWidth) !=
                           Padded(ConfigText("Descriptor"), kDescriptorWidth) ||
                       Padded(v.message, kMessageWidth) != Padded(ConfigText("Message"), kMessageWidth);
    const bool switches = ChoiceDiffers(v.inputSwitchFlag, "Input Switch Flag") ||
                          ChoiceDiffers(v.outputs[0].function, "DO1 Function") ||
                          ChoiceDiffers(v.outputs[1].function, "DO2 Function") ||
                          ChoiceDiffers(v.outputs[0].normalState, "DO1 Normal State") ||
                          ChoiceDiffers(v.outputs[1].normalState, "DO2 Normal State");
    // A missing element of "Date" counts as 0.
    const auto date = kv::devframework::ParseHartDate(v.date);
    // A date that does not parse counts as changed; this test must stay first, because the others
    // read through `date`.
    const bool dateDiffers =
        !date || date->day != PageByteAt("Date", 0) || date->month != PageByteAt("Date", 1) ||
        date->year != PageByteAt("Date", 2);
    return numbers || speed || choices || texts || switches || dateDiffers;
}

// In the positioner's order, so that a limit that differs clears the protection only when
// nothing before it already answered.
bool LegacyFields::Differs() {
    const LegacyValues& v = m_values;
    // Without onlyEnabledValues, switched-off values are compared too and the protection variable
    // is left alone. With it, this comparison can itself write that variable, so calling it is not
    // free of effects.
    const bool all = !m_rules.onlyEnabledValues;
    // The two have opposite senses: overriding the limits corresponds to a protection of 0, not
    // overriding them to 1.
    if ((v.overrideLimits ? 0U : 1U) != ConfigInteger("Position Limits Protected")) {
        if (!all) {
            SetConfigNumber("Position Limits Protected", 0);
        }
        return true;
    }
    if (FloatDiffers(v.nearPosition, "Near Position") ||
        FloatDiffers(v.errorBand, "Position Error Band")) {
        return true;
    }
    if (LimitsDiffer(all)) {
        if (!all) {
            SetConfigNumber("Position Limits Protected", 0);
        }
        return true;
    }
    return OtherValuesDiffer(all);
}

bool LegacyFields::IsModified() {
    if (!m_shown || !m_initialised || !m_setupEnabled) {
        return false;
    }
    // m_pending is needed after a failed write: StoreVariables has by then put the new values into
    // the variables, so Differs would find no change and a second Apply would send nothing.
    // Controls that cannot be read also count as a change.
    if (m_modified || m_pending || !ReadControls()) {
        return true;
    }
    return Differs();
}

// A time below the shortest allowed is replaced by 10 seconds, not raised to the limit. This
// matters while error 1 is off, when the check lets such a time through.
float LegacyFields::StoredTime1(float time1) const {
    constexpr float kDefaultTime1 = 10.0F;
    return time1 < m_rules.shortestTime1 ? kDefaultTime1 : time1;
}

// A time under 20 is stored as 20; from 20 on, the program's own "PositionTime2" parameter is
// stored in place of the argument. So 5 gives 20, and 45 gives the parameter.
float LegacyFields::StoredTime2(float time2) const {
    constexpr float kShortestTime2 = 20.0F;
    return time2 < kShortestTime2 ? kShortestTime2
                                  : Shell().parameters.Value<float>("PositionTime2");
}

void LegacyFields::StoreTexts() {
    struct Text {
        std::string* value;
        const char* variable;
        std::size_t width;
        const char* tooLong;
    };
    const Text texts[] = {{&m_values.tag, "Tag", kTagWidth, "sCF3_16"},
                          {&m_values.descriptor, "Descriptor", kDescriptorWidth, "sCF3_17"},
                          {&m_values.message, "Message", kMessageWidth, "sCF3_18"}};
    // A text that is too long is told but does not stop the store. All such messages come before
    // the first text is stored.
    for (const Text& t : texts) {
        if (t.value->size() > t.width) {
            ShowPageMessage(std::string(kv::rc::ProgramText(t.tooLong)));
        }
    }
    for (const Text& t : texts) {
        *t.value = Upper(*t.value);
        SetConfigText(t.variable, *t.value, static_cast<int>(t.width));
    }
}

void LegacyFields::StoreDate() {
    const auto parsed = kv::devframework::ParseHartDate(m_values.date);
    if (!parsed) {
        return;  // the check refuses such a date before anything is stored
    }
    SetConfigByteAt("Date", 0, parsed->day);
    SetConfigByteAt("Date", 1, parsed->month);
    SetConfigByteAt("Date", 2, parsed->year);
}

void LegacyFields::StoreVariables() {
    if (!m_shown) {
        return;
    }
    // Controls that cannot be read end the store before the first variable is touched. Before
    // initialisation m_values is stored without asking the controls.
    if (m_initialised && !ReadControls()) {
        return;
    }
    // Checked first: a store that stopped half way would leave the variables part old, part new.
    if (const CKvHartVariable* date = kv::devframework::FindDeviceVariable("Date", false);
        date == nullptr || date->ActualCount() < 3) {
        // StoreDate writes elements 0 to 2 near the end of the store, so a missing or shorter
        // "Date" has to be found here.
        throw CKvHartRspOvrException();
    }
    const LegacyValues& v = m_values;
    StoreFlag("Bumpless Required", v.bumpless);
    if (m_rules.storesLimitProtection) {
        StoreFlag("Position Limits Protected", !v.overrideLimits);
    }
    // A setting that is switched off is stored with a neutral value, not with what its field still
    // holds: 0 for shutoff and lower limit, 100 for the upper limit, 0.8 for the rate. OnCheckBox
    // puts the same values into the fields.
    Store("Tight Shut Off", v.tightShutoff ? v.tightShutoffValue : 0.0F);
    StoreFlag("Tight Shutoff Enabled", v.tightShutoff);
    Store("Position Limits Lower", v.lowerLimit ? v.lowerLimitValue : 0.0F);
    StoreFlag("Position Limits Enabled Lower", v.lowerLimit);
    Store("Position Limits Upper", v.upperLimit ? v.upperLimitValue : 100.0F);
    StoreFlag("Position Limits Enabled Upper", v.upperLimit);
    StoreFlag("Position Rate Limits Enabled Lower", v.rateDown);
    StoreFlag("Position Rate Limits Enabled Upper", v.rateUp);
    Store("Position Rate Limits", v.rateUp || v.rateDown ? v.rate : 0.8F);
    Store("Near Position", v.nearPosition);
    Store("Position Error Band", v.errorBand);
    Store("Position Error 1 time", v.time1);
    Store("Position Error 2 time", v.time2);
    Store("High Signal", v.highSignal);
    Store("Low Signal", v.lowSignal);
    Store("PV_LRV", v.rangeLow);
    Store("PV_URV", v.rangeHigh);
    StoreFlag("Position Error 1 enable", v.error1Enable);
    StoreFlag("Position Error 2 enable", v.error2Enable);
    // These are the times that remain in the variables, after the substitutions of StoredTime1 and
    // StoredTime2.
    Store("Position Error 1 time", StoredTime1(v.time1));
    Store("Position Error 2 time", StoredTime2(v.time2));
    Store("Bumpless Speed", v.bumpless ? v.bumplessSpeed : kDefaultTransferTime);
    StoreChoice("SP Characterization", v.characterization);
    Store("AssyNumber", static_cast<double>(v.assemblyNumber));
    Store("PollingAddress", v.pollingAddress);
    StoreTexts();
    StoreProgramValues();
    // The variable names come from OutputName, whose table has exactly two rows, so a third output
    // would need a new row there.
    for (std::size_t o = 0; o < v.outputs.size(); ++o) {
        StoreChoice(OutputName(o, "function"), v.outputs[o].function);
        Store(OutputName(o, "value"), v.outputs[o].value);
        StoreChoice(OutputName(o, "state"), v.outputs[o].normalState);
    }
    Store("Input Switch Flag", v.inputSwitchFlag);
    // Stored as the numeric code, which WriteToDevice reads back to tell the program its new
    // units.
    Store("Pressure Units", LegacyPressureCode(v.pressureUnits));
    StoreDate();
    Store("AssyNumber", static_cast<double>(v.assemblyNumber));
    // Last, so that the pages refreshed see the complete new set of values.
    if (refreshPages) {
        refreshPages();
    }
}

// The answer depends on the first byte of "OptionConfig", so that variable must be current before
// a write.
bool LegacyFields::IsCommandAllowed(int command) const {
    return kv::devframework::IsCommandAllowed(command,
                                              static_cast<std::uint8_t>(PageByteAt("OptionConfig", 0)));
}

bool LegacyFields::SendGroup(std::initializer_list<std::pair<int, int>> commands) {
    // The lock keeps other threads' commands out of the group. WriteToDevice calls this while
    // already holding it, so the lock must allow the same thread to enter again.
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 1, 1);
    CHartDevice* device = CHartDevice::GetInstance(true);
    bool taken = true;
    for (const auto& [command, sub] : commands) {
        // The send stands left of `&&` so that it runs even after an earlier failure. Swapped, the
        // first refused command would keep the rest from being sent.
        taken = device->SendHartCmd(command, &block, sub) && taken;
    }
    return taken;
}

// The address is kept in two places, the launch state and the process server, and they must agree.
// The launch state is updated even when there is no server.
void LegacyFields::SetServerPollingAddress(int address) {
    Shell().launch.pollingAddress = static_cast<std::uint8_t>(address);
    if (auto server = kv::devframework::ProcessHartIO(); server) {
        server->SetPollingAddress(address);
    }
}

int LegacyFields::ComparedPollingAddress() const {
    return static_cast<int>(ConfigInteger("PollingAddress"));
}

bool LegacyFields::SendsPollingAddress() const {
    return Shell().launch.connectionState != kSnapOnState;
}

int LegacyFields::WriteToDevice() {
    // A hidden page has nothing to send and reports success.
    if (!m_shown) {
        return 1;
    }
    kv::devframework::PostProcessCommandData(175);
    bool taken = true;
    {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 1);
        CHartDevice* device = CHartDevice::GetInstance(true);
        // A canned command that never reached the line leaves the block as it was: not taken.
        device->SendCannedCmd("Write Position Control Limits", &block);
        taken = block.IsResponseOk();
        taken = device->SendHartCmd(171, &block, 177) && taken;
        const bool units = device->SendHartCmd(171, &block, 179);
        taken = units && taken;
        // The block was last used for 171 with 179, so this looks at that command's outcome. The
        // program changes its units only on status 1; code 7, for example, is passed on with the
        // scale 0.0002758.
        if (block.m_Status == 1 && setPressureUnits) {
            const int code = static_cast<int>(ConfigInteger("Pressure Units"));
            setPressureUnits(code, LegacyPressureScale(code));
        }
    }
    // A command the device's options do not allow is skipped and does not count as a failure.
    if (IsCommandAllowed(175)) {
        taken = SendGroup({{175, kNoSubCommand}}) && taken;
        // This method holds no lock during the pause, so other threads can use the line for that
        // half second.
        kv::platform::Sleep(kAfter175);
    }
    if (IsCommandAllowed(172)) {
        taken = SendGroup({{172, kNoSubCommand}}) && taken;
    }
    {
        // Held over the whole run, so that no other thread sends a command between the device's
        // move to a new address and the server following it. Command 6 goes last, because the
        // device answers at the new address once it has taken it.
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        // In the HART standard 18 writes tag, descriptor and date, 17 the message and 19 the final
        // assembly number, so these carry what StoreTexts and StoreDate put into the variables.
        taken = SendGroup({{18, kNoSubCommand},
                           {17, kNoSubCommand},
                           {19, kNoSubCommand},
                           {167, 0},
                           {134, kNoSubCommand}}) &&
                taken;
        if (IsCommandAllowed(181)) {
            taken = SendGroup({{181, kNoSubCommand}}) && taken;
        }
        // The program follows the new address only when the device took it: else it would lose
        // the device, which still answers at the old one.
        if (SendsPollingAddress()) {
            const bool moved = SendGroup({{6, kNoSubCommand}});
            if (moved) {
                SetServerPollingAddress(static_cast<int>(ConfigInteger("PollingAddress")));
            }
            taken = moved && taken;
        }
    }
    // Cleared even after a failure: the fields now match the variables, and m_pending alone
    // records that the device did not take everything.
    m_modified = false;
    m_pending = !taken;
    return taken ? 1 : 0;
}

void LegacyFields::OnApply() {
    // Comes first because it also upper-cases the texts and tells the user about a bad entry;
    // nothing has been stored or sent when it refuses.
    if (!ValidateEntries()) {
        return;
    }
    if (!IsModified()) {
        m_modified = false;
        return;
    }
    StoreVariables();
    // The result needs no handling here: after a failure m_pending keeps the page modified, so the
    // user can apply again.
    WriteToDevice();
}

// Takes over only the five information fields, so edits to the other settings survive.
void LegacyFields::ReadInfoFields() {
    if (!m_initialised) {
        return;
    }
    m_values.date = ConfigText("Date");
    m_values.tag = ConfigText("Tag");
    m_values.descriptor = ConfigText("Descriptor");
    m_values.message = ConfigText("Message");
    m_values.assemblyNumber = static_cast<long long>(ConfigInteger("AssyNumber"));
    if (show) {
        show();
    }
}

// Clearing a box replaces its value with the neutral one that StoreVariables would store, so the
// field shows what will be sent. Ticking it keeps the value as it stands.
void LegacyFields::OnCheckBox(int id, bool checked) {
    LegacyValues& v = m_values;
    switch (id) {
        case kBumplessBox:
            v.bumpless = checked;
            v.bumplessSpeed = checked ? v.bumplessSpeed : kDefaultTransferTime;
            break;
        case kTightShutoffBox:
            v.tightShutoff = checked;
            v.tightShutoffValue = checked ? v.tightShutoffValue : 0.0F;
            break;
        case kLowerLimitBox:
            v.lowerLimit = checked;
            v.lowerLimitValue = checked ? v.lowerLimitValue : 0.0F;
            break;
        case kUpperLimitBox:
            v.upperLimit = checked;
            v.upperLimitValue = checked ? v.upperLimitValue : 100.0F;
            break;
        case kRateUpBox:
        case kRateDownBox:
            (id == kRateUpBox ? v.rateUp : v.rateDown) = checked;
            // Both directions share one rate, which falls back to 0.8 only when neither box is
            // ticked.
            v.rate = v.rateUp || v.rateDown ? v.rate : kDefaultRate;
            break;
        default:
            OnFieldChanged();
            return;
    }
    // The bumpless box alone among these does not touch the limit protection; the shutoff, limit
    // and rate boxes clear it.
    if (id == kBumplessBox) {
        OnFieldChanged();
    } else {
        OnLimitTouched();
    }
}

// A value's edit is shown exactly while its switch is on, the rate's while either direction is on.
// Other ids answer false, so ask only about these edits.
bool LegacyFields::EditShown(int id) const {
    const LegacyValues& v = m_values;
    switch (id) {
        case kBumplessSpeed:
            return v.bumpless;
        case kTightShutoffEdit:
            return v.tightShutoff;
        case kLowerLimitEdit:
            return v.lowerLimit;
        case kUpperLimitEdit:
            return v.upperLimit;
        case kRateEdit:
            return v.rateUp || v.rateDown;
        case kTime1Edit:
            return v.error1Enable;
        default:
            return false;
    }
}

void LegacyFields::OnLimitTouched() {
    // Must come before the change check, which compares this variable with the override choice:
    // with no override the expected 1 now meets 0, and the page counts as modified.
    SetConfigNumber("Position Limits Protected", 0);
    OnFieldChanged();
}

void LegacyFields::OnError1Enable(bool checked) {
    m_values.error1Enable = checked;
    // Error 2 cannot stay on without error 1. Switching error 1 on replaces only a negative time
    // with 10; a time of 0 is kept and left to the range check.
    if (!checked) {
        m_values.error2Enable = false;
    } else if (m_values.time1 < 0.0F) {
        m_values.time1 = 10.0F;
    }
    OnFieldChanged();
}

void LegacyFields::OnError2Enable() {
    // Error 2 stays off whatever was clicked; ControlEnabled likewise keeps its box and time edit
    // disabled.
    m_values.error2Enable = false;
    OnFieldChanged();
}

void LegacyFields::OnFieldChanged() {
    // Cleared first because IsModified returns true at once while the flag is set, so a field
    // changed back to its old value would otherwise stay modified.
    m_modified = false;
    m_modified = IsModified();
}

void LegacyFields::OnConfigureIO() {
    if (!openIOConfigure) {
        return;
    }
    LegacyValues& v = m_values;
    // The dialog works on copies and also gets the setup flag. An empty result means there is
    // nothing to take over, and m_values stays untouched.
    const std::optional<LegacyIOCopies> back =
        openIOConfigure({m_setupEnabled, v.rangeLow, v.rangeHigh, v.inputSwitchFlag, v.highSignal,
                         v.lowSignal, v.outputs});
    if (!back) {
        return;
    }
    v.rangeLow = back->rangeLow;
    v.rangeHigh = back->rangeHigh;
    v.inputSwitchFlag = back->inputSwitchFlag;
    v.highSignal = back->highSignal;
    v.lowSignal = back->lowSignal;
    v.outputs = back->outputs;
    // The controls first, so that the change check reads the new values back from them.
    if (show) {
        show();
    }
    OnFieldChanged();
}

}  // namespace kv::pallas
