#pragma once
// Signed elements shown with "%d" (CInt<short>, CInt<int32_t>).

#include "kv/hartcmds/values/CTVarValue.h"

template <class T>
class CInt : public CTVarValue<T> {
public:
    explicit CInt(std::int32_t capacity) : CTVarValue<T>(capacity) { this->m_format = "%d"; }
};
