#pragma once
// The value of a device variable or a range bound: one element or an array of elements of a
// fixed type, with its display format, text parsing, comparisons and VARIANT conversions.
// CVarValue declares the operations and their defaults; CTVarValue<T> implements them for an
// element type; the kinds (CChar, CUnsigned, CInt, CFloat, CAscii, CDate) fix type and format.
//
// Element pointers are untyped here because the owner picks the kind at run time; they point at
// elements of the storage's own type. Bad text input never throws: the last text update reports
// it in three flags (HasRangeError, HasBadText, HasTooMany) that callers turn into exceptions.
// Indices outside the capacity are ignored (reads give nothing, writes change nothing): the
// owning variable checks them and raises its own error first.
//
// Threading: every operation of every storage runs under the one class-wide re-entrant
// m_Mutex, so storages may be used from several threads. Owned by one variable or checker.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kv/hartcmds/support/CKvMutex.h"

class KvVariant;
using VARTYPE = std::uint16_t;

class CVarValue {
public:
    explicit CVarValue(std::int32_t capacity);
    virtual ~CVarValue();
    CVarValue(const CVarValue&) = delete;
    CVarValue& operator=(const CVarValue&) = delete;

    // Storages made while a definition loads sit beside their variables (see CKvVariable).
    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;

    // Elements below the count, each printed with format (null: the storage's format), joined
    // by one blank.
    virtual std::string AsString(const char* format) const;
    virtual std::string AsStringAt(std::int32_t index, const char* format) const;
    // Parse a text into the value; true when a stored element changed.
    virtual bool Update(const char* text) = 0;
    virtual bool UpdateAt(std::int32_t index, const char* text) = 0;

    void* GetBuffer() { return m_data; }
    const void* GetBuffer() const { return m_data; }
    // New capacity; grows the buffer (keeping the contents) when needed. Null on failure or a
    // negative capacity, with nothing changed.
    virtual void* Resize(std::int32_t capacity) = 0;
    // Elements from the count to the capacity become 0 (blanks in character mode).
    virtual void AutoFillToEnd() = 0;
    // A new zeroed buffer of capacity + 1 elements, owned by the caller.
    virtual std::unique_ptr<std::byte[]> AllocateArray() const = 0;

    virtual bool IsValueOutOfPrecision(const char* text) const;
    virtual int GetElementSize() const;
    virtual int IsNaN() const;
    virtual int IsNaNat(std::int32_t index) const;

    virtual bool Equals(const CVarValue& other) const;
    virtual bool Equals(const void* element) const = 0;
    bool NotEquals(const CVarValue& other) const { return !Equals(other); }
    bool NotEquals(const void* element) const { return !Equals(element); }
    virtual void SetValue(const void* element) = 0;

    // Element 0 of this storage (on the left) against element 0 of the other or *element. The
    // other storage's buffer is read as elements of this storage's type.
    virtual bool IsLess(const CVarValue& other) const;
    virtual bool IsLess(const void* element) const;
    virtual bool IsLessOrEqual(const CVarValue& other) const;
    virtual bool IsLessOrEqual(const void* element) const;
    virtual bool IsGreater(const CVarValue& other) const;
    virtual bool IsGreater(const void* element) const;
    virtual bool IsGreaterOrEqual(const CVarValue& other) const;
    virtual bool IsGreaterOrEqual(const void* element) const;
    virtual bool IsAnyLess(const CVarValue& other) const;
    virtual bool IsLessAt(const CVarValue& other, std::int32_t index) const;
    virtual bool IsAnyGreater(const CVarValue& other) const;
    virtual bool IsGreaterAt(const CVarValue& other, std::int32_t index) const;

