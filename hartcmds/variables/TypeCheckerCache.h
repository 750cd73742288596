#pragma once
// The type checkers a HART variable keeps between checks. Private to the variables folder.
//
// Building a checker of a type's limits allocates three storages and converts both limits to
// text and back; a variable checks every text it takes, and a definition load checks every
// enumeration value twice over. So a checker is built once and reused for as long as the state
// it was built from stays the same; any change to that state builds a new one, so a reused
// checker answers exactly as a new one would. A check leaves nothing behind that the next one
// reads: every conversion sets the temporary storage's count and flags afresh.

#include <cstdint>
#include <memory>
#include <string>

#include "kv/hartcmds/variables/CRangeChecker.h"

class CVarValue;

namespace kv::hartcmds {

// Everything a type checker takes from its variable when it is built.
struct TypeCheckerState {
    const CVarValue* value = nullptr;  // identifies the storage kind (a date or not)
    std::int32_t type = 0;
    std::int32_t maxCount = 0;
    bool noAsciiCompression = false;
    bool hex = false;
    bool charMode = false;
    std::string format;

    bool operator==(const TypeCheckerState&) const = default;
};

struct CachedTypeChecker {
    TypeCheckerState state;
    std::unique_ptr<CRangeChecker> checker;
};

// One checker for the whole value, one for a single element.
struct TypeCheckerCache {
    CachedTypeChecker wholeValue;
    CachedTypeChecker element;
};

}  // namespace kv::hartcmds
