#pragma once
// Text conversions at the PRM plug-in boundary: our texts are UTF-8, the plug-in's UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::hartio {

// Malformed UTF-8 becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);
// At most maxBytes bytes of UTF-8, never a character cut in two; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::u16string_view text, std::size_t maxBytes);

}  // namespace kv::hartio
