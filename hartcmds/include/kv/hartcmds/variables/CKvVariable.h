#pragma once
// The base of every named device variable: a device parameter or status value held as one
// number, an array of numbers or a text. It carries the name and display texts, the value in an
// owned value storage, an optional range checker, the initialized and polled marks, and the
// operations through which frames, maps and applications read and write the value: typed
// access by element with index checks, text and VARIANT in and out, comparisons, arithmetic,
// bits, and range and type checks that throw.
//
// The base creates no storage: a derived kind (CKvHartVariable) creates the value storage and a
// temporary storage for comparison operands (the HART kind when a comparison first needs it).
// Until then every value operation answers as for an empty value and changes nothing.
//
// Errors: an element index at or beyond MaxCount throws CKvHartRspOvrException (code 0, no
// message, nothing logged); a text out of range or invalid for the type throws
// CKvHartException 10006, logged at ERROR first. Exceptions are thrown by value.
//
// Threading: no lock of its own; the value storages serialise themselves. The class-wide
// m_Mutex guards the type texts and struct walks of the derived kinds. The initialized and
// polled marks are atomic: a command worker sets them on its thread while a window reads them.
//
// Typed access (Value, SetValue, ValueAt, SetValueAt, comparisons with a number) hands the
// argument's bytes to the storage as one element of the storage's own type, without
// conversion: use the T whose width and representation match the element. The bytes are
// copied through a bounded buffer, so a T of another width gives a wrong value, never a read
// or write outside the argument.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "kv/hartcmds/support/CKvMutex.h"

class CRangeChecker;
class CVarValue;
class KvVariant;
using VARTYPE = std::uint16_t;

namespace kv::hartcmds {
// The element types of the typed access: numbers and characters.
template <class T>
concept KvScalar = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// A variable's name, kept inside the variable when it is shorter than kInline characters
// (nearly every name: a load makes hundreds of variables, and a heap block for each name cost
// about a third of making one), else in a heap block. The text stays where it is until the
// name is assigned again.
class VariableName {
public:
    static constexpr std::size_t kInline = 32;

    VariableName() = default;
    explicit VariableName(const char* text) { Assign(text); }
    VariableName(const VariableName& other) { Assign(other.c_str()); }
    VariableName& operator=(const VariableName& other) {
        Assign(other.c_str());
        return *this;
    }
    ~VariableName() = default;

    const char* c_str() const { return m_heap != nullptr ? m_heap.get() : m_inline; }
    bool operator==(const char* text) const;
    // Null is "". text may be this name's own.
    void Assign(const char* text);

private:
    char m_inline[kInline] = {};
    std::unique_ptr<char[]> m_heap;  // the text when it does not fit m_inline
};

}  // namespace kv::hartcmds

class CKvVariable {
public:
    CKvVariable();
    // Name and display name.
    explicit CKvVariable(const char* name);
    // Marks, texts, counts, VARIANT type, range-check enable and a clone of the checker; no
    // storages and the bit fields at their defaults (the derived kinds copy those).
    CKvVariable(const CKvVariable& source);
    CKvVariable& operator=(const CKvVariable&) = delete;
    // The copy constructor's fields; the own value storage is freed (the derived assignment
    // creates a new one).
    CKvVariable& operator=(const CKvVariable* source);
    virtual ~CKvVariable();

    // Variables made while a definition loads share blocks of memory (see VariableArena.h);
    // others come from the heap. Every kind is made and deleted through these.
    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;

    // A copy made by the copy constructor of the class that defines the Clone in use.
    virtual std::unique_ptr<CKvVariable> Clone() const;

    // ---- names, texts and marks
    // A map that holds the variable keys it by this text itself: the name of a registered
    // variable does not change.
    const char* Name() const { return m_name.c_str(); }
    void SetName(const char* name);
    // The name given at construction until another display name is set; a later SetName
    // keeps the display name as it was.
    const char* GetDisplayName() const {
        return m_displayNameIsName ? m_name.c_str() : m_displayName.c_str();
    }
    void SetDisplayName(const char* name);
    const char* GetDescription() const { return m_description.c_str(); }
    void SetDescription(const char* description);
    void SetUnitsStr(const char* units);
    bool HasUnits() const { return !m_unitsStr.empty(); }
    virtual const char* GetUnitsStr();
    // The units as a definition names them; the HART kind names the units variable.
    virtual const char* GetUnitsStrDoc();
    bool IsInitialized() const { return m_initialized.load(); }
    void SetInitialized(bool initialized) { m_initialized.store(initialized); }
    bool IsPolled() const { return m_polled.load(); }
    void SetPolled(bool polled) { m_polled.store(polled); }
    // Texts travel as plain ASCII instead of packed; also sets the storage's mark.
    void SetNoAsciiCompression(bool noCompression);
    bool IsNotCompressAscii() const { return m_noAsciiCompression; }
    bool IsCaseSensative() const { return m_noAsciiCompression; }
    virtual void SetBitNumber(unsigned bitNumber) { m_bitNumber = bitNumber; }
    unsigned GetBitNumber() const { return m_bitNumber; }
    void SetNumberOfBits(unsigned bits) { m_numberOfBits = bits; }
    unsigned GetNumberOfBits() const { return m_numberOfBits; }

