#pragma once
// 32-bit float elements, shown with "%.2f". Equality allows half a unit of the last shown
// decimal (m_precision), so a value equals what its display text says; texts are read with
// strtod in the "C" locale.

#include "kv/hartcmds/values/CTVarValue.h"

template <class T>
class CFloat;

template <>
class CFloat<float> : public CTVarValue<float> {
public:
    explicit CFloat(std::int32_t capacity);
    ~CFloat() override;

    bool Update(const char* text) override;
    bool UpdateAt(std::int32_t index, const char* text) override;
    // True when a value of the text has more decimals than m_precision.
    bool IsValueOutOfPrecision(const char* text) const override;
    int IsNaN() const override;
    int IsNaNat(std::int32_t index) const override;
    // Scalars by their display texts, arrays element by element.
    bool Equals(const CVarValue& other) const override;
    // Within half a unit of the last decimal, both bounds excluded.
    bool Equals(const void* element) const override;

private:
    bool ParseScalar(const char* text);
    bool ParseArray(const char* text);
};
