#pragma once
// Texts typed for a packed-ASCII field (tag, descriptor, message). Packed ASCII sends lower-case
// letters as capitals, but the five characters above them (` { | } ~) would arrive as other
// characters (@ [ \ ] ^), and it has no place for control characters or anything beyond ASCII
// (a UTF-8 letter would arrive as two wrong characters), so entries holding them are refused.
// Pure function; any thread.

#include <string_view>

namespace kv::dialogs {

// Longest message text the value-entry dialog takes in text mode.
constexpr int kMaxPackedMessageChars = 32;

bool HoldsRefusedPackedChar(std::string_view text);

}  // namespace kv::dialogs
