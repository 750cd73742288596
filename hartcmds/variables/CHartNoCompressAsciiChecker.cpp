/*
 * Checks plain ASCII texts by length alone, dropping the character test of its base
 * CHartAsciiChecker while reusing its ParentCount and IsTooLong. The messages differ accordingly:
 * no padding and no list of invalid characters.
 */
#include "kv/hartcmds/variables/CHartNoCompressAsciiChecker.h"

#include "kv/hartcmds/support/StringPrintf.h"

CHartNoCompressAsciiChecker::CHartNoCompressAsciiChecker(std::int32_t type, std::int32_t count)
    : CHartAsciiChecker(type, count) {}

CHartNoCompressAsciiChecker::CHartNoCompressAsciiChecker(const CHartNoCompressAsciiChecker& source)
    : CHartAsciiChecker(source) {}

CHartNoCompressAsciiChecker::~CHartNoCompressAsciiChecker() = default;

std::string CHartNoCompressAsciiChecker::RangeErrorStr() const {
    return RangeTextOr(
        kv::hartcmds::StringPrintf("String can not exceed %d characters.", ParentCount()));
}

std::unique_ptr<CRangeChecker> CHartNoCompressAsciiChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CHartNoCompressAsciiChecker::RangeStr() const {
    return RangeTextOr(kv::hartcmds::StringPrintf("ascii %d characters max ", ParentCount()));
}

bool CHartNoCompressAsciiChecker::IsValueOutOfRange(const char* text) {
    // A null text counts as empty, so it fits whatever the count, even 0.
    return IsTooLong(text != nullptr ? text : "");
}
