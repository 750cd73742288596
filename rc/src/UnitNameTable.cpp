/*
 * Finds a unit's name by linear scan, bounded by the shorter of the two parallel spans.
 */
#include "kv/rc/UnitNameTable.h"

namespace kv::rc {

const char* UnitNameTable::NameOf(std::uint8_t code) const {
    if (code == kEndOfCodes) {
        return nullptr;
    }
    for (std::size_t i = 0; i < codes.size() && i < names.size(); ++i) {
        if (codes[i] == code) {
            return names[i];
        }
    }
    return nullptr;
}

}  // namespace kv::rc
