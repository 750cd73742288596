/*
 * Moves the battery settings between device variables and the page's text fields, checking the
 * user's entries on the way back. Refresh formats the variables and remembers the date text; Apply
 * validates, stores the values in the variables and then sends the commands. Refresh has to come
 * before Apply, because the remembered text decides whether the date is written. ReadBatteryInfo
 * updates the variables only, so the new values reach the fields through another Refresh.
 */
#include "status/BatteryModel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/CHartDevice.h"
#include "helpers/HartDate.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

constexpr int kReadBattery = 165;
constexpr int kWriteSettings = 166;
constexpr int kWriteChangeDate = 167;
constexpr std::uint8_t kResetCounters = 1;

// The position in the array is the status value, so the order of the texts must not change.
constexpr std::array<const char*, 5> kPowerStatusTexts = {"Nominal", "Low", "Critically Low",
                                                          "Recharging - Low", "Recharging - High"};

// The two forms the date must take, matched whole and case-sensitive, as the expressions
//   ^\d{2}\s{1}(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)\s{1}\d{4}$
//   ^([0]?[1-9]|[1|2][0-9]|[3][0|1])[./-]([0]?[1-9]|[1][0-2])[./-]([0-9]{4}|[0-9]{2})$
// take them: the "|" inside brackets is a character of its own, so the second lets "|5/03/2010"
// through, which the calendar check then refuses.
constexpr std::size_t kShortDate = 10;
constexpr std::size_t kLongDate = 11;
constexpr std::string_view kMonthCodes[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::string_view kDateSeparators = "./-";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty text passes, so callers check the length as well.
bool AllDigits(std::string_view text) {
    return std::ranges::all_of(text, IsDigit);
}

bool IsOneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// "\s" of the expressions.
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The length test comes first because the fixed positions after it rely on it. In "05 MAR 2010"
// the day is at 0-1, the blanks at 2 and 6, the month at 3-5 and the year at 7-10.
bool MatchesNamedMonthForm(std::string_view t) {
    constexpr std::size_t kDay = 0, kFirstBlank = 2, kMonth = 3, kSecondBlank = 6, kYear = 7;
    return t.size() == kLongDate && AllDigits(t.substr(kDay, 2)) && IsBlank(t[kFirstBlank]) &&
           std::ranges::find(kMonthCodes, t.substr(kMonth, 3)) != std::end(kMonthCodes) &&
           IsBlank(t[kSecondBlank]) && AllDigits(t.substr(kYear));
}

// ([0]?[1-9]|[1|2][0-9]|[3][0|1])
bool MatchesDay(std::string_view d) {
    if (d.size() == 1) {
        return IsOneOf(d[0], "123456789");
    }
    return d.size() == 2 &&
           ((d[0] == '0' && IsOneOf(d[1], "123456789")) ||
            (IsOneOf(d[0], "1|2") && IsDigit(d[1])) || (d[0] == '3' && IsOneOf(d[1], "0|1")));
}

// ([0]?[1-9]|[1][0-2])
bool MatchesMonth(std::string_view m) {
    if (m.size() == 1) {
        return IsOneOf(m[0], "123456789");
    }
    return m.size() == 2 &&
           ((m[0] == '0' && IsOneOf(m[1], "123456789")) || (m[0] == '1' && IsOneOf(m[1], "012")));
}

// Tries the four splits of a one- or two-character day and month and takes whatever follows as the
// year. For "15/03/2010" a one-character day fails because '5' is no separator; day 2 with month 1
// fails on "0"; day 2 with month 2 puts the year at 6 and matches. The two separators are checked
// independently, so "15/03.2010" matches too.
bool MatchesNumericForm(std::string_view t) {
    for (std::size_t day = 1; day <= 2; ++day) {
        for (std::size_t month = 1; month <= 2; ++month) {
            const std::size_t yearAt = day + 1 + month + 1;
            // Keeps substr from throwing on a short text, and keeps both separator positions below
            // inside it.
            if (yearAt > t.size()) {
                continue;
            }
            const std::string_view year = t.substr(yearAt);
            if (MatchesDay(t.substr(0, day)) && IsOneOf(t[day], kDateSeparators) &&
                MatchesMonth(t.substr(day + 1, month)) &&
                IsOneOf(t[day + 1 + month], kDateSeparators) &&
                (year.size() == 4 || year.size() == 2) && AllDigits(year)) {
                return true;
            }
        }
    }
    return false;
}

constexpr long long kCapacityMin = 0;
constexpr long long kCapacityMax = 4294967;
constexpr float kVoltageMin = 5.5F;
constexpr float kVoltageMax = 32.0F;
constexpr char kShortDateMessage[] =
    "The battery change date read from the device is incomplete; nothing was written.";
constexpr std::int32_t kDateBytes = 3;

std::string Fixed2(double value) {
    return kv::hartcmds::StringPrintf("%0.2f", value);
}

// Read as a number, truncated, taken as unsigned 32-bit and scaled to mAh.
std::string ScaledText(const char* name) {
    // A negative integer wraps here: -1 becomes 4294967295. A float holds 24 significant bits, so
    // a count above 16777216 may be rounded before it is scaled.
    return Fixed2(static_cast<float>(static_cast<std::uint32_t>(PageInteger(name))) * kMilli);
}

// A variable that is not found shows as "0.00", the same text as a real zero.
std::string FloatText(const char* name) {
    const CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false);
    return Fixed2(variable != nullptr ? static_cast<float>(*variable) : 0.0F);
}