    // Copies the other's elements when they fit and the element sizes agree; else nothing.
    virtual void Assign(const CVarValue& other);
    virtual void SetValues(const void* source, std::int32_t n);
    virtual std::int32_t GetValues(void* destination, std::int32_t n) const;
    virtual void GetValuesAt(void* destination, std::int32_t index, std::int32_t n) const;
    // Address of element index; null outside the capacity.
    virtual void GetElementPtr(void** out, std::int32_t index);
    virtual void SetValuesAt(const void* source, std::int32_t index, std::int32_t n);

    // values points at n VARIANTs, or at one holding an array.
    virtual void SetFromVariant(const KvVariant* values, std::int32_t n);
    virtual void SetVariantAt(const KvVariant* value, std::int32_t index);
    // With n 1 and several elements: one VARIANT holding an array of m_vt; otherwise out points
    // at n VARIANTs that receive one element each. Returns the number of elements given.
    virtual std::int32_t GetVariant(KvVariant* out, std::int32_t n) const;
    virtual void GetVariantAt(KvVariant* out, std::int32_t index) const;

    virtual std::int32_t AsLong() const;
    virtual float AsFloat() const;
    // Element index as the double its VARIANT converts to (exact for every element kind; the
    // 16-bit kinds read as their own signedness). False when index is not below both the count
    // and the capacity. One lock, where reading the three apart takes three and a VARIANT.
    virtual bool GetElementAsDouble(std::int32_t index, double& value) const;

    // Readies a storage its variable has just made: the VARIANT type and the compression mark
    // set, the elements from the count on filled as AutoFillToEnd fills them, the count kept.
    // The same as the four calls one by one; no other thread can see the storage yet, so it
    // takes no lock.
    void SetUpNew(VARTYPE vt, bool noAsciiCompression);

    // Decimals of the display format: -1 without "f", "e" or "E" in it; else the number after
    // the first "." ("%.2f" 2, "%.f" 0), or 6 when there is none.
    void SetPrecisionFromFormat(const char* format);
    // A display format with what it implies, under one lock: the format, hexadecimal input when
    // it holds "x"/"X", character mode when it holds "c"/"C" (neither mark is cleared), and the
    // precision as SetPrecisionFromFormat reads it.
    void SetDisplayFormat(const char* format);

    std::int32_t GetCount() const;
    // Kept within 0 .. capacity.
    void SetCount(std::int32_t count);
    std::int32_t GetCapacity() const;
    std::string GetFormat() const;
    void SetFormat(const char* format);
    bool IsHex() const;
    void SetHex(bool hex);
    bool IsCharMode() const;
    void SetCharMode(bool charMode);
    VARTYPE GetVt() const;
    void SetVt(VARTYPE vt);
    std::int32_t GetPrecision() const;
    void SetPrecision(std::int32_t precision);
    bool GetNoAsciiCompression() const;
    void SetNoAsciiCompression(bool noCompression);
    bool HasRangeError() const;
    bool HasBadText() const;
    bool HasTooMany() const;
    // Any of the three flags of the last text update, read under one lock.
    bool LastUpdateRefused() const;
    // Format and both marks, read together under one lock.
    void GetDisplayState(std::string& format, bool& hex, bool& charMode) const;

    // Guards every storage's fields and buffer.
    static CKvMutex m_Mutex;

    // Bytes of the buffer that are certainly allocated (capacity + 1 elements); a reader of
    // another storage's buffer stays within them.
    std::size_t GetBufferBytes() const;

protected:
    // AutoFillToEnd's work, for a caller that holds m_Mutex or has the storage to itself.
    virtual void FillToEnd() = 0;

    std::int32_t m_count = 0;
    std::int32_t m_capacity = 0;
    void* m_data = nullptr;  // owned by the derived template, which keeps it current
    std::string m_format;
    bool m_hex = false;
    bool m_charMode = false;
    VARTYPE m_vt = 0;
    bool m_rangeError = false;
    bool m_badText = false;
    bool m_tooMany = false;
    std::int32_t m_precision = -1;
    bool m_noAsciiCompression = false;
};
