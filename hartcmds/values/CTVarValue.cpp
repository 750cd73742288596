/*
 * Holds numbers of type T, with a spare element after the capacity, and moves them between text,
 * raw memory and VARIANTs. Text enters through Update or UpdateAt, which clear the flags they set,
 * parse with ParseElement and store; AsString goes the other way through ElementText. Ordered
 * comparisons reduce to FirstElementIs, AnyElementIs or ElementIs, which meet the other value's
 * bytes through OtherElement. m_count says how many elements are in use, m_capacity how many fit.
 * Methods call one another while holding m_Mutex, so one thread must be able to take it again.
 */
#include "kv/hartcmds/values/CTVarValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <vector>

#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/ValueFormat.h"
#include "kv/platform/KvVariant.h"
#include "values/ValueText.h"

namespace {

using kv::hartcmds::FormatArg;

// Character code of the fill of a character-mode value: a blank.
constexpr int kBlank = 32;
// Character elements keep 7 bits, as the device's ASCII does.
constexpr int kAsciiMask = 0x7F;

// The VARIANT element type of T: char is the signed byte kind.
template <class T>
using VariantElement = std::conditional_t<std::is_same_v<T, char>, std::int8_t, T>;

template <class T>
constexpr VARTYPE kElementVt = KvVariant::ElementKind<VariantElement<T>>();

// The element as the integer it stands for: char counts as signed on every machine.
template <class T>
auto Widen(T v) {
    if constexpr (std::is_same_v<T, char>) {
        return static_cast<std::int32_t>(static_cast<signed char>(v));
    } else {
        return v;
    }
}

template <class T>
FormatArg ArgOf(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return FormatArg::Floating(v);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return FormatArg::Unsigned(v);
    } else {
        return FormatArg::Signed(static_cast<std::int32_t>(Widen(v)));
    }
}

template <class T>
const char* FallbackFormat() {
    if constexpr (std::is_floating_point_v<T>) {
        return "%f";
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return "%u";
    } else {
        return "%d";
    }
}

// A float cut toward zero and kept within the 32-bit range (NaN as 0), where a plain cast would
// be undefined.
std::int32_t TruncateToInt32(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // The clamp works on double because both limits are exact there; as a float, 2147483647 would
    // round up to 2147483648 and the cast could overflow. So 1e10 gives 2147483647 and -2.7 gives
    // -2.
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The VARIANT must already be of kind E; ElementFromVariant compares or converts the type before
// it calls this. Types not listed end in the R4 branch, so a new element type needs a branch of
// its own.
template <class E>
E Extract(const KvVariant& v) {
    if constexpr (std::is_same_v<E, std::int8_t>) {
        return v.I1();
    } else if constexpr (std::is_same_v<E, std::uint8_t>) {
        return v.UI1();
    } else if constexpr (std::is_same_v<E, std::int16_t>) {
        return v.I2();
    } else if constexpr (std::is_same_v<E, std::uint16_t>) {
        return v.UI2();
    } else if constexpr (std::is_same_v<E, std::int32_t>) {
        return v.I4();
    } else if constexpr (std::is_same_v<E, std::uint32_t>) {
        return v.UI4();
    } else {
        return v.R4();
    }
}

template <class E>
bool AppendArray(const KvVariant& array, std::vector<KvVariant>& out) {
    if (array.Type() != (VT_ARRAY | KvVariant::ElementKind<E>())) {
        return false;
    }
    for (E element : array.Array<E>()) {
        out.emplace_back(element);
    }
    return true;
}

// The elements of a VARIANT array, each as a VARIANT of its own.
std::vector<KvVariant> ArrayElements(const KvVariant& array) {
    std::vector<KvVariant> out;
    // The chain stops at the first type that matches. An array of a kind not listed, such as
    // VT_R8, leaves the result empty.
    AppendArray<std::int8_t>(array, out) || AppendArray<std::uint8_t>(array, out) ||
        AppendArray<std::int16_t>(array, out) || AppendArray<std::uint16_t>(array, out) ||
        AppendArray<std::int32_t>(array, out) || AppendArray<std::uint32_t>(array, out) ||
        AppendArray<float>(array, out);
    return out;
}

// One array VARIANT of element type E from the elements; integer and float elements do not mix.
template <class E, class T>
bool BuildArray(const T* elements, std::int32_t count, KvVariant& out) {
    if constexpr (std::is_floating_point_v<T> != std::is_floating_point_v<E>) {
        return false;
    } else {
        std::vector<E> values(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            values[static_cast<std::size_t>(i)] = static_cast<E>(elements[i]);
        }
        out = KvVariant(std::move(values));
        return true;
    }
}

template <class T>
bool BuildArrayOf(VARTYPE vt, const T* elements, std::int32_t count, KvVariant& out) {
    switch (vt) {
        case VT_I1:
            return BuildArray<std::int8_t>(elements, count, out);
        case VT_UI1:
            return BuildArray<std::uint8_t>(elements, count, out);
        case VT_I2:
            return BuildArray<std::int16_t>(elements, count, out);
        case VT_UI2:
            return BuildArray<std::uint16_t>(elements, count, out);
        case VT_I4:
            return BuildArray<std::int32_t>(elements, count, out);
        case VT_UI4:
            return BuildArray<std::uint32_t>(elements, count, out);
        case VT_R4:
            return BuildArray<float>(elements, count, out);
        default:
            return false;  // no array of this kind can be made
    }
}

template <class T>
KvVariant ToVariant(T v) {
    return KvVariant(static_cast<VariantElement<T>>(v));
}

}  // namespace

