#pragma once
// Tells whether a value text is acceptable for its variable before the variable takes it, and
// says in words what is acceptable. The base holds the value under test and the two bounds as
// value storages and implements the standard test: the text is converted into the temporary
// storage, and every element is compared with the first element of each bound. A refused value
// is a result, never an exception: the variable decides whether to raise one.
//
// Owned by its variable (CKvVariable::SetRangeChecker); the parent is the variable it guards and
// is not owned. No lock of its own: the storages lock themselves, and a checker is used from the
// thread that changes its variable.

#include <cstdint>
#include <memory>
#include <string>

class CKvVariable;
class CVarValue;

class CRangeChecker {
public:
    // No storages, inclusive, not inverted, no range text.
    CRangeChecker();
    // The same as the default: storages and settings are copied by the HART checkers.
    CRangeChecker(const CRangeChecker& source);
    CRangeChecker& operator=(const CRangeChecker&) = delete;
    virtual ~CRangeChecker();

    // The message for a refused value.
    virtual std::string RangeErrorStr() const;
    virtual std::string RangeErrorStr(std::int32_t index) const;
    // The test of one element; the base tests the whole text.
    virtual bool IsValueOutOfRangeAt(const char* text, std::int32_t index);
    // A copy of the same class guarding parent.
    virtual std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const;
    virtual void Parent(CKvVariable* parent);
    // What is allowed, in words.
    virtual std::string RangeStr() const;
    virtual bool IsValueOutOfRange(const char* text);

    // Convert a text into the storage named; nothing when the storage is absent.
    void UpdateTempValue(const char* text);
    void UpdateMinValue(const char* text);
    void UpdateMaxValue(const char* text);
    // The bound as text ("" when absent); null format: the storage's own.
    std::string MinValueAsString(const char* format) const;
    std::string MaxValueAsString(const char* format) const;
    // Applied to all three storages as a variable applies it to its value.
    void SetAsStringFormat(const char* format);
    // 1: the bounds themselves are allowed; any other value: they are not.
    void SetInclusive(std::int32_t inclusive) { m_inclusive = inclusive; }
    std::int32_t GetInclusive() const { return m_inclusive; }
    void SetInvertLogic(std::int32_t invert) { m_invertLogic = invert; }
    bool IsInverted() const { return m_invertLogic != 0; }
    // Replaces every generated message when not empty.
    void SetRangeStr(const char* text) { m_rangeStr = text != nullptr ? text : ""; }
    const std::string& GetRangeStr() const { return m_rangeStr; }
    // The temporary storage follows the count of the variable.
    void ResizeVarValue(std::int32_t count);
    // True when the maximum is not below *value (an element of the storages' type).
    bool IsValueGreater(const void* value) const;

    CKvVariable* GetParent() const { return m_parent; }
    CVarValue* GetTempValue() const { return m_tempValue.get(); }
    CVarValue* GetMinValue() const { return m_minValue.get(); }
    CVarValue* GetMaxValue() const { return m_maxValue.get(); }

protected:
    // A copy of source (of the caller's class) guarding parent: every Clone is this.
    template <class Checker>
    static std::unique_ptr<CRangeChecker> CloneAs(const Checker& source, CKvVariable* parent) {
        auto copy = std::make_unique<Checker>(source);
        copy->Parent(parent);
        return copy;
    }
    // The range text when set, else generated: every message of every class goes through it.
    std::string RangeTextOr(const std::string& generated) const;

    // Steps 1 and 2 of the standard test: the text converted into the temporary storage; false
    // for the empty text, a conversion failure or a missing storage.
    bool ConvertTempValue(const char* text);
    // Steps 3 to 5 on the converted value: every element against the first of each bound.
    bool IsTempOutsideBounds() const;
    // The standard message with the bounds printed in their own format.
    std::string StandardRangeErrorStr() const;
    // "array must contain less than %d entries." after a conversion with too many elements.
    bool LastConversionHadTooMany() const;
    std::string TooManyStr() const;

    std::unique_ptr<CVarValue> m_tempValue;
    std::unique_ptr<CVarValue> m_minValue;
    std::unique_ptr<CVarValue> m_maxValue;
    CKvVariable* m_parent = nullptr;
    std::int32_t m_inclusive = 1;
    std::string m_rangeStr;
    std::int32_t m_invertLogic = 0;
};
