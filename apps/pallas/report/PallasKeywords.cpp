/*
 * Turns a report keyword into text by finding it in a fixed table that pairs it with a device
 * variable and a formatting rule. A name missing from the table is tried as a numbered family
 * name, and Apply then runs the rule on the variable. The helpers throw when a value cannot be
 * made, and only PallasKeywordText catches, so one bad keyword does not stop the report. Nothing
 * is cached here: a call reads the device object's current variable map anew, so the text follows
 * what that map holds at the time.
 */
#include "report/PallasKeywords.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "device/CHartDevice.h"
#include "helpers/HartDate.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "report/UnitCodeTable.h"
#include "settings/FrameworkLog.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {

namespace {

using kv::hartcmds::StringPrintf;

// How a keyword's text is made from its variable.
enum class Rule {
    ProductName,    // "Pallas", no variable
    Text,           // the variable's own text, "%s"
    Date,           // the three date elements as a HART date
    Integer,        // as a 32-bit integer, "%ld"
    Unsigned,       // as a 32-bit integer, "%u"
    FirstByte,      // "%d"
    HardwareRev,    // first byte shifted right by 3, "%d"
    Float2,         // "%.2f"
    UnitName,       // first byte in the unit table
    WirelessMode,   // wireless_mode with join_status
    Truncated,      // as float truncated toward zero, "%d"
    Per32000,       // truncated, unsigned, divided by 32000 (1/32 ms to seconds), "%d"
    RadioPower,     // "+10 dBm" for 10, else "0 dBm"
    MasterMode,     // "Secondary" for 0, else "Primary"
    CountryCode,    // two ASCII letters, first in the high byte
    Linearization,  // "Special Curve" when nonzero, else "Linear"
    Table,          // the value (as integer) indexes a text table
};

using Texts = std::span<const char* const>;

constexpr std::array<const char*, 3> kLoopPowerModes = {"Off", "On", "Switching"};
constexpr std::array<const char*, 7> kAdapterPowers = {
    "Loop Powered - Low(1v)",           "Loop Powered - Medium (1.5v)",
    "Loop Powered - High (2.0v)",       "Loop Powered - Highest (2.5v)",
    "Direct Powered - High Power",      "Direct Powered - Power Saving",
    "Direct Powered - External Battery"};
// Two orders exist because 0 means different things: in dust_otap_setting it is "Enabled", in
// write_protect_mode "Disabled". Picking the wrong table inverts the reported setting.
constexpr std::array<const char*, 2> kEnabledFirst = {"Enabled", "Disabled"};
constexpr std::array<const char*, 2> kDisabledFirst = {"Disabled", "Enabled"};
// Indexed by the raw setting, not by a time: 4 gives "8 Seconds" and 7 gives "1 Minute".
constexpr std::array<const char*, 13> kBurstPeriods = {
    "Off",      "1 Second",  "2 Seconds", "4 Seconds",  "8 Seconds",  "16 Seconds", "32 Seconds",
    "1 Minute", "2 Minutes", "5 Minutes", "10 Minutes", "30 Minutes", "60 Minutes"};
constexpr std::array<const char*, 2> kSiControls = {"None", "SI Only"};

// The variable may be null only for a rule that looks none up through it. The texts matter to
// Rule::Table alone and view constant arrays with static storage, so the spans stay valid.
struct KeywordRow {
    const char* keyword;
    const char* variable;  // null: none
    Rule rule;
    Texts texts = {};
};

// The size must match the rows: extra rows fail to compile, but a size too large leaves rows with
// a null keyword, which KeywordText would compare with a string. Keyword and variable can differ:
// "CmdRev" reads "TxRev".
constexpr std::array<KeywordRow, 44> kKeywords = {{
    {"DeviceName", nullptr, Rule::ProductName},
    {"Tag", "Tag", Rule::Text},
    {"LongTag", "longTag", Rule::Text},
    {"Descriptor", "Descriptor", Rule::Text},
    {"Date", "Date", Rule::Date},
    {"Message", "Message", Rule::Text},
    {"AssemblyNumber", "AssyNumber", Rule::Integer},
    {"MfgID", "MfgID", Rule::FirstByte},
    {"DeviceType", "DeviceType", Rule::FirstByte},
    {"DeviceID", "DeviceID", Rule::Unsigned},
    {"HWRev", "HWRev", Rule::HardwareRev},
    {"SWRev", "SWRev", Rule::FirstByte},
    {"CmdRev", "TxRev", Rule::FirstByte},
    {"PollingAddress", "PollingAddress", Rule::FirstByte},
    {"Signal", "Signal", Rule::Float2},
    {"LoopCurrentReading", "PV", Rule::Float2},
    {"LoopCurrentUnit", "pv_Units", Rule::UnitName},
    {"DirectPowerVoltage", "SV", Rule::Float2},
    {"WirelessMode", "wireless_mode", Rule::WirelessMode},
    {"network_id", "network_id", Rule::Truncated},
    {"join_mode", "join_mode", Rule::Table, kJoinModes},
    {"loop_power_mode", "loop_power_mode", Rule::Table, kLoopPowerModes},
    {"adapter_power", "adapter_power", Rule::Table, kAdapterPowers},
    {"loop_turn_on_time_setting", "loop_turn_on_time_setting", Rule::Per32000},
    {"loop_turn_on_time", "loop_turn_on_time", Rule::Per32000},
    {"loop_idle_time", "loop_idle_time_setting", Rule::Per32000},
    {"radio_power_output1", "radio_power_output1", Rule::RadioPower},
    {"dust_otap_setting", "dust_otap_setting", Rule::Table, kEnabledFirst},
    {"master_mode", "master_mode", Rule::MasterMode},
    {"retry_count", "retry_count", Rule::FirstByte},
    {"scan_on_power_up_enable_code", "scan_on_power_up_enable_code", Rule::Table, kDisabledFirst},
    {"start_poll_address", "start_poll_address", Rule::FirstByte},
    {"End_poll_address", "End_poll_address", Rule::FirstByte},
    {"sub_dev_time_sync_enable_code", "sub_dev_time_sync_enable_code", Rule::Table, kDisabledFirst},
    {"auto_burst_mode", "auto_burst_mode", Rule::Table, kBurstPeriods},
    {"write_protect_mode", "write_protect_mode", Rule::Table, kDisabledFirst},
    {"country_code", "country_code", Rule::CountryCode},
    {"si_control", "si_control", Rule::Table, kSiControls},
    {"battery_capacity", "battery_capacity", Rule::Truncated},
    {"battery_low_voltage_threshold", "battery_low_voltage_threshold", Rule::Float2},
    {"battery_Critical_voltage_threshold", "battery_Critical_voltage_threshold", Rule::Float2},
    {"pv_URV", "pv_URV", Rule::Float2},
    {"pv_LRV", "pv_LRV", Rule::Float2},
    {"linearization_mode", "Transfer Function", Rule::Linearization},
}};

// Keywords "<prefix>1" to "<prefix>32", each reading the variable of its own name.
struct KeywordFamily {
    std::string_view prefix;
    Rule rule;
};
constexpr int kFamilySize = 32;
constexpr std::array<KeywordFamily, 3> kFamilies = {{
    {"pv_lookup_index", Rule::FirstByte},
    {"pv_lookup_ma_value", Rule::Float2},
    {"pv_lookup_eng_value", Rule::Float2},
}};

struct CountryName {
    int code;
    const char* name;
};
// A code is the first letter times 256 plus the second: 17230 is 67 * 256 + 78, the letters C and
// N.
constexpr std::array<CountryName, 6> kCountries = {{{17230, "China"},
                                                    {17477, "Germany"},
                                                    {17747, "Spain"},
                                                    {18002, "France"},
                                                    {19024, "Japan"},
                                                    {21077, "Russian"}}};
constexpr const char* kDefaultCountry = "America";

constexpr const char* kProductName = "Pallas";
constexpr std::uint32_t kTicksPerSecond = 32000;  // times count in 1/32 ms
constexpr std::uint8_t kRadioPowerHigh = 10;
constexpr int kDateElements = 3;

// join_status bits and limits of the wireless state.
constexpr int kJoinSearchingBelow = 16;
constexpr int kJoinOperationalFrom = 1024;

// A keyword that cannot be made from the device's variables.
struct KeywordUnavailable {
    std::string reason;
};

CKvHartVariable& KeywordVariable(const char* name) {
    CHartDevice* device = CHartDevice::GetInstance(false);
    CHartVariableMap* variables = device != nullptr ? device->GetCurrentVariableMap() : nullptr;
    if (variables == nullptr) {
        throw KeywordUnavailable{"no device variables"};
    }
    // The result is dereferenced without a null test, so this relies on the true argument making
    // the lookup throw for a missing name.
    return *variables->FindVariableByName(name, true);
}

std::uint8_t KeywordByte(const char* name) {
    return static_cast<std::uint8_t>(KeywordVariable(name));
}
float AsFloat(const char* name) {
    return static_cast<float>(KeywordVariable(name));
}
// Keeps the 32 bits but reads them as signed: 4294967295 becomes -1. DeviceID uses Rule::Unsigned
// instead, which prints such values unchanged.
std::int32_t AsInteger(const char* name) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(KeywordVariable(name)));
}
int Truncated(const char* name) {
    return static_cast<int>(AsFloat(name));
}