// Elements 0, 1 and 2 are the ones Apply fills with day, month and year; both places must keep the
// same order.
std::string DateText() {
    return kv::devframework::FormatHartDate(PageByteAt("battery_last_changed_date", 0),
                                            PageByteAt("battery_last_changed_date", 1),
                                            PageByteAt("battery_last_changed_date", 2));
}

// A variable that is not found is skipped silently. T comes from the argument, so the casts and
// constant types at the calls decide which type SetValue receives.
template <class T>
void Store(const char* name, T value) {
    if (CKvHartVariable* variable = kv::devframework::FindDeviceVariable(name, false)) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

}  // namespace

// The range test guards the array index, so 4 gives the last text while 5 gives "5".
std::string PowerStatusText(int status) {
    return status >= 0 && status < static_cast<int>(kPowerStatusTexts.size())
               ? kPowerStatusTexts[static_cast<std::size_t>(status)]
               : std::to_string(status);
}

// The longest numeric form is 2+1+2+1+4 = 10 characters, so this length test lets through only
// numeric dates with a two-character day and month and a four-digit year; "5/3/2010" has 8 and is
// refused. Length 11 can only be the named-month form.
bool BatteryDateFormatMatches(const std::string& text) {
    return (text.size() == kShortDate || text.size() == kLongDate) &&
           (MatchesNamedMonthForm(text) || MatchesNumericForm(text));
}

BatteryFields BatteryModel::Refresh() {
    BatteryFields fields;
    fields.capacity = std::to_string(PageInteger("battery_capacity"));
    fields.lowVoltage = FloatText("battery_low_voltage_threshold");
    fields.criticalVoltage = FloatText("battery_Critical_voltage_threshold");
    fields.changedDate = DateText();
    fields.powerStatus = PowerStatusText(PageByte("dev_power_status"));
    fields.lifeRemaining = std::to_string(PageInteger("battery_life_remaining"));
    fields.consumptionRate = ScaledText("battery_discharge_rate");
    fields.capacityUsed = ScaledText("battery_capacity_used");
    fields.capacityRemaining = ScaledText("battery_capacity_remaining");
    fields.lastChanged = fields.changedDate;
    m_lastChanged = fields.lastChanged;
    return fields;
}

// Every check comes before the first store, so a refused entry leaves the variables as they were.
// The checks stop at the first failure. Once they pass the result is true even if a command then
// fails, because the outcome of the send is not returned.
bool BatteryModel::Apply(const BatteryFields& entries) {
    const auto capacity = ExchangeInteger(entries.capacity, kCapacityMin, kCapacityMax);
    if (!capacity) {
        return false;
    }
    const auto low = ExchangeFloat(entries.lowVoltage, kVoltageMin, kVoltageMax);
    if (!low) {
        return false;
    }
    const auto critical = ExchangeFloat(entries.criticalVoltage, kVoltageMin, kVoltageMax);
    if (!critical) {
        return false;
    }
    const std::string& dateText = entries.changedDate;
    // The parser sees only texts that already have one of the two forms; a wrong form and a failed
    // parse end in the same message.
    const auto date = BatteryDateFormatMatches(dateText) ? kv::devframework::ParseHartDate(dateText)
                                                         : std::nullopt;
    if (!date) {
        ShowPageMessage(kBatteryDateMessage);
        return false;
    }
    CKvHartVariable* dateVariable =
        kv::devframework::FindDeviceVariable("battery_last_changed_date", true);
    // Tested before the first element is written, so a date array with fewer than three elements
    // is neither partly filled nor indexed past its end.
    if (dateVariable->ActualCount() < kDateBytes) {
        ShowPageMessage(kShortDateMessage);
        return false;
    }
    const std::uint8_t dateBytes[kDateBytes] = {date->day, date->month, date->year};
    for (std::int32_t i = 0; i < kDateBytes; ++i) {
        std::uint8_t element = dateBytes[i];
        dateVariable->SetValueAt(element, i);
    }
    dateVariable->SetInitialized(true);
    // Stored on each Apply that passes the checks, even if only a voltage was edited.
    Store("battery_counters_reset_control_code", kResetCounters);
    Store("battery_capacity", static_cast<std::uint32_t>(*capacity));
    Store("battery_low_voltage_threshold", *low);
    Store("battery_Critical_voltage_threshold", *critical);

    // Compares texts, not dates: the same day retyped in the other form counts as changed.
    // m_lastChanged is not updated here, so a second Apply without a Refresh between them compares
    // with the old text again.
    const bool dateChanged = dateText != m_lastChanged;
    SendShowingFailure([dateChanged](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(kWriteSettings, &block, kNoSubCommand);
        if (dateChanged) {
            device->SendHartCmd(kWriteChangeDate, &block, kNoSubCommand);
        }
        device->SendHartCmd(kReadBattery, &block, kNoSubCommand);
    });
    return true;
}

void BatteryModel::ReadBatteryInfo() {
    SendShowingFailure([](CmdCtrlBlock& block) {
        CHartDevice::GetInstance(true)->SendHartCmd(kReadBattery, &block, kNoSubCommand);
    });
}

}  // namespace kv::pallas