// The base constructor has already raised a negative capacity to 0, so at least the spare element
// exists. Capacity 10 means 11 elements, and a heap block is made only when that number exceeds
// kSmallElements.
template <class T>
CTVarValue<T>::CTVarValue(std::int32_t capacity)
    : CVarValue(capacity) {
    const auto elements = static_cast<std::size_t>(m_capacity) + 1;
    if (elements > kSmallElements) {
        m_buffer.reset(new T[elements]());
        m_elements = m_buffer.get();
    }
    // The base class reads the elements through m_data, so it must follow each change of
    // m_elements, as in Resize.
    m_data = m_elements;
}

template <class T>
CTVarValue<T>::~CTVarValue() = default;

template <class T>
std::string CTVarValue<T>::ElementText(std::int32_t index, const char* format) const {
    const char* used = format != nullptr ? format : m_format.c_str();
    return kv::hartcmds::FormatValue(used, ArgOf(Elements()[index]), FallbackFormat<T>());
}

template <class T>
std::string CTVarValue<T>::AsString(const char* format) const {
    CMutexLock lock(m_Mutex);
    std::string text;
    // m_count can exceed m_capacity: a value made with capacity 0 starts with a count of 1. Hence
    // the smaller of the two.
    const std::int32_t shown = std::min(m_count, m_capacity);
    for (std::int32_t i = 0; i < shown; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += ElementText(i, format);
    }
    return text;
}

template <class T>
std::string CTVarValue<T>::AsStringAt(std::int32_t index, const char* format) const {
    CMutexLock lock(m_Mutex);
    if (index < 0 || index >= m_count || index >= m_capacity) {
        return {};
    }
    return ElementText(index, format);
}

// The flags are only raised here, so one bad piece among several stays recorded; the caller clears
// them first. Character mode wants exactly one character and keeps its low 7 bits: "A" gives 65,
// while "AB" raises rangeError and still returns 65. Otherwise the text is a 32-bit number, in hex
// when m_hex is set, so "1F" is then 31.
template <class T>
T CTVarValue<T>::ParseElement(const std::string& text, bool charMode, bool& rangeError,
                              bool& badText) const {
    if (charMode) {
        if (text.size() != 1) {
            rangeError = true;
        }
        return static_cast<T>(text.empty() ? 0 : (text[0] & kAsciiMask));
    }
    const auto number = kv::hartcmds::ParseUnsigned32(text, m_hex);
    rangeError = rangeError || number.rangeError;
    badText = badText || number.badText;
    // A minus sign survives the unsigned parse: "-5" arrives as 4294967291 and is -5 again in a
    // signed 32-bit T.
    return static_cast<T>(number.value);
}

