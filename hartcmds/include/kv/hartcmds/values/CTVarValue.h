#pragma once
// The value storage for one element type. T is one of char, unsigned char, short,
// unsigned short, int32_t, uint32_t (the 32-bit "long" kinds) and float; the members are
// compiled once for each of them.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/values/CVarValue.h"

template <class T>
class CTVarValue : public CVarValue {
public:
    explicit CTVarValue(std::int32_t capacity);
    ~CTVarValue() override;

    std::string AsString(const char* format) const override;
    std::string AsStringAt(std::int32_t index, const char* format) const override;
    bool Update(const char* text) override;
    bool UpdateAt(std::int32_t index, const char* text) override;
    void* Resize(std::int32_t capacity) override;
    void AutoFillToEnd() override;
    std::unique_ptr<std::byte[]> AllocateArray() const override;
    int GetElementSize() const override;

    bool Equals(const CVarValue& other) const override;
    bool Equals(const void* element) const override;
    void SetValue(const void* element) override;
    bool IsLess(const CVarValue& other) const override;
    bool IsLess(const void* element) const override;
    bool IsLessOrEqual(const CVarValue& other) const override;
    bool IsLessOrEqual(const void* element) const override;
    bool IsGreater(const CVarValue& other) const override;
    bool IsGreater(const void* element) const override;
    bool IsGreaterOrEqual(const CVarValue& other) const override;
    bool IsGreaterOrEqual(const void* element) const override;
    bool IsAnyLess(const CVarValue& other) const override;
    bool IsLessAt(const CVarValue& other, std::int32_t index) const override;
    bool IsAnyGreater(const CVarValue& other) const override;
    bool IsGreaterAt(const CVarValue& other, std::int32_t index) const override;

    void Assign(const CVarValue& other) override;
    void SetValues(const void* source, std::int32_t n) override;
    std::int32_t GetValues(void* destination, std::int32_t n) const override;
    void GetValuesAt(void* destination, std::int32_t index, std::int32_t n) const override;
    void GetElementPtr(void** out, std::int32_t index) override;
    void SetValuesAt(const void* source, std::int32_t index, std::int32_t n) override;

    // A VARIANT of another kind than the element is converted by the VariantChangeType rules;
    // one that cannot be converted leaves its element as it was.
    void SetFromVariant(const KvVariant* values, std::int32_t n) override;
    void SetVariantAt(const KvVariant* value, std::int32_t index) override;
    std::int32_t GetVariant(KvVariant* out, std::int32_t n) const override;
    void GetVariantAt(KvVariant* out, std::int32_t index) const override;
    virtual void SetElementFromVariant(const KvVariant* value, std::int32_t index);

    std::int32_t AsLong() const override;
    float AsFloat() const override;
    bool GetElementAsDouble(std::int32_t index, double& value) const override;

protected:
    void FillToEnd() override;
    T* Elements() { return m_elements; }
    const T* Elements() const { return m_elements; }
    bool IsIndex(std::int32_t index) const { return index >= 0 && index < m_capacity; }
    // Element index of the other storage's buffer read as a T; bytes beyond its buffer read 0.
    T OtherElement(const CVarValue& other, std::int32_t index) const;
    std::string ElementText(std::int32_t index, const char* format) const;
    // The element value for a text in character mode or as a number; sets the flags.
    T ParseElement(const std::string& text, bool charMode, bool& rangeError, bool& badText) const;
    bool UpdateScalar(const char* text);
    bool UpdateArray(const char* text);
    bool ElementFromVariant(const KvVariant& value, T& element) const;
    template <class Compare>
    bool FirstElementIs(Compare compare, const T& right) const;
    template <class Compare>
    bool AnyElementIs(Compare compare, const CVarValue& other) const;
    template <class Compare>
    bool ElementIs(Compare compare, const CVarValue& bound, std::int32_t index) const;

private:
    // Most storages hold one number, a date or a short text: their elements (and the spare one
    // after them) live in the storage itself, so making a variable does not allocate them. A
    // larger storage, or one grown beyond them, holds its elements in m_buffer.
    static constexpr std::size_t kSmallElements = 16 / sizeof(T);
    T m_small[kSmallElements] = {};
    std::unique_ptr<T[]> m_buffer;
    T* m_elements = m_small;  // m_small or m_buffer's array
};

extern template class CTVarValue<char>;
extern template class CTVarValue<unsigned char>;
extern template class CTVarValue<short>;
extern template class CTVarValue<unsigned short>;
extern template class CTVarValue<std::int32_t>;
extern template class CTVarValue<std::uint32_t>;
extern template class CTVarValue<float>;
