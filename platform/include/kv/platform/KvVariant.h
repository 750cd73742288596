#pragma once
// The VARIANT of the server interface and the device variables: one value of a fixed set of
// kinds, with the VARTYPE numbers the stored data and the callers know. A plain value type:
// copy and move it freely; one object is not shared between threads without a lock.
//
// Kinds held: VT_EMPTY, VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_R4, VT_R8, VT_BOOL
// (VARIANT_TRUE -1 / VARIANT_FALSE 0), VT_DATE (OLE date: days since 30 December 1899, the time
// of day as the fraction), VT_BSTR (UTF-8 text), VT_ERROR (an HRESULT), and VT_ARRAY combined with
// VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4 or VT_R4: one dimension, lower bound 0, held as a
// std::vector of the element type (std::vector<uint8_t> is the SAFEARRAY of bytes).
//
// KvVariantChangeType follows VariantChangeType without flags, for these kinds and with the
// locale fixed, so that a text reads and writes the same on every machine:
// - Same kind: a copy. Any kind to VT_EMPTY: empty. VT_EMPTY to a number, BOOL or DATE: 0; to
//   VT_BSTR: "".
// - Integer to integer: exact, or DISP_E_OVERFLOW when the value does not fit the target.
// - R4, R8 or DATE to an integer: rounded to the nearest whole number, a half to the even one
//   (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); DISP_E_OVERFLOW when the rounded value does not fit.
//   R8 to R4 beyond +-3.402823466e38: DISP_E_OVERFLOW.
// - Number to DATE: the value as days; DISP_E_OVERFLOW outside 1 January 100 .. 31 December 9999.
// - Number to BOOL: 0 is VARIANT_FALSE, any other value VARIANT_TRUE. BOOL to a number: -1 or 0;
//   to an unsigned integer the -1 wraps to all bits set (255, 65535, 4294967295) as Windows does.
// - Number to VT_BSTR: integers in plain decimal; R8 with up to 15 significant digits and R4 with
//   up to 7, without trailing zeros, in exponent form ("1E+20", "1E-05") where printf's %G
//   would use it; BOOL as "-1" / "0" (the words come only with VARIANT_ALPHABOOL, not supported).
//   DATE as "MM/dd/yyyy HH:mm:ss", the date alone when the time is midnight and the time alone
//   when the date is 30 December 1899; a DATE outside the years 100 .. 9999 gives
//   DISP_E_OVERFLOW.
// - VT_BSTR to a number: blanks around the text, an optional leading sign, digits with an
//   optional decimal point, an optional exponent ("  -1.5e3 "); then as a number of its own (so
//   "2.5" to VT_I4 is 2). Any other text, also an empty one, is DISP_E_TYPEMISMATCH; thousands
//   separators, currency signs, parentheses, trailing signs and &H forms are not accepted.
//   A text beyond the range of R8 gives DISP_E_OVERFLOW, one too small for it gives 0.
// - VT_BSTR to BOOL: "True" / "False" in any case, else a number text as above.
// - VT_BSTR to DATE: "M/d/yyyy", "M/d/yyyy H:mm[:ss]" or "H:mm[:ss]"; else DISP_E_TYPEMISMATCH.
// - VT_ERROR to and from VT_I4 keeps the code; VT_ERROR to or from any other kind is
//   DISP_E_TYPEMISMATCH.
// - An array converts to the same array kind (a copy); VT_ARRAY|VT_UI1 to VT_BSTR takes the
//   bytes as the text and VT_BSTR to VT_ARRAY|VT_UI1 gives the text's bytes. Every other
//   conversion from or to an array is DISP_E_TYPEMISMATCH.
// - A VARTYPE outside the kinds above: DISP_E_BADVARTYPE.
// On failure the destination is left as it was, so an in-place conversion that fails leaves the
// value unchanged.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "kv/platform/HResult.h"

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_ARRAY = 0x2000;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class KvVariant {
public:
    KvVariant() = default;
    explicit KvVariant(std::int8_t v) : m_vt(VT_I1), m_value(v) {}
    explicit KvVariant(std::uint8_t v) : m_vt(VT_UI1), m_value(v) {}
    explicit KvVariant(std::int16_t v) : m_vt(VT_I2), m_value(v) {}
    explicit KvVariant(std::uint16_t v) : m_vt(VT_UI2), m_value(v) {}
    explicit KvVariant(std::int32_t v) : m_vt(VT_I4), m_value(v) {}
    explicit KvVariant(std::uint32_t v) : m_vt(VT_UI4), m_value(v) {}
    explicit KvVariant(float v) : m_vt(VT_R4), m_value(v) {}
    explicit KvVariant(double v) : m_vt(VT_R8), m_value(v) {}
    explicit KvVariant(std::string text) : m_vt(VT_BSTR), m_value(std::move(text)) {}
    // A null text is an empty BSTR, as a null BSTR counts as "".
    explicit KvVariant(const char* text) : KvVariant(std::string(text ? text : "")) {}
    template <class T>
    explicit KvVariant(std::vector<T> elements)
        : m_vt(VT_ARRAY | ElementKind<T>()), m_value(std::move(elements)) {}
    // Would silently become VT_I4; use FromBool, or an explicit std::int8_t for a character.
    KvVariant(bool) = delete;
    KvVariant(char) = delete;

    static KvVariant FromBool(bool value);
    static KvVariant FromDate(DATE value);
    static KvVariant FromError(HRESULT scode);

    VARTYPE Type() const { return m_vt; }
    bool IsArray() const { return (m_vt & VT_ARRAY) != 0; }
    void Clear() { *this = KvVariant(); }

    // The value of the kind the accessor names; asking for another kind is a programming error
    // and throws KvComError(DISP_E_TYPEMISMATCH).
    std::int8_t I1() const { return Get<std::int8_t>(VT_I1); }
    std::uint8_t UI1() const { return Get<std::uint8_t>(VT_UI1); }
    std::int16_t I2() const { return Get<std::int16_t>(VT_I2); }
    std::uint16_t UI2() const { return Get<std::uint16_t>(VT_UI2); }
    std::int32_t I4() const { return Get<std::int32_t>(VT_I4); }
    std::uint32_t UI4() const { return Get<std::uint32_t>(VT_UI4); }
    float R4() const { return Get<float>(VT_R4); }
    double R8() const { return Get<double>(VT_R8); }
    VARIANT_BOOL Bool() const { return Get<std::int16_t>(VT_BOOL); }
    DATE Date() const { return Get<double>(VT_DATE); }
    HRESULT Scode() const { return Get<std::int32_t>(VT_ERROR); }
    const std::string& Bstr() const { return Get<std::string>(VT_BSTR); }
    template <class T>
    const std::vector<T>& Array() const {
        return Get<std::vector<T>>(VT_ARRAY | ElementKind<T>());
    }
    template <class T>
    std::vector<T>& Array() {
        CheckKind(VT_ARRAY | ElementKind<T>());
        return std::get<std::vector<T>>(m_value);
    }

    // The VARTYPE of an array element type (VT_UI1 for std::uint8_t, ...).
    template <class T>
    static constexpr VARTYPE ElementKind() {
        if constexpr (std::is_same_v<T, std::int8_t>) {
            return VT_I1;
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            return VT_UI1;
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            return VT_I2;
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            return VT_UI2;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return VT_I4;
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            return VT_UI4;
        } else {
            static_assert(std::is_same_v<T, float>, "no array kind for this element type");
            return VT_R4;
        }
    }

    friend bool operator==(const KvVariant&, const KvVariant&) = default;

private:
    // VT_BOOL shares the int16 slot, VT_DATE the double one and VT_ERROR the int32 one; m_vt
    // tells them apart.
    using Value =
        std::variant<std::monostate, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                     std::int32_t, std::uint32_t, float, double, std::string,
                     std::vector<std::int8_t>, std::vector<std::uint8_t>, std::vector<std::int16_t>,
                     std::vector<std::uint16_t>, std::vector<std::int32_t>,
                     std::vector<std::uint32_t>, std::vector<float>>;

    template <class T>
    KvVariant(VARTYPE vt, T value) : m_vt(vt), m_value(std::move(value)) {}

    template <class T>
    const T& Get(VARTYPE vt) const {
        CheckKind(vt);
        return std::get<T>(m_value);
    }
    void CheckKind(VARTYPE vt) const {
        if (m_vt != vt) {
            ThrowTypeMismatch(vt);
        }
    }
    [[noreturn]] void ThrowTypeMismatch(VARTYPE wanted) const;

    VARTYPE m_vt = VT_EMPTY;
    Value m_value;
};

// Converts src to the kind vt into dest by the rules above; dest may be src itself.
[[nodiscard]] HRESULT KvVariantChangeType(KvVariant& dest, const KvVariant& src, VARTYPE vt);

namespace kv::platform {

// A calendar date and time for OLE dates. The defaults are the OLE date 0.
struct DateTime {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// False when a field is out of its range or the date lies outside the years 100 .. 9999.
[[nodiscard]] bool DateTimeToOleDate(const DateTime& time, DATE& date);
// Rounds to the nearest millisecond; false for a date outside the years 100 .. 9999 (or NaN).
[[nodiscard]] bool OleDateToDateTime(DATE date, DateTime& time);

}  // namespace kv::platform