// The result says whether a stored element changed, not whether the text was good; for that the
// caller reads the flags, cleared here for each call. With capacity 0 the text goes to
// UpdateArray, where the first non-empty piece sets m_tooMany.
template <class T>
bool CTVarValue<T>::Update(const char* text) {
    CMutexLock lock(m_Mutex);
    m_rangeError = false;
    m_badText = false;
    m_tooMany = false;
    return m_capacity == 1 ? UpdateScalar(text) : UpdateArray(text);
}

template <class T>
bool CTVarValue<T>::UpdateScalar(const char* text) {
    const auto scalar = kv::hartcmds::LastPiece(text);
    // Several pieces do not stop the update: outside character mode, "12 34" sets m_tooMany and
    // still stores 34, the last one.
    m_tooMany = scalar.pieces > 1;
    if (scalar.pieces == 0) {
        m_badText = true;
        return false;
    }
    // In character mode the whole text is the one character, blanks included.
    const std::string source = m_charMode ? std::string(text) : scalar.last;
    const T value = ParseElement(source, m_charMode, m_rangeError, m_badText);
    if (m_rangeError || m_badText) {
        return false;
    }
    const bool changed = NotEquals(&value);
    Elements()[0] = value;
    m_count = 1;
    return changed;
}

template <class T>
bool CTVarValue<T>::UpdateArray(const char* text) {
    std::int32_t taken = 0;
    bool changed = false;
    bool endsWithEmptyPiece = false;
    // Empty pieces store nothing, but one after the last stored piece asks for the fill below. In
    // character mode with capacity 5, the pieces "A", "B" and "" store two elements, then blanks
    // fill the other three and the count becomes 5.
    for (const auto& piece : kv::hartcmds::SplitAtBlanks(text)) {
        if (piece.empty()) {
            endsWithEmptyPiece = true;
            continue;
        }
        if (taken == m_capacity) {
            m_tooMany = true;
            break;
        }
        endsWithEmptyPiece = false;
        // Stored even when a flag is set: the caller decides from the flags what to keep.
        const T value = ParseElement(piece, m_charMode, m_rangeError, m_badText);
        changed = changed || Elements()[taken] != value;
        Elements()[taken++] = value;
    }
    m_count = taken;
    if (m_charMode && taken < m_capacity && endsWithEmptyPiece) {
        // Takes the lock a second time within Update. m_count must be set before this, because the
        // fill starts at it.
        AutoFillToEnd();
    }
    return changed;
}

// Changes one element and leaves m_tooMany alone. The text is parsed before the index is checked,
// so a bad index still sets the flags. Writing past the count raises it: index 4 with a count of 2
// makes it 5, and elements 2 and 3 then count with whatever they held.
template <class T>
bool CTVarValue<T>::UpdateAt(std::int32_t index, const char* text) {
    CMutexLock lock(m_Mutex);
    m_rangeError = false;
    m_badText = false;
    const T value = ParseElement(text != nullptr ? text : "", m_charMode, m_rangeError, m_badText);
    if (m_rangeError || m_badText || !IsIndex(index)) {
        return false;
    }
    const bool changed = Elements()[index] != value;
    Elements()[index] = value;
    m_count = std::max(m_count, index + 1);
    return changed;
}

