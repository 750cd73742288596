/*
 * Searches kMuxTypes in both directions; unknown input falls back to the first entry, number 0, so
 * neither lookup can report a failure.
 */
#include "core/MuxTypeNames.h"

namespace kv::launcher {

int MuxTypeFromName(std::string_view name) {
    for (const MuxTypeEntry& entry : kMuxTypes) {
        if (name == entry.name) {
            return entry.number;
        }
    }
    return 0;
}

const char* MuxTypeName(int number) {
    for (const MuxTypeEntry& entry : kMuxTypes) {
        if (number == entry.number) {
            return entry.name;
        }
    }
    // Number 4, which the table skips, ends here too.
    return kMuxTypes.front().name;
}

}  // namespace kv::launcher
