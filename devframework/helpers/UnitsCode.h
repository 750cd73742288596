#pragma once
// The text shown for a HART engineering-unit code, and the code of a unit's name. Pure
// functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::rc {
struct UnitNameTable;
}

namespace kv::devframework {

// The unit's name from the table, or the code in decimal when the table has no name for it
// (255, the table's end mark, never has one).
std::string FormatUnitsCode(std::uint8_t code, const kv::rc::UnitNameTable& units);
// The same with the unit table of the program's text library.
std::string FormatUnitsCode(std::uint8_t code);

// The code whose name in the table equals `name` exactly; 255 when none does.
std::uint8_t UnitCodeFromName(std::string_view name, const kv::rc::UnitNameTable& units);
std::uint8_t UnitCodeFromName(std::string_view name);

}  // namespace kv::devframework
