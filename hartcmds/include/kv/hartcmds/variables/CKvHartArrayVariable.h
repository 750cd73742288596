#pragma once
// An array whose element i is the value of member i (each member holds one element). Reading
// the array into a target gathers the members; storing a source distributes it. Threading as
// CKvHartStructVariable.

#include <cstdint>

#include "kv/hartcmds/variables/CKvHartStructVariable.h"

class CKvHartArrayVariable : public CKvHartStructVariable {
public:
    // Count 1.
    explicit CKvHartArrayVariable(const char* name);
    ~CKvHartArrayVariable() override;

    // Element 0 of member i becomes element i of target (actual count i + 1); target is then
    // marked initialized. A member beyond target's elements throws CKvHartRspOvrException.
    using CKvHartStructVariable::GetValue;
    void GetValue(CKvVariable* target) override;
    // Element i of source becomes element 0 of member i.
    using CKvHartStructVariable::SetValue;
    void SetValue(const CKvVariable* source) override;
    // The struct's resolution, then every member sized again.
    void GetVariables() override;
};
