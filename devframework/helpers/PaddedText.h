#pragma once
// Fixed-width text fields (tag, descriptor, message) as HART requests carry them. Pure; any
// thread.

#include <span>
#include <string_view>

namespace kv::devframework {

// Fills the whole field: the text's characters, cut at the field's width, then blanks. No
// closing zero is written.
void CopyPaddedText(std::string_view text, std::span<char> field);
// The same with the text upper-cased.
void CopyUpperPadded(std::string_view text, std::span<char> field);

}  // namespace kv::devframework
