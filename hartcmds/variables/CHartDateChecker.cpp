/*
 * Checks a HART date either whole or part by part. IsValueOutOfRange hands the full text to
 * ParseHartDate, while IsValueOutOfRangeAt takes one part, with index 0 for the day, 1 for the
 * month and 2 for the year.
 */
#include "kv/hartcmds/variables/CHartDateChecker.h"

#include "kv/hartcmds/values/CJVP2Util.h"

namespace {

constexpr const char* kDateMessage = "must have valid day, month, year";

enum DatePart : std::int32_t { kDay = 0, kMonth = 1, kYear = 2 };

}  // namespace

CHartDateChecker::CHartDateChecker(std::int32_t type, std::int32_t count)
    : CHartRangeChecker(type, count) {}

CHartDateChecker::CHartDateChecker(const CHartDateChecker& source) : CHartRangeChecker(source) {}

CHartDateChecker::~CHartDateChecker() = default;

std::string CHartDateChecker::RangeErrorStr() const {
    return RangeTextOr(kDateMessage);
}

// Day and month share one pair of limits, so these are set anew on each call: "13" passes as a day
// and fails as a month.
bool CHartDateChecker::IsValueOutOfRangeAt(const char* text, std::int32_t index) {
    switch (index) {
        case kDay:
            UpdateMinValue("1");
            UpdateMaxValue("31");
            // The qualified call skips this class's own override, which would parse "31" as a
            // whole date.
            return CRangeChecker::IsValueOutOfRange(text);
        case kMonth:
            UpdateMinValue("1");
            UpdateMaxValue("12");
            return CRangeChecker::IsValueOutOfRange(text);
        case kYear:
            // A year has no limits here; it only has to convert.
            return !ConvertTempValue(text);
        default:
            return false;
    }
}

std::unique_ptr<CRangeChecker> CHartDateChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CHartDateChecker::RangeStr() const {
    return RangeTextOr(kDateMessage);
}

bool CHartDateChecker::IsValueOutOfRange(const char* text) {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
    return !CJVP2Util::ParseHartDate(day, month, year, text != nullptr ? text : "");
}
