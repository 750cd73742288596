/*
 * Keeps the state the value types share and gives the default answers of a value without an
 * element type. The constructor sets count and capacity, then SetUpNew gives the VARIANT kind and
 * the first fill; SetDisplayFormat also chooses hex or character reading and the precision.
 * Operations that depend on the element type do nothing or answer false, 0 or empty here, and
 * CTVarValue supplies working ones. One static mutex guards all values, so a method that touches
 * two objects has no lock order to respect.
 */
#include "kv/hartcmds/values/CVarValue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/platform/KvVariant.h"
#include "variables/VariableArena.h"

CKvMutex CVarValue::m_Mutex;

namespace {

// A format without a decimal part after its "." shows this many decimals, as printf does.
constexpr std::int32_t kDefaultDecimals = 6;
// Keeps a decimals count read from a format within what a float can show.
constexpr long kMaxDecimals = 99;

// The decimals of a display format, as SetPrecisionFromFormat reads them: the piece between
// the first "." and the next one (or the end), without blanks and tabs before it or blanks,
// tabs and carriage returns after it.
std::int32_t PrecisionOf(std::string_view text) {
    // -1 stands for a format without a float conversion letter, such as "%d". "%6.2f" leaves the
    // piece "2f" and gives 2, "%f" has no point and gives 6.
    if (text.find_first_of("feE") == std::string_view::npos) {
        return -1;
    }
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return kDefaultDecimals;
    }
    std::string_view decimals = text.substr(dot + 1);
    decimals = decimals.substr(0, decimals.find('.'));
    const std::size_t first = decimals.find_first_not_of(" \t");
    decimals.remove_prefix(first == std::string_view::npos ? decimals.size() : first);
    const std::size_t last = decimals.find_last_not_of(" \t\r");
    decimals = decimals.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (decimals.empty()) {
        return kDefaultDecimals;
    }
    // atoi's reading ("2f" is 2, "f" is 0), kept within a sane range.
    const std::string number(decimals);
    // Digits too large for a long make strtol return the largest long, so they end at the upper
    // limit just as "%.200f" gives 99.
    return static_cast<std::int32_t>(
        std::clamp(std::strtol(number.c_str(), nullptr, 10), -1L, kMaxDecimals));
}

template <class T>
T ReadBytes(const void* buffer, std::size_t bytes) {
    T value{};
    if (buffer != nullptr) {
        std::memcpy(&value, buffer, std::min(bytes, sizeof(T)));
    }
    return value;
}

}  // namespace

// A capacity of 0 or 1 starts with a count of 1, larger ones start empty. With capacity 0 the
// count stays above the capacity until SetUpNew or SetCount clamps it.
CVarValue::CVarValue(std::int32_t capacity)
    : m_count(capacity <= 1 ? 1 : 0), m_capacity(std::max(capacity, 0)) {}

CVarValue::~CVarValue() = default;

// Objects, derived ones included, come from the arena and must go back through the operator below.
// Buffers a derived class allocates for its elements do not pass through here.
void* CVarValue::operator new(std::size_t size) {
    return kv::hartcmds::VariableArena::Allocate(size);
}

void CVarValue::operator delete(void* object) noexcept {
    kv::hartcmds::VariableArena::Free(object);
}

// The defaults run from here to GetVariantAt. Setters change nothing and getters leave the
// caller's memory as it was, apart from GetElementPtr, which writes null.
std::string CVarValue::AsString(const char*) const {
    return {};
}
std::string CVarValue::AsStringAt(std::int32_t, const char*) const {
    return {};
}
bool CVarValue::IsValueOutOfPrecision(const char*) const {
    return false;
}
int CVarValue::GetElementSize() const {
    return 0;
}
int CVarValue::IsNaN() const {
    return 0;
}
int CVarValue::IsNaNat(std::int32_t) const {
    return 0;
}
bool CVarValue::Equals(const CVarValue&) const {
    return false;
}
bool CVarValue::IsLess(const CVarValue&) const {
    return false;
}
bool CVarValue::IsLess(const void*) const {
    return false;
}
bool CVarValue::IsLessOrEqual(const CVarValue&) const {
    return false;
}
bool CVarValue::IsLessOrEqual(const void*) const {
    return false;
}
bool CVarValue::IsGreater(const CVarValue&) const {
    return false;
}
bool CVarValue::IsGreater(const void*) const {
    return false;
}
bool CVarValue::IsGreaterOrEqual(const CVarValue&) const {
    return false;
}
bool CVarValue::IsGreaterOrEqual(const void*) const {
    return false;
}
bool CVarValue::IsAnyLess(const CVarValue&) const {
    return false;
}
bool CVarValue::IsLessAt(const CVarValue&, std::int32_t) const {
    return false;
}
bool CVarValue::IsAnyGreater(const CVarValue&) const {
    return false;
}
bool CVarValue::IsGreaterAt(const CVarValue&, std::int32_t) const {
    return false;
}
void CVarValue::Assign(const CVarValue&) {}
void CVarValue::SetValues(const void*, std::int32_t) {}
std::int32_t CVarValue::GetValues(void*, std::int32_t) const {
    return 0;
}
void CVarValue::GetValuesAt(void*, std::int32_t, std::int32_t) const {}
void CVarValue::GetElementPtr(void** out, std::int32_t) {
    if (out != nullptr) {
        *out = nullptr;
    }
}
void CVarValue::SetValuesAt(const void*, std::int32_t, std::int32_t) {}
void CVarValue::SetFromVariant(const KvVariant*, std::int32_t) {}
void CVarValue::SetVariantAt(const KvVariant*, std::int32_t) {}
std::int32_t CVarValue::GetVariant(KvVariant*, std::int32_t) const {
    return 0;
}
void CVarValue::GetVariantAt(KvVariant*, std::int32_t) const {}