// Returns the buffer, or null with nothing changed when the capacity is negative or memory runs
// out. Growing moves the elements to a new block, so pointers from GetElementPtr or an earlier
// Resize must not be used afterwards.
template <class T>
void* CTVarValue<T>::Resize(std::int32_t capacity) {
    CMutexLock lock(m_Mutex);
    if (capacity < 0) {
        return nullptr;
    }
    if (capacity > m_capacity) {
        std::unique_ptr<T[]> grown(new (std::nothrow) T[static_cast<std::size_t>(capacity) + 1]());
        if (!grown) {
            return nullptr;
        }
        // Must come before m_buffer takes the new block, because that frees the old one, which
        // m_elements may still point into.
        std::copy_n(m_elements, static_cast<std::size_t>(m_capacity) + 1, grown.get());
        m_buffer = std::move(grown);
        m_elements = m_buffer.get();
        m_data = m_elements;
    } else {
        // The buffer stays; the spare element after the new capacity ends a text again.
        Elements()[capacity] = T(0);
    }
    m_capacity = capacity;
    m_count = std::min(m_count, m_capacity);
    return m_data;
}

template <class T>
void CTVarValue<T>::AutoFillToEnd() {
    CMutexLock lock(m_Mutex);
    FillToEnd();
}

// Fills from the count up to the capacity and raises the count to match. With 2 of 5 elements in
// use, elements 2 to 4 become blanks in character mode, else 0, and the spare element 5 stays 0 to
// end the text. It takes no lock, so the caller must hold it or have the value to itself.
template <class T>
void CTVarValue<T>::FillToEnd() {
    const T fill = m_charMode ? static_cast<T>(kBlank) : T(0);
    std::fill(Elements() + std::min(m_count, m_capacity), Elements() + m_capacity, fill);
    m_count = m_capacity;
    Elements()[m_capacity] = T(0);
}

template <class T>
std::unique_ptr<std::byte[]> CTVarValue<T>::AllocateArray() const {
    CMutexLock lock(m_Mutex);
    return std::unique_ptr<std::byte[]>(
        new std::byte[(static_cast<std::size_t>(m_capacity) + 1) * sizeof(T)]());
}

template <class T>
int CTVarValue<T>::GetElementSize() const {
    return static_cast<int>(sizeof(T));
}

// Reads one element of another value's buffer as if it held type T. Bytes are copied, not
// converted, and those past the end stay 0. For a 32-bit T and a short value of capacity 2, the
// buffer is 6 bytes: index 1 starts at byte 4 and finds two bytes, index 3 would start at 12 and
// gives 0.
template <class T>
T CTVarValue<T>::OtherElement(const CVarValue& other, std::int32_t index) const {
    CMutexLock lock(m_Mutex);
    T value{};
    const std::size_t bytes = other.GetBufferBytes();
    const std::size_t offset = static_cast<std::size_t>(index) * sizeof(T);
    if (index >= 0 && offset < bytes) {
        std::memcpy(&value, static_cast<const std::byte*>(other.GetBuffer()) + offset,
                    std::min(sizeof(T), bytes - offset));
    }
    return value;
}

// Different counts make the values differ, even with the same leading elements. A value of
// capacity 1 compares its element even when both counts are 0.
template <class T>
bool CTVarValue<T>::Equals(const CVarValue& other) const {
    CMutexLock lock(m_Mutex);
    if (m_count != other.GetCount()) {
        return false;
    }
    if (m_capacity == 1) {
        return Elements()[0] == OtherElement(other, 0);
    }
    for (std::int32_t i = 0; i < std::min(m_count, m_capacity); ++i) {
        if (Elements()[i] != OtherElement(other, i)) {
            return false;
        }
    }
    return true;
}

template <class T>
bool CTVarValue<T>::Equals(const void* element) const {
    CMutexLock lock(m_Mutex);
    return element != nullptr && Elements()[0] == *static_cast<const T*>(element);
}

template <class T>
void CTVarValue<T>::SetValue(const void* element) {
    CMutexLock lock(m_Mutex);
    if (element == nullptr || m_capacity < 1) {
        return;
    }
    Elements()[0] = *static_cast<const T*>(element);
    m_count = 1;
}

