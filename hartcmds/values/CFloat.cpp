/*
 * Holds floats whose equality follows the precision they are shown with. Update clears three flags
 * and then parses one value or a list, depending on the capacity. The flags tell why a text was
 * refused or that it had too many pieces, while the returned bool tells only whether a stored
 * value changed. Other values are compared through their formatted text, a raw float through a
 * window of half a unit around it.
 */
#include "kv/hartcmds/values/CFloat.h"

#include <array>
#include <cmath>
#include <string>

#include "kv/hartcmds/support/CMutexLock.h"
#include "values/ValueText.h"

namespace {

constexpr std::int32_t kDefaultPrecision = 2;

// Half a unit of the last shown decimal. Each comparison with a value asks for it, so the usual
// precisions (those a format can give) are worked out once.
double HalfUnit(std::int32_t precision) {
    constexpr std::int32_t kFirst = -1;
    constexpr std::int32_t kLast = 99;
    // Filled once, on first use, which the language makes safe between threads. The index is the
    // precision plus one: precision 2 reads entry 3, which is 0.005, and precision -1 reads entry
    // 0, which is 5.
    static const auto table = [] {
        std::array<double, kLast - kFirst + 1> halves{};
        for (std::int32_t p = kFirst; p <= kLast; ++p) {
            halves[static_cast<std::size_t>(p - kFirst)] = 0.5 * std::pow(10.0, -p);
        }
        return halves;
    }();
    if (precision < kFirst || precision > kLast) {
        return 0.5 * std::pow(10.0, -precision);
    }
    return table[static_cast<std::size_t>(precision - kFirst)];
}

}  // namespace

CFloat<float>::CFloat(std::int32_t capacity) : CTVarValue<float>(capacity) {
    // Format and precision are set together, both to two decimals, because text comparison uses
    // the one and HalfUnit the other.
    m_format = "%.2f";
    m_precision = kDefaultPrecision;
}

CFloat<float>::~CFloat() = default;

bool CFloat<float>::Update(const char* text) {
    CMutexLock lock(m_Mutex);
    m_rangeError = false;
    m_badText = false;
    m_tooMany = false;
    return m_capacity == 1 ? ParseScalar(text) : ParseArray(text);
}

bool CFloat<float>::ParseScalar(const char* text) {
    const auto scalar = kv::hartcmds::LastPiece(text);
    // Several pieces only raise this flag; the last one is still parsed and stored.
    m_tooMany = scalar.pieces > 1;
    if (scalar.pieces == 0) {
        m_badText = true;
        return false;
    }
    const auto parsed = kv::hartcmds::ParseFloat(scalar.last);
    m_badText = parsed.badText;
    m_rangeError = parsed.rangeError;
    if (m_badText || m_rangeError) {
        return false;
    }
    const auto value = static_cast<float>(parsed.value);
    // Asked before the write, since afterwards the value would be compared with itself.
    const bool changed = NotEquals(&value);
    Elements()[0] = value;
    return changed;
}

// A bad piece ends the walk: the elements before it stay stored, the count stays as it was.
bool CFloat<float>::ParseArray(const char* text) {
    std::int32_t taken = 0;
    bool changed = false;
    for (const auto& piece : kv::hartcmds::SplitAtBlanks(text)) {
        if (piece.empty()) {
            continue;
        }
        // With capacity 2, "1 2 3" stores 1 and 2, raises the flag and still sets the count to 2.
        if (taken == m_capacity) {
            m_tooMany = true;
            break;
        }
        const auto parsed = kv::hartcmds::ParseFloat(piece);
        m_badText = parsed.badText;
        m_rangeError = parsed.rangeError;
        if (m_badText || m_rangeError) {
            return changed;
        }
        const auto value = static_cast<float>(parsed.value);
        // An exact comparison, so a change too small to be shown counts here. A NaN always counts
        // as a change, as it differs from itself.
        changed = changed || Elements()[taken] != value;
        Elements()[taken++] = value;
    }
    // A shorter list lowers the count but leaves the later elements as they were; a blank text
    // gives a count of 0.
    m_count = taken;
    return changed;
}

bool CFloat<float>::UpdateAt(std::int32_t index, const char* text) {
    CMutexLock lock(m_Mutex);
    const auto parsed = kv::hartcmds::ParseFloat(text != nullptr ? text : "");
    m_badText = parsed.badText;
    m_rangeError = !m_badText && parsed.rangeError;
    // The flags describe the text even when the index is refused.
    if (m_badText || m_rangeError || !IsIndex(index)) {
        return false;
    }
    const auto value = static_cast<float>(parsed.value);
    const bool changed = Elements()[index] != value;
    Elements()[index] = value;
    // Writing past the count extends it: count 1 and index 3 give 4, so elements 1 and 2 now count
    // with whatever they hold.
    m_count = std::max(m_count, index + 1);
    return changed;
}

bool CFloat<float>::IsValueOutOfPrecision(const char* text) const {
    CMutexLock lock(m_Mutex);
    // Compared unsigned, so a precision of -1 (no decimals given) accepts every text.
    const auto allowed = static_cast<std::size_t>(static_cast<std::uint32_t>(m_precision));
    for (const auto& piece : kv::hartcmds::SplitAtBlanks(text)) {
        const auto dot = piece.find('.');
        if (dot == std::string::npos) {
            continue;
        }
        const auto nextDot = piece.find('.', dot + 1);
        const std::string decimals = piece.substr(
            dot + 1, nextDot == std::string::npos ? std::string::npos : nextDot - dot - 1);
        // Trailing zeros do not count. At precision 2, "1.2300" has its last significant decimal
        // at index 1 and passes, while "1.234" has it at index 2 and is reported.
        const auto lastSignificant = decimals.find_last_not_of('0');
        if (lastSignificant != std::string::npos && lastSignificant >= allowed) {
            return true;
        }
    }
    return false;
}

int CFloat<float>::IsNaN() const {
    CMutexLock lock(m_Mutex);
    for (std::int32_t i = 0; i < std::min(m_count, m_capacity); ++i) {
        if (std::isnan(Elements()[i])) {
            return 1;
        }
    }
    return 0;
}

int CFloat<float>::IsNaNat(std::int32_t index) const {
    CMutexLock lock(m_Mutex);
    // An index without a counted element is reported as NaN.
    if (index < 0 || index >= m_count || index >= m_capacity) {
        return 1;
    }
    return std::isnan(Elements()[index]) ? 1 : 0;
}

bool CFloat<float>::Equals(const CVarValue& other) const {
    CMutexLock lock(m_Mutex);
    if (m_count != other.GetCount()) {
        return false;
    }
    if (m_capacity == 1) {
        // Values that print alike are equal: at two decimals on both sides, 1.001 and 1.004 match.
        return AsString(nullptr) == other.AsString(nullptr);
    }
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (AsStringAt(i, nullptr) != other.AsStringAt(i, nullptr)) {
            return false;
        }
    }
    return true;
}

bool CFloat<float>::Equals(const void* element) const {
    CMutexLock lock(m_Mutex);
    if (element == nullptr) {
        return false;
    }
    const double halfUnit = HalfUnit(m_precision);
    const double wanted = *static_cast<const float*>(element);
    const double held = Elements()[0];
    // Both bounds are exclusive. At precision 2, a wanted 1.23 accepts a held 1.234, inside 1.225
    // to 1.235. A NaN on either side is never equal.
    return wanted - halfUnit < held && held < wanted + halfUnit;
}
