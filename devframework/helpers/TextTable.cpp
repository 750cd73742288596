/*
 * Finds a line by walking the table from newline to newline.
 */
#include "helpers/TextTable.h"

#include <algorithm>

namespace kv::devframework {

std::optional<std::string> TableLine(std::string_view table, int line) {
    std::size_t start = 0;
    for (int at = 0; start <= table.size(); ++at) {
        const std::size_t end = std::min(table.find('\n', start), table.size());
        if (at == line) {
            return std::string(table.substr(start, end - start));
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace kv::devframework
