/*
 * Checks texts bound for packed ASCII: IsValueOutOfRange refuses a text with a character the
 * packing has no code for, then one longer than the guarded variable. The length limit is read
 * from m_parent on each call, so the check and both messages follow a change of its count.
 */
#include "kv/hartcmds/variables/CHartAsciiChecker.h"

#include <cstring>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvVariable.h"

namespace {

// Packed ASCII holds the codes 0x20 to 0x5F after folding lower case: the grave accent and
// everything above 'z' in 7-bit code have no place in it.
bool IsUnpackable(unsigned char c) {
    // Refuses '`' (0x60) and 0x7B to 0x7F; 'a' to 'z' pass because they fold to upper case.
    return c < 0x80 && (c == '`' || c > 'z');
}

}  // namespace

CHartAsciiChecker::CHartAsciiChecker(std::int32_t type, std::int32_t count)
    : CHartRangeChecker(type, count) {}

CHartAsciiChecker::CHartAsciiChecker(const CHartAsciiChecker& source) : CHartRangeChecker(source) {}

CHartAsciiChecker::~CHartAsciiChecker() = default;

std::int32_t CHartAsciiChecker::ParentCount() const {
    return m_parent != nullptr ? m_parent->MaxCount() : 0;
}

// With a count of 8, eight characters fit and nine do not. The clamp matters because a negative
// count cast to size_t would be huge and let any length through. Without a parent no text is too
// long.
bool CHartAsciiChecker::IsTooLong(const char* text) const {
    return m_parent != nullptr &&
           std::strlen(text) > static_cast<std::size_t>(std::max(ParentCount(), 0));
}

std::string CHartAsciiChecker::RangeErrorStr() const {
    return RangeTextOr(
        kv::hartcmds::StringPrintf("String can not exceed %d characters.  Less padded with spaces\n"
                                   "Invalid characters: ` { | } ~",
                                   ParentCount()));
}

std::unique_ptr<CRangeChecker> CHartAsciiChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

std::string CHartAsciiChecker::RangeStr() const {
    return RangeTextOr(
        kv::hartcmds::StringPrintf("packed ascii %d characters max...Less padded with spaces\n"
                                   "Invalid characters: ` { | } ~",
                                   ParentCount()));
}

bool CHartAsciiChecker::IsValueOutOfRange(const char* text) {
    const char* used = text != nullptr ? text : "";
    for (const char* c = used; *c != '\0'; ++c) {
        if (IsUnpackable(static_cast<unsigned char>(*c))) {
            return true;
        }
    }
    return IsTooLong(used);
}