    // ---- counts and raw access
    std::int32_t MaxCount() const { return m_maxCount; }
    virtual std::int32_t ActualCount() const;
    virtual void SetActualCount(std::int32_t count);
    // Throws CKvHartException 10012 "Out of Memory!!!" when the storage cannot grow.
    virtual void ResizeVarValue(std::int32_t count);
    virtual void AutoFillToEnd();
    CVarValue* GetVarValue() const { return m_value.get(); }
    // The element buffer itself (null without storage).
    void* ValuePtr() const;
    void* Array() const { return ValuePtr(); }
    // A new zeroed buffer of MaxCount + 1 elements.
    std::unique_ptr<std::byte[]> GetBuffer() const;
    void* ValuePtrAt(std::int32_t index) const;

    // ---- typed access
    template <kv::hartcmds::KvScalar T>
    T Value(T) const {
        T out{};
        ReadElement(&out, sizeof(T), 0);
        return out;
    }
    char* Value(char*) const { return static_cast<char*>(ValuePtr()); }
    explicit operator unsigned char() const;
    explicit operator std::uint32_t() const;
    explicit operator float() const;
    template <kv::hartcmds::KvScalar T>
    void SetValue(T value) {
        WriteFirstElement(&value, sizeof(T));
    }
    // A text for the text kind; one element's bytes for the others.
    void SetValue(const char* value);
    template <kv::hartcmds::KvScalar T>
    void SetValue(const T* source, std::int32_t n) {
        WriteElements(source, sizeof(T), n);
    }
    void SetValue(const void* source, std::int32_t n);
    // Elements copied into destination (n of them at most).
    std::int32_t GetValue(void* destination, std::int32_t n) const;
    void GetValueAt(void* destination, std::int32_t index, std::int32_t n) const;
    void SetValueAt(const void* source, std::int32_t index, std::int32_t n);
    template <kv::hartcmds::KvScalar T>
    T ValueAt(T& out, std::int32_t index) const {
        CheckIndex(index);
        ReadElement(&out, sizeof(T), index);
        return out;
    }
    template <kv::hartcmds::KvScalar T>
    void SetValueAt(T& value, std::int32_t index) {
        CheckIndex(index);
        WriteElementAt(&value, sizeof(T), index);
    }

    // ---- variable to variable
    // This value becomes the other's; marks this variable initialized.
    virtual void SetValue(const CKvVariable* other);
    // This value is copied into other; neither mark changes.
    virtual void GetValue(CKvVariable* other);

    // ---- text
    // "" while not initialized; null format: the storage's own.
    virtual std::string AsString(const char* format) const;
    virtual std::string AsStringAt(std::int32_t index, const char* format) const;
    std::string AsBstr() const;
    // Checked against the range or type, then stored; true when the value changed. The empty
    // text of a text variable empties it and clears the initialized mark.
    virtual bool Update(const char* text);
    // Stored without any check.
    virtual bool Update(std::string& text);
    virtual bool UpdateAt(std::int32_t index, const char* text);
    virtual std::string MinValueAsString(const char* format) const;
    virtual std::string MaxValueAsString(const char* format) const;
    std::string RangeStr() const;

    // ---- VARIANT
    virtual VARTYPE GetVariantType() const;
    std::int32_t GetVariantValue(KvVariant* out, std::int32_t n) const;
    void GetVariantValueAt(KvVariant* out, std::int32_t index) const;
    // in may be converted in place to the variable's VARIANT type; true when the value changed.
    bool SetVariantValue(KvVariant* in, std::int32_t n);
    void SetVariantValueAt(KvVariant* in, std::int32_t index);

    // ---- range, type and precision checks
    static void EnRangeCheckAllVariables(bool enable);
    void EnableRangeCheck(bool enable) { m_rangeCheckEnabled = enable; }
    // Takes the checker over (the previous one is freed) and makes this variable its parent.
    void SetRangeChecker(std::unique_ptr<CRangeChecker> checker);
    CRangeChecker* GetRangeChecker() const { return m_rangeChecker.get(); }
    bool IsRangeCheckEnabled() const;
    virtual bool IsValueOutOfRange() const { return false; }
    // The checker's verdict while range checks are enabled, else the type's.
    virtual bool IsValueOutOfRange(const char* text) const;
    virtual bool IsValueOutOfRangeAt(const char* text, std::int32_t index) const;
    void IsValueOutOfRangeThrow(const char* text) const;
    void IsValueOutOfRangeAtThrow(const char* text, std::int32_t index) const;
    std::int32_t GetPrecision() const;
    bool IsValueOutOfPrecision(const char* text) const;
    int IsNaN() const;
    int IsNaNat(std::int32_t index) const;

