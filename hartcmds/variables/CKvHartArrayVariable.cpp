/*
 * Presents the first element of each struct member as one array: member i maps to element i of the
 * other variable. GetValue gathers, SetValue spreads, and both work on the member list that
 * GetVariables has resolved.
 */
#include "kv/hartcmds/variables/CKvHartArrayVariable.h"

#include "variables/ElementCopy.h"

CKvHartArrayVariable::CKvHartArrayVariable(const char* name) : CKvHartStructVariable(name, 1) {}

CKvHartArrayVariable::~CKvHartArrayVariable() = default;

void CKvHartArrayVariable::GetValue(CKvVariable* target) {
    if (target == nullptr) {
        return;
    }
    const auto members = Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        kv::hartcmds::CopyElement(*members[i], 0, *target, index);
        // Grown one step per copy, so the actual count covers just the elements copied so far if a
        // later copy throws.
        target->SetActualCount(index + 1);
    }
    target->SetInitialized(true);
}

void CKvHartArrayVariable::SetValue(const CKvVariable* source) {
    if (source == nullptr) {
        return;
    }
    const auto members = Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        kv::hartcmds::CopyElement(*source, static_cast<std::int32_t>(i), *members[i], 0);
    }
}

void CKvHartArrayVariable::GetVariables() {
    CKvHartStructVariable::GetVariables();
    AlignVarMaxSize();
}
