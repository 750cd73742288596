#pragma once
// The checkers of the HART types' limits, shared by the variables. Private to the variables
// folder.
//
// Building a checker of a type's limits allocates three storages and converts both limits to
// text and back; a variable checks every text it takes, and a definition load checks every
// enumeration value. So one checker is built for each distinct state a checker is built from
// (type, count, storage kind, compression mark, display state, whole value or element) and kept
// for the life of the process; every variable in that state checks with it. A check leaves
// nothing behind that the next one reads (every conversion sets the temporary storage's count
// and flags afresh), so a shared checker answers exactly as a new one would.
//
// Threading: the checkers and the table are guarded by CVarValue::m_Mutex, which a caller holds
// for the whole of a check. A whole-value checker is pointed at the variable it checks before
// each check (the text checkers read its count).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CRangeChecker;

namespace kv::hartcmds {

// Everything a type checker takes from its variable when it is built.
struct TypeCheckerState {
    std::int32_t type = 0;
    std::int32_t maxCount = 0;
    bool wholeValue = false;
    bool date = false;
    bool noAsciiCompression = false;
    bool hasValue = false;  // without a value storage no display state is applied
    bool hex = false;
    bool charMode = false;
    std::string format;

    auto operator<=>(const TypeCheckerState&) const = default;
};

// The shared checker for state, made by make the first time the state is asked for. The caller
// holds CVarValue::m_Mutex.
CRangeChecker& SharedTypeChecker(const TypeCheckerState& state,
                                 const std::function<std::unique_ptr<CRangeChecker>()>& make);

// A variable's last state and the shared checker it found for it: the table is searched again
// only when the state changes.
struct CachedTypeChecker {
    TypeCheckerState state;
    CRangeChecker* checker = nullptr;
};

struct TypeCheckerCache {
    CachedTypeChecker wholeValue;
    CachedTypeChecker element;
};

}  // namespace kv::hartcmds
