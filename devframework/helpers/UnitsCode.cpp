/*
 * Translates between unit codes and unit names in a table passed in, or in the program's own table
 * through the short overloads.
 */
#include "helpers/UnitsCode.h"

#include "kv/rc/ProgramTexts.h"
#include "kv/rc/UnitNameTable.h"

namespace kv::devframework {

std::string FormatUnitsCode(std::uint8_t code, const kv::rc::UnitNameTable& units) {
    if (const char* name = units.NameOf(code)) {
        return name;
    }
    return std::to_string(code);
}

std::string FormatUnitsCode(std::uint8_t code) {
    return FormatUnitsCode(code, kv::rc::ProgramUnitNames());
}

std::uint8_t UnitCodeFromName(std::string_view name, const kv::rc::UnitNameTable& units) {
    // Stops at the end of the shorter list, so codes and names stay paired. Entries without a name
    // are skipped before the comparison, and the first match wins.
    for (std::size_t i = 0; i < units.codes.size() && i < units.names.size(); ++i) {
        if (units.names[i] != nullptr && name == units.names[i]) {
            return units.codes[i];
        }
    }
    return kv::rc::UnitNameTable::kEndOfCodes;
}

std::uint8_t UnitCodeFromName(std::string_view name) {
    return UnitCodeFromName(name, kv::rc::ProgramUnitNames());
}

}  // namespace kv::devframework