// Compares element 0 alone and ignores the count, so an array is judged by its first element. A
// float NaN on either side makes these ordered comparisons false.
template <class T>
template <class Compare>
bool CTVarValue<T>::FirstElementIs(Compare compare, const T& right) const {
    CMutexLock lock(m_Mutex);
    return compare(Elements()[0], right);
}

// True as soon as one pair at the same position satisfies compare, so {5, 9} against {7, 7} is
// both less and greater. An empty value, or an other with fewer elements, gives false without
// comparing.
template <class T>
template <class Compare>
bool CTVarValue<T>::AnyElementIs(Compare compare, const CVarValue& other) const {
    CMutexLock lock(m_Mutex);
    if (m_count <= 0 || other.GetCount() < m_count) {
        return false;
    }
    for (std::int32_t i = 0; i < std::min(m_count, m_capacity); ++i) {
        if (compare(Elements()[i], OtherElement(other, i))) {
            return true;
        }
    }
    return false;
}

// Against a bound of one element; a bound of several elements is checked element by element
// elsewhere, so it never fails here.
template <class T>
template <class Compare>
bool CTVarValue<T>::ElementIs(Compare compare, const CVarValue& bound, std::int32_t index) const {
    CMutexLock lock(m_Mutex);
    if (bound.GetCount() != 1) {
        return true;
    }
    // The single bound applies to each position, so it is read at 0 whatever index is asked for.
    return IsIndex(index) && compare(Elements()[index], OtherElement(bound, 0));
}

template <class T>
bool CTVarValue<T>::IsLess(const CVarValue& other) const {
    return FirstElementIs(std::less<T>(), OtherElement(other, 0));
}

template <class T>
bool CTVarValue<T>::IsLess(const void* element) const {
    return element != nullptr && FirstElementIs(std::less<T>(), *static_cast<const T*>(element));
}

template <class T>
bool CTVarValue<T>::IsLessOrEqual(const CVarValue& other) const {
    return FirstElementIs(std::less_equal<T>(), OtherElement(other, 0));
}

template <class T>
bool CTVarValue<T>::IsLessOrEqual(const void* element) const {
    return element != nullptr &&
           FirstElementIs(std::less_equal<T>(), *static_cast<const T*>(element));
}

template <class T>
bool CTVarValue<T>::IsGreater(const CVarValue& other) const {
    return FirstElementIs(std::greater<T>(), OtherElement(other, 0));
}

template <class T>
bool CTVarValue<T>::IsGreater(const void* element) const {
    return element != nullptr && FirstElementIs(std::greater<T>(), *static_cast<const T*>(element));
}

template <class T>
bool CTVarValue<T>::IsGreaterOrEqual(const CVarValue& other) const {
    return FirstElementIs(std::greater_equal<T>(), OtherElement(other, 0));
}

template <class T>
bool CTVarValue<T>::IsGreaterOrEqual(const void* element) const {
    return element != nullptr &&
           FirstElementIs(std::greater_equal<T>(), *static_cast<const T*>(element));
}

template <class T>
bool CTVarValue<T>::IsAnyLess(const CVarValue& other) const {
    return AnyElementIs(std::less<T>(), other);
}

template <class T>
bool CTVarValue<T>::IsAnyGreater(const CVarValue& other) const {
    return AnyElementIs(std::greater<T>(), other);
}

template <class T>
bool CTVarValue<T>::IsLessAt(const CVarValue& other, std::int32_t index) const {
    return ElementIs(std::less<T>(), other, index);
}

template <class T>
bool CTVarValue<T>::IsGreaterAt(const CVarValue& other, std::int32_t index) const {
    return ElementIs(std::greater<T>(), other, index);
}

