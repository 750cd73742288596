#pragma once
// Elements shown with "%u". CUnsigned<short> keeps signed 16-bit elements (the HART integer
// arrays) but shows them unsigned, so -1 reads 4294967295.

#include "kv/hartcmds/values/CTVarValue.h"

template <class T>
class CUnsigned : public CTVarValue<T> {
public:
    explicit CUnsigned(std::int32_t capacity) : CTVarValue<T>(capacity) { this->m_format = "%u"; }
};
