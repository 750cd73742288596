#pragma once
// Lookups of the variables another variable names (operands, members, "VarArrayIndex",
// "FaultCategory") in the map that holds it. Private to the variables folder.

class CKvHartVariable;

namespace kv::hartcmds {

// The variable of owner's map named name. A missing name, or an owner that no map holds,
// raises CKvHartException 10003 "Could not find variable \"%s\"" (logged at ERROR).
CKvHartVariable& FindInMapOf(const CKvHartVariable& owner, const char* name);

}  // namespace kv::hartcmds