// Copies the elements in use, or does nothing when they would not fit, the element sizes differ or
// there is no buffer. Only the size is compared, not the type: a short of -1 assigned to an
// unsigned short reads 65535.
template <class T>
void CTVarValue<T>::Assign(const CVarValue& other) {
    CMutexLock lock(m_Mutex);
    const std::int32_t count = other.GetCount();
    if (count < 0 || count > m_capacity || other.GetElementSize() != GetElementSize() ||
        other.GetBuffer() == nullptr) {
        return;
    }
    // memmove, because assigning a value to itself makes source and target the same memory.
    std::memmove(Elements(), other.GetBuffer(), static_cast<std::size_t>(count) * sizeof(T));
    m_count = count;
}

template <class T>
void CTVarValue<T>::SetValues(const void* source, std::int32_t n) {
    CMutexLock lock(m_Mutex);
    if (source == nullptr || n < 0 || n > m_capacity) {
        return;
    }
    std::memmove(Elements(), source, static_cast<std::size_t>(n) * sizeof(T));
    m_count = n;
    // n may equal the capacity; the 0 then lands in the spare element.
    Elements()[n] = T(0);
}

// Returns the number of elements copied. The closing 0 is written only if there is room: with 3 in
// use, n = 5 writes three elements and a 0, while n = 3 writes no 0.
template <class T>
std::int32_t CTVarValue<T>::GetValues(void* destination, std::int32_t n) const {
    CMutexLock lock(m_Mutex);
    if (destination == nullptr || n <= 0) {
        return 0;
    }
    auto* out = static_cast<T*>(destination);
    const std::int32_t copied = std::max(0, std::min({m_count, m_capacity, n}));
    std::copy_n(Elements(), copied, out);
    if (copied < n) {
        out[copied] = T(0);
    }
    return copied;
}

template <class T>
void CTVarValue<T>::GetValuesAt(void* destination, std::int32_t index, std::int32_t n) const {
    CMutexLock lock(m_Mutex);
    if (destination == nullptr || index < 0 || n <= 0) {
        return;
    }
    // Positions beyond the capacity read 0, so the caller always gets n defined elements.
    auto* out = static_cast<T*>(destination);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t from = static_cast<std::int64_t>(index) + i;
        out[i] = from < m_capacity ? Elements()[from] : T(0);
    }
}

// Hands out a pointer into the live buffer. The lock ends with this call, so later use of the
// pointer is unguarded, and it must not outlive a Resize that grows the value.
template <class T>
void CTVarValue<T>::GetElementPtr(void** out, std::int32_t index) {
    CMutexLock lock(m_Mutex);
    if (out != nullptr) {
        *out = IsIndex(index) ? Elements() + index : nullptr;
    }
}

template <class T>
void CTVarValue<T>::SetValuesAt(const void* source, std::int32_t index, std::int32_t n) {
    CMutexLock lock(m_Mutex);
    // The 64-bit sum keeps a large index plus n from overflowing and slipping past the check.
    if (source == nullptr || index < 0 || n < 0 ||
        static_cast<std::int64_t>(index) + n > m_capacity) {
        return;
    }
    std::memmove(Elements() + index, source, static_cast<std::size_t>(n) * sizeof(T));
    m_count = std::max(m_count, index + n);
}

template <class T>
bool CTVarValue<T>::ElementFromVariant(const KvVariant& value, T& element) const {
    using E = VariantElement<T>;
    if (value.Type() == kElementVt<T>) {
        element = static_cast<T>(Extract<E>(value));
        return true;
    }
    KvVariant converted;
    if (FAILED(KvVariantChangeType(converted, value, kElementVt<T>))) {
        return false;
    }
    element = static_cast<T>(Extract<E>(converted));
    return true;
}