    virtual bool IsBitMap() const { return false; }
    virtual bool IsEnum() const { return false; }

    // ---- bits: bit 0 is the least significant bit of element 0
    unsigned char GetBit(unsigned bit) const;
    virtual void SetBit(unsigned bit, unsigned char value);

    // ---- comparisons (a text is parsed into the temporary storage first; one it cannot read
    // makes ==, < and > false and != true)
    virtual bool operator==(const char* text) const;
    virtual bool operator!=(const char* text) const;
    bool operator==(const std::string& text) const { return *this == text.c_str(); }
    bool operator!=(const std::string& text) const { return *this != text.c_str(); }
    bool operator<(const char* text) const;
    bool operator>(const char* text) const;
    bool operator<(const std::string& text) const { return *this < text.c_str(); }
    bool operator>(const std::string& text) const { return *this > text.c_str(); }
    bool operator==(const CKvVariable* other) const;
    bool operator!=(const CKvVariable* other) const { return !(*this == other); }
    bool operator<(const CKvVariable* other) const;
    bool operator>(const CKvVariable* other) const;
    bool operator==(const KvVariant* value) const;
    bool operator!=(const KvVariant* value) const { return !(*this == value); }
    template <kv::hartcmds::KvScalar T>
    bool operator==(T value) const {
        return CompareFirstElement(&value, sizeof(T), Compare::Equal);
    }
    template <kv::hartcmds::KvScalar T>
    bool operator!=(T value) const {
        return !(*this == value);
    }
    template <kv::hartcmds::KvScalar T>
    bool operator<(T value) const {
        return CompareFirstElement(&value, sizeof(T), Compare::Less);
    }
    template <kv::hartcmds::KvScalar T>
    bool operator>(T value) const {
        return CompareFirstElement(&value, sizeof(T), Compare::Greater);
    }

    // ---- arithmetic: this value (left) with the other's, in this variable's VARIANT type.
    // Integer results wrap to the type's width; an integer division by 0, or of the signed
    // minimum by -1, gives an empty VARIANT, as does a text, date or array operand.
    KvVariant operator-(const CKvVariable* other) const;
    KvVariant operator+(const CKvVariable* other) const;
    KvVariant operator*(const CKvVariable* other) const;
    KvVariant operator/(const CKvVariable* other) const;

protected:
    enum class Compare { Equal, Less, Greater };
    enum class Arithmetic { Minus, Plus, Times, Divide };

    // The limits of the variable's type; false in the base.
    virtual bool IsValueOutOfTypeAt(const char* text, std::int32_t index) const;
    virtual bool IsValueOutOfType(const char* text) const;

    // Throws CKvHartRspOvrException when index is negative or not below MaxCount.
    void CheckIndex(std::int32_t index) const;
    void CheckIndexRange(std::int32_t index, std::int32_t n) const;
    // Parses a comparison operand into the temporary storage; false when it cannot be read.
    bool ParseOperand(const char* text) const;
    // The temporary storage for comparison operands (null without one). The base has only
    // what m_tempValue holds; a derived kind may make it on first use.
    virtual CVarValue* TempValue() const;

    static std::atomic<bool> s_enableRangeCheck;
    // Guards the type texts (CKvHartVariable), the member walks of the struct kinds and the
    // making of a temporary storage on first use.
    static CKvMutex m_Mutex;

    std::unique_ptr<CVarValue> m_value;
    // Made on first use by the kinds that make it late (see TempValue).
    mutable std::unique_ptr<CVarValue> m_tempValue;
    std::int32_t m_maxCount = 1;
    VARTYPE m_variantType = 0;

private:
    // Element index of the storage into out (size bytes), through a bounded buffer.
    void ReadElement(void* out, std::size_t size, std::int32_t index) const;
    void WriteFirstElement(const void* value, std::size_t size);
    void WriteElementAt(const void* value, std::size_t size, std::int32_t index);
    void WriteElements(const void* source, std::size_t size, std::int32_t n);
    bool CompareFirstElement(const void* value, std::size_t size, Compare compare) const;
    KvVariant Calculate(const CKvVariable* other, Arithmetic op) const;
    [[noreturn]] void ThrowOutOfRange(const char* text, const std::string& rangeText) const;

    std::atomic<bool> m_polled{false};
    std::string m_unitsStr;
    std::string m_description;
    std::string m_displayName;  // empty while m_displayNameIsName
    kv::hartcmds::VariableName m_name;
    // The display name is the name itself, stored once.
    bool m_displayNameIsName = false;
    bool m_rangeCheckEnabled = false;
    std::unique_ptr<CRangeChecker> m_rangeChecker;
    std::atomic<bool> m_initialized{false};
    bool m_noAsciiCompression = false;
    unsigned m_bitNumber = 0;
    unsigned m_numberOfBits = 1;
};
