#pragma once
// In-place edits of a fixed-capacity, zero-terminated text buffer (the console text the reports
// quote), held here as the text before its terminator. Each edit reads the old text up to its
// first zero or `capacity` characters and keeps the result within capacity - 1 characters, so
// the terminator always fits. Pure; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::appkit {

// Every line break becomes `replacement`: a CR or an LF together with one directly following CR
// or LF (CR LF, LF CR, CR CR and LF LF) counts once.
void ReplaceLineBreaks(std::string& buffer, std::size_t capacity, std::string_view replacement);

// `text` goes in just before the character at `position`; a position at or past the end of the
// old text inserts nothing.
void InsertTextAt(std::string& buffer, std::size_t capacity, std::size_t position,
                  std::string_view text);

}  // namespace kv::appkit
