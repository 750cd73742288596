#pragma once
// The report keywords of Orlent 38900: the table of 173 names with their indexes (index 22
// belongs to none) and the rule that turns each into a text from the device variables, the
// program's firmware number and controller flag, and the program's texts. UI thread only.

#include <functional>
#include <string>
#include <string_view>

namespace kv::level38900 {

inline constexpr std::size_t kLevelKeywordCount = 173;
inline constexpr char kUnknownKeywordText[] = "?????";
inline constexpr char kNoValueText[] = "???";

// The table index of the keyword (exact, case-sensitive), or -1.
short KeywordIndex(std::string_view name);
// The keyword's name at a table index (empty for 22 and outside the table).
std::string_view KeywordName(short index);

// The text of the keyword at `index`; starts as "???" and keeps what a rule wrote before a
// failure. Throws what a variable's look-up or value throws.
void KeywordValueByIndex(short index, std::string& text);

// Whether the controller counts as active for the keywords: the running sheet's controller flag
// unless replaced (an empty function restores it).
void SetKeywordControllerSource(std::function<bool()> source);

// The text of a keyword name of a template: "?????" for an unknown name; a failure while the
// value is computed is logged at ERROR as "Failure during report:\n<message>", shown once
// (unless it was reported already) and leaves the text as far as it was written.
std::string KeywordValue(const std::string& name);

}  // namespace kv::level38900
