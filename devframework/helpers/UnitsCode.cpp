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

}  // namespace kv::devframework
