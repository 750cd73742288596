#include "helpers/PaddedText.h"

#include <algorithm>

namespace kv::devframework {

void CopyPaddedText(std::string_view text, std::span<char> field) {
    const std::size_t copied = std::min(text.size(), field.size());
    std::copy_n(text.begin(), copied, field.begin());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(copied), field.end(), ' ');
}

}  // namespace kv::devframework