// A text field as the report shows it: without the blanks (or zero bytes) that pad it to the
// field's width ("PALLAS1 " is "PALLAS1").
std::string TrimmedText(std::string text) {
    // The explicit length 2 keeps the zero byte in the search set; without it the view would end
    // after the blank. A text of nothing but padding has no last character to find and becomes
    // empty. Leading blanks stay.
    const auto last = text.find_last_not_of(std::string_view(" \0", 2));
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::string KeywordNumber(long value) {
    return StringPrintf("%ld", value);
}

// A value outside the table is shown as its number, so an unexpected setting stays visible: with
// kEnabledFirst, 1 gives "Disabled", 2 gives "2" and -1 gives "-1".
std::string TableText(Texts texts, std::int32_t value) {
    if (value >= 0 && static_cast<std::size_t>(value) < texts.size()) {
        return texts[static_cast<std::size_t>(value)];
    }
    return StringPrintf("%d", value);
}

// Both variables are read before any test, so a missing join_status fails the keyword even when
// the mode is idle.
std::string WirelessStateText() {
    const std::uint8_t mode = KeywordByte("wireless_mode");
    const int join = Truncated("join_status");
    if (mode == kWirelessIdle || mode == kWirelessIdleToo) {
        return "Idle";
    }
    // join_status is compared as a number and also tested as bits, so the order of the tests
    // matters. 15 gives "Searching" before the failed bit is looked at, and 1024 or more gives
    // "Operational" only with that bit clear. With it clear, 16 to 1023 gives "Joining".
    if (join < kJoinSearchingBelow) {
        return "Searching";
    }
    if ((join & kJoinFailedBit) != 0) {
        return "Join Failed";
    }
    return join >= kJoinOperationalFrom ? "Operational" : "Joining";
}

std::string KeywordDate(const char* name) {
    std::array<std::uint8_t, kDateElements> date{};
    CKvHartVariable& variable = KeywordVariable(name);
    // The count is tested first so that a short variable is not read at all; the second test
    // catches a read that returns fewer elements than asked. The buffer holds exactly
    // kDateElements bytes, so the same constant has to bound the read.
    if (variable.ActualCount() < kDateElements ||
        variable.GetValue(date.data(), kDateElements) < kDateElements) {
        throw KeywordUnavailable{"the date has fewer than three elements"};
    }
    return kv::devframework::FormatHartDate(date[0], date[1], date[2]);
}

std::string CountryText(int code) {
    for (const CountryName& country : kCountries) {
        if (country.code == code) {
            return country.name;
        }
    }
    return kDefaultCountry;
}

// A code without a name in the unit table is shown as its number.
std::string UnitText(std::uint8_t code) {
    const char* name = UnitNameOf(code);
    return name != nullptr ? name : StringPrintf("%d", code);
}

// WirelessMode ignores the row's variable and reads its own two by name. Exceptions from the
// variable helpers pass straight through to PallasKeywordText.
std::string Apply(Rule rule, const char* variable, Texts texts) {
    switch (rule) {
        case Rule::ProductName:
            return kProductName;
        case Rule::Text:
            return TrimmedText(KeywordVariable(variable).AsString(nullptr));
        case Rule::Date:
            return KeywordDate(variable);
        case Rule::Integer:
            return KeywordNumber(AsInteger(variable));
        case Rule::Unsigned:
            return StringPrintf("%u", static_cast<std::uint32_t>(KeywordVariable(variable)));
        case Rule::FirstByte:
            return KeywordNumber(KeywordByte(variable));
        case Rule::HardwareRev:
            return KeywordNumber(KeywordByte(variable) >> kHwRevShift);
        case Rule::Float2:
            return StringPrintf("%.2f", static_cast<double>(AsFloat(variable)));
        case Rule::UnitName:
            return UnitText(KeywordByte(variable));
        case Rule::WirelessMode:
            return WirelessStateText();
        case Rule::Truncated:
            return KeywordNumber(Truncated(variable));
        case Rule::Per32000:
            // Integer division drops the remainder: 64000 and 95999 both give 2.
            return KeywordNumber(static_cast<std::uint32_t>(Truncated(variable)) / kTicksPerSecond);
        case Rule::RadioPower:
            return KeywordByte(variable) == kRadioPowerHigh ? "+10 dBm" : "0 dBm";
        case Rule::MasterMode:
            return KeywordByte(variable) == 0 ? "Secondary" : "Primary";
        case Rule::CountryCode:
            return CountryText(Truncated(variable));
        case Rule::Linearization:
            return KeywordByte(variable) != 0 ? "Special Curve" : "Linear";
        case Rule::Table:
            return TableText(texts, AsInteger(variable));
    }
    // Reached only by a value outside the enumerators, since each of them has a case that returns.
    return kUnknownKeywordText;
}

// The family rule of "<prefix><n>" with n from 1 to 32.
std::optional<Rule> FamilyRule(std::string_view name) {
    for (const KeywordFamily& family : kFamilies) {
        if (!name.starts_with(family.prefix)) {
            continue;
        }
        const std::string_view number = name.substr(family.prefix.size());
        int n = 0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), n);
        const bool whole = result.ec == std::errc{} && result.ptr == number.data() + number.size();
        // The rest of the name must be one plain number: "pv_lookup_index7" passes, while the
        // endings "07", "33" and "7a" do not. The test of whole comes first because an empty
        // ending fails to parse, and front() on an empty view is undefined.
        if (whole && number.front() != '0' && n >= 1 && n <= kFamilySize) {
            return family.rule;
        }
    }
    return std::nullopt;
}

std::string KeywordText(const std::string& name) {
    for (const KeywordRow& row : kKeywords) {
        if (name == row.keyword) {
            return Apply(row.rule, row.variable, row.texts);
        }
    }
    if (const auto rule = FamilyRule(name)) {
        // A family keyword is itself the name of its variable, so it is passed on as it stands.
        // The empty texts are fine because no family uses Rule::Table.
        return Apply(*rule, name.c_str(), {});
    }
    return kUnknownKeywordText;
}

}  // namespace

// An unknown name comes back from KeywordText as ordinary text, without an exception, and so is
// not logged. Exceptions of types other than the two caught here reach the caller.
std::string PallasKeywordText(const std::string& name, int /*index*/) {
    try {
        return KeywordText(name);
    } catch (const KeywordUnavailable& unavailable) {
        kv::devframework::FrameworkLog(kLogError, "Report keyword %s: %s", name.c_str(),
                                       unavailable.reason.c_str());
    } catch (const CKvDbException& error) {
        kv::devframework::FrameworkLog(kLogError, "Report keyword %s: %s (%d)", name.c_str(),
                                       error.GetErrorMessage().c_str(), error.GetErrorCode());
    }
    return kUnknownKeywordText;
}

}  // namespace kv::pallas
