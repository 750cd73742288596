#include "dialogs/PackedAsciiEntry.h"

namespace kv::dialogs {

namespace {

constexpr std::string_view kRefusedChars = "`{|}~";

}  // namespace

bool HoldsRefusedPackedChar(std::string_view text) {
    return text.find_first_of(kRefusedChars) != std::string_view::npos;
}

}  // namespace kv::dialogs