// Reads the raw bits without converting: over a float buffer holding 1.0 it would give 1065353216.
// CTVarValue converts instead.
std::int32_t CVarValue::AsLong() const {
    CMutexLock lock(m_Mutex);
    return ReadBytes<std::int32_t>(m_data, GetBufferBytes());
}

float CVarValue::AsFloat() const {
    CMutexLock lock(m_Mutex);
    return ReadBytes<float>(m_data, GetBufferBytes());
}

// Goes through GetVariantAt, so a type that can fill a VARIANT needs no version of its own. value
// is written only on success.
bool CVarValue::GetElementAsDouble(std::int32_t index, double& value) const {
    CMutexLock lock(m_Mutex);
    if (index < 0 || index >= m_count || index >= m_capacity) {
        return false;
    }
    KvVariant element;
    GetVariantAt(&element, index);
    KvVariant asDouble;
    if (FAILED(KvVariantChangeType(asDouble, element, VT_R8))) {
        return false;
    }
    value = asDouble.R8();
    return true;
}

// Includes the spare element after the capacity: capacity 4 with 2-byte elements gives 10. Without
// a buffer it is 0, so OtherElement and ReadBytes copy nothing.
std::size_t CVarValue::GetBufferBytes() const {
    CMutexLock lock(m_Mutex);
    if (m_data == nullptr) {
        return 0;
    }
    return (static_cast<std::size_t>(m_capacity) + 1) * static_cast<std::size_t>(GetElementSize());
}

void CVarValue::SetPrecisionFromFormat(const char* format) {
    CMutexLock lock(m_Mutex);
    m_precision = PrecisionOf(format != nullptr ? std::string_view(format) : std::string_view());
}

// Hex and character mode are switched on here but not off, so "%x" followed by "%d" still reads
// text as hex until SetHex(false). SetFormat changes the format string alone.
void CVarValue::SetDisplayFormat(const char* format) {
    CMutexLock lock(m_Mutex);
    m_format = format != nullptr ? format : "";
    if (m_format.find_first_of("xX") != std::string::npos) {
        m_hex = true;
    }
    if (m_format.find_first_of("cC") != std::string::npos) {
        m_charMode = true;
    }
    m_precision = PrecisionOf(m_format);
}

// FillToEnd raises the count to the capacity, so the old count is put back afterwards. No lock is
// taken here; call it before other threads can reach the value.
void CVarValue::SetUpNew(VARTYPE vt, bool noAsciiCompression) {
    m_vt = vt;
    m_noAsciiCompression = noAsciiCompression;
    const std::int32_t count = m_count;
    FillToEnd();
    m_count = std::clamp(count, 0, m_capacity);
}

std::int32_t CVarValue::GetCount() const {
    CMutexLock lock(m_Mutex);
    return m_count;
}

// Raising the count writes no elements, so those newly counted show what they already held.
void CVarValue::SetCount(std::int32_t count) {
    CMutexLock lock(m_Mutex);
    m_count = std::clamp(count, 0, m_capacity);
}

std::int32_t CVarValue::GetCapacity() const {
    CMutexLock lock(m_Mutex);
    return m_capacity;
}

std::string CVarValue::GetFormat() const {
    CMutexLock lock(m_Mutex);
    return m_format;
}

void CVarValue::SetFormat(const char* format) {
    CMutexLock lock(m_Mutex);
    m_format = format != nullptr ? format : "";
}

bool CVarValue::IsHex() const {
    CMutexLock lock(m_Mutex);
    return m_hex;
}

void CVarValue::SetHex(bool hex) {
    CMutexLock lock(m_Mutex);
    m_hex = hex;
}

bool CVarValue::IsCharMode() const {
    CMutexLock lock(m_Mutex);
    return m_charMode;
}

void CVarValue::SetCharMode(bool charMode) {
    CMutexLock lock(m_Mutex);
    m_charMode = charMode;
}

VARTYPE CVarValue::GetVt() const {
    CMutexLock lock(m_Mutex);
    return m_vt;
}

void CVarValue::SetVt(VARTYPE vt) {
    CMutexLock lock(m_Mutex);
    m_vt = vt;
}

std::int32_t CVarValue::GetPrecision() const {
    CMutexLock lock(m_Mutex);
    return m_precision;
}

void CVarValue::SetPrecision(std::int32_t precision) {
    CMutexLock lock(m_Mutex);
    m_precision = precision;
}

bool CVarValue::GetNoAsciiCompression() const {
    CMutexLock lock(m_Mutex);
    return m_noAsciiCompression;
}

void CVarValue::SetNoAsciiCompression(bool noCompression) {
    CMutexLock lock(m_Mutex);
    m_noAsciiCompression = noCompression;
}

bool CVarValue::HasRangeError() const {
    CMutexLock lock(m_Mutex);
    return m_rangeError;
}

bool CVarValue::HasBadText() const {
    CMutexLock lock(m_Mutex);
    return m_badText;
}

bool CVarValue::HasTooMany() const {
    CMutexLock lock(m_Mutex);
    return m_tooMany;
}

// m_tooMany counts here too, although Update may still have stored elements in that case.
bool CVarValue::LastUpdateRefused() const {
    CMutexLock lock(m_Mutex);
    return m_rangeError || m_badText || m_tooMany;
}

// Read under one lock, so the three belong together; separate getters could straddle a change.
void CVarValue::GetDisplayState(std::string& format, bool& hex, bool& charMode) const {
    CMutexLock lock(m_Mutex);
    format = m_format;
    hex = m_hex;
    charMode = m_charMode;
}
