/*
 * Copies text in upper case into a padded field, and picks one line by number out of
 * newline-separated text.
 */
#include "helpers/JvpHelpers.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "helpers/PaddedText.h"

namespace kv::jvp4000 {

void CopyUpperPadded(std::string_view text, std::span<char> field) {
    std::string upper(text);
    for (char& c : upper) {
        // toupper is undefined for negative values, which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    kv::devframework::CopyPaddedText(upper, field);
}

std::optional<std::string> TableLine(std::string_view table, int line) {
    std::size_t start = 0;
    for (int at = 0; start <= table.size(); ++at) {
        // The last line has no newline, so find returns npos and the table's size becomes the end;
        // start then passes the size and the loop stops.
        const std::size_t end = std::min(table.find('\n', start), table.size());
        if (at == line) {
            return std::string(table.substr(start, end - start));
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace kv::jvp4000
