#pragma once
// An array whose element i is element k of member i, with k the current value of the variable
// "VarArrayIndex" of the map. The members are arrays themselves: they keep their own counts
// (resolution does not resize them), and the count of member 0 is the struct-array size.
// Threading as CKvHartStructVariable.

#include <cstdint>

#include "kv/hartcmds/variables/CKvHartArrayVariable.h"

class CKvHartIndexedArrayVariable : public CKvHartArrayVariable {
public:
    explicit CKvHartIndexedArrayVariable(const char* name);
    ~CKvHartIndexedArrayVariable() override;

    // Element k of member i becomes element i of target (actual count i + 1), then target is
    // marked initialized. A missing "VarArrayIndex" raises CKvHartException 10003; i beyond
    // target's count, or k outside member i, throws CKvHartRspOvrException.
    void GetValue(CKvVariable* target) override;
    // Element i of source becomes element k of member i; the same errors.
    void SetValue(const CKvVariable* source) override;
    // The count of member 0 (0 without members).
    std::int32_t StructMaxCount() const override;
    // Nothing: a member's count is the range of the index.
    void ResizeVarValue(CKvHartVariable* member) const override;
    using CKvHartArrayVariable::ResizeVarValue;

private:
    // The value of "VarArrayIndex".
    std::int32_t ArrayIndex() const;
};
