/*
 * Finds a variable by name in the map that holds another variable; failure raises an exception, so
 * callers get a reference without a null case.
 */
#include "variables/MapLookup.h"

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace kv::hartcmds {

CKvHartVariable& FindInMapOf(const CKvHartVariable& owner, const char* name) {
    if (auto* map = owner.GetHartVariableMap()) {
        // Raises the map's own 10003 when the name is missing.
        return *map->FindVariableByName(name, true);
    }
    CKvHartException error(10003);
    error.Format("Could not find variable \"%s\"", name != nullptr ? name : "");
    // Has to leave by throwing, since there is no variable to return here.
    RaiseLogged(error);
}

}  // namespace kv::hartcmds
