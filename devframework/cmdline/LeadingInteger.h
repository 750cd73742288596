#pragma once
// The number at the start of a command-line value, as the C library's atoi reads it (leading
// white space, an optional sign, digits up to the first other character; 0 without digits), but
// held at the int range instead of overflowing. Pure function; any thread.

#include <string_view>

namespace kv::devframework {

int LeadingInteger(std::string_view text);

}  // namespace kv::devframework
