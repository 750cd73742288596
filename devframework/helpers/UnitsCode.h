#pragma once
// The text shown for a HART engineering-unit code. Pure functions; any thread.

#include <cstdint>
#include <string>

namespace kv::rc {
struct UnitNameTable;
}

namespace kv::devframework {

// The unit's name from the table, or the code in decimal when the table has no name for it
// (255, the table's end mark, never has one).
std::string FormatUnitsCode(std::uint8_t code, const kv::rc::UnitNameTable& units);
// The same with the unit table of the program's text library.
std::string FormatUnitsCode(std::uint8_t code);

}  // namespace kv::devframework