// Takes either one array VARIANT, where n is ignored, or n separate VARIANTs. The first is
// inspected before n, so values must point to at least one even if n is 0.
template <class T>
void CTVarValue<T>::SetFromVariant(const KvVariant* values, std::int32_t n) {
    CMutexLock lock(m_Mutex);
    if (values == nullptr) {
        return;
    }
    if (values->IsArray()) {
        std::int32_t taken = 0;
        for (const auto& element : ArrayElements(*values)) {
            // Stops at a full value or at the first element that does not convert; the count
            // covers just those before it.
            if (taken == m_capacity || !ElementFromVariant(element, Elements()[taken])) {
                break;
            }
            ++taken;
        }
        m_count = taken;
        return;
    }
    if (n < 0 || n > m_capacity) {
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        ElementFromVariant(values[i], Elements()[i]);
    }
    m_count = n;
}

template <class T>
void CTVarValue<T>::SetVariantAt(const KvVariant* value, std::int32_t index) {
    SetElementFromVariant(value, index);
}

template <class T>
void CTVarValue<T>::SetElementFromVariant(const KvVariant* value, std::int32_t index) {
    CMutexLock lock(m_Mutex);
    if (value == nullptr || !IsIndex(index)) {
        return;
    }
    if (ElementFromVariant(*value, Elements()[index])) {
        m_count = std::max(m_count, index + 1);
    }
}

// Asked for one VARIANT while several elements are in use, it packs them into a single array of
// kind m_vt. With 3 in use, n = 1 gives one array and returns 3, while n = 2 gives two plain
// VARIANTs and returns 2. The result is therefore not always the number of VARIANTs written.
template <class T>
std::int32_t CTVarValue<T>::GetVariant(KvVariant* out, std::int32_t n) const {
    CMutexLock lock(m_Mutex);
    if (out == nullptr) {
        return 0;
    }
    const std::int32_t held = std::min(m_count, m_capacity);
    if (n == 1 && m_count > 1) {
        KvVariant array;
        if (BuildArrayOf(m_vt, Elements(), held, array)) {
            *out = std::move(array);
        }
        return m_count;
    }
    const std::int32_t given = std::max(0, std::min(held, n));
    for (std::int32_t i = 0; i < given; ++i) {
        out[i] = ToVariant(Elements()[i]);
    }
    return given;
}

template <class T>
void CTVarValue<T>::GetVariantAt(KvVariant* out, std::int32_t index) const {
    CMutexLock lock(m_Mutex);
    if (out == nullptr) {
        return;
    }
    // Cleared first, so a bad index leaves an empty VARIANT instead of the caller's old content.
    out->Clear();
    if (IsIndex(index)) {
        *out = ToVariant(Elements()[index]);
    }
}

// The number GetVariantAt's VARIANT holds, without building the VARIANT.
template <class T>
bool CTVarValue<T>::GetElementAsDouble(std::int32_t index, double& value) const {
    CMutexLock lock(m_Mutex);
    if (index < 0 || index >= m_count || !IsIndex(index)) {
        return false;
    }
    value = static_cast<double>(static_cast<VariantElement<T>>(Elements()[index]));
    return true;
}

// Uses element 0 whatever the count. An unsigned 32-bit value above 2147483647 comes out negative:
// 4294967295 gives -1.
template <class T>
std::int32_t CTVarValue<T>::AsLong() const {
    CMutexLock lock(m_Mutex);
    const T first = Elements()[0];
    if constexpr (std::is_floating_point_v<T>) {
        return TruncateToInt32(first);
    } else {
        return static_cast<std::int32_t>(Widen(first));
    }
}

template <class T>
float CTVarValue<T>::AsFloat() const {
    CMutexLock lock(m_Mutex);
    // A float holds 24 significant bits, so larger integers may be rounded: 16777217 gives
    // 16777216.
    return static_cast<float>(Widen(Elements()[0]));
}

// The member definitions live in this source file, so code elsewhere links only against the types
// named here. Another element type needs its own line.
template class CTVarValue<char>;
template class CTVarValue<unsigned char>;
template class CTVarValue<short>;
template class CTVarValue<unsigned short>;
template class CTVarValue<std::int32_t>;
template class CTVarValue<std::uint32_t>;
template class CTVarValue<float>;
