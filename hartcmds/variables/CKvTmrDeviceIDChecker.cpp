/*
 * Checks device ids written as yywwxxxx by handing a fixed digit layout to the base class, and
 * describes the accepted form in words. RangeStr and RangeErrorStr give the same text, so a change
 * to one shows in both.
 */
#include "kv/hartcmds/variables/CKvTmrDeviceIDChecker.h"

namespace {

constexpr const char* kTmrDeviceIdText =
    "is a decimal value formatted as yywwxxxx\n"
    "yy: last two digits of the year of the manufactured date, valid range [01, 16]\n"
    "ww: the week number of the year the manufactured date, valid range [01, 54]\n"
    "xxxx: the sequential number, valid range [0001, 9999]";

}  // namespace

CKvTmrDeviceIDChecker::CKvTmrDeviceIDChecker(std::int32_t type, std::int32_t count)
    : CKvDeviceIDChecker(type, count) {}

CKvTmrDeviceIDChecker::CKvTmrDeviceIDChecker(const CKvTmrDeviceIDChecker& source)
    : CKvDeviceIDChecker(source) {}

CKvTmrDeviceIDChecker::~CKvTmrDeviceIDChecker() = default;

std::string CKvTmrDeviceIDChecker::RangeErrorStr() const {
    return RangeTextOr(kTmrDeviceIdText);
}

std::unique_ptr<CRangeChecker> CKvTmrDeviceIDChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CKvTmrDeviceIDChecker::RangeStr() const {
    return RangeErrorStr();
}

bool CKvTmrDeviceIDChecker::IsValueOutOfRange(const char* text) {
    // These numbers have to agree with kTmrDeviceIdText: eight digits, years 1 to 16 and
    // sequential numbers up to 9999.
    static constexpr Layout kLayout{8, 1000000, 10000, 1, 16, 9999};
    return IsOutOfLayout(text, kLayout);
}
