/*
 * Keeps one PallasState, built on first use and reset by assigning its member defaults.
 */
#include "startup/PallasState.h"

namespace kv::pallas {

PallasState& PallasOwnState() {
    static PallasState state;
    return state;
}

void ResetPallasState() {
    PallasOwnState() = {};
}

}  // namespace kv::pallas
