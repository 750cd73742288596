/*
 * Fills fixed-width character fields by copying, cutting and padding with blanks. "AB" in a field
 * of four becomes "AB" and two blanks; upper-casing works on a copy, so the caller's text stays
 * unchanged.
 */
#include "helpers/PaddedText.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kv::devframework {

void CopyPaddedText(std::string_view text, std::span<char> field) {
    const std::size_t copied = std::min(text.size(), field.size());
    std::copy_n(text.begin(), copied, field.begin());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(copied), field.end(), ' ');
}

void CopyUpperPadded(std::string_view text, std::span<char> field) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    CopyPaddedText(upper, field);
}

}  // namespace kv::devframework
