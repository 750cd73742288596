#pragma once
// Signed 8-bit elements, shown with "%d".

#include "kv/hartcmds/values/CTVarValue.h"

template <class T>
class CChar : public CTVarValue<T> {
public:
    explicit CChar(std::int32_t capacity) : CTVarValue<T>(capacity) { this->m_format = "%d"; }
};
