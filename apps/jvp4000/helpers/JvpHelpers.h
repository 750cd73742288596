#pragma once
// Small helpers the positioner's pages, console, report and dialogs share. Pure; any thread.

#include <cstdint>
#include <span>
#include <string_view>

namespace kv::jvp4000 {

// The text upper-cased into the whole field: cut at the field's width, then blanks; no closing
// zero.
void CopyUpperPadded(std::string_view text, std::span<char> field);

}  // namespace kv::jvp4000
