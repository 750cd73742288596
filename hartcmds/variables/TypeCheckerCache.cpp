#include "variables/TypeCheckerCache.h"

#include <map>
#include <memory>

#include "kv/hartcmds/variables/CRangeChecker.h"
#include "variables/VariableArena.h"

namespace kv::hartcmds {

CRangeChecker& SharedTypeChecker(const TypeCheckerState& state,
                                 const std::function<std::unique_ptr<CRangeChecker>()>& make) {
    // Never destroyed: a variable of a static object may still check a text while the process
    // exits. The distinct states are few (types, counts and formats of the definitions).
    static auto* checkers = new std::map<TypeCheckerState, std::unique_ptr<CRangeChecker>>;
    auto found = checkers->lower_bound(state);
    if (found == checkers->end() || found->first != state) {
        // Kept for good: not in the blocks of a load, which it would keep for as long.
        const VariableArena::HeapOnly heap;
        found = checkers->emplace_hint(found, state, make());
    }
    return *found->second;
}

}  // namespace kv::hartcmds
