/*
 * Checks a device ID text of the form yywwxxx: the base type check runs first, then the length,
 * then the three decimal fields cut from the parsed number. The range text doubles as the error
 * text.
 */
#include "kv/hartcmds/variables/CKvDeviceIDChecker.h"

#include <cstring>

#include "kv/hartcmds/values/CVarValue.h"

namespace {

constexpr std::uint32_t kMaxWeek = 54;

constexpr const char* kDeviceIdText =
    "is a decimal value formatted as yywwxxx\n"
    "yy: last two digits of the year of the manufactured date, valid range [09, 99]\n"
    "ww: the week number of the year the manufactured date, valid range [01, 54]\n"
    "xxx: the sequential number, valid range [001, 999]";

}  // namespace

CKvDeviceIDChecker::CKvDeviceIDChecker(std::int32_t type, std::int32_t count)
    : CHartTypeRangeChecker(type, count) {}

CKvDeviceIDChecker::CKvDeviceIDChecker(const CKvDeviceIDChecker& source)
    : CHartTypeRangeChecker(source) {}

CKvDeviceIDChecker::~CKvDeviceIDChecker() = default;

std::string CKvDeviceIDChecker::RangeErrorStr() const {
    return RangeTextOr(kDeviceIdText);
}

std::unique_ptr<CRangeChecker> CKvDeviceIDChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CKvDeviceIDChecker::RangeStr() const {
    return RangeErrorStr();
}

bool CKvDeviceIDChecker::IsValueOutOfRange(const char* text) {
    static constexpr Layout kLayout{7, 100000, 1000, 9, 99, 999};
    return IsOutOfLayout(text, kLayout);
}

bool CKvDeviceIDChecker::IsOutOfLayout(const char* text, const Layout& layout) {
    // Has to come first: nothing here fills m_tempValue, so the fields below rely on this call
    // having parsed text into it.
    if (CRangeChecker::IsValueOutOfRange(text)) {
        return true;
    }
    // The length is tested on the text because the number loses leading zeros: 0912001 parses to
    // 912001, which has only six digits.
    if (std::strlen(text) != layout.digits) {
        return true;
    }
    const auto v = static_cast<std::uint32_t>(m_tempValue->AsLong());
    // Integer division cuts the fields: 912001 gives year 9, week 12 and sequence 1, all in range;
    // 0955001 gives week 55 and is refused.
    const std::uint32_t year = v / layout.yearDivisor;
    const std::uint32_t week = (v % layout.yearDivisor) / layout.weekDivisor;
    const std::uint32_t sequence = v % layout.weekDivisor;
    return year < layout.minYear || year > layout.maxYear || week < 1 || week > kMaxWeek ||
           sequence < 1 || sequence > layout.maxSequence;
}
