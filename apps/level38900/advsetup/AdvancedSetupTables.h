#pragma once
// The Advanced Setup page's device knowledge as data: the four level alarms with their controls
// and variables, the DO switch functions (list order and the show table by code), the level
// units with their HART codes, the UI lock radios and the SIL items; and the page's pure
// arithmetic (range decimals, the minimum level span, the unit list filtered by
// "Eng Units Options", the 0.0001 comparison). No device traffic, no widgets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kv::level38900 {

struct LevelAlarmRow {
    std::string_view name;  // "Low 1" as the messages name it
    int checkId;
    int thresholdId;
    int timeId;
    const char* enableVariable;
    const char* thresholdVariable;
    const char* timeVariable;
    const char* writeCommand;  // canned
    const char* readCommand;   // canned
    bool low;
};
inline constexpr std::size_t kLevelAlarmCount = 4;
extern const std::array<LevelAlarmRow, kLevelAlarmCount> kLevelAlarmRows;

struct DoSwitchRow {
    int closedId;
    int openId;
    int listId;
    const char* normalStateVariable;
    const char* functionVariable;
    const char* writeCommand;  // canned
    const char* readCommand;   // canned
};
inline constexpr std::size_t kDoSwitchCount = 2;
extern const std::array<DoSwitchRow, kDoSwitchCount> kDoSwitchRows;

struct DoFunctionItem {
    std::string_view text;
    std::uint8_t code;
};
inline constexpr std::size_t kDoFunctionCount = 11;
extern const std::array<DoFunctionItem, kDoFunctionCount> kDoFunctionItems;
// The function code of a list index (0 for an index outside the list).
std::uint8_t DoFunctionCode(int listIndex);
// The list index that shows a code: the 17-entry show table; the unused codes 3, 4, 7, 9, 11, 14
// and any code above 16 show as index 0.
int DoFunctionListIndex(std::uint8_t code);

struct LevelUnitItem {
    std::string_view name;
    std::uint8_t code;
};
inline constexpr std::size_t kLevelUnitCount = 13;
extern const std::array<LevelUnitItem, kLevelUnitCount> kLevelUnitItems;
// The code of a unit name of the table; -1 for a name it does not hold.
int LevelUnitCode(std::string_view name);

// The level unit list: the units whose bit in "Eng Units Options" (bit n = bit n mod 8 of byte
// n / 8) is clear, in table order; `selected` is the index of `currentCode` in it, -1 if absent.
struct LevelUnitList {
    std::vector<std::string_view> names;
    int selected = -1;
};
LevelUnitList VisibleLevelUnits(std::span<const std::uint8_t> engUnitsOptions,
                                std::uint8_t currentCode);

struct UiLockRadio {
    int id;
    std::string_view text;
    int level;
    bool shown;  // the template keeps the others hidden
};
inline constexpr std::size_t kUiLockRadioCount = 6;
extern const std::array<UiLockRadio, kUiLockRadioCount> kUiLockRadios;

inline constexpr std::array<std::string_view, 2> kSilItems = {"Non-SIL Device", "SIL 2 Device"};

// Decimal places of the level range texts: 1, one more each time the bound 999.99 shrinks by ten
// while it exceeds |urv|, stopping once it no longer exceeds |lrv|; at most 3.
int RangeDecimals(float lrv, float urv);
// The smallest span the range may have: 10, a tenth of it for each shrink of the bound 999.99
// while it exceeds |upper|, stopping once it no longer exceeds |lower|. 0/0 gives 0.
double MinimumLevelSpan(double lower, double upper);

// Two floats as the page compares them: equal when they differ by less than 0.0001.
bool SameSetupValue(double page, double device);

// Firmware numbers from which the page has a part.
inline constexpr std::uint16_t kAdvFirmwareSil = 10102;         // above 10101
inline constexpr std::uint16_t kAdvFirmwareController = 10103;  // above 10102
inline constexpr std::uint16_t kAdvFirmwareTorqueTube = 10104;

}  // namespace kv::level38900
