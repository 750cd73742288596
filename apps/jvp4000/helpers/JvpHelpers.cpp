#include "helpers/JvpHelpers.h"

#include <cctype>
#include <string>

#include "helpers/PaddedText.h"

namespace kv::jvp4000 {

void CopyUpperPadded(std::string_view text, std::span<char> field) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    kv::devframework::CopyPaddedText(upper, field);
}

}  // namespace kv::jvp4000
